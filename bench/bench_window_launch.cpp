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
#include <QEvent>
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

// Reports when the window has drawn the applied comparison, at the end of
// the first frame painted after it was applied, and closes the window. A
// frame forced at once would be a second one, not part of the launch.
class AppliedFrame final : public QObject {
public:
    AppliedFrame(kit::Window& window, Clock::time_point start, int& status)
        : QObject(&window), window_(window), start_(start), status_(status) {
        window.installEventFilter(this);
        // Should no frame follow the result, one is forced a moment later.
        auto* poll = new QTimer(this);
        QObject::connect(poll, &QTimer::timeout, this, [this] {
            if (done_ || !view() || !applied(view()->state())) return;
            if (++polls_after_applied_ < 50) return;
            done_ = true;
            window_.repaint();
            report();
        });
        poll->start(1);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!done_ && watched == &window_ && event->type() == QEvent::UpdateRequest && view() &&
            applied(view()->state())) {
            done_ = true;
            // Posted now, it runs once this frame is painted and flushed.
            QTimer::singleShot(0, this, [this] { report(); });
        }
        return false;
    }

private:
    CompareView* view() const { return dynamic_cast<CompareView*>(window_.root()->view()); }

    void report() {
        if (view()->state().comparison.kind == ComparisonState::Kind::Failed) {
            std::fprintf(stderr, "%s\n", view()->state().comparison.message.c_str());
            status_ = 1;
        }
        std::printf("applied %.3f\n", ms_since(start_));
        std::fflush(stdout);
        window_.close();
    }

    kit::Window& window_;
    Clock::time_point start_;
    int& status_;
    bool done_ = false;
    int polls_after_applied_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const Clock::time_point start = Clock::now();
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "--library") return library(args[1], args[2]);
    const auto installer = not_installed_framework();
    const auto integration = unavailable_integration();
    int status = 0;
    DesktopPlatform platform{*installer, *integration, [&](UiLaunch launch) {
                                 run_ui_application(argc, argv, *installer, std::move(launch), [&](kit::Window& window) {
                                     new AppliedFrame(window, start, status);
                                 });
                             }};
    const int main_status = desktop_main(args, platform);
    return main_status != 0 ? main_status : status;
}
