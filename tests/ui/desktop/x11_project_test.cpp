// The project pane on an X server: a project of two documents opened in the
// window as its file is opened from the file manager, driven with xdotool as
// a person would (a version clicked into a slot, its details typed in, the
// version, document, project and add menus used, a document named; two new
// drafts dropped on a document, who sent them answered, and the check for
// changes made without tracking asked for), with screenshots for a person
// to look at. Runs under Xvfb, in the test ui_desktop_xvfb_project.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

#include "main_fixture.h"
#include "office/package/package.h"
#include "records/issues/issue_edits.h"
#include "records/issues/issues_file.h"
#include "records/project/documents.h"
#include "records/project/edits.h"
#include "ui/app/assembly/root_widget.h"
#include "ui/desktop/startup/start.h"
#include "ui/features/project_pane/project_pane.h"
#include "ui/kit/install/installer.h"
#include "ui/kit/ipc/instance.h"
#include "ui/kit/toolkit/app_context.h"
#include "ui/kit/toolkit/root.h"
#include "ui/kit/toolkit/window.h"
#include "ui/window/window_views/program_icons.h"
#include "x11_tools.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testing::click_menu_entry;
using testing::run_for_shot;
using testing::X11Test;

// Moves the real pointer to a point in screen coordinates and presses the left button there, so
// whatever lies on top at that point takes the click. The result only says whether xdotool ran.
// The 200 ms wait runs the event loop, without which the click would still be queued when the
// caller looks at the window.
bool move_and_click(const QPoint& at) {
    const bool clicked =
        run_for_shot("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    QTest::qWait(200);
    return clicked;
}

// Aims at the middle of the widget, which must be on the screen and uncovered. A null widget gives
// false, so a findChild that found nothing can be passed straight in and fails the caller's
// assertion instead of crashing.
bool click(QWidget* widget) { return widget && move_and_click(widget->mapToGlobal(widget->rect().center())); }

// Keys and text as the keyboard gives them to the window with the focus.
bool keys(const QStringList& names) {
    // The names go to one xdotool call as separate arguments: {"ctrl+a"} runs "xdotool key --delay
    // 30 ctrl+a", a chord being a single name. Nothing here checks that a field has the focus;
    // callers click or wait for it first.
    QStringList args{"key", "--delay", "30"};
    args += names;
    const bool sent = run_for_shot("xdotool", args);
    QTest::qWait(200);
    return sent;
}

// The text is passed as one argument, spaces and apostrophes included, and lands at the cursor of
// the focused field. Where a field may already hold text, the callers send ctrl+a first so that it
// is replaced.
bool type(const QString& text) {
    const bool sent = run_for_shot("xdotool", {"type", "--delay", "30", text});
    QTest::qWait(200);
    return sent;
}

// Until what the keys ask for is on disk: on a loaded machine the window
// can take the keys later than xdotool has sent them.
template <class Written>
bool written(Written&& check) {
    // Runs the event loop while asking the check again, for at most 5 seconds. Callers drop the
    // result and then compare the stored value with EXPECT, so a timeout is reported with what was
    // really on disk rather than a bare false.
    return QTest::qWaitFor(std::forward<Written>(check), 5000);
}

// The menu open on the screen, once it is.
QMenu* open_menu() {
    // Stays null when no popup opens in time or the popup is not a QMenu; choose() takes that null
    // and returns false.
    QMenu* menu = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            // Asked for afresh on each poll, since the click that opens the menu may not have been
            // handled when the wait begins.
            menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return menu && menu->isVisible();
        },
        5000);
    // Time for the menu to be drawn and settle before it is photographed or clicked by position.
    QTest::qWait(250);
    return menu;
}

// Clicks the entry whose text equals the label exactly, so an ellipsis or a capital counts. The
// entry's rectangle is in the menu's own coordinates and is mapped to the screen for xdotool. A
// missing entry adds a failure naming the label, because the caller's assertion would only show
// false.
bool choose(QMenu* menu, const QString& label) {
    if (!menu) return false;
    for (QAction* action : menu->actions())
        if (action->text() == label) return move_and_click(menu->mapToGlobal(menu->actionGeometry(action).center()));
    ADD_FAILURE() << "the menu has no " << label.toStdString();
    return false;
}

