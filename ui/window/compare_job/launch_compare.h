#pragma once
// The compare job of the launch documents, started as soon as the settings
// are read, before the toolkit has started, so that reading and comparing
// the pair overlap the window's start. The window's first run takes it over
// when it would start the same request.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "ui/window/compare_job/compare_job.h"

namespace vantorel {

// `deliver` and `reach_ui` may be called on any thread; the rest is touched
// on the UI thread only.
class LaunchCompare {
public:
    explicit LaunchCompare(CompareRequest request) : request_(std::move(request)) {}

    // What the job compares; its date is the one stamped on the changes.
    const CompareRequest& request() const { return request_; }

    // Runs a step on the UI thread.
    using Post = std::function<void(std::function<void()>)>;
    // The job's result, from the job's thread: posted to `finish` on the UI
    // thread once `reach_ui` has told how, kept until then (the job may end
    // before the toolkit has started).
    static void deliver(const std::shared_ptr<LaunchCompare>& launch, CompareResult result);
    // How to reach the UI thread; an empty post stops the posting, and once
    // it returns nothing is posted any more.
    static void reach_ui(const std::shared_ptr<LaunchCompare>& launch, Post post);

    // The job's result: handed to the continuation when one is set, kept until then otherwise.
    void finish(CompareResult result);
    // The continuation: called at once when the result is already there.
    void on_finished(std::function<void(CompareResult)> continuation);

    using FirstParagraphs = std::shared_ptr<const DisplayDocument>;
    // The body's first paragraphs, from the job's thread
    // (CompareJobInput::first_paragraphs): posted as `deliver` posts the
    // result, dropped when the toolkit has not started yet (its window
    // would not be up to shape them before the result).
    static void deliver_first_paragraphs(const std::shared_ptr<LaunchCompare>& launch, FirstParagraphs first);
    // Where they go on the UI thread: called at once when they are there;
    // never once the result is.
    void on_first_paragraphs(std::function<void(FirstParagraphs)> continuation);

private:
    CompareRequest request_;
    std::optional<CompareResult> result_;
    std::function<void(CompareResult)> continuation_;
    FirstParagraphs first_;
    bool finished_ = false;
    std::function<void(FirstParagraphs)> first_continuation_;
    std::mutex handover_;  // guards the two below
    std::optional<CompareResult> delivered_;
    Post post_;
};

}  // namespace vantorel
