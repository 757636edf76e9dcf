// The side panel and the preferences page in the window (offscreen): the
// folder browser's rows fill the slots, the handle's drag keeps the panel
// within its range, the page's fields and switches go through the setters
// into the settings file, its reset and its search; the page's buttons
// reach what they do; and drafts dropped on a project's document ask who
// sent them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app_fixtures.h"
#include "compare_window.h"
#include "fake_services.h"
#include "records/project/documents.h"
#include "records/project/edits.h"
#include "records/project/project.h"
#include "ui/app/assembly/root_widget.h"
#include "ui/features/browser/browser_panel.h"
#include "ui/features/project_pane/project_pane.h"
#include "ui/kit/prefs/preferences_widget.h"
#include "ui/kit/prefs/prefs.h"
#include "ui/kit/toolkit/app_context.h"
#include "ui/kit/toolkit/appearance.h"
#include "ui/kit/toolkit/notification.h"
#include "ui/kit/toolkit/root.h"
#include "ui/kit/toolkit/theme.h"
#include "ui/kit/toolkit/window.h"
#include "ui/window/compare_window/slots.h"
#include "ui/window/window_views/comparison_area.h"
#include "ui/window/window_views/keys.h"
#include "ui/window/window_views/preferences.h"
#include "ui/window/window_views/program_icons.h"
#include "ui_fixture.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// Drives the side panel, the preferences page and the project pane with Qt events, then checks
// what each action leaves in the widgets, the window state, the preferences and the files on disk.
// The window tests build on this fixture, which points the settings and reviews paths into the
// test's own folder before a window is opened, so a test can read back what it caused to be
// written. Folder listings and comparisons finish in the background, so tests wait on the state
// with a time limit before going on. The tests on a FakeWindow call the operations directly and
// read the redraws, notices and restarts it recorded.
class SidePanelWindow : public testing::FolderTest {
protected:
    // The order matters: the paths need root_ from the base fixture, and the environment has to be
    // set before the context is prepared and a window reads or writes its settings.
    void SetUp() override {
        FolderTest::SetUp();
        env_.set({{"VANTOREL_SETTINGS", (root_ / "settings.json").string()},
                  {"VANTOREL_REVIEWS_DIR", (root_ / "reviews").string()}});
        testing::prepare_light_context(app_context_, default_prefs());
    }

    // The windows go first, while app_context_, which they were opened with, is still alive and
    // the base fixture has not yet finished with the folder.
    void TearDown() override {
        testing::close_windows();
        FolderTest::TearDown();
    }

