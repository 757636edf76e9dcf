// The window's key bindings on real widgets (offscreen): every binding of
// the key map, pressed wherever the focus is, reaches the handler of its
// action, and the real handlers change the state as their actions say.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <filesystem>
#include <set>

#include "compare_window.h"
#include "ui/app/assembly/root_view.h"
#include "ui/app/assembly/root_widget.h"
#include "ui/kit/prefs/prefs.h"
#include "ui/kit/toolkit/app_context.h"
#include "ui/kit/toolkit/appearance.h"
#include "ui/kit/toolkit/root.h"
#include "ui/kit/toolkit/theme.h"
#include "ui/kit/toolkit/window.h"
#include "ui/window/window_views/alert_bar.h"
#include "ui/window/window_views/keys.h"
#include "ui/window/window_views/program_icons.h"
#include "ui_fixture.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// Each test opens a real window through open(), finds child widgets by their object names, and
// sends key presses, clicks or drop events through Qt. The results are read from the view's
// WindowState, from the widgets and from the window's notifications. A test may also write the
// state directly; the widgets then follow only after refresh(). Some steps leave work to the event
// loop, such as activating the window or reading a folder, and have to be waited for before the
// next check.
class RootKeys : public testing::FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        // Both paths lie under the test's own folder root_, so that the tests can read back the
        // stored settings from settings.json there.
        env_.set({{"VANTOREL_SETTINGS", (root_ / "settings.json").string()},
                  {"VANTOREL_REVIEWS_DIR", (root_ / "reviews").string()}});
        testing::prepare_light_context(app_context_, default_prefs());
    }

    void TearDown() override {
        // The windows close while app_context_ still exists: members are destroyed only after
        // TearDown has returned.
        testing::close_windows();
        FolderTest::TearDown();
    }

    // Opens the window without documents, so both slots start empty. The real handlers are the
    // default; a test that only wants to know which action was called passes its own list.
    RootWidget& open(std::vector<RootHandler> handlers = root_handlers()) {
        Result<testing::CompareWindow> window =
            testing::open_compare_window(app_context_, "Keys", kit::Bounds{0, 0, 900, 600}, std::move(handlers));
        RootWidget* view = window ? window->view : nullptr;
        view->open_launch_documents({}, std::nullopt);
        EXPECT_TRUE(window);
        window->window->activateWindow();
        // A widget has the keyboard focus only while its window is active, and activation arrives
        // through the event loop. Without this wait the hasFocus() checks could run too early.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window->window));
        return *view;
    }

    // Presses the binding's keystrokes on the widget.
    static void press(QWidget* widget, const std::string& keystrokes) {
        // The key map's spelling is turned into the one QKeySequence parses. Only the first chord
        // of the sequence is pressed, so a binding of several chords would not be played in full.
        // A failed ASSERT here leaves press() alone; the calling test goes on.
        const Result<std::string> portable = kit::portable_keystroke(keystrokes);
        ASSERT_TRUE(portable) << keystrokes;
        const QKeyCombination key = QKeySequence(QString::fromStdString(*portable))[0];
        QTest::keyClick(widget, key.key(), key.keyboardModifiers());
    }

    // The cast is unchecked: it relies on the view's top-level widget being a kit::Window.
    static kit::Window& window_of(RootWidget& view) { return *static_cast<kit::Window*>(view.window()); }

    kit::AppContext app_context_;
    testing::Environment env_;
};