// Fixture for the project pane: each test starts with its own matter on disk, opens the window
// itself with open_window() once the files are as it wants them, and ends with close_window().
// TearDown deals with the tests that stop before that.
class ProjectOnX11 : public X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        // A skip in the base SetUp returns from that function only, so it is asked for here before
        // any files are made.
        if (IsSkipped()) return;
        make_matter();
    }

    void TearDown() override {
        // A test that skips or fails halfway never reaches close_window(), so windows still open
        // are deleted here, while the fixture members they were given references to are still
        // alive. Only then does the base clean up, and only if it had set a root folder.
        for (kit::Window* window : kit::open_windows()) delete window;
        QCoreApplication::processEvents();
        if (!root_.empty()) X11Test::TearDown();
    }

    // A matter of two documents: a lease in three rounds, a side letter in one.
    void make_matter() {
        const fs::path matter = root_ / "Acme lease";
        const fs::path fixtures = VANTOREL_UI_DESKTOP_FIXTURES;
        fs::create_directories(matter / "Lease");
        fs::create_directories(matter / "Side letter");
        fs::copy_file(fixtures / "lease-v1.docx", matter / "Lease" / "Lease v1.docx");
        fs::copy_file(fixtures / "lease-v2.docx", matter / "Lease" / "Lease v2.docx");
        fs::copy_file(fixtures / "revised.docx", matter / "Lease" / "Lease v3.docx");
        fs::copy_file(fixtures / "original.docx", matter / "Side letter" / "Side letter v1.docx");
        // The folders and their files must be in place first: the documents and versions edited
        // below are never added by hand, they come from what create_project_file finds under the
        // matter.
        Result<Project> created = create_project_file(matter, "Acme lease");
        ASSERT_TRUE(created) << created.error().to_string();
        Project project = std::move(*created);
        ASSERT_TRUE(commit_project_setup(project, "Landlord", {}));
        ASSERT_TRUE(edit_project(project, [](Project& p) -> Status {
            for (Document& document : p.documents) {
                // Parties and dates are given by index, so the versions are first put in file name
                // order: "Lease v2.docx" lands at index 1 and becomes Tenant, 2026-11-20. The
                // names are compared as text, which holds for single digits; a "v10" would sort
                // before "v2".
                std::sort(document.versions.begin(), document.versions.end(),
                          [](const Version& a, const Version& b) { return a.file < b.file; });
                const char* parties[] = {"Landlord", "Tenant", "Landlord"};
                const char* dates[] = {"2026-11-02", "2026-11-20", "2026-12-04"};
                // Stops at three because the two arrays have three entries. The side letter has
                // one version, so it only takes the first pair, Landlord and 2026-11-02.
                for (std::size_t v = 0; v < document.versions.size() && v < 3; ++v) {
                    document.versions[v].party = parties[v];
                    document.versions[v].date = dates[v];
                }
            }
            return {};
        }));
        project_file_ = project.path;
    }

    // Reads the project file again on each call, so tests compare what was written to disk and not
    // what the window holds in memory. A file that cannot be read gives an empty Project, which a
    // polled check sees as not written yet.
    Project stored() const { return load_project(project_file_).value_or(Project{}); }

    // The project file opened as the file manager opens it: given to the program.
    RootWidget* open_window() {
        // The window gets its receiver from the claim, so this process has to become the running
        // instance. That needs the socket to be free, which is why close_window() releases it for
        // the next test.
        ClaimOutcome claimed = claim_single_instance({});
        // EXPECT with a null return is used in this function because the ASSERT macros only work
        // in functions returning void. Callers assert on the pointer instead.
        EXPECT_TRUE(std::holds_alternative<BecameInstance>(claimed));
        if (!std::holds_alternative<BecameInstance>(claimed)) return nullptr;
        instance_.emplace(std::move(std::get<BecameInstance>(claimed)));
        app_context_.set_assets(std::make_shared<IconAssets>());
        installer_ = not_installed_framework();
        // The window takes the receiver out of instance_ by move, but the rest of instance_ is
        // kept to release the socket later. window_ does not own the window; TearDown deletes it
        // through the list of open windows.
        window_ = &open_main_window(app_context_, *installer_,
                                    UiLaunch{{project_file_}, std::nullopt, std::move(instance_->receiver)});
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_, 10000));
        // Found by object name and cast without a run-time check, so the name must belong to a
        // RootWidget. When nothing has that name the cast keeps the null and the test stops.
        auto* view = static_cast<RootWidget*>(window_->findChild<QWidget*>("compare-window"));
        EXPECT_TRUE(view);
        if (!view) return nullptr;
        // The project can arrive after the window is shown. Rows of the pane looked up before this
        // would not be there yet.
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->state().project_pane.project.has_value(); }, 10000));
        view->refresh();
        QTest::qWait(300);
        return view;
    }

    // The window as it is on the screen, open menus included.
    void shoot(const std::string& name) {
        // Lets the last change be painted before the screen is read. The assertions below leave
        // only this helper, so a failed picture is recorded while the test goes on with its other
        // checks.
        QTest::qWait(400);
        const fs::path picture = shots_ / name;
        ASSERT_TRUE(testing::grab_picture(picture.string(), 0, window_->frameGeometry())) << picture;
        // Loads the picture back, as a file can exist and still not be a readable image.
        EXPECT_FALSE(QImage(QString::fromStdString(picture.string())).isNull()) << picture;
    }

    void close_window() {
        // Queued, not called at once: the close must happen inside the event loop started below,
        // so that closing the last window ends it with 0.
        QTimer::singleShot(0, window_, [this] { window_->close(); });
        QTimer guard;
        guard.setSingleShot(true);
        // If the window does not close within 20 seconds the loop is ended with 7, which fails the
        // comparison with 0 instead of hanging the run. The timer is local and goes with this
        // call, so it cannot end a later test's loop.
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
        guard.start(20000);
        EXPECT_EQ(QApplication::exec(), 0);
        if (instance_) release_instance_socket(*instance_);
    }

    // Set by make_matter(); a test that builds another project overwrites it before open_window(),
    // and stored() then follows.
    fs::path project_file_;
    kit::AppContext app_context_;
    // A member because the window is handed a reference to it, so it has to last until TearDown
    // has deleted the window.
    std::unique_ptr<InstallerFramework> installer_;
    std::optional<BecameInstance> instance_;
    kit::Window* window_ = nullptr;
};

