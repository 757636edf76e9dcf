#pragma once
// The start routine of the UI application: settings, update state, themes
// and key bindings, then the one main window, the quitting when it closes,
// and the task that applies the requests of later launches.

#include <functional>
#include <memory>

#include "ui/desktop/startup/desktop_main.h"

namespace vantorel {

class InstallerFramework;
class LaunchCompare;

namespace kit {
class AppContext;
class Window;
}  // namespace kit

inline constexpr const char* kMainWindowTitle = "Vantorel \u2013 Compare";

// Creates the UI application with the program's icons as its assets and runs
// it with open_main_window until it quits, its first comparison taking over
// `started`. `argc` and `argv` are the process's own; `opened`, when given,
// is called with the main window once it is open.
void run_ui_application(int& argc, char** argv, InstallerFramework& installer, UiLaunch launch,
                        std::shared_ptr<LaunchCompare> started, const std::function<void(kit::Window&)>& opened = {});

// Opens the main window; a window that cannot be opened is fatal. Its first
// comparison takes over `started` (the job started for the launch
// documents) or, without one, starts that job itself.
kit::Window& open_main_window(kit::AppContext& app_context, InstallerFramework& installer, UiLaunch launch,
                              std::shared_ptr<LaunchCompare> started = nullptr);

// Applies each request from the channel to the window's view and brings the
// window forward, on the UI thread, until the channel closes or the window
// is gone (which closes the channel).
void receive_instance_requests(kit::AppContext& app_context, kit::Window& window, RequestReceiver requests);

}  // namespace vantorel