TEST_F(RootKeys, EveryBindingReachesItsHandlerWhereverTheFocusIs) {
    // The fake handlers record whole actions, so the comparisons below cover the argument, such as
    // a tag's index, as well as the name.
    std::vector<kit::Action> ran;
    std::vector<RootHandler> fakes;
    for (const WindowAction& action : compare_actions())
        fakes.push_back({action.name, [&](WindowState&, const Services&, const kit::Action& a) { ran.push_back(a); }});
    RootWidget& view = open(std::move(fakes));
    QLineEdit* original = view.findChild<QLineEdit*>("input-original");
    ASSERT_TRUE(original);
    ASSERT_TRUE(original->isVisible());  // both slots empty: the original slot is edited

    std::set<std::string> reached;
    // The slot input first: once the view has the focus, the input goes.
    for (QWidget* focus : {static_cast<QWidget*>(original), static_cast<QWidget*>(&view)}) {
        focus->setFocus();
        ASSERT_TRUE(focus->hasFocus());
        for (const kit::KeyBinding& binding : compare_key_bindings()) {
            // Bindings of other contexts are left out here; the escape binding of the preferences
            // page is pressed further down, once that page is open.
            if (binding.context != kCompareWindowContext) continue;
            // Cleared before each press, so the comparison with a one-element list also fails when
            // a key runs its handler twice or reaches a second one.
            ran.clear();
            press(focus, binding.keystrokes);
            EXPECT_EQ(ran, std::vector<kit::Action>{binding.action})
                << binding.keystrokes << " in " << focus->objectName().toStdString();
            // A set, because several bindings lead to the same action: ctrl-1 and ctrl-9 are both
            // ToggleTag, with different indexes.
            reached.insert(binding.action.name);
        }
        // Escape belongs to the preferences page; cmd-down is bound to nothing.
        ran.clear();
        press(focus, "escape");
        press(focus, "cmd-down");
        EXPECT_TRUE(ran.empty());
    }
    // The state is changed directly and no handler runs, so the page appears only when refresh()
    // carries the state over to the widgets.
    view.state().settings_open = true;
    view.refresh();
    QWidget* page = view.findChild<QWidget*>("settings-page");
    ASSERT_TRUE(page->isVisible());
    EXPECT_TRUE(page->hasFocus());  // the view's focus lies on the page while it is open
    ran.clear();
    press(page, "escape");
    press(page, "ctrl-9");
    // The key's digit counts from 1 and the index from 0, so ctrl-9 carries 8. That it arrives at
    // all shows that the window's own bindings still work while the page has the focus.
    EXPECT_EQ(ran, (std::vector<kit::Action>{{"compare_window::CloseSettings", std::nullopt},
                                             {"compare_window::ToggleTag", 8}}));
    reached.insert("compare_window::CloseSettings");
    // CloseSettings is added by hand above because the loop skips its context. With it the set
    // holds sixteen names, as many as compare_actions() lists; a new action changes this number.
    EXPECT_EQ(reached.size(), 16u);
}

TEST_F(RootKeys, TheRealHandlersChangeTheState) {
    RootWidget& view = open();
    WindowState& state = view.state();
    kit::Window& window = window_of(view);
    view.setFocus();

    // ctrl-b hides the folder pane and stores the setting; cmd-b shows it again.
    ASSERT_FALSE(state.folder_browser.hidden);
    QWidget* side = view.findChild<QWidget*>("browser");
    EXPECT_TRUE(side->isVisible());
    press(&view, "ctrl-b");
    EXPECT_TRUE(state.folder_browser.hidden);
    EXPECT_FALSE(side->isVisible());
    // The setting stores whether the pane is shown, the opposite of the state's hidden flag:
    // hidden gives false, shown gives true.
    EXPECT_NE(read(root_ / "settings.json").find("\"folder-pane\": false"), std::string::npos);
    press(&view, "cmd-b");
    EXPECT_FALSE(state.folder_browser.hidden);
    EXPECT_NE(read(root_ / "settings.json").find("\"folder-pane\": true"), std::string::npos);

    // ctrl-, opens the preferences page, escape on it closes it.
    press(&view, "ctrl-,");
    EXPECT_TRUE(state.settings_open);
    QWidget* page = view.findChild<QWidget*>("settings-page");
    EXPECT_TRUE(page->isVisible());
    EXPECT_FALSE(view.findChild<QWidget*>("main-column")->isVisible());
    // Opening the page moved the focus, so the key now goes to the widget that has it. A second
    // ctrl-, leaves the page open: the action opens and does not toggle.
    press(QApplication::focusWidget(), "ctrl-,");
    EXPECT_TRUE(state.settings_open);
    press(QApplication::focusWidget(), "escape");
    EXPECT_FALSE(state.settings_open);
    EXPECT_TRUE(view.findChild<QWidget*>("main-column")->isVisible());
    // With the page closed, escape must not open it again.
    press(QApplication::focusWidget(), "escape");
    EXPECT_FALSE(state.settings_open);

    // Tags and the reviewed mark need a current change.
    press(&view, "ctrl-1");
    press(&view, "ctrl-r");
    // Without a current change neither key may create an entry, not even an empty one.
    EXPECT_TRUE(state.review_state.review.entries.empty());
    // The change is made current by hand, with no comparison loaded: tagging and marking as
    // reviewed need only its number.
    state.current_change = 2;
    press(&view, "ctrl-1");
    // ctrl-1 is index 0 of the catalogue, "Technical"; cmd-3 below is index 2, "Liability".
    // Pressing ctrl-1 again takes off its own tag and leaves the other.
    EXPECT_EQ(state.review_state.review.entries.at(2).tags, std::vector<std::string>{"Technical"});
    press(&view, "cmd-3");
    EXPECT_EQ(state.review_state.review.entries.at(2).tags, (std::vector<std::string>{"Technical", "Liability"}));
    press(&view, "ctrl-1");
    EXPECT_EQ(state.review_state.review.entries.at(2).tags, std::vector<std::string>{"Liability"});
    // Index 8 lies past the end of the five tags, so the press is ignored and the entry stays as
    // it was.
    press(&view, "ctrl-9");  // the catalogue holds five tags
    EXPECT_EQ(state.review_state.review.entries.at(2).tags, std::vector<std::string>{"Liability"});
    press(&view, "ctrl-r");
    EXPECT_TRUE(state.review_state.review.entries.at(2).reviewed);
    // No finished Word comparison: accepting and declining do nothing.
    press(&view, "ctrl-shift-a");
    press(&view, "cmd-shift-d");
    // The entry already exists from the tags, so at(2) finds it and the check is about the
    // decision alone.
    EXPECT_FALSE(state.review_state.review.entries.at(2).decision);

    // ctrl-enter with empty slots says what is missing.
    press(&view, "ctrl-enter");
    // The whole list is compared, so this also fails if one of the earlier presses left a
    // notification behind.
    EXPECT_EQ(window.root()->notifications(),
              (std::vector<kit::Notification>{{kit::NotificationKind::Warning, "Choose the original document."}}));
}