TEST_F(ProjectOnX11, TwoDocumentsWithTheirVersionsAndParties) {
    RootWidget* view = open_window();
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->findChild<QWidget*>("project-pane"));
    QWidget* row = view->findChild<QWidget*>("project-version-0");
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->isVisible());
    EXPECT_TRUE(view->findChild<QWidget*>("project-version-10000"));
    // "xdotool version" is a harmless call that succeeds only where the tool is installed. Without
    // it this test still checks the rows and takes its pictures.
    if (run_for_shot("xdotool", {"version"})) {
        ASSERT_TRUE(click(row));
        EXPECT_TRUE(view->state().original_path);
        EXPECT_TRUE(view->findChild<QWidget*>("project-details")->isVisible());
    } else {
        std::cout << "[ SKIPPED  ] xdotool is missing: the pane is not clicked\n";
    }
    shoot("project-pane.png");

    // The issues tab: the project's issues as its file holds them, one opened with a click.
    Result<IssueList> list = load_project_issues(project_file_);
    ASSERT_TRUE(list);
    // Ids come from the list's own counter, which is moved on and saved with the list. For a
    // project with no issues yet they run 1, 2, 3 in the order added, so "issue-row-2" below is
    // the break clause.
    const auto add = [&](const char* topic, const char* clause, const char* status, bool changed) {
        Issue issue;
        issue.id = static_cast<std::uint32_t>(list->next_id++);
        issue.document = "Lease";
        issue.topic = topic;
        issue.clause = clause;
        issue.status = status;
        issue.owner = "AK";
        if (changed) issue.drift = Drift{"Lease v3.docx", "4.2", "", "", "2026-12-04"};
        list->issues.push_back(std::move(issue));
    };
    add("Rent review", "4.2", "agreed", true);
    add("Break clause", "9.1", "open", false);
    add("Deposit", "", "closed", false);
    // Saved while the window is already open: the rows clicked below were not in the file when the
    // project was loaded, so opening the tab has to bring them in.
    ASSERT_TRUE(save_issues(*list));
    if (run_for_shot("xdotool", {"version"})) {
        ASSERT_TRUE(click(view->findChild<QWidget*>("pane-issues")));
        EXPECT_TRUE(view->state().project_pane.issues_tab);
        ASSERT_TRUE(click(view->findChild<QWidget*>("issue-row-2")));
        EXPECT_EQ(view->state().project_pane.issues_pane.open_issue_id, 2u);
    }
    shoot("project-issues.png");
    close_window();
}

