// `vantorel-ui --review Lease.docx` on an X server, driven with xdotool as a
// person would: words dragged over and commented on, a second selection
// tagged as a highlight, a reply and the resolved mark, with a screenshot of
// each step (one while the button is still held) for a person to look at.
// Runs in the test ui_desktop_xvfb.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>

#include "app/compare_view.h"
#include "desktop/desktop_main.h"
#include "desktop/start.h"
#include "install/installer.h"
#include "install/integration.h"
#include "kit/app_context.h"
#include "kit/root.h"
#include "kit/window.h"
#include "main_fixture.h"
#include "panel/document_panel.h"
#include "x11_tools.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testing::DesktopTest;
using testing::run_for_shot;

class CommentsOnX11 : public DesktopTest {
protected:
    void SetUp() override {
        if (std::getenv("VANTOREL_NO_XVFB")) GTEST_SKIP() << "xvfb-run is missing: the window is not checked on X11";
        if (!std::getenv("VANTOREL_XVFB")) GTEST_SKIP() << "runs under Xvfb, in the test ui_desktop_xvfb";
        DesktopTest::SetUp();
        const char* shots = std::getenv("VANTOREL_SHOTS_DIR");
        shots_ = shots ? fs::path(shots) : root_ / "shots";
        fs::create_directories(shots_);
        fs::copy_file(fs::path(VANTOREL_UI_DESKTOP_FIXTURES) / "lease-v2.docx", root_ / "Lease.docx");
        old_folder_ = fs::current_path();
        fs::current_path(root_);
    }

    void TearDown() override {
        if (root_.empty()) return;
        for (kit::Window* window : kit::open_windows()) delete window;
        QCoreApplication::processEvents();
        fs::current_path(old_folder_);
        DesktopTest::TearDown();
    }

    // A picture of the window by the X server, or as the window draws
    // itself when the pointer's button is held (the X server's picture may
    // wait for its release).
    void shoot(kit::Window& window, const std::string& name, bool held = false) {
        QTest::qWait(300);
        const fs::path picture = shots_ / name;
        if (held) {
            EXPECT_TRUE(window.grab().save(QString::fromStdString(picture.string()))) << picture;
            return;
        }
        if (!run_for_shot("import",
                          {"-window", QString::number(window.winId()), QString::fromStdString(picture.string())}))
            window.grab().save(QString::fromStdString(picture.string()));
        EXPECT_TRUE(fs::exists(picture)) << picture;
    }

    static CompareView& view_of(kit::Window& window) { return *dynamic_cast<CompareView*>(window.root()->view()); }

    // The point on the screen over the text offset of the paragraph's row.
    static QPoint screen_point(CompareView& view, std::size_t paragraph, std::size_t offset) {
        auto* panel = view.findChild<DocumentPanel*>("document-panel");
        const AppView& state = view.state();
        const std::size_t view_row = state.shown_view->paragraph_rows.at(paragraph)->row;
        for (std::size_t row = 0; row < state.shown_rows->size(); ++row) {
            const ShownRow::Row* shown = (*state.shown_rows)[row].as_row();
            if (!shown || shown->index != view_row) continue;
            const std::optional<QRect> rect = panel->row_rect(row);
            if (!rect) break;
            for (int y = 0; y < rect->height(); y += 2)
                for (int x = 0; x < rect->width(); ++x) {
                    const RowHit hit = panel->source()->hit_test(row, QPointF(x, y), panel->measured_width());
                    if (hit.kind == RowHit::Kind::Text && hit.offset == offset)
                        return panel->viewport()->mapToGlobal(rect->topLeft() + QPoint(x, y));
                }
        }
        ADD_FAILURE() << "no point at offset " << offset << " of paragraph " << paragraph;
        return {};
    }

    static QStringList at(const QPoint& point) { return {QString::number(point.x()), QString::number(point.y())}; }

    // Pressed on one offset, moved over the words to the other, released
    // once `held` has run.
    static void drag(CompareView& view, std::size_t paragraph, std::size_t from, std::size_t to,
                     const std::function<void()>& held) {
        const QPoint start = screen_point(view, paragraph, from);
        const QPoint end = screen_point(view, paragraph, to);
        const QPoint middle = (start + end) / 2;
        ASSERT_TRUE(run_for_shot("xdotool", QStringList{"mousemove"} + at(start) + QStringList{"mousedown", "1"}));
        QTest::qWait(100);
        ASSERT_TRUE(run_for_shot("xdotool", QStringList{"mousemove"} + at(middle)));
        QTest::qWait(100);
        ASSERT_TRUE(run_for_shot("xdotool", QStringList{"mousemove"} + at(end)));
        QTest::qWait(200);
        held();
        ASSERT_TRUE(run_for_shot("xdotool", {"mouseup", "1"}));
    }

