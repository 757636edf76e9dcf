#pragma once
// What bench_window_launch hands the window watcher it loads beside the
// window (window_watch.cpp): when the program's main began, and where to
// leave the exit status.

#include <chrono>

namespace vantorel::kit {
class Window;
}

struct WindowWatch {
    std::chrono::steady_clock::time_point start;
    int* status = nullptr;
};

// "watch_window" of the watcher: prints "applied {ms}" (since `start`) once
// the window has drawn its applied comparison, then closes it.
using WatchWindow = void (*)(vantorel::kit::Window& window, const WindowWatch& watch);