TEST_F(ProjectOnX11, TheIssuesListTheEditorARaisedIssueAndALinkFollowed) {
    Result<IssueList> list = load_project_issues(project_file_);
    ASSERT_TRUE(list);
    // Returns a reference into the list so that a caller can fill in more fields. The next add may
    // move the issues in memory, so rent is finished before notice is added, and notice before the
    // deposit.
    const auto add = [&](const char* topic, const char* clause, const char* status) -> Issue& {
        Issue issue;
        issue.id = static_cast<std::uint32_t>(list->next_id++);
        issue.document = "Lease";
        issue.topic = topic;
        issue.clause = clause;
        issue.status = status;
        issue.raised = "2026-11-20";
        list->issues.push_back(std::move(issue));
        return list->issues.back();
    };
    Issue& rent = add("Rent review", "4.2", "agreed");
    // Both closed and drifted: agreed on a date, with the clause's wording different afterwards.
    // This is the case that hiding closed issues must not hide.
    rent.closed = "2026-11-28";
    rent.drift =
        Drift{"Lease v3.docx", "4.2", "The rent is reviewed every year.", "The rent is 1,200 per month.", "2026-12-04"};
    Issue& notice = add("Break clause", "9.1", "open");
    notice.owner = "AK";
    notice.priority = IssuePriority::High;
    notice.our_position = "Three months' notice";
    // A link as stored in the file: two versions by file name and the number of the change between
    // them. Following it later must make change 1 the current one.
    Link link;
    link.original = "Lease v1.docx";
    link.revised = "Lease v2.docx";
    link.change = 1;
    link.text = "The rent is 1,350 per month, paid quarterly.";
    notice.links = {link};
    add("Deposit", "", "closed");
    add("Service charge", "7", "for client").owner = "JB";
    // Four issues are saved with ids 1 to 4, so the one raised near the end of the test is
    // expected as 5.
    ASSERT_TRUE(save_issues(*list));

    RootWidget* view = open_window();
    ASSERT_TRUE(view);
    if (!run_for_shot("xdotool", {"version"})) GTEST_SKIP() << "xdotool is missing: the pane is not driven";
    window_->resize(1300, 860);
    // The rows are clicked by their position on the screen, so the new size has to be laid out
    // before any position is taken.
    QTest::qWait(400);
    // The explicit return type keeps this a reference; without it each call would copy the pane's
    // state. It is a function and not a stored reference so that each check reads the current
    // state.
    const auto pane = [&]() -> const IssuesPane& { return view->state().project_pane.issues_pane; };
    // Reads the issues from disk again and returns a copy, as the list itself ends with the call.
    // An unknown id gives a default Issue, whose empty fields make a polled check go on waiting.
    const auto stored_issue = [&](std::uint32_t id) {
        const IssueList now = load_project_issues(project_file_).value_or(IssueList{});
        for (const Issue& issue : now.issues)
            if (issue.id == id) return issue;
        return Issue{};
    };

    // The list, then filtered.
    ASSERT_TRUE(click(view->findChild<QWidget*>("pane-issues")));
    ASSERT_TRUE(view->findChild<QWidget*>("issue-row-3"));
    EXPECT_TRUE(view->findChild<QWidget*>("issue-drift-1"));
    shoot("issues-list.png");
    ASSERT_TRUE(click(view->findChild<QWidget*>("issues-hide-closed")));
    EXPECT_TRUE(pane().hide_closed);
    // Issue 3 is closed and has no drift, so its row must go. Its absence is waited for, as the
    // row can outlast the click by a moment.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->findChild<QWidget*>("issue-row-3"); }, 3000));
    EXPECT_TRUE(view->findChild<QWidget*>("issue-row-1"));  // agreed, but its clause changed: kept

    // An issue opened and edited: their position typed, the priority chosen.
    ASSERT_TRUE(click(view->findChild<QWidget*>("issue-row-2")));
    EXPECT_EQ(pane().open_issue_id, 2u);
    auto* theirs = view->findChild<QPlainTextEdit*>("issue-their-position");
    ASSERT_TRUE(theirs && theirs->isVisible());
    // A text edit is a scroll area, and it is its viewport that takes mouse clicks, so the click
    // is aimed there to give the editor the focus.
    ASSERT_TRUE(click(theirs->viewport()));
    type("Six months' notice, and not before the second year");
    // Leaving the field is what has the text written; Return would only start a new line in a
    // multi-line editor.
    keys({"Tab"});
    (void)written(
        [&] { return stored_issue(2).their_position == "Six months' notice, and not before the second year"; });
    EXPECT_EQ(stored_issue(2).their_position, "Six months' notice, and not before the second year");
    ASSERT_TRUE(click(view->findChild<QWidget*>("issue-priority")));
    ASSERT_TRUE(choose(open_menu(), "medium"));
    (void)written([&] { return stored_issue(2).priority == IssuePriority::Medium; });
    EXPECT_EQ(stored_issue(2).priority, IssuePriority::Medium);
    // The owner was not touched, so this shows that the two edits rewrote the issue without losing
    // its other fields.
    EXPECT_EQ(stored_issue(2).owner, "AK");
    shoot("issues-editor.png");

    // Its link: the comparison of v1 and v2 opens with the linked change current.
    QWidget* link_row = view->findChild<QWidget*>("issue-link-0");
    ASSERT_TRUE(link_row);
    // The links are at the foot of the editor: scrolled to, as a person would.
    auto* editor =
        qobject_cast<QScrollArea*>(view->findChild<QWidget*>("issue-details")->parentWidget()->parentWidget());
    ASSERT_TRUE(editor);
    editor->ensureWidgetVisible(link_row);
    QTest::qWait(300);
    ASSERT_TRUE(click(link_row));
    // Both are needed: the comparison runs first, and only with its changes known can the linked
    // one be made current.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return view->state().comparison.kind == ComparisonState::Kind::Done && view->state().current_change == 1u;
        },
        60000));
    EXPECT_FALSE(view->state().project_pane.pending_link);
    QTest::qWait(500);
    shoot("issues-link-followed.png");

    // An issue raised from the tenant's change with the card's Issue button,
    // its topic typed straight away.
    auto* issue_button = view->findChild<QPushButton*>("issue-menu");
    ASSERT_TRUE(issue_button && issue_button->isVisible());
    click_menu_entry(issue_button, "New issue from this change");
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane().open_issue_id == 5u; }, 10000));
    // Keys go to whatever has the focus, so nothing is sent until the topic field has it. This
    // also checks that raising an issue puts the cursor there.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QApplication::focusWidget() == view->findChild<QLineEdit*>("issue-topic"); }, 5000));
    keys({"ctrl+a"});
    type("Rent and its payment");
    keys({"Return"});
    (void)written([&] { return stored_issue(5).topic == "Rent and its payment"; });
    // One copy is taken for all the checks. The position, link and fingerprint were not typed, so
    // they must have been filled in from the change the issue was raised on.
    const Issue raised = stored_issue(5);
    EXPECT_EQ(raised.topic, "Rent and its payment");
    EXPECT_FALSE(raised.their_position.empty());
    ASSERT_EQ(raised.links.size(), 1u);
    EXPECT_EQ(raised.links[0].change, 1u);
    EXPECT_FALSE(raised.links[0].fingerprint.empty());
    shoot("issues-raised.png");
    close_window();
}

