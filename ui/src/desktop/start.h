#pragma once
// The start routine of the UI application: settings, update state, themes
// and key bindings, then the one main window, the quitting when it closes,
// and the task that applies the requests of later launches.

#include "desktop/desktop_main.h"

namespace vantorel {

class InstallerFramework;

namespace kit {
class AppContext;
class Window;
}  // namespace kit

inline constexpr const char* kMainWindowTitle = "Vantorel \u2013 Compare";

// Creates the UI application with the program's icons as its assets and runs
// it with open_main_window until it quits. `argc` and `argv` are the
// process's own.
void run_ui_application(int& argc, char** argv, InstallerFramework& installer, UiLaunch launch);

// Opens the main window; a window that cannot be opened is fatal.
kit::Window& open_main_window(kit::AppContext& cx, InstallerFramework& installer, UiLaunch launch);

// Applies each request from the channel to the window's view and brings the
// window forward, on the UI thread, until the channel closes or the window
// is gone (which closes the channel).
void receive_instance_requests(kit::AppContext& cx, kit::Window& window, RequestReceiver requests);

}  // namespace vantorel
