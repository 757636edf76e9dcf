#pragma once
// Work handed to a second thread, for the steps that read two documents
// side by side.

#include <future>
#include <system_error>

namespace vantorel {

// Runs the work on a thread of its own; where no thread can be started, it
// runs when its result is asked for (a future of that kind that is never
// asked does not run it at all). The future waits for the work when it is
// destroyed.
template <class Work>
auto run_beside(const Work& work) {
    try {
        return std::async(std::launch::async, work);
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, work);
    }
}

}  // namespace vantorel
