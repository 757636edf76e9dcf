// vantorel-ui: the desktop program.

#include <string>
#include <vector>

#include "install/installer.h"
#include "install/integration.h"
#include "desktop/desktop_main.h"
#include "desktop/start.h"

int main(int argc, char** argv) {
    using namespace vantorel;
    // Skips the program's own path. With argc at 0 both ends are argv, so the list is empty
    // instead of starting past the end.
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const auto installer = not_installed_framework();
    const auto integration = unavailable_integration();
    DesktopPlatform platform{*installer, *integration,
                             [&](UiLaunch launch) { run_ui_application(argc, argv, *installer, std::move(launch)); }};
    return desktop_main(args, platform);
}
