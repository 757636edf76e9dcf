#include "ui/window/compare_job/launch_compare.h"

#include <utility>

namespace vantorel {

// The post is called under the lock, so that once reach_ui has taken it away
// no post is still on its way to an application that may be going.
void LaunchCompare::deliver(const std::shared_ptr<LaunchCompare>& launch, CompareResult result) {
    std::lock_guard lock(launch->handover_);
    if (!launch->post_) {
        launch->delivered_ = std::move(result);
        return;
    }
    launch->post_(
        [launch, result = std::make_shared<CompareResult>(std::move(result))] { launch->finish(std::move(*result)); });
}

void LaunchCompare::reach_ui(const std::shared_ptr<LaunchCompare>& launch, Post post) {
    std::lock_guard lock(launch->handover_);
    launch->post_ = std::move(post);
    if (!launch->post_ || !launch->delivered_) return;
    launch->post_([launch, result = std::make_shared<CompareResult>(std::move(*launch->delivered_))] {
        launch->finish(std::move(*result));
    });
    launch->delivered_.reset();
}

void LaunchCompare::finish(CompareResult result) {
    if (continuation_)
        continuation_(std::move(result));
    else
        result_ = std::move(result);
}

void LaunchCompare::on_finished(std::function<void(CompareResult)> continuation) {
    if (result_) {
        CompareResult result = std::move(*result_);
        result_.reset();
        continuation(std::move(result));
        return;
    }
    continuation_ = std::move(continuation);
}

}  // namespace vantorel