    // Opens a window with no documents and returns its view, laid out at the width asked for. The
    // tests compare exact pixel widths, and the panel's width depends on the window's, so both the
    // resize and the event pass after it are needed before anything is measured.
    RootWidget& open(int width = 1600) {
        Result<testing::CompareWindow> window =
            testing::open_compare_window(app_context_, "Side", kit::Bounds{0, 0, width, 900});
        RootWidget* view = window ? window->view : nullptr;
        view->open_launch_documents({}, std::nullopt);
        EXPECT_TRUE(window);
        // Keyboard focus exists only in an active window: without this wait
        // QApplication::focusWidget() could be null, and the test that looks for the focused field
        // would fail.
        window->window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window->window));
        // Built before its view is laid out, the window may have grown past
        // the width asked for: it is given that width again.
        window->window->resize(width, 900);
        QCoreApplication::processEvents();
        return *view;
    }

    // Sends one left-button event straight to the target, even when the point lies outside it, as
    // happens to a widget that holds the mouse during a drag. The local position is worked out
    // afresh on each call, because the handle itself moves as the panel is resized. The buttons
    // argument is what is held after the event, so a release passes NoButton.
    static void mouse(QWidget* target, QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
        QMouseEvent event(type, target->mapFromGlobal(QPointF(global)), QPointF(global), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    // Replaces the whole text of a field as a user would: selecting everything first makes the
    // typed keys overwrite the old value instead of adding to it, and Return is what commits it.
    static void type_into(QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    testing::Environment env_;
    kit::AppContext app_context_;
};

// The limits tried here are the fixed ones, 180 and 640 px. The window is 1600 px wide so that the
// room the main column needs, 560 px, leaves 1040 and doesn't come into play.
TEST_F(SidePanelWindow, ADragStopsAtTheLimitsAndADoubleClickGivesTheDefaultBack) {
    RootWidget& view = open();
    QWidget* panel = view.findChild<QWidget*>("browser");
    QWidget* handle = view.findChild<QWidget*>("browser-resize");
    ASSERT_TRUE(panel && handle);
    EXPECT_EQ(panel->width(), 260);
    // Taken once before the drag: the panel grows and shrinks at its right edge, so this left edge
    // stays a valid origin for all the pointer positions below.
    const QPoint left = panel->mapToGlobal(QPoint(0, 0));
    // With the panel 260 px wide, 258 lies on the handle at its right edge. Moving to 100 asks for
    // less than the minimum and gives 180; moving to 900 asks for more than the maximum and gives
    // 640.
    mouse(handle, QEvent::MouseButtonPress, left + QPoint(258, 40), Qt::LeftButton);
    mouse(handle, QEvent::MouseMove, left + QPoint(100, 40), Qt::LeftButton);
    EXPECT_EQ(view.state().folder_browser.width, 180.0F);
    EXPECT_EQ(panel->width(), 180);
    mouse(handle, QEvent::MouseMove, left + QPoint(900, 40), Qt::LeftButton);
    EXPECT_EQ(view.state().folder_browser.width, 640.0F);
    EXPECT_EQ(panel->width(), 640);
    mouse(handle, QEvent::MouseButtonRelease, left + QPoint(900, 40), Qt::NoButton);
    // The handle has travelled with the edge to 640 px, so the point is taken from where it is now
    // and not from the place of the first press.
    mouse(handle, QEvent::MouseButtonDblClick, handle->mapToGlobal(QPoint(2, 40)), Qt::LeftButton);
    EXPECT_EQ(view.state().folder_browser.width, 260.0F);
    EXPECT_EQ(panel->width(), 260);
}

// At 1024 px the document's 860 would leave the panel only 164, which is less than its header
// needs, so the width stops at kSidePanelWhole instead.
TEST_F(SidePanelWindow, InASmallWindowThePanelGivesWayAndItsButtonsStayWhole) {
    RootWidget& wide = open(1600);
    EXPECT_EQ(wide.findChild<QWidget*>("browser")->width(), 260);
    // This destroys the first view as well, so the reference wide must not be used from here on.
    for (kit::Window* window : kit::open_windows()) delete window;
    RootWidget& small = open(1024);
    QWidget* panel = small.findChild<QWidget*>("browser");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->width(), kSidePanelWhole);
    // Its buttons wrap under the caption, never cut it nor run past the panel's edge.
    for (const char* id :
         {"browser-refresh", "browser-up", "browser-choose", "browser-sort-name", "browser-sort-modified"}) {
        auto* button = small.findChild<QWidget*>(id);
        ASSERT_TRUE(button) << id;
        // A button that the panel itself keeps hidden has no meaningful place in the layout, so
        // only those shown within the panel are measured.
        if (!button->isVisibleTo(panel)) continue;
        const QRect inside(button->mapTo(panel, QPoint(0, 0)), button->size());
        EXPECT_TRUE(panel->rect().contains(inside)) << id;
    }
    auto* caption = small.findChild<QLabel*>("browser-caption");
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->text(), "Folder");
    // The sort row keeps its buttons on one line.
    auto* name = small.findChild<QWidget*>("browser-sort-name");
    auto* modified = small.findChild<QWidget*>("browser-sort-modified");
    // Both tops are mapped into the panel's coordinates; had the second button wrapped to a new
    // line, its y would be larger.
    EXPECT_EQ(name->mapTo(panel, QPoint(0, 0)).y(), modified->mapTo(panel, QPoint(0, 0)).y());
}

