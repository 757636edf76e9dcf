/*
 * Checks the kit's windows: where they are placed, their notification cards, following the system
 * appearance, the closed observer and key bindings. WindowTest prepares an application context
 * with themes and an appearance set by hand, and its open() builds a window whose Root holds the
 * view a test supplies. Tests then act on that window and look at its widgets. Layout, resizing
 * and closing may finish only in the event loop, so many checks come after a wait.
 */
#include "ui/kit/toolkit/window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "ui/kit/toolkit/actions.h"
#include "ui/kit/toolkit/app_context.h"
#include "ui/kit/toolkit/appearance.h"
#include "ui/kit/toolkit/root.h"
#include "ui/kit/toolkit/theme.h"

namespace vantorel::kit {
namespace {

TEST(WindowBounds, CentredAndNoLargerThanTheDisplay) {
    // The space left over is halved: (1920 - 1080) / 2 = 420 and (1080 - 840) / 2 = 120.
    EXPECT_EQ(centred_bounds({1080, 840}, Bounds{0, 0, 1920, 1080}), (Bounds{420, 120, 1080, 840}));
    // Too large both ways, the window takes the display's size and its origin, which need not be
    // 0, 0.
    EXPECT_EQ(centred_bounds({1080, 840}, Bounds{100, 50, 1024, 768}), (Bounds{100, 50, 1024, 768}));
    // Each direction is decided by itself: the width fits and is centred at (1280 - 1080) / 2 =
    // 100, while the height is cut from 840 to 800 and starts at 0.
    EXPECT_EQ(centred_bounds({1080, 840}, Bounds{0, 0, 1280, 800}), (Bounds{100, 0, 1080, 800}));
    // Without a known display the wanted size is kept and placed at the origin.
    EXPECT_EQ(centred_bounds({1080, 840}, std::nullopt), (Bounds{0, 0, 1080, 840}));
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        init_themes(app_context_);
        // The fixture keeps its own pointer to the appearance it gives the context, so a test can
        // change the mode by hand.
        appearance_ = std::make_shared<ManualAppearance>();
        set_system_appearance(app_context_, appearance_);
    }
    void TearDown() override {
        // Removes what a test left open while app_context_ still exists. A window that a test
        // deleted must have left the list by now, or it would be deleted twice.
        for (Window* window : open_windows()) delete window;
    }

    // Opens a window with the view that the given function makes. The function runs while the
    // window is being built, after the root has been set, so it may already use window.root().
    Window& open(const std::function<QWidget*(Window&)>& view) {
        WindowOptions options{"Title", "test-app", Bounds{0, 0, 400, 300}, {200, 150}};
        Result<Window*> window = open_window(app_context_, options, [&](Window& w) {
            auto* root = new Root(app_context_, &w);
            w.set_root(root);
            root->set_view(view(w));
        });
        EXPECT_TRUE(window);
        return **window;
    }