TEST_F(ProjectOnX11, AVersionsDetailsTheMenusAndANewDocumentWithTheMouseAndKeys) {
    RootWidget* view = open_window();
    ASSERT_TRUE(view);
    if (!run_for_shot("xdotool", {"version"})) GTEST_SKIP() << "xdotool is missing: the pane is not driven";

    // Tenant's draft: its details typed in, Enter and leaving the field write them.
    ASSERT_TRUE(click(view->findChild<QWidget*>("project-version-1")));
    ASSERT_TRUE(view->findChild<QWidget*>("project-details")->isVisible());
    ASSERT_TRUE(click(view->findChild<QLineEdit*>("project-version-label")));
    keys({"ctrl+a"});
    type("Tenant's markup");
    keys({"Return"});
    ASSERT_TRUE(click(view->findChild<QLineEdit*>("project-version-note")));
    type("Rent review clause reworded");
    keys({"Tab"});
    (void)written([&] {
        const Project now = stored();
        return !now.documents.empty() && now.documents[0].versions.size() > 1 &&
               now.documents[0].versions[1].note == "Rent review clause reworded";
    });
    Project project = stored();
    EXPECT_EQ(project.documents[0].versions[1].label, "Tenant's markup");
    EXPECT_EQ(project.documents[0].versions[1].note, "Rent review clause reworded");
    shoot("project-details.png");

    // Its menu: moved after our v3.
    ASSERT_TRUE(click(view->findChild<QWidget*>("project-version-menu-1")));
    QMenu* menu = open_menu();
    ASSERT_TRUE(menu);
    shoot("project-version-menu.png");
    ASSERT_TRUE(choose(menu, "Move later"));
    project = stored();
    // The lease goes from v1, v2, v3 to v1, v3, v2: the tenant's draft moves from index 1 to 2.
    EXPECT_EQ(project.documents[0].versions[2].label, "Tenant's markup");
    // The selection is kept by position, so it has to be moved along with the version; left at {0,
    // 1} it would now point at our v3.
    EXPECT_EQ(view->state().project_pane.selected_version, (ProjectVersion{0, 2}));

    // The side letter's menu: moved up, first in the project.
    ASSERT_TRUE(click(view->findChild<QWidget*>("project-document-menu-1")));
    ASSERT_TRUE(choose(open_menu(), "Move up"));
    EXPECT_EQ(stored().documents[0].name, "Side letter");

    // The project menu, looked at and left with Escape.
    ASSERT_TRUE(click(view->findChild<QWidget*>("project-menu")));
    ASSERT_TRUE(open_menu());
    shoot("project-menu.png");
    // An open popup would take the next click for itself, so the menu must be gone before the add
    // button is pressed.
    keys({"Escape"});

    // A new document named from the add menu.
    ASSERT_TRUE(click(view->findChild<QWidget*>("project-add-document")));
    // The label ends in the single ellipsis character, not three dots, since choose() compares the
    // whole text.
    ASSERT_TRUE(choose(open_menu(), "New document\u2026"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->state().project_pane.adding_document; }, 3000));
    QTest::qWait(300);
    // The text is typed without a click on the field, so the new row must have taken the focus by
    // itself.
    EXPECT_EQ(QApplication::focusWidget(), view->findChild<QLineEdit*>("project-new-document"));
    type("Rent deposit deed");
    keys({"Return"});
    (void)written([&] { return stored().documents.size() == 3u; });
    project = stored();
    ASSERT_EQ(project.documents.size(), 3u);
    EXPECT_EQ(project.documents[2].name, "Rent deposit deed");
    shoot("project-edited.png");
    close_window();
}