// Shows that a width the user chose outranks the automatic narrowing: the default shrinks in this
// window, while the dragged 400 px is kept, even in a window opened later.
TEST_F(SidePanelWindow, ADraggedWidthHoldsInANarrowerWindowAndIsKeptInTheSettings) {
    RootWidget& view = open(1080);
    QWidget* panel = view.findChild<QWidget*>("browser");
    QWidget* handle = view.findChild<QWidget*>("browser-resize");
    ASSERT_TRUE(panel && handle);
    // The default gives way to the document, which keeps 860 px, but no
    // further than the panel's header needs.
    const int narrowed = std::max(kSidePanelWhole, view.width() - 860);
    // Guards the test's own premise. At 1080 px the document leaves 220, below the default of 260;
    // in a wider window nothing would be narrowed and the checks below would prove nothing.
    ASSERT_LT(narrowed, 260);
    EXPECT_EQ(panel->width(), narrowed);
    const QPoint left = panel->mapToGlobal(QPoint(0, 0));
    // The press lands 2 px inside the edge, yet moving to 400 gives exactly 400: the width is the
    // pointer's distance from the panel's left edge, not the old width plus the distance moved,
    // which would give 402.
    mouse(handle, QEvent::MouseButtonPress, left + QPoint(narrowed - 2, 40), Qt::LeftButton);
    mouse(handle, QEvent::MouseMove, left + QPoint(400, 40), Qt::LeftButton);
    EXPECT_EQ(panel->width(), 400);
    EXPECT_EQ(app_context_.global<Prefs>().side_panel_width, std::nullopt) << "written when the button is let go";
    // No further than the main column's minimum of 560 px allows.
    mouse(handle, QEvent::MouseMove, left + QPoint(900, 40), Qt::LeftButton);
    // For a view 1080 px wide this is 520, so here the window's limit is reached before the fixed
    // maximum of 640.
    EXPECT_EQ(panel->width(), view.width() - 560);
    // Back to 400 before letting go, since the width at the release is the one that is stored.
    mouse(handle, QEvent::MouseMove, left + QPoint(400, 40), Qt::LeftButton);
    mouse(handle, QEvent::MouseButtonRelease, left + QPoint(400, 40), Qt::NoButton);
    EXPECT_EQ(app_context_.global<Prefs>().side_panel_width, 400u);

    // The next window starts with it; a double-click gives the default back and forgets it.
    for (kit::Window* window : kit::open_windows()) delete window;
    RootWidget& next = open(1080);
    // The earlier panel and handle were destroyed with their window, so both pointers are looked
    // up again in the new one.
    panel = next.findChild<QWidget*>("browser");
    handle = next.findChild<QWidget*>("browser-resize");
    EXPECT_EQ(panel->width(), 400);
    mouse(handle, QEvent::MouseButtonDblClick, handle->mapToGlobal(QPoint(2, 40)), Qt::LeftButton);
    // Without a stored width the panel returns to the narrowed default for this window, not to the
    // full 260.
    EXPECT_EQ(panel->width(), narrowed);
    EXPECT_EQ(app_context_.global<Prefs>().side_panel_width, std::nullopt);
}