    static void click(QWidget* widget) {
        ASSERT_TRUE(widget);
        const QPoint centre = widget->mapToGlobal(widget->rect().center());
        ASSERT_TRUE(run_for_shot("xdotool", QStringList{"mousemove"} + at(centre) + QStringList{"click", "1"}));
        QTest::qWait(150);
    }

    static void type(const QString& text) { ASSERT_TRUE(run_for_shot("xdotool", {"type", "--delay", "20", text})); }
    static void key(const QString& keys) { ASSERT_TRUE(run_for_shot("xdotool", {"key", keys})); }

    fs::path shots_;
    fs::path old_folder_;
};

TEST_F(CommentsOnX11, ADocumentReviewedAloneIsCommentedHighlightedRepliedToAndResolved) {
    if (!run_for_shot("xdotool", {"version"})) GTEST_SKIP() << "xdotool is missing: the window is not driven";
    testing::FolderTest::write(root_ / "settings.json", R"({"appearance": "light", "reviewer": "Ann"})");
    const auto installer = not_installed_framework();
    const auto integration = unavailable_integration();
    bool ran = false;
    DesktopPlatform platform{
        *installer, *integration, [&](UiLaunch launch) {
            ran = true;
            kit::AppContext cx;
            kit::Window& window = open_main_window(cx, *installer, std::move(launch));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 10000));
            window.activateWindow();
            CompareView& view = view_of(window);
            const AppView& state = view.state();
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return state.comparison.kind == ComparisonState::Kind::Done && state.text_review.store; },
                60000));
            QTest::qWait(300);
            shoot(window, "comments-review.png");

            // "rent is 1,350" in "The rent is 1,350 per month, paid quarterly."
            drag(view, 1, 4, 17, [&] {
                EXPECT_TRUE(state.text_review.selecting);
                shoot(window, "comments-dragging.png", true);
            });
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return view.findChild<QPlainTextEdit*>("comment-input")->hasFocus(); }, 5000));
            type("Check the rent against the schedule");
            key("ctrl+Return");
            ASSERT_TRUE(QTest::qWaitFor([&] { return state.text_review.store->comments.size() == 1; }, 5000));
            EXPECT_EQ(state.text_review.store->comments[0].anchor.quote, "rent is 1,350");
            EXPECT_EQ(state.text_review.store->comments[0].text, "Check the rent against the schedule");
            shoot(window, "comments-added.png");

            // "six months' notice", tagged Pricing and nothing typed: a highlight.
            const std::string notice = "Either party may end the lease with six months' notice.";
            const std::size_t six = notice.find("six");
            drag(view, 2, six, notice.size() - 1, [] {});
            ASSERT_TRUE(QTest::qWaitFor([&] { return view.findChild<QWidget*>("new-comment-tag1") != nullptr; }, 5000));
            click(view.findChild<QPushButton*>("new-comment-tag1"));
            key("ctrl+Return");
            ASSERT_TRUE(QTest::qWaitFor([&] { return state.text_review.store->comments.size() == 2; }, 5000));
            EXPECT_EQ(state.text_review.store->comments[1].text, "");
            EXPECT_EQ(state.text_review.store->comments[1].tags, std::vector<std::string>{"Pricing"});
            shoot(window, "comments-highlight.png");

            // A reply to the highlight, then its resolved mark.
            click(view.findChild<QLineEdit*>("reply-input"));
            type("Landlord agrees to three months");
            key("Return");
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return state.text_review.store->comments[1].replies.size() == 1; }, 5000));
            click(view.findChild<QWidget*>("comment-resolved"));
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return state.text_review.store->comments[1].resolved.has_value(); }, 5000));
            shoot(window, "comments-resolved.png");

            QTimer::singleShot(0, &window, [&] { window.close(); });
            EXPECT_EQ(QApplication::exec(), 0);
        }};
    EXPECT_EQ(desktop_main({"--review", "Lease.docx"}, platform), 0);
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace vantorel
