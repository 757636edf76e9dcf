/*
 * Carries the job's outcome to the UI thread, whichever side is ready first. A result meets its
 * post under `handover_`, waiting in `delivered_` if there is none yet; once on the UI thread it
 * meets its continuation in `finish` or `on_finished`, waiting in `result_`. The first paragraphs
 * take the same road, but give way to the result.
 */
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
    // The post runs with `handover_` held, so it must not call back into `deliver` or `reach_ui`:
    // the mutex is not recursive.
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

void LaunchCompare::deliver_first_paragraphs(const std::shared_ptr<LaunchCompare>& launch, FirstParagraphs first) {
    std::lock_guard lock(launch->handover_);
    if (!launch->post_) return;
    launch->post_([launch, first = std::move(first)] {
        // A step that runs after `finish` does nothing, so old paragraphs never follow the result.
        if (launch->finished_) return;
        if (launch->first_continuation_)
            launch->first_continuation_(first);
        else
            launch->first_ = first;
    });
}

void LaunchCompare::on_first_paragraphs(std::function<void(FirstParagraphs)> continuation) {
    if (finished_) return;
    if (first_) {
        continuation(std::exchange(first_, nullptr));
        return;
    }
    first_continuation_ = std::move(continuation);
}

void LaunchCompare::finish(CompareResult result) {
    finished_ = true;
    first_.reset();
    first_continuation_ = nullptr;
    if (continuation_)
        continuation_(std::move(result));
    else
        result_ = std::move(result);
}

void LaunchCompare::on_finished(std::function<void(CompareResult)> continuation) {
    if (result_) {
        // Emptied before the call, so that a continuation that registers another one does not
        // receive a moved-from result.
        CompareResult result = std::move(*result_);
        result_.reset();
        continuation(std::move(result));
        return;
    }
    continuation_ = std::move(continuation);
}

}  // namespace vantorel
