/*
 * Checks that a spawned job runs off the UI thread, that its result is handed to the callback on
 * the UI thread, and that the result is dropped when the owner dies first. The tests run on the UI
 * thread and turn the Qt event loop themselves, since a delivery needs it.
 */
#include "ui/kit/toolkit/executor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <atomic>
#include <future>

#include "ui/kit/toolkit/app_context.h"

namespace vantorel::kit {
namespace {

TEST(Executor, AJobRunsInTheBackgroundAndItsResultComesBackOnTheUiThread) {
    AppContext app_context;
    QObject owner;
    std::thread::id job_thread;
    bool on_ui_thread = false;
    // The optional tells "nothing delivered yet" from a delivered pointer, hence the double
    // dereference below. A unique_ptr can't be copied, so the result has to be moved all the way
    // from job to callback.
    std::optional<std::unique_ptr<int>> got;
    app_context.executor().spawn(
        &owner,
        [&job_thread] {
            job_thread = std::this_thread::get_id();
            return std::make_unique<int>(42);
        },
        [&](std::unique_ptr<int> result) {
            on_ui_thread = QThread::currentThread() == QCoreApplication::instance()->thread();
            got = std::move(result);
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }, 10000));
    EXPECT_EQ(**got, 42);
    EXPECT_TRUE(on_ui_thread);
    EXPECT_TRUE(job_thread != std::this_thread::get_id());
}

TEST(Executor, AResultIsDroppedWhenItsOwnerIsGone) {
    AppContext app_context;
    auto owner = std::make_unique<QObject>();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto result = std::make_shared<int>(7);
    std::weak_ptr<int> watch = result;
    bool delivered = false;
    // The job blocks on the future until the owner has been destroyed, which fixes the order
    // without relying on timing.
    app_context.executor().spawn(
        owner.get(),
        [released, result]() mutable {
            released.wait();
            // Moving out empties the capture, so the task keeps no second reference; this is why
            // the lambda is mutable.
            return std::move(result);
        },
        [&](std::shared_ptr<int>) { delivered = true; });
    // Without this the test's own reference would keep the value alive and watch could not expire.
    result.reset();
    owner.reset();  // the window closes while the job runs
    release.set_value();
    app_context.executor().wait_for_jobs();
    // A delivery still queued for this thread would run here, so the check below doesn't pass
    // merely because no events were handled.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(delivered);
    EXPECT_TRUE(watch.expired());  // the result itself went with the dropped task
}

}  // namespace
}  // namespace vantorel::kit