TEST_F(SidePanelWindow, TheBrowsersRowsFillTheSlotsAndItsFoldersOpen) {
    // The names try the listing's rules: case is ignored and numbers compare by value, so the
    // order is 1, 2, 10 and not 1, 10, 2. The lock file starting with ~$ and the text file must
    // not appear, which is why there is no fourth document row.
    for (const char* name : {"Draft 10.docx", "Draft 2.docx", "draft 1.docx", "~$Draft 2.docx", "notes.txt"})
        write(root_ / "Deals" / name, "x");
    fs::create_directories(root_ / "Deals" / "Archive");
    RootWidget& view = open();
    WindowState& state = view.state();
    set_browser_folder(state.folder_browser, root_ / "Deals");
    // The folder was changed in the state directly, not by a click, so the view has to be told to
    // take it up.
    view.refresh();
    // The window reads folders in the background.
    const auto listed = [&] { return QTest::qWaitFor([&] { return !state.folder_browser.reading; }, 10000); };
    ASSERT_TRUE(listed());
    // Finds the row anew on every call, so no pointer is kept across a refresh that may replace or
    // remove it. A slot without a row gives null.
    const auto row = [&](const char* id) { return view.findChild<BrowserRow*>(id); };
    ASSERT_TRUE(row("folder-0"));
    EXPECT_EQ(row("folder-0")->model().name, "Archive");
    EXPECT_EQ(row("document-0")->model().name, "draft 1.docx");
    EXPECT_EQ(row("document-1")->model().name, "Draft 2.docx");
    EXPECT_EQ(row("document-2")->model().name, "Draft 10.docx");
    EXPECT_FALSE(row("document-3"));

    QTest::mouseClick(row("document-1"), Qt::LeftButton);
    EXPECT_EQ(state.original_path, root_ / "Deals" / "Draft 2.docx");
    EXPECT_EQ(row("document-1")->model().badge, "Original");
    // The revised slot is filled, then the revised document replaced.
    state.comparison = {};
    QTest::mouseClick(row("document-2"), Qt::LeftButton);
    EXPECT_EQ(state.revised_path, root_ / "Deals" / "Draft 10.docx");
    state.comparison = {};
    // The state was altered behind the view's back, so the rows are brought up to date before the
    // next click.
    view.refresh();
    // Shift sends the document to the original slot; the revised one keeps Draft 10.
    QTest::mouseClick(row("document-0"), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(state.original_path, root_ / "Deals" / "draft 1.docx");
    EXPECT_EQ(state.revised_path, root_ / "Deals" / "Draft 10.docx");

    // Sorted where the folder is read.
    QTest::mouseClick(view.findChild<QPushButton*>("browser-sort-name"), Qt::LeftButton);
    ASSERT_TRUE(listed());
    EXPECT_EQ(row("document-0")->model().name, "Draft 10.docx");
    QTest::mouseClick(row("folder-0"), Qt::LeftButton);
    EXPECT_EQ(state.folder_browser.folder, root_ / "Deals" / "Archive");
    EXPECT_FALSE(row("document-0")) << "another folder's rows go at once";
    EXPECT_FALSE(view.findChild<QWidget*>("browser-empty")->isVisible()) << "not empty before it is read";
    ASSERT_TRUE(listed());
    EXPECT_TRUE(view.findChild<QWidget*>("browser-empty")->isVisible());

    // The close button hides the panel and stores it.
    QTest::mouseClick(view.findChild<QPushButton*>("browser-close"), Qt::LeftButton);
    EXPECT_TRUE(state.folder_browser.hidden);
    EXPECT_NE(read(root_ / "settings.json").find("\"folder-pane\": false"), std::string::npos);
}

// Covers both slots without a window on screen. Without shift a document goes to the first empty
// slot, the original before the revised, and once both are full it replaces the revised one. With
// shift it goes to the original.
TEST(PutDocumentInSlot, WhereEachClickPutsTheDocument) {
    const fs::path a = "/m/a.docx", b = "/m/b.docx", c = "/m/c.docx";
    using Slots = std::pair<std::optional<fs::path>, std::optional<fs::path>>;
    struct Case {
        const char* name;
        Slots before;
        fs::path path;
        bool to_original;
        Slots after;
    };
    // One document never ends up in both slots. With a and b in place, shift on b moves b to the
    // original and a to the revised; a plain click on a, which already has a slot, leaves both as
    // they were.
    const Case cases[] = {
        {"fills the empty original", {std::nullopt, std::nullopt}, a, false, {a, std::nullopt}},
        {"then the revised", {a, std::nullopt}, b, false, {a, b}},
        {"then replaces the revised", {a, b}, c, false, {a, c}},
        {"a document in a slot stays", {a, b}, a, false, {a, b}},
        {"the original with shift", {a, b}, c, true, {c, b}},
        {"shift on the revised swaps", {a, b}, b, true, {b, a}},
        {"shift on the original changes nothing", {a, b}, a, true, {a, b}},
        {"an empty original with another revised", {std::nullopt, b}, c, false, {c, b}},
    };
    for (const Case& c : cases) {
        testing::FakeWindow window;
        window.view.original_path = c.before.first;
        window.view.revised_path = c.before.second;
        put_document_in_slot(window.view, window.services(), c.path, c.to_original);
        EXPECT_EQ(window.view.original_path, c.after.first) << c.name;
        EXPECT_EQ(window.view.revised_path, c.after.second) << c.name;
        // A redraw is asked for exactly when a slot changed, so the cases that leave the slots
        // alone must record none.
        EXPECT_EQ(window.redraws > 0, c.before != c.after) << c.name;
    }
}

// A matter whose SPA holds our v1 and the buyer's v2, with two more drafts
// of it waiting outside, dropped on the document's row as the file manager
// hands them over.
class DraftsDroppedInTheWindow : public SidePanelWindow {
protected:
    // Builds the project on disk before a window exists. The two versions are copied in before the
    // project file is made, so that setting it up finds them as versions of its first document;
    // the drafts to drop are put beside the matter's folder, not in it.
    void SetUp() override {
        SidePanelWindow::SetUp();
        matter_ = root_ / "Matter";
        fs::create_directories(matter_ / "SPA");
        fs::copy_file(testing::kFixtures / "offer-original.docx", matter_ / "SPA" / "SPA v1.docx");
        fs::copy_file(testing::kFixtures / "offer-revised.docx", matter_ / "SPA" / "SPA v2.docx");
        Result<Project> created = create_project_file(matter_, "Matter");
        ASSERT_TRUE(created) << created.error().to_string();
        ASSERT_TRUE(commit_project_setup(*created, "Seller", {}));
        // The sender is chosen by file name rather than by position, so the test doesn't rely on
        // the order in which the versions were found. Who sent which version decides later what a
        // new draft is compared with.
        ASSERT_TRUE(edit_project(*created, [](Project& p) -> Status {
            for (Version& version : p.documents[0].versions)
                version.party = version.file == "SPA v1.docx" ? "Seller" : "Buyer";
            return {};
        }));
        project_file_ = created->path;
        for (const char* name : {"SPA v3.docx", "SPA v4.docx"})
            fs::copy_file(testing::kFixtures / "offer-revised.docx", root_ / name);
    }

    // Opens the project in the pane and drops v3 and v4 together on its first document's row. It
    // returns after the drop has been handled and the pending events have run, so the notice and
    // the question can be looked up at once.
    RootWidget& open_and_drop() {
        RootWidget& view = open();
        open_project_in_pane(view.state(), view.services(), project_file_);
        QCoreApplication::processEvents();
        QWidget* row = view.findChild<QWidget*>("project-document-0");
        // This function returns a reference, and gtest's ASSERT macros work only in functions
        // returning void; so the failure is recorded and the function leaves early instead of
        // using a null row.
        EXPECT_TRUE(row);
        if (!row) return view;
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString((root_ / "SPA v3.docx").string())),
                      QUrl::fromLocalFile(QString::fromStdString((root_ / "SPA v4.docx").string()))});
        // Qt offers a drop only to a widget that accepted the drag on entering. Events sent by
        // hand skip that check, so the acceptance is tested here; data must outlive both events,
        // which only point to it.
        QDragEnterEvent enter(row->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(row, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(row->rect().center()), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(row, &drop);
        QCoreApplication::processEvents();
        return view;
    }

    // The cast holds because open() builds its view inside a kit::Window.
    static kit::Window& window_of(RootWidget& view) { return *static_cast<kit::Window*>(view.window()); }

    // Loads the project from disk each time, so it shows what was really saved and not what the
    // pane holds in memory. Index 3 is the fourth version. If loading fails or a version is
    // absent, at() throws and the test fails instead of reading past the end.
    Version stored_v4() const { return load_project(project_file_).value_or(Project{}).documents.at(0).versions.at(3); }

    fs::path matter_;
    fs::path project_file_;
};

