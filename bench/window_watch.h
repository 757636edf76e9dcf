#pragma once
// What bench_window_launch hands the window watcher it loads beside the
// window (window_watch.cpp): when the program's main began, where to leave
// the exit status, and whether to report the window's first frame, whatever
// it shows, rather than the first one that draws the applied comparison.

#include <chrono>

namespace vantorel::kit {
class Window;
}

struct WindowWatch {
    std::chrono::steady_clock::time_point start;
    int* status = nullptr;
    bool first_frame = false;
};

// "watch_window" of the watcher: prints "applied {ms}" (since `start`) once
// the window has drawn its applied comparison, or "frame {ms}" once it has
// drawn its first frame when `first_frame` is set, then closes it.
using WatchWindow = void (*)(vantorel::kit::Window& window, const WindowWatch& watch);
