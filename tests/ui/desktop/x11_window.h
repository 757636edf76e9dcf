#pragma once
// The program's window on an X server, as the X11 tests drive it: the main
// routine run with a body on its window, pictures of the window, the end of
// a comparison, and the pointer dragged over words of the document panel
// with xdotool as a person drags it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "main_fixture.h"
#include "ui/app/assembly/root_widget.h"
#include "ui/desktop/startup/desktop_main.h"
#include "ui/desktop/startup/start.h"
#include "ui/kit/install/installer.h"
#include "ui/kit/install/integration.h"
#include "ui/kit/toolkit/app_context.h"
#include "ui/kit/toolkit/root.h"
#include "ui/kit/toolkit/window.h"
#include "ui/window/panel/document_panel.h"
#include "ui/window/window_views/program_icons.h"
#include "x11_tools.h"

namespace vantorel::testing {

// Whether the comparison of the pair with that revised document is done.
inline bool comparison_done_with(const WindowState& state, const std::filesystem::path& revised) {
    return state.comparison.kind == ComparisonState::Kind::Done && state.comparison.done &&
           state.comparison.done->request.revised == revised;
}

// Whether the document reviewed on its own is read, its comments with it.
inline bool review_ready(const WindowState& state) {
    return state.comparison.kind == ComparisonState::Kind::Done && state.text_review.store;
}

// A picture of the window as the X server shows it, else as the window
// draws itself; `now` for a state that may not last until the X server has
// drawn it.
inline void shoot_window(kit::Window& window, const std::filesystem::path& picture, bool now = false) {
    if (now) {
        EXPECT_TRUE(window.grab().save(QString::fromStdString(picture.string()))) << picture;
        return;
    }
    QTest::qWait(300);
    if (!grab_picture(picture.string(), window.winId())) window.grab().save(QString::fromStdString(picture.string()));
    EXPECT_TRUE(std::filesystem::exists(picture)) << picture;
}

// The program's main routine on the arguments; `body` runs on its window
// once the window is exposed, and the window is closed after it.
inline void run_main_window(const std::vector<std::string>& args, const std::function<void(kit::Window&)>& body) {
    const auto installer = not_installed_framework();
    const auto integration = unavailable_integration();
    bool ran = false;
    DesktopPlatform platform{
        *installer, *integration, [&](UiLaunch launch) {
            ran = true;
            kit::AppContext app_context;
            app_context.set_assets(std::make_shared<IconAssets>());  // as the program's start sets them
            kit::Window& window = open_main_window(app_context, *installer, std::move(launch));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 10000));
            // A menu that a click opened by mistake (the X server delivered it
            // late, over another control) runs its own event loop until it
            // is closed: past 15 s it is closed, and said, rather than
            // holding the test until its time is up.
            QTimer stray;
            QElapsedTimer open_for;
            QObject::connect(&stray, &QTimer::timeout, [&] {
                QWidget* popup = QApplication::activePopupWidget();
                if (!popup) {
                    open_for.invalidate();
                    return;
                }
                if (!open_for.isValid()) open_for.start();
                if (open_for.elapsed() < 15000) return;
                ADD_FAILURE() << "a menu stayed open: " << popup->objectName().toStdString();
                popup->close();
                open_for.invalidate();
            });
            stray.start(500);
            body(window);
            stray.stop();
            QTimer::singleShot(0, &window, [&] { window.close(); });
            EXPECT_EQ(QApplication::exec(), 0);
        }};
    EXPECT_EQ(desktop_main(args, platform), 0);
    EXPECT_TRUE(ran);
}

// An X11 test run in its own folder, which the program's relative paths
// start from; the windows it leaves open are closed at its end.
class X11FolderTest : public X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        if (IsSkipped()) return;
        old_folder_ = std::filesystem::current_path();
        std::filesystem::current_path(root_);
    }

    void TearDown() override {
        if (root_.empty()) return;
        for (kit::Window* window : kit::open_windows()) delete window;
        QCoreApplication::processEvents();
        if (!old_folder_.empty()) std::filesystem::current_path(old_folder_);
        X11Test::TearDown();
    }

    std::filesystem::path old_folder_;
};

// The point on the screen over the text offset of the paragraph's row, found
// by the rows' own hit test: the middle of the points that give it, as the
// words shift by a fraction of a pixel once a selection cuts them; none (and a
// failure) when no point gives it.
inline QPoint screen_point(RootWidget& view, std::size_t paragraph, std::size_t offset) {
    auto* panel = view.findChild<DocumentPanel*>("document-panel");
    const WindowState& state = view.state();
    const std::size_t view_row = state.shown_view->paragraph_rows.at(paragraph)->row;
    for (std::size_t row = 0; row < state.shown_rows->size(); ++row) {
        const ShownRow::Row* shown = (*state.shown_rows)[row].as_row();
        if (!shown || shown->index != view_row) continue;
        const std::optional<QRect> rect = panel->row_rect(row);
        if (!rect) break;
        const auto gives = [&](int x, int y) {
            const RowHit hit = panel->source()->hit_test(row, QPointF(x, y), panel->measured_width());
            return hit.kind == RowHit::Kind::Text && hit.offset == offset;
        };
        for (int y = 0; y < rect->height(); y += 2)
            for (int x = 0; x < rect->width(); ++x) {
                if (!gives(x, y)) continue;
                int right = x;
                while (right + 1 < rect->width() && gives(right + 1, y)) ++right;
                const int middle = (x + right) / 2;
                int bottom = y;
                while (bottom + 1 < rect->height() && gives(middle, bottom + 1)) ++bottom;
                return panel->viewport()->mapToGlobal(rect->topLeft() + QPoint(middle, (y + bottom) / 2));
            }
    }
    ADD_FAILURE() << "no point at offset " << offset << " of paragraph " << paragraph;
    return {};
}

inline QStringList xdotool_point(const QPoint& point) {
    return {QString::number(point.x()), QString::number(point.y())};
}

// Pressed on one offset of the paragraph, moved over the words to the
// other, released once `held` has run.
inline void drag_over_words(RootWidget& view, std::size_t paragraph, std::size_t from, std::size_t to,
                            const std::function<void()>& held) {
    const QPoint start = screen_point(view, paragraph, from);
    const QPoint end = screen_point(view, paragraph, to);
    const QPoint middle = (start + end) / 2;
    ASSERT_TRUE(
        run_for_shot("xdotool", QStringList{"mousemove"} + xdotool_point(start) + QStringList{"mousedown", "1"}));
    QTest::qWait(100);
    ASSERT_TRUE(run_for_shot("xdotool", QStringList{"mousemove"} + xdotool_point(middle)));
    QTest::qWait(100);
    ASSERT_TRUE(run_for_shot("xdotool", QStringList{"mousemove"} + xdotool_point(end)));
    QTest::qWait(200);
    held();
    ASSERT_TRUE(run_for_shot("xdotool", {"mouseup", "1"}));
}

}  // namespace vantorel::testing
