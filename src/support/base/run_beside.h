#pragma once
// Work handed to a second thread, for the steps that read two documents
// side by side.

#include <future>
#include <memory>
#include <system_error>
#include <thread>
#include <type_traits>

#if defined(__linux__)
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "support/base/heap.h"

namespace vantorel {

// How many processors this process may run on: those its affinity allows
// (a program started with `taskset`, a container's share), not all the
// machine has; at least one.
inline unsigned usable_processors() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<unsigned>(count);
    }
#endif
    const unsigned all = std::thread::hardware_concurrency();
    return all > 0 ? all : 1;
}

// Runs the work on a thread of its own; where no thread can be started, or
// the process may run on one processor only, it runs when its result is
// asked for (a future of that kind that is never asked does not run it at
// all). The future waits for the work when it is destroyed.
template <class Work>
auto run_beside(const Work& work) {
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // A fuzzer runs one small input after another, where starting a thread
    // only costs (with AddressSanitizer, a third of the comparison target's
    // time went on thread stacks mapped and unmapped): the work runs when asked.
    return std::async(std::launch::deferred, work);
#else
    // On one processor a second thread only takes turns with this one, each
    // evicting the other's data from the caches (run in turn, about 0.95× the
    // processor time; bench/NOTES.md, "Run in turn on one processor").
    if (usable_processors() == 1) return std::async(std::launch::deferred, work);
    try {
        // Its heap advised as the main one is (about 0.94× the processor time,
        // a fifth of the page faults; bench/NOTES.md, "A second thread's heap
        // advised").
        return std::async(std::launch::async, [work = work]() mutable -> decltype(auto) {
            prepare_thread_heap();
            return work();
        });
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, work);
    }
#endif
}

// Destroys the value on a thread of its own, its only owner there, so that
// a large tree's frees leave the caller's path; the future waits for them
// when destroyed (or, where no second thread runs, frees it then). The value
// is moved into the work, never shared: a shared owner the caller dropped
// after the thread had dropped its own would free it on the caller's thread.
template <class T>
std::future<void> free_beside(T&& value) {
    auto free_it = [held = std::make_unique<std::remove_cvref_t<T>>(std::forward<T>(value))]() mutable {
        held.reset();
    };
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    return std::async(std::launch::deferred, std::move(free_it));
#else
    if (usable_processors() == 1) return std::async(std::launch::deferred, std::move(free_it));
    try {
        return std::async(std::launch::async, std::move(free_it));
    } catch (const std::system_error&) {
        // No thread: the work (and the value with it) was freed here.
        std::promise<void> done;
        done.set_value();
        return done.get_future();
    }
#endif
}

// Destroys the value on a thread of its own at the lowest priority and does
// not wait for it: for a large tree that nothing waits on, whose frees then
// take a processor only when nothing else would. Where no second thread
// runs, it is freed here.
template <class T>
void free_later(T&& value) {
    auto held = std::make_unique<std::remove_cvref_t<T>>(std::forward<T>(value));
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    if (usable_processors() == 1) return;
    try {
        std::thread([held = std::move(held)]() mutable {
#if defined(__linux__)
            setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
#endif
            held.reset();
        }).detach();
    } catch (const std::system_error&) {
        // The work, and the value with it, was freed here.
    }
#endif
}

}  // namespace vantorel
