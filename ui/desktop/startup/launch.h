#pragma once
// The desktop program's start in two steps. The launch documents' comparison
// begins at once on a thread of its own; then the window library beside the
// program (the window, its views and the toolkit they run on) is loaded and run
// while the comparison goes on, which no longer waits for the toolkit's
// libraries to load (bench/NOTES.md, "Comparison begun before the window
// library").

#include <filesystem>
#include <functional>
#include <memory>

#include "ui/desktop/startup/desktop_main.h"

namespace vantorel {

class InstallerFramework;
class LaunchCompare;

namespace kit {
class Window;
}

// What the window library's entry is handed.
struct WindowStart {
    int* argc = nullptr;  // the process's own
    char** argv = nullptr;
    InstallerFramework* installer = nullptr;
    UiLaunch launch;
    // The launch documents' comparison under way, or none when the launch
    // starts no comparison.
    std::shared_ptr<LaunchCompare> started;
    // Called with the main window once it is open, when given.
    std::function<void(kit::Window&)> opened;
};

// The window library's entry: runs the window until the application quits.
using WindowEntry = void (*)(WindowStart&);
inline constexpr const char* window_entry_name = "vantorel_window_main";
inline constexpr const char* window_library_name = "libvantorel-ui-window.so";

// The window library in the running program's folder.
std::filesystem::path window_library_beside_program();

// Starts the launch documents' comparison, loads the window library at
// `library` and runs its window; gives the exit status: 0, or 1 with
// "error: the window could not be loaded: {}" on standard error.
int launch_window(const std::filesystem::path& library, int& argc, char** argv, InstallerFramework& installer,
                  UiLaunch launch, std::function<void(kit::Window&)> opened = {});

}  // namespace vantorel