TEST_F(DraftsDroppedInTheWindow, TheNoticeTheQuestionAndFromBuyerComparingWithOurLast) {
    RootWidget& view = open_and_drop();
    const std::vector<kit::Notification> shown = window_of(view).root()->notifications();
    ASSERT_FALSE(shown.empty());
    // Only the latest notice is compared, so earlier ones don't matter. One notice covers both
    // files of the drop.
    EXPECT_EQ(shown.back(), (kit::Notification{kit::NotificationKind::Success, "Added to SPA as v3, v4"}));
    // Two drafts were added but a single question is pending, and it is about the last of them.
    EXPECT_EQ(view.state().project_pane.pending_party_question, (PaneVersionRef{0, "SPA v4.docx"}));
    auto* asked = view.findChild<QLabel*>("party-question-text");
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->text(), "Who is v4 from?");
    // The labels are gathered in the order of the ids and compared in one go. "From Buyer" takes
    // its name from the party recorded for v2.
    std::vector<std::string> buttons;
    for (const char* id : {"party-ours", "party-other", "party-another", "party-skip"}) {
        auto* button = view.findChild<QPushButton*>(id);
        ASSERT_TRUE(button) << id;
        EXPECT_TRUE(button->isVisible()) << id;
        buttons.push_back(button->text().toStdString());
    }
    EXPECT_EQ(buttons, (std::vector<std::string>{"From us", "From Buyer", "Other\u2026", "Skip"}));

    QTest::mouseClick(view.findChild<QPushButton*>("party-other"), Qt::LeftButton);
    // The block is taken away once the rows are built again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view.findChild<QWidget*>("party-question"); }, 3000));
    // The one click both records the sender and gives the version its label, made from the party's
    // name.
    EXPECT_EQ(stored_v4().party, "Buyer");
    EXPECT_EQ(stored_v4().label, "Buyer's comments");
    // Compared with v1, the last version we sent, not with v3 before it.
    EXPECT_EQ(view.state().original_path, matter_ / "SPA" / "SPA v1.docx");
    EXPECT_EQ(view.state().revised_path, matter_ / "SPA" / "SPA v4.docx");
    // Lets the comparison started by the answer finish, so that it isn't still at work on these
    // files when the test takes the window and the folder down.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.state().comparison.running(); }, 20000));
}