TEST_F(ProjectOnX11, AProjectWithoutDocumentsOffersItsTwoButtons) {
    const fs::path matter = root_ / "New matter";
    fs::create_directories(matter);
    Result<Project> created = create_project_file(matter, "New matter");
    ASSERT_TRUE(created) << created.error().to_string();
    // Points open_window() and stored() at this project in place of the one made in SetUp. Its
    // folder has no subfolders, so there is nothing to list as a document.
    project_file_ = created->path;
    RootWidget* view = open_window();
    ASSERT_TRUE(view);
    QWidget* add = view->findChild<QWidget*>("project-add-document-empty");
    ASSERT_TRUE(add);
    EXPECT_TRUE(add->isVisible());
    EXPECT_TRUE(view->findChild<QWidget*>("project-add-folder-empty"));
    shoot("project-empty.png");
    if (!run_for_shot("xdotool", {"version"})) GTEST_SKIP() << "xdotool is missing: the pane is not driven";
    ASSERT_TRUE(click(add));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->state().project_pane.adding_document; }, 3000));
    QTest::qWait(300);
    type("Licence");
    keys({"Return"});
    (void)written([&] { return stored().documents.size() == 1u; });
    const Project project = stored();
    ASSERT_EQ(project.documents.size(), 1u);
    EXPECT_EQ(project.documents[0].name, "Licence");
    // Naming a document also makes its folder inside the matter, not just an entry in the project
    // file.
    EXPECT_TRUE(fs::is_directory(matter / "Licence"));
    shoot("project-first-document.png");
    close_window();
}