TEST_F(RootKeys, FilesDroppedOnTheWindowFillTheSlotsInOrderAndTheNextSlotFollowsTheFocus) {
    RootWidget& view = open();
    WindowState& state = view.state();
    EXPECT_EQ(state.next_slot, Slot::Original);
    EXPECT_TRUE(view.findChild<QLineEdit*>("input-original")->hasFocus());

    QMimeData data;
    data.setUrls(
        {QUrl::fromLocalFile("/m/a.docx"), QUrl::fromLocalFile("/m/b.docx"), QUrl::fromLocalFile("/m/c.docx")});
    QWidget* area = view.findChild<QWidget*>("comparison-area");
    // The events go to the view, so the centre of the comparison area is converted to the view's
    // coordinates first.
    const QPoint at = area->mapTo(&view, area->rect().center());
    // The enter event comes first, as in a real drag, where Qt delivers a drop only to a widget
    // that has accepted the drag. sendEvent handles the event before it returns and does not take
    // ownership, so events on the stack are fine.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &drop);
    EXPECT_EQ(state.original_path, fs::path("/m/a.docx"));
    // Of three files the first goes to the original slot and the second to the revised one; the
    // third then replaces the second, so b.docx is gone. Three notifications are left all the
    // same.
    EXPECT_EQ(state.revised_path, fs::path("/m/c.docx"));
    EXPECT_EQ(window_of(view).root()->notifications().size(), 3u);
    EXPECT_EQ(view.findChild<QLabel*>("name-revised")->text(), "c.docx");

    // A click on a filled slot's name edits it in place; the mark goes once
    // the focus leaves the slot's input.
    QLabel* name = view.findChild<QLabel*>("name-revised");
    QTest::mouseClick(name, Qt::LeftButton);
    EXPECT_EQ(state.next_slot, Slot::Revised);
    QLineEdit* revised = view.findChild<QLineEdit*>("input-revised");
    EXPECT_TRUE(revised->isVisible());
    EXPECT_TRUE(revised->hasFocus());
    EXPECT_EQ(revised->text(), "/m/c.docx");
    // A refresh while the input still has the focus must not end the edit or drop the mark.
    view.refresh();
    EXPECT_EQ(state.next_slot, Slot::Revised);
    // Any focus target outside the slot's input would do; the browse button is at hand. Losing the
    // focus clears the mark, and the input is hidden again.
    view.findChild<QPushButton*>("browse-original")->setFocus();
    EXPECT_FALSE(state.next_slot);
    EXPECT_FALSE(revised->isVisible());
}