// The other way to answer: the sender is typed instead of picked. A name that is neither ours nor
// a known party still counts as the other side, so v4 is again compared with v1.
TEST_F(DraftsDroppedInTheWindow, OtherPutsTheKeyboardInFromWhereEnterCompares) {
    RootWidget& view = open_and_drop();
    auto* other = view.findChild<QPushButton*>("party-another");
    ASSERT_TRUE(other);
    QTest::mouseClick(other, Qt::LeftButton);
    QCoreApplication::processEvents();
    auto* from = view.findChild<QLineEdit*>("project-version-party");
    ASSERT_TRUE(from);
    EXPECT_EQ(QApplication::focusWidget(), from);
    // The text is typed without clearing the field first, so the exact match below also shows that
    // the field started out empty.
    QTest::keyClicks(from, "Buyer's counsel");
    QTest::keyClick(from, Qt::Key_Return);
    EXPECT_EQ(stored_v4().party, "Buyer's counsel");
    EXPECT_EQ(view.state().original_path, matter_ / "SPA" / "SPA v1.docx");
    EXPECT_EQ(view.state().revised_path, matter_ / "SPA" / "SPA v4.docx");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.state().comparison.running(); }, 20000));
}

// Walks through the sections of one open page in turn. Each step changes a control as a user would
// and then checks the preferences and, for some, the file, so later steps depend on what earlier
// ones left behind.
TEST_F(SidePanelWindow, ThePreferencesPageWritesThroughTheSetters) {
    RootWidget& view = open();
    WindowState& state = view.state();
    open_settings(state, view.services());
    auto* page = view.findChild<PreferencesWidget*>("settings");
    ASSERT_TRUE(page);
    const auto field = [&](const char* id) { return view.findChild<QLineEdit*>(id); };

    // The tags, typed as one line, with a colour.
    page->choose_section("Review");
    ASSERT_TRUE(field("settings-tags"));
    type_into(field("settings-tags"), "Pricing (purple), Term");
    const Prefs& prefs = app_context_.global<Prefs>();
    EXPECT_EQ(prefs.tags, (std::vector<std::string>{"Pricing", "Term"}));
    // Colours are kept under the tag's name in lower case, while the list of tags keeps the typed
    // spelling. Term was given no colour and so has no entry.
    EXPECT_EQ(prefs.tag_colours, (std::map<std::string, std::string>{{"pricing", "purple"}}));
    EXPECT_NE(read(root_ / "settings.json").find("\"pricing\": \"purple\""), std::string::npos);
    // Moving the focus away ends the editing of the tags field; its text must still read as typed,
    // put together from the separate tags and colours.
    field("settings-search")->setFocus();
    EXPECT_EQ(field("settings-tags")->text().toStdString(), "Pricing (purple), Term");

    // The reset is shown only while a value differs from its default.
    page->choose_section("Comparison");
    QPushButton* reset = view.findChild<QPushButton*>("settings-reset");
    // The tags were changed just before, yet the button is hidden: it answers for the section
    // being shown, not for the whole page.
    EXPECT_FALSE(reset->isVisible());
    QWidget* items = view.findChild<QWidget*>("settings-items");
    ASSERT_TRUE(items);
    QCoreApplication::processEvents();  // the layouts settled
    // Measured while the reset button is still hidden, to be compared with the place after it
    // appears.
    const QPoint items_at = items->mapTo(&view, QPoint(0, 0));
    type_into(field("settings-redline-suffix"), "-blackline");
    EXPECT_EQ(app_context_.global<Prefs>().redline_suffix, "-blackline");
    EXPECT_TRUE(reset->isVisible());
    // Its coming moves nothing under it.
    QCoreApplication::processEvents();
    EXPECT_EQ(items->mapTo(&view, QPoint(0, 0)), items_at);
    QTest::mouseClick(reset, Qt::LeftButton);
    EXPECT_EQ(app_context_.global<Prefs>().redline_suffix, "-redline");
    EXPECT_EQ(field("settings-redline-suffix")->text().toStdString(), "-redline");
    EXPECT_FALSE(reset->isVisible());
    // Resetting writes the default value into the file rather than leaving the changed one there.
    EXPECT_NE(read(root_ / "settings.json").find("\"redline-suffix\": \"-redline\""), std::string::npos);

    // The search finds an item by one of its search words, in any section.
    page->choose_section("General");
    // The suffix is back to "-redline" by now, so the match can't come from the field's value. The
    // theme item belongs to General, the section just chosen, and goes because the search doesn't
    // match it; clearing the search brings it back.
    QTest::keyClicks(field("settings-search"), "blackline");
    EXPECT_TRUE(view.findChild<QWidget*>("settings-item-redline-suffix"));
    EXPECT_FALSE(view.findChild<QWidget*>("settings-item-theme"));
    field("settings-search")->clear();
    EXPECT_TRUE(view.findChild<QWidget*>("settings-item-theme"));

    // The folder pane's switch hides the pane at once and stores it; the
    // layout goes to the window's own operation.
    auto* pane = view.findChild<PrefSwitch*>("settings-folder-pane");
    ASSERT_TRUE(pane);
    EXPECT_TRUE(pane->on());
    QTest::mouseClick(pane, Qt::LeftButton);
    EXPECT_TRUE(state.folder_browser.hidden);
    EXPECT_FALSE(app_context_.global<Prefs>().folder_pane);
    EXPECT_FALSE(pane->on());
    page->choose_section("View");
    auto* layout = view.findChild<QComboBox*>("settings-layout");
    ASSERT_TRUE(layout);
    // Setting the index from code doesn't emit activated, which Qt keeps for a choice made by the
    // user, so the signal is sent by hand after it. Index 2 stands for the side-by-side layout.
    layout->setCurrentIndex(2);
    Q_EMIT layout->activated(2);
    EXPECT_EQ(state.layout, Layout::SideBySide);
    EXPECT_EQ(app_context_.global<Prefs>().layout, Layout::SideBySide);
}