    AppContext app_context_;
    std::shared_ptr<ManualAppearance> appearance_;
};

TEST_F(WindowTest, NotificationsShowAboveTheViewAndCanBeDismissed) {
    Window& window = open([](Window&) { return new QWidget; });
    window.root()->push_notification({NotificationKind::Warning, "Choose the revised document."});
    window.root()->push_notification({NotificationKind::Success, "Saved"});
    EXPECT_EQ(window.root()->notifications(),
              (std::vector<Notification>{{NotificationKind::Warning, "Choose the revised document."},
                                         {NotificationKind::Success, "Saved"}}));
    auto* text = window.findChild<QLabel*>("notification-text");
    ASSERT_TRUE(text);
    // isVisibleTo asks whether the label would show if the window did, so the check doesn't depend
    // on the window being on screen.
    EXPECT_TRUE(text->isVisibleTo(&window));
    // The floating list is as tall as its cards need: no text is squeezed.
    QTest::qWait(10);
    for (QLabel* label : window.findChildren<QLabel*>("notification-text"))
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
    // findChild gives the first match, here the close button of the older card, so the warning
    // goes and "Saved" stays.
    QTest::mouseClick(window.findChild<QPushButton*>("notification-close"), Qt::LeftButton);
    QTest::qWait(10);
    EXPECT_EQ(window.root()->notifications(), (std::vector<Notification>{{NotificationKind::Success, "Saved"}}));
}

// The cards float at the bottom right, the newest lowest, clear of a
// toolbar's buttons at the top; they follow the window's bottom as it grows.
TEST_F(WindowTest, NotificationsFloatAtTheBottomRightClearOfTheToolbar) {
    // Filled in by the view function during open(), so it is set before the checks use it.
    QWidget* bar = nullptr;
    Window& window = open([&](Window&) {
        auto* view = new QWidget;
        auto* layout = new QVBoxLayout(view);
        layout->setContentsMargins(0, 0, 0, 0);
        bar = new QWidget;
        bar->setObjectName("toolbar");
        bar->setFixedHeight(60);
        layout->addWidget(bar);
        layout->addStretch();
        return view;
    });
    window.show();
    // The two notices differ in kind, so each gets a card and the order of the two can be
    // compared.
    window.root()->push_notification({NotificationKind::Info, "Opened Mill Lane"});
    window.root()->push_notification({NotificationKind::Warning, "1 change was made without tracking"});
    // Gives the visible texts' rectangles in the root's coordinates, so they can be compared with
    // the toolbar and the root's size. The checks below take the older card to be first in the
    // list.
    auto cards = [&] {
        std::vector<QRect> rects;
        for (QLabel* text : window.findChildren<QLabel*>("notification-text"))
            if (text->isVisible()) rects.push_back(QRect(text->mapTo(window.root(), QPoint(0, 0)), text->size()));
        return rects;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return cards().size() == 2; }, 5000));
    // A failed ASSERT leaves only this lambda, not the test, and it needs the lambda to return
    // nothing.
    const auto check = [&] {
        const std::vector<QRect> rects = cards();
        ASSERT_EQ(rects.size(), 2u);
        EXPECT_GT(rects[0].top(), bar->mapTo(window.root(), QPoint(0, bar->height())).y());
        EXPECT_LT(rects[0].bottom(), rects[1].top()) << "the newest is lowest";
        EXPECT_LE(rects[1].bottom(), window.root()->height());
        EXPECT_GT(rects[1].bottom(), window.root()->height() - 60) << "at the bottom";
        EXPECT_GT(rects[1].right(), window.root()->width() - 60) << "at the right";
    };
    check();
    window.resize(500, 420);
    // The window opens 300 high, so a root of at least 400 shows that the resize has taken effect
    // before the cards are measured again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.root()->height() >= 400; }, 5000));
    check();
}

// Notices of a kind that come together share a card, four lines at the
// most, and five notices at the most are shown, the newest.
TEST_F(WindowTest, ABurstOfNotificationsShowsOnlyTheNewest) {
    Window& window = open([](Window&) { return new QWidget; });
    for (int i = 0; i < 1000; ++i) window.root()->push_notification({NotificationKind::Info, std::to_string(i)});
    std::vector<Notification> newest;
    // All 1000 notices are of one kind and share one card, so its limit of four lines decides, not
    // the limit on notices shown: 996 to 999 remain.
    for (int i = 996; i < 1000; ++i) newest.push_back({NotificationKind::Info, std::to_string(i)});
    EXPECT_EQ(window.root()->notifications(), newest);
    // The cards are laid out once the burst is over; a loaded machine takes longer.
    (void)QTest::qWaitFor([&] { return window.findChildren<QLabel*>("notification-text").size() == 1; }, 10000);
    const QList<QLabel*> texts = window.findChildren<QLabel*>("notification-text");
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts.back()->text(), "996\n997\n998\n999");

    // Another kind, or a notice that comes later, takes a card of its own.
    Window& other = open([](Window&) { return new QWidget; });
    other.root()->push_notification({NotificationKind::Info, "Opened Mill Lane"});
    other.root()->push_notification({NotificationKind::Info, "Your review of these documents is back"});
    other.root()->push_notification({NotificationKind::Warning, "1 change was made without tracking"});
    EXPECT_EQ(other.root()->notifications().size(), 3u);
    // Three notices but two cards: the two of kind Info share one.
    EXPECT_EQ(other.findChildren<QLabel*>("notification-text").size(), 2);
    // The pause outlasts the time in which notices of a kind are put together, so "Later" gets a
    // third card although the last one is also a warning.
    QTest::qWait(1600);
    other.root()->push_notification({NotificationKind::Warning, "Later"});
    EXPECT_EQ(other.findChildren<QLabel*>("notification-text").size(), 3);
}

