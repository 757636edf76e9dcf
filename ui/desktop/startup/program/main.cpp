// vantorel-ui: the desktop program.

#include <string>
#include <vector>

#include "support/base/heap.h"
#include "ui/desktop/startup/desktop_main.h"
#include "ui/desktop/startup/launch.h"
#include "ui/kit/install/installation.h"
#include "ui/kit/install/installer.h"
#include "ui/kit/install/integration.h"
#include "ui/kit/install/xdg.h"

int main(int argc, char** argv) {
    using namespace vantorel;
    // Before any thread: the heaps, the threads' too, grow in large steps, not
    // one address-space lock each (the launch about 0.9× the processor and
    // wall time; bench/NOTES.md, "The window program's heap prepared").
    prepare_process_heap();
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const auto installer = linux_installer_framework(built_update_settings());
    const auto integration = xdg_integration();
    int status = 0;
    DesktopPlatform platform{*installer, *integration, [&](UiLaunch launch) {
                                 status = launch_window(window_library_beside_program(), argc, argv, *installer,
                                                        std::move(launch));
                             }};
    const int main_status = desktop_main(args, platform);
    return main_status != 0 ? main_status : status;
}