TEST_F(RootKeys, TheAlertBarsUnderTheSlotsFollowTheState) {
    RootWidget& view = open();
    QWidget* alerts = view.findChild<QWidget*>("toolbar-alerts");
    ASSERT_TRUE(alerts);
    EXPECT_FALSE(alerts->isVisible());
    // The bars are the panel's direct children (AlertBar has no meta-object of its own).
    const auto bars_of = [](const QWidget* panel) {
        std::vector<const AlertBar*> bars;
        for (const QObject* child : panel->children())
            if (const auto* bar = dynamic_cast<const AlertBar*>(child)) bars.push_back(bar);
        return bars;
    };

    AppliedComparison failed_save;
    // The failed save is put into the state directly, so no comparison runs and no disk has to be
    // full. The last value is the text that the bar must show as its message.
    failed_save.redline_save = RedlineSave{RedlineSave::Kind::SaveFailed, {}, true, "the disk is full"};
    view.state().comparison = ComparisonState{ComparisonState::Kind::Done, {}, failed_save};
    view.refresh();
    EXPECT_TRUE(alerts->isVisible());
    const auto bars = bars_of(alerts);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0]->objectName(), "save-failed");
    EXPECT_EQ(bars[0]->model().kind, AlertKind::Error);
    EXPECT_EQ(bars[0]->model().title, "Could not save the redline");
    EXPECT_EQ(bars[0]->model().message, "the disk is full");
    // The same state again keeps the bar it has.
    view.refresh();
    // The lists hold pointers, so equality means the very same widget was kept, not an equal one
    // built anew.
    EXPECT_EQ(bars_of(alerts), bars);

    view.state().comparison = ComparisonState{};
    view.refresh();
    // Lets the event loop deal with what the refresh has queued before the panel's children are
    // counted. The pointers in bars must not be used from here on.
    QCoreApplication::processEvents();
    EXPECT_TRUE(bars_of(alerts).empty());
    EXPECT_FALSE(alerts->isVisible());
}

TEST_F(RootKeys, TheSidePanelsButtonsReachTheirOperations) {
    RootWidget& view = open();
    WindowState& state = view.state();
    // findChild gives null for an unknown name, which is why each id is asserted before the button
    // is used.
    const auto button = [&](const char* id) { return view.findChild<QPushButton*>(id); };
    for (const auto& [id, tooltip] :
         std::vector<std::pair<const char*, const char*>>{{"settings-back", "Back (Esc)"},
                                                          {"browser-up", "Up one folder"},
                                                          {"browser-choose", "Choose a folder\u2026"},
                                                          {"browser-refresh", "Read the folder again"}}) {
        ASSERT_TRUE(button(id)) << id;
        EXPECT_EQ(button(id)->toolTip().toStdString(), tooltip) << id;
        EXPECT_FALSE(button(id)->icon().isNull()) << id;
    }
    ASSERT_TRUE(button("browser-choose-empty"));
    EXPECT_EQ(button("browser-choose-empty")->text().toStdString(), "Choose folder\u2026");

    // No folder: nothing to go up from or read again, and the empty state offers a folder.
    EXPECT_FALSE(button("browser-up")->isEnabled());
    EXPECT_FALSE(button("browser-refresh")->isEnabled());
    EXPECT_TRUE(button("browser-choose-empty")->isVisible());

    const fs::path folder = root_ / "papers";
    write(folder / "a.docx", "x");
    set_browser_folder(state.folder_browser, folder);
    view.refresh();
    // The window reads folders in the background.
    const auto read = [&] { return QTest::qWaitFor([&] { return !state.folder_browser.reading; }, 10000); };
    // Here read is the lambda above, which hides the fixture's read() for files. It runs the event
    // loop for up to ten seconds and returns true as soon as reading is over; the buttons are
    // checked only after that.
    EXPECT_TRUE(read());
    EXPECT_TRUE(button("browser-up")->isEnabled());
    EXPECT_TRUE(button("browser-refresh")->isEnabled());
    EXPECT_FALSE(button("browser-choose-empty")->isVisible());
    write(folder / "b.docx", "x");
    // b.docx was written after the first read had ended, so a listing of two documents shows that
    // the folder was read again.
    QTest::mouseClick(button("browser-refresh"), Qt::LeftButton);
    EXPECT_TRUE(read());
    EXPECT_EQ(state.folder_browser.listing.documents.size(), 2u);
    QTest::mouseClick(button("browser-up"), Qt::LeftButton);
    // The folder changes at once with the click, from papers to its parent root_; no read has to
    // finish for this check.
    EXPECT_EQ(state.folder_browser.folder, root_);

    // The page is opened by a direct call, so the test depends only on the back button, which
    // closes the page as escape does.
    open_settings(state, view.services());
    EXPECT_TRUE(button("settings-back")->isVisible());
    QTest::mouseClick(button("settings-back"), Qt::LeftButton);
    EXPECT_FALSE(state.settings_open);
}

}  // namespace
}  // namespace vantorel