TEST_F(WindowTest, AWindowFollowsTheSystemAppearanceOnlyWhileItObserves) {
    Window& window = open([](Window&) { return new QWidget; });
    int seen = 0;
    // The callback does the syncing itself; the settings and the window's own mode are checked
    // afterwards to see that both were reached.
    window.observe_appearance([&](Window& w) {
        ++seen;
        sync_system_appearance(app_context_, &w);
    });
    appearance_->set(ThemeMode::Dark);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(app_context_.global<ThemeSettings>().mode, ThemeMode::Dark);
    EXPECT_EQ(window.appearance(), ThemeMode::Dark);
    // The reference is dead from here on. The counter lives in the test, so a callback that still
    // ran would be seen.
    delete &window;
    appearance_->set(ThemeMode::Light);
    EXPECT_EQ(seen, 1);  // the observer went with the window
}

TEST_F(WindowTest, TheClosedObserverRunsOnceTheWindowIsGone) {
    Window& window = open([](Window&) { return new QWidget; });
    std::vector<std::size_t> open_after;
    // Records how many windows are open at each call. The single entry 0 expected below shows both
    // that the observer ran once and that the window had already left the list.
    on_window_closed(app_context_, [&] { open_after.push_back(open_windows().size()); });
    window.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !open_after.empty(); }, 5000));
    EXPECT_EQ(open_after, std::vector<std::size_t>{0});
}

TEST(Keystrokes, TheKeyMapsWordsInTheToolkitsTerms) {
    struct Case {
        const char* keys;
        const char* portable;
    };
    // "enter" becomes "Return", "escape" becomes "Esc" and "cmd" becomes "Meta". The text beside
    // "ctrl--" is never compared, since that row must be refused.
    const Case cases[] = {
        {"ctrl-enter", "Ctrl+Return"},  {"cmd-s", "Meta+S"},
        {"ctrl-,", "Ctrl+,"},           {"ctrl-shift-n", "Ctrl+Shift+N"},
        {"ctrl-alt-up", "Ctrl+Alt+Up"}, {"alt-down", "Alt+Down"},
        {"ctrl-9", "Ctrl+9"},           {"escape", "Esc"},
        {"ctrl--", "Ctrl+-"},
    };
    for (const Case& c : cases) {
        Result<std::string> got = portable_keystroke(c.keys);
        if (std::string_view(c.keys) == "ctrl--") {
            EXPECT_FALSE(got);  // "-" is no key of the map
            continue;
        }
        ASSERT_TRUE(got) << c.keys;
        EXPECT_EQ(*got, c.portable);
    }
    // One unknown word refuses the whole keystroke: a modifier here, a key name in the next line.
    EXPECT_FALSE(portable_keystroke("hyper-a"));
    EXPECT_FALSE(portable_keystroke("ctrl-pgup"));
}

TEST_F(WindowTest, AShortcutRunsTheHandlerOfItsContextOnly) {
    // ctrl-b is bound in two contexts to different actions, so a handler run for the wrong context
    // would show in the result. The 2 is an argument that travels with the action.
    bind_keys(app_context_, {{"ctrl-b", {"test::Toggle", std::nullopt}, "Main"},
                             {"ctrl-3", {"test::Tag", 2}, "Main"},
                             {"ctrl-b", {"test::Other", std::nullopt}, "Elsewhere"}});
    std::vector<Action> ran;
    // Declared outside the view function because it is used after open() returns. It is destroyed
    // at the end of the test body, before TearDown deletes the window and the view it was made
    // for.
    std::unique_ptr<KeyContext> keys;
    Window& window = open([&](Window&) {
        auto* view = new QWidget;
        view->setFocusPolicy(Qt::StrongFocus);
        keys = std::make_unique<KeyContext>(app_context_, *view, "Main");
        keys->on_action("test::Toggle", [&](const Action& a) { ran.push_back(a); });
        keys->on_action("test::Tag", [&](const Action& a) { ran.push_back(a); });
        return view;
    });
    QWidget* view = window.root()->view();
    // Two of the three bindings name "Main", and only those became actions of the view.
    EXPECT_EQ(view->actions().size(), 2);
    // Qt gives shortcuts to the active window, so the key presses wait until this one is active
    // and its view has been given the focus.
    window.activateWindow();
    view->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(view, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(ran, (std::vector<Action>{{"test::Toggle", std::nullopt}, {"test::Tag", 2}}));
    // An action without a handler in this context is reported as not handled.
    EXPECT_FALSE(keys->dispatch({"test::Unbound", std::nullopt}));
}

}  // namespace
}  // namespace vantorel::kit