// What a drop from the file manager hands the row under the pointer
// (xdotool cannot drag files): the drag entering it, then the drop.
void drop_files(QWidget* target, const std::vector<fs::path>& files) {
    // The events only point to this data and do not own it, so it must live until the drop has
    // been handled. sendEvent returns after the handler has run, which makes a local enough.
    QMimeData data;
    QList<QUrl> urls;
    for (const fs::path& file : files) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(file.string())));
    data.setUrls(urls);
    const QPoint at = target->rect().center();
    // The enter comes first, as in a real drag, where a widget gets the drop only after accepting
    // the drag. Sent straight to the target, the events do not depend on where the pointer is.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QTest::qWait(200);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QTest::qWait(300);
}

TEST_F(ProjectOnX11, TwoDraftsDroppedOnTheLeaseTheQuestionWhoSentThemAndTheUntrackedCheck) {
    // A matter of one lease: our v1, the tenant's v2.
    const fs::path matter = root_ / "Mill Lane";
    const fs::path fixtures = VANTOREL_UI_DESKTOP_FIXTURES;
    fs::create_directories(matter / "Lease");
    fs::copy_file(fixtures / "lease-v1.docx", matter / "Lease" / "Lease v1.docx");
    fs::copy_file(fixtures / "lease-v2.docx", matter / "Lease" / "Lease v2.docx");
    Result<Project> created = create_project_file(matter, "Mill Lane");
    ASSERT_TRUE(created) << created.error().to_string();
    Project project = std::move(*created);
    ASSERT_TRUE(commit_project_setup(project, "Landlord", {}));
    ASSERT_TRUE(edit_project(project, [](Project& p) -> Status {
        std::vector<Version>& versions = p.documents[0].versions;
        std::sort(versions.begin(), versions.end(), [](const Version& a, const Version& b) { return a.file < b.file; });
        versions[0].party = "Landlord";
        versions[1].party = "Tenant";
        versions[0].date = "2026-11-02";
        versions[1].date = "2026-11-20";
        return {};
    }));
    project_file_ = project.path;
    // Their next two drafts, in the inbox: v3 their v2 once more, v4 our v1
    // with one sentence lengthened and no tracked change to show it.
    const fs::path inbox = root_ / "Inbox";
    fs::create_directories(inbox);
    fs::copy_file(fixtures / "lease-v2.docx", inbox / "Lease v3.docx");
    // The package is changed in memory and saved under another path, so the shared fixture stays
    // as it is for the other tests.
    Result<Package> silent = open_package(fixtures / "lease-v1.docx");
    ASSERT_TRUE(silent) << silent.error().to_string();
    Part* body = find_part(*silent, "word/document.xml");
    ASSERT_TRUE(body);
    const std::string before = "The term is two years.";
    // The search runs over raw XML, so it only succeeds while the sentence is unbroken by markup.
    // The check for npos also keeps replace() from being called with a position past the end.
    const std::size_t at = body->data.find(before);
    ASSERT_NE(at, std::string::npos);
    body->data.replace(at, before.size(), "The term is two years, renewable once.");
    ASSERT_TRUE(save_package(*silent, inbox / "Lease v4.docx"));

    RootWidget* view = open_window();
    ASSERT_TRUE(view);
    // The pointer, wherever an earlier test left it, rests on the empty
    // compare area: no row of the pictures is lit by it.
    const QPoint rest = view->mapToGlobal(view->rect().center());
    (void)run_for_shot("xdotool", {"mousemove", QString::number(rest.x()), QString::number(rest.y())});
    QTest::qWait(200);
    shoot("drafts-documents-tab.png");

    // Both dropped on the lease's row.
    QWidget* lease = view->findChild<QWidget*>("project-document-0");
    ASSERT_TRUE(lease);
    drop_files(lease, {inbox / "Lease v3.docx", inbox / "Lease v4.docx"});
    const std::vector<kit::Notification> shown = window_->root()->notifications();
    ASSERT_FALSE(shown.empty());
    // The newest notification is at the back. The numbers follow on from the two versions already
    // there, in the order the files were dropped.
    EXPECT_EQ(shown.back(), (kit::Notification{kit::NotificationKind::Success, "Added to Lease as v3, v4"}));
    EXPECT_EQ(stored().documents[0].versions.size(), 4u);
    QWidget* question = view->findChild<QWidget*>("party-question");
    ASSERT_TRUE(question);
    EXPECT_TRUE(question->isVisible());
    auto* asked = view->findChild<QLabel*>("party-question-text");
    ASSERT_TRUE(asked);
    // Two files were dropped but only v4 is asked about; v3 has the same content as the tenant's
    // v2.
    EXPECT_EQ(asked->text(), "Who is v4 from?");
    auto* from_tenant = view->findChild<QPushButton*>("party-other");
    ASSERT_TRUE(from_tenant);
    EXPECT_EQ(from_tenant->text(), "From Tenant");
    shoot("drafts-party-question.png");
    if (!run_for_shot("xdotool", {"version"})) GTEST_SKIP() << "xdotool is missing: the question is not answered";

    // "From Tenant": v4 is theirs, and goes beside our v1, the last we sent.
    ASSERT_TRUE(click(from_tenant));
    // Answering removes the question from the window, so the pointer held in question must not be
    // used after this.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->findChild<QWidget*>("party-question"); }, 3000));
    EXPECT_EQ(stored().documents[0].versions[3].party, "Tenant");
    EXPECT_EQ(stored().documents[0].versions[3].label, "Tenant's comments");
    // v4 is compared with v1 and not with its neighbour v3, since v1 is the latest version sent by
    // the landlord: v2 and v3 came from the tenant.
    EXPECT_EQ(view->state().original_path, matter / "Lease" / "Lease v1.docx");
    EXPECT_EQ(view->state().revised_path, matter / "Lease" / "Lease v4.docx");
    // The untracked result is a separate value from the finished comparison, so both are waited
    // for before the picture is taken.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return view->state().comparison.kind == ComparisonState::Kind::Done &&
                   view->state().review_state.untracked.has_value();
        },
        30000));
    shoot("drafts-from-tenant.png");

    // Its menu's "Check for untracked changes".
    ASSERT_TRUE(click(view->findChild<QWidget*>("project-version-menu-3")));
    QMenu* menu = open_menu();
    ASSERT_TRUE(menu);
    shoot("drafts-version-menu.png");
    ASSERT_TRUE(choose(menu, "Check for untracked changes"));
    // The checked copy goes in a folder of its own under the matter, apart from the drafts in the
    // lease's folder, and takes the place of v4 in the revised slot.
    const fs::path checked = matter / ".vantorel" / "checks" / "Lease v4 (tracked changes only).docx";
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->state().revised_path == checked; }, 30000));
    EXPECT_TRUE(fs::exists(checked));
    // Waited for after the path has changed, because the earlier comparison had already reached
    // Done and would satisfy this at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->state().comparison.kind == ComparisonState::Kind::Done; }, 30000));
    // Told once shown, counted as the comparison counts its changes.
    bool told = false;
    // The whole list is searched, as another notification may have come after this one. The count
    // of 1 is the single sentence lengthened above, from "two years." to "two years, renewable
    // once."
    for (const kit::Notification& notification : window_->root()->notifications())
        told = told || notification == kit::Notification{kit::NotificationKind::Warning,
                                                         "v4 Tenant's comments (Lease): 1 change against v1 made "
                                                         "without tracking, marked Untracked in the panel"};
    EXPECT_TRUE(told);
    shoot("drafts-untracked-check.png");
    close_window();
}

}  // namespace
}  // namespace vantorel
