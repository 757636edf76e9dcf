#pragma once
// The update state as an application global of the window: the Updates
// record and the framework it runs on, with the check's jobs on the
// window's background executor and every change redrawing the windows.

#include "ui/kit/install/installer.h"
#include "ui/kit/install/updates.h"

namespace vantorel {

namespace kit {
class AppContext;
}

// The framework beside the Updates global.
struct UpdateSource {
    const InstallerFramework* installer = nullptr;
};

// The tasks that move the global on.
UpdateTasks update_tasks(kit::AppContext& app_context);

// When the main window opens: the Updates global from the framework, and the
// first check.
void install_updates(kit::AppContext& app_context, const InstallerFramework& installer);

// check_for_updates and refresh_updates_if_stale on the globals.
void check_for_updates(kit::AppContext& app_context);
void refresh_updates_if_stale(kit::AppContext& app_context);

}  // namespace vantorel
