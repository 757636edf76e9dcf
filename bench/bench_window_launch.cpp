// The desktop program from its launch with the shared large pair to the
// comparison applied in its window, beside the library comparison of the
// same pair. bench_window_launch.py runs both in fresh processes and
// compares.
//   bench_window_launch --library ORIGINAL REVISED
//       opens and compares the pair as the window's job does (both
//       packages opened, the redline built with comments merged) and
//       prints "library {ms}"
//   bench_window_launch ORIGINAL REVISED
//       the program's own main on these arguments; once the window has
//       applied the comparison and drawn it, prints "applied {ms}" (since
//       main began) and quits
#include <QApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/compare_view.h"
#include "app/icons.h"
#include "compare/build.h"
#include "desktop/desktop_main.h"
#include "desktop/start.h"
#include "install/installer.h"
#include "install/integration.h"
#include "kit/app_context.h"
#include "kit/application.h"
#include "kit/root.h"
#include "kit/window.h"
#include "package/package.h"
#include "redline/options.h"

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

bool applied(const AppView& state) {
    return state.comparison.kind == ComparisonState::Kind::Done || state.comparison.kind == ComparisonState::Kind::Failed;
}

}  // namespace

int main(int argc, char** argv) {
    const Clock::time_point start = Clock::now();
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "--library") return library(args[1], args[2]);
    const auto installer = not_installed_framework();
    const auto integration = unavailable_integration();
    int status = 0;
    DesktopPlatform platform{*installer, *integration, [&](UiLaunch launch) {
                                 kit::Application app(argc, argv);
                                 app.context().set_assets(std::make_shared<IconAssets>());
                                 app.run([&](kit::AppContext& cx) {
                                     kit::Window& window = open_main_window(cx, *installer, std::move(launch));
                                     auto* poll = new QTimer(&window);
                                     QObject::connect(poll, &QTimer::timeout, &window, [&window, &status, start, poll] {
                                         auto* view = dynamic_cast<CompareView*>(window.root()->view());
                                         if (!view || !applied(view->state())) return;
                                         poll->stop();
                                         if (view->state().comparison.kind == ComparisonState::Kind::Failed) {
                                             std::fprintf(stderr, "%s\n", view->state().comparison.message.c_str());
                                             status = 1;
                                         }
                                         window.repaint();
                                         std::printf("applied %.3f\n", ms_since(start));
                                         std::fflush(stdout);
                                         window.close();
                                     });
                                     poll->start(1);
                                 });
                             }};
    const int main_status = desktop_main(args, platform);
    return main_status != 0 ? main_status : status;
}
