#pragma once
// The background executor: jobs run on a private thread pool and hand their
// result to a continuation on the UI thread. A continuation holds only a weak
// handle of its owner (a window or a view's widget) and is dropped, result
// and all, when the owner is gone by the time the result arrives.

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

class QThreadPool;

namespace vantorel::kit {

class Executor {
public:
    Executor();
    // Jobs not yet started are dropped; running ones are waited for, so that
    // none outlives the application it reports to.
    ~Executor();
    Executor(const Executor&) = delete;
    Executor& operator=(const Executor&) = delete;

    // Runs `job` (which takes its inputs by value) on a background thread and
    // `done` with its result on the UI thread, while `owner` exists.
    template <typename Job, typename Done>
    void spawn(QObject* owner, Job job, Done done) {
        using R = std::invoke_result_t<Job&>;
        QPointer<QObject> guard(owner);
        start([job = std::move(job), done = std::move(done), guard]() mutable {
            auto result = std::make_shared<R>(job());
            post_to_ui([done = std::move(done), guard, result]() mutable {
                if (guard) done(std::move(*result));
            });
        });
    }

    // Runs the task on the UI thread at its next turn of the event loop.
    static void post_to_ui(std::function<void()> task);

    // Blocks until every started job has finished (for tests).
    void wait_for_jobs();

private:
    void start(std::function<void()> task);
    std::unique_ptr<QThreadPool> pool_;
};

}  // namespace vantorel::kit