// Keeps the menu entry in memory, so the toggle can be tested without touching the desktop's real
// registration. Registering sets the entry, unregistering clears it, and both always succeed.
class StubIntegration final : public DesktopIntegration {
public:
    Result<RegistrationOutcome> register_integration() override {
        registered = RegisteredCommand{"/opt/vantorel/vantorel-ui", true};
        return RegistrationOutcome{};
    }
    Status unregister_integration() override {
        registered.reset();
        return {};
    }
    std::optional<RegisteredCommand> registered_menu_command() override { return registered; }
    void release_shell_extension() override {}
    // Public so that a test can set or inspect it; empty means that no entry is registered.
    std::optional<RegisteredCommand> registered;
};

class PreferencesActions : public testing::FolderTest {};

// Calls the actions behind the page's buttons directly and reads what the fake window recorded.
// Its counts and lists build up across the steps, so the order of the steps matters.
TEST_F(PreferencesActions, TheButtonsReachTheirActionsInTheWindow) {
    testing::FakeWindow window;
    StubIntegration integration;
    window.integration = &integration;
    // Opening the page reads the menu entry afresh and refreshes a stale update state.
    open_settings(window.view, window.services());
    EXPECT_EQ(window.update_refreshes, 1);
    EXPECT_FALSE(window.view.explorer_entry);

    // Neither data nor reviews exists yet: the click has to create both levels before the folder
    // is opened.
    const fs::path reviews = root_ / "data" / "reviews";
    preferences_item_click(window.view, window.services(), ItemClick::OpenReviewsFolder, reviews);
    EXPECT_TRUE(fs::is_directory(reviews));
    EXPECT_EQ(window.opened, std::vector<fs::path>{reviews});
    // A plain file stands where a parent folder would be needed, so the folder can't be created.
    // The user gets an error notice and nothing is opened.
    write(root_ / "file", "x");
    preferences_item_click(window.view, window.services(), ItemClick::OpenReviewsFolder, root_ / "file" / "reviews");
    ASSERT_EQ(window.shown.size(), 1u);
    EXPECT_EQ(window.shown[0].kind, kit::NotificationKind::Error);
    EXPECT_TRUE(window.shown[0].text.starts_with("Could not open ")) << window.shown[0].text;
    // Without a folder the click does nothing. The count staying at one covers this click and the
    // failed one before it.
    preferences_item_click(window.view, window.services(), ItemClick::OpenReviewsFolder, std::nullopt);
    EXPECT_EQ(window.opened.size(), 1u);

    // The same click adds the entry when there is none and removes it when there is, and the
    // window's state follows each time.
    preferences_item_click(window.view, window.services(), ItemClick::ToggleExplorerEntry, reviews);
    ASSERT_TRUE(window.view.explorer_entry);
    EXPECT_TRUE(window.view.explorer_entry->is_this_copy);
    preferences_item_click(window.view, window.services(), ItemClick::ToggleExplorerEntry, reviews);
    EXPECT_FALSE(window.view.explorer_entry);

    preferences_item_click(window.view, window.services(), ItemClick::CheckForUpdates, reviews);
    EXPECT_EQ(window.update_checks, 1);
    window.view.original_path = root_ / "a.docx";
    window.restart_error = "Could not update: the update is gone";
    // The failed folder click left a notice in the list; it is cleared so that the comparison
    // below sees only what the restart reports.
    window.shown.clear();
    preferences_item_click(window.view, window.services(), ItemClick::RestartToUpdate, reviews);
    ASSERT_EQ(window.restarts.size(), 1u);
    // The restart is handed the documents in the two slots so they can be opened again: the
    // original set above, and no revised one.
    EXPECT_EQ(window.restarts[0].first, root_ / "a.docx");
    EXPECT_EQ(window.restarts[0].second, std::nullopt);
    EXPECT_EQ(window.shown,
              (std::vector<kit::Notification>{{kit::NotificationKind::Error, "Could not update: the update is gone"}}));
}

