#pragma once
// The desktop program's main routine: installer hooks, the command line,
// registration, the single-instance hand-over, a waiting update, and then the
// UI application.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/kit/install/installer.h"
#include "ui/kit/install/integration.h"
#include "ui/kit/ipc/channel.h"
#include "ui/kit/ipc/instance.h"

namespace vantorel {

// What the UI application starts with.
struct UiLaunch {
    std::vector<std::filesystem::path> documents;
    std::optional<std::filesystem::path> review;
    RequestReceiver requests;
    // The menu entry and project file type, for the preferences page.
    DesktopIntegration* integration = nullptr;
};

// The facilities the routine runs on; the program's own main gives the real
// ones, tests give fakes.
struct DesktopPlatform {
    InstallerFramework& installer;
    DesktopIntegration& integration;
    // Creates the UI application and runs it until it quits.
    std::function<void(UiLaunch)> run_ui;
    InstanceLimits limits{};
};

// The four hooks; the version the installer passes is ignored.
void after_install_hook(DesktopIntegration& integration, const std::string& version);
void after_update_hook(DesktopIntegration& integration, const std::string& version);
void before_update_hook(DesktopIntegration& integration, const std::string& version);
void before_uninstall_hook(DesktopIntegration& integration, const std::string& version);

// Runs the hook the process was started for; true when it was started for one
// (the process then ends with status 0, its command line unread).
bool run_install_hooks(DesktopPlatform& platform, const std::vector<std::string>& args);

// `args` are the process's arguments after its path; gives the exit status.
int desktop_main(const std::vector<std::string>& args, DesktopPlatform& platform);

}  // namespace vantorel
