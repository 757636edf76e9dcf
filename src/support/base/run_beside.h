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
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // A fuzzer runs one small input after another, where starting a thread
    // only costs (with AddressSanitizer, a third of the comparison target's
    // time went on thread stacks mapped and unmapped): the work runs when asked.
    return std::async(std::launch::deferred, work);
#else
    try {
        return std::async(std::launch::async, work);
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, work);
    }
#endif
}

}  // namespace vantorel
