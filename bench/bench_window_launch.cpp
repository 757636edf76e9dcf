// The desktop program from its launch with the shared large pair to the
// comparison applied in its window, beside the library comparison of the
// same pair. bench_window_launch.py runs both in fresh processes and
// compares.
//   bench_window_launch --library ORIGINAL REVISED
//       opens and compares the pair as the window's job does (both
//       packages opened, the redline built with comments merged, the heap
//       prepared as the program's is) and prints "library {ms}"
//   bench_window_launch ORIGINAL REVISED
//       the program's own main on these arguments, built as the program is
//       (the window library loaded once the comparison is under way); once
//       the window has applied the comparison and drawn it, prints
//       "applied {ms}" (since main began) and quits
//   bench_window_launch --first-frame ORIGINAL REVISED
//       the same launch, quitting once the window has drawn its first frame,
//       whatever it shows; prints "frame {ms}" (since main began)
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "engine/compare/build.h"
#include "engine/redline/options.h"
#include "office/package/package.h"
#include "support/base/heap.h"
#include "ui/desktop/startup/desktop_main.h"
#include "ui/desktop/startup/launch.h"
#include "ui/kit/install/installer.h"
#include "ui/kit/install/integration.h"
#include "window_watch.h"

using namespace vantorel;
using Clock = std::chrono::steady_clock;

namespace {

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int library(const std::string& original_path, const std::string& revised_path) {
    const Clock::time_point start = Clock::now();
    Result<Package> original = open_package(original_path);
    Result<Package> revised = open_package(revised_path);
    if (!original || !revised) {
        std::fprintf(stderr, "cannot open the pair\n");
        return 1;
    }
    const Result<Redline> redline = build_redline(*original, *revised, {"Bench", "2024-01-01T00:00:00Z", true}, true);
    if (!redline) {
        std::fprintf(stderr, "%s\n", redline.error().to_string().c_str());
        return 1;
    }
    std::printf("library %.3f\n", ms_since(start));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const Clock::time_point start = Clock::now();
    const bool first_frame = argc == 4 && std::string_view(argv[1]) == "--first-frame";
    if (first_frame) {
        // The window's toolkit reads the arguments too: it is handed them without the flag.
        std::copy(argv + 2, argv + argc + 1, argv + 1);
        --argc;
    }
    const std::vector<std::string> args(argv + 1, argv + argc);
    // As the desktop program's main does, before any thread; the library's
    // comparison on the same heap, so that the two differ by the window alone.
    prepare_process_heap();
    if (args.size() == 3 && args[0] == "--library") return library(args[1], args[2]);
    const auto installer = not_installed_framework();
    const auto integration = unavailable_integration();
    int status = 0;
    const WindowWatch watch{start, &status, first_frame};
    DesktopPlatform platform{
        *installer, *integration, [&](UiLaunch launch) {
            // The watcher binds to the window library, so it is loaded once
            // that library is: when the window opens.
            const int launched = launch_window(
                VANTOREL_WINDOW_LIBRARY, argc, argv, *installer, std::move(launch), [&watch](kit::Window& window) {
                    void* watcher = dlopen(VANTOREL_WINDOW_WATCH, RTLD_NOW);
                    auto watch_window =
                        watcher ? reinterpret_cast<WatchWindow>(dlsym(watcher, "watch_window")) : nullptr;
                    if (!watch_window) {
                        std::fprintf(stderr, "cannot load the watcher: %s\n", dlerror());
                        std::exit(1);
                    }
                    watch_window(window, watch);
                });
            if (launched != 0) status = launched;
        }};
    const int main_status = desktop_main(args, platform);
    return main_status != 0 ? main_status : status;
}