// Takes the page's items as data, without building the page, and calls their callbacks by hand.
TEST_F(PreferencesActions, ThePagesElementItemsComeFromTheWindowsState) {
    testing::FakeWindow window;
    window.updates.status = UpdateStatus::Ready;
    window.updates.version = "0.22.0";
    // Stands for the window's life. The handle looks the window up on each call, so turning this
    // off makes it return null to callbacks that were made earlier.
    bool alive = true;
    PreferencesWindowHandle handle{[&]() -> WindowState* { return alive ? &window.view : nullptr; },
                                   [&] { return window.services(); }};
    // Built once and used to the end of the test: the checks after the window is gone need the
    // very callbacks made while it was there.
    PreferencesInput input = preferences_input(handle, window.view, window.services(), root_ / "reviews");
    EXPECT_NE(input.reviews_folder.description.find((root_ / "reviews").string()), std::string::npos);
    ASSERT_TRUE(input.updates.button);
    EXPECT_EQ(input.updates.button->label, "Restart to update");
    EXPECT_TRUE(input.updates.button->primary);
    EXPECT_EQ(input.explorer_entry.button->label, "Add");
    EXPECT_EQ(input.about.about->first.substr(0, 9), "Vantorel ");
    input.updates.button->click();
    EXPECT_EQ(window.restarts.size(), 1u);
    input.window.set_show_comments(false);
    EXPECT_FALSE(window.view.show_comments);
    // Once the window is gone its items read off and take no change.
    alive = false;
    // The same button raised the number of restarts to one above; now it must stay there, and the
    // comments setting must stay false.
    input.updates.button->click();
    input.window.set_show_comments(true);
    EXPECT_EQ(window.restarts.size(), 1u);
    EXPECT_FALSE(window.view.show_comments);
    EXPECT_FALSE(input.window.read());
}

}  // namespace
}  // namespace vantorel
