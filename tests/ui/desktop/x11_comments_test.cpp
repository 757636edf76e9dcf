// `vantorel-ui --review Lease.docx` on an X server, driven with xdotool as a
// person would: words dragged over and commented on, a second selection
// tagged as a highlight, a reply and the resolved mark, with a screenshot of
// each step (one while the button is still held) for a person to look at.
// Runs under Xvfb, in the test ui_desktop_xvfb_comments.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <string>
#include <vector>

#include "main_fixture.h"
#include "ui/app/assembly/root_widget.h"
#include "ui/kit/toolkit/root.h"
#include "ui/kit/toolkit/window.h"
#include "x11_tools.h"
#include "x11_window.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testing::run_for_shot;
using testing::X11Test;

class CommentsOnX11 : public X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        if (IsSkipped()) return;
        fs::copy_file(fs::path(VANTOREL_UI_DESKTOP_FIXTURES) / "lease-v2.docx", root_ / "Lease.docx");
        old_folder_ = fs::current_path();
        fs::current_path(root_);
    }

    void TearDown() override {
        if (root_.empty()) return;
        for (kit::Window* window : kit::open_windows()) delete window;
        QCoreApplication::processEvents();
        fs::current_path(old_folder_);
        X11Test::TearDown();
    }

    // A picture of the window by the X server, or as the window draws
    // itself when the pointer's button is held (the X server's picture may
    // wait for its release).
    void shoot(kit::Window& window, const std::string& name, bool held = false) {
        if (held) QTest::qWait(300);
        testing::shoot_window(window, shots_ / name, held);
    }

    static RootWidget& view_of(kit::Window& window) { return *dynamic_cast<RootWidget*>(window.root()->view()); }

    static void click(QWidget* widget) {
        ASSERT_TRUE(widget);
        const QPoint centre = widget->mapToGlobal(widget->rect().center());
        ASSERT_TRUE(run_for_shot(
            "xdotool", QStringList{"mousemove"} + testing::xdotool_point(centre) + QStringList{"click", "1"}));
        QTest::qWait(150);
    }

    static void type(const QString& text) { ASSERT_TRUE(run_for_shot("xdotool", {"type", "--delay", "20", text})); }
    static void key(const QString& keys) { ASSERT_TRUE(run_for_shot("xdotool", {"key", keys})); }

    fs::path old_folder_;
};

TEST_F(CommentsOnX11, ADocumentReviewedAloneIsCommentedHighlightedRepliedToAndResolved) {
    if (!run_for_shot("xdotool", {"version"})) GTEST_SKIP() << "xdotool is missing: the window is not driven";
    testing::FolderTest::write(root_ / "settings.json", R"({"appearance": "light", "reviewer": "Ann"})");
    testing::run_main_window({"--review", "Lease.docx"}, [&](kit::Window& window) {
        window.activateWindow();
        RootWidget& view = view_of(window);
        const WindowState& state = view.state();
        ASSERT_TRUE(QTest::qWaitFor([&] { return testing::review_ready(state); }, 60000));
        QTest::qWait(300);
        shoot(window, "comments-review.png");

        // "rent is 1,350" in "The rent is 1,350 per month, paid quarterly."
        testing::drag_over_words(view, 1, 4, 17, [&] {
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
        testing::drag_over_words(view, 2, six, notice.size() - 1, [] {});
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
        ASSERT_TRUE(QTest::qWaitFor([&] { return state.text_review.store->comments[1].replies.size() == 1; }, 5000));
        click(view.findChild<QWidget*>("comment-resolved"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return state.text_review.store->comments[1].resolved.has_value(); }, 5000));
        shoot(window, "comments-resolved.png");
    });
}

}  // namespace
}  // namespace vantorel
