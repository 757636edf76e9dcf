// The document panel's frames on the shared large pair: the desktop
// program's main routine opens the pair, and once its window has applied
// the comparison, in each layout (the page layout first, then the redline
// and the side-by-side pages) the panel's rows are drawn from nothing (a
// fresh row source over the same inputs, every row measured and built
// anew), then at 100 positions from the top to the end of the list, each
// position one frame (the scroll bar moved and the panel painted at once).
//   bench_document_panel [ORIGINAL REVISED]
// Prints, per layout, the first frame and the maximum and median of the
// scrolling frames in milliseconds. Runs on the offscreen platform (unless QT_QPA_PLATFORM
// says otherwise) with its settings, reviews and instance socket in a
// scratch folder. Build with -DVANTOREL_BENCH=ON in a Release build.
#include <QApplication>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "large_pair.h"
#include "ui/app/assembly/root_widget.h"
#include "ui/desktop/startup/desktop_main.h"
#include "ui/desktop/startup/start.h"
#include "ui/kit/install/installer.h"
#include "ui/kit/install/integration.h"
#include "ui/kit/toolkit/app_context.h"
#include "ui/kit/toolkit/application.h"
#include "ui/kit/toolkit/root.h"
#include "ui/kit/toolkit/window.h"
#include "ui/window/panel/document_panel.h"
#include "ui/window/panel/row_list.h"
#include "ui/window/window_views/document_rows.h"
#include "ui/window/window_views/program_icons.h"

using namespace vantorel;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

constexpr int kPositions = 100;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool applied(const WindowState& state) {
    return state.comparison.kind == ComparisonState::Kind::Done ||
           state.comparison.kind == ComparisonState::Kind::Failed;
}

// The frames of the panel; false when the window shows no rows.
bool time_frames(DocumentPanel& panel, const kit::AssetSource& icons) {
    const auto* rows = dynamic_cast<const RowListSource*>(panel.source());
    if (!rows) {
        std::fprintf(stderr, "the window shows no rows\n");
        return false;
    }
    const auto fresh = std::make_shared<RowListSource>(rows->inputs(), document_row_renderers(panel.font(), &icons));
    Clock::time_point start = Clock::now();
    panel.set_source(fresh);
    panel.viewport()->repaint();
    const double first = ms_since(start);

    QScrollBar* bar = panel.verticalScrollBar();
    std::vector<double> frames;
    for (int i = 0; i < kPositions; ++i) {
        start = Clock::now();
        // The range grows and shrinks as rows are measured: each position is
        // a share of the range as it stands.
        bar->setValue(static_cast<int>(static_cast<long long>(bar->maximum()) * i / (kPositions - 1)));
        panel.viewport()->repaint();
        frames.push_back(ms_since(start));
    }
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    const double median = (sorted[kPositions / 2 - 1] + sorted[kPositions / 2]) / 2;
    std::printf("  rows %zu, panel %dx%d px\n", fresh->row_count(), panel.viewport()->width(),
                panel.viewport()->height());
    std::printf("  first frame %.3f ms\n", first);
    std::printf("  scrolling frames over %d positions: max %.3f ms, median %.3f ms\n", kPositions, sorted.back(),
                median);
    const bool end = panel.row_rect(fresh->row_count() - 1).has_value();
    std::printf("  the last position shows the last row: %s\n", end ? "yes" : "no");
    return true;
}

// The frames of each layout, the page layout first.
void time_layouts(RootWidget& view, DocumentPanel& panel, const kit::AssetSource& icons, int& status) {
    const std::pair<Layout, const char*> layouts[] = {
        {Layout::Page, "page layout"}, {Layout::Redline, "redline"}, {Layout::SideBySide, "side-by-side pages"}};
    for (const auto& [layout, name] : layouts) {
        view.state().layout = layout;
        view.refresh();
        QCoreApplication::processEvents();
        panel.verticalScrollBar()->setValue(0);
        std::printf("%s:\n", name);
        if (!time_frames(panel, icons)) status = 1;
    }
}

// Settings, reviews and the instance socket of this run only.
fs::path scratch_environment() {
    char pattern[] = "/tmp/vantorel-bench-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) {
        std::fprintf(stderr, "cannot make a scratch folder\n");
        std::exit(1);
    }
    const fs::path scratch(made);
    fs::create_directory(scratch / "run");
    fs::permissions(scratch / "run", fs::perms::owner_all);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("XDG_RUNTIME_DIR", (scratch / "run").c_str(), 1);
    setenv("VANTOREL_SETTINGS", (scratch / "settings.json").c_str(), 1);
    setenv("VANTOREL_REVIEWS_DIR", (scratch / "reviews").c_str(), 1);
    setenv("HOME", scratch.c_str(), 1);
    return scratch;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) args = {(bench::kCorpus / "original.docx").string(), (bench::kCorpus / "revised.docx").string()};
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: bench_document_panel [ORIGINAL REVISED]\n");
        return 2;
    }
    const fs::path scratch = scratch_environment();
    const auto installer = not_installed_framework();
    const auto integration = unavailable_integration();
    int status = 0;
    DesktopPlatform platform{*installer, *integration, [&](UiLaunch launch) {
                                 kit::Application app(argc, argv);
                                 app.context().set_assets(std::make_shared<IconAssets>());
                                 app.run([&](kit::AppContext& app_context) {
                                     kit::Window& window = open_main_window(app_context, *installer, std::move(launch));
                                     auto* poll = new QTimer(&window);
                                     QObject::connect(
                                         poll, &QTimer::timeout, &window, [&window, &status, &app_context, poll] {
                                             auto* view = dynamic_cast<RootWidget*>(window.root()->view());
                                             if (!view || !applied(view->state())) return;
                                             poll->stop();
                                             auto* panel = window.findChild<DocumentPanel*>("document-panel");
                                             if (view->state().comparison.kind == ComparisonState::Kind::Failed) {
                                                 std::fprintf(stderr, "%s\n", view->state().comparison.message.c_str());
                                                 status = 1;
                                             } else if (!panel) {
                                                 status = 1;
                                             } else {
                                                 time_layouts(*view, *panel, app_context.assets(), status);
                                             }
                                             std::fflush(stdout);
                                             window.close();
                                         });
                                     poll->start(1);
                                 });
                             }};
    const int main_status = desktop_main(args, platform);
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    return main_status != 0 ? main_status : status;
}
