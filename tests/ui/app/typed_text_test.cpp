// What the user typed last survives whatever ends the comparison before its
// delayed save: a note, a group's rationale and a comment's text typed on
// the real window, then at once the window closed, another document dropped
// on a slot, or the pair compared again. The comparison of the same pair
// afterwards shows each text. And what was typed into a box and not yet
// sent or left (a new comment, a reply, an issue's field, a version's
// details) is kept when the window is closed at once.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <string>

#include "compare_window.h"
#include "fake_services.h"
#include "one_issue.h"
#include "records/issues/issues_file.h"
#include "records/project/documents.h"
#include "records/project/storage.h"
#include "ui/app/assembly/root_widget.h"
#include "ui/kit/prefs/prefs.h"
#include "ui/kit/toolkit/app_context.h"
#include "ui/kit/toolkit/appearance.h"
#include "ui/kit/toolkit/root.h"
#include "ui/kit/toolkit/theme.h"
#include "ui/kit/toolkit/window.h"
#include "ui/window/comment_stores/text_review.h"
#include "ui/window/compare_window/compare_run.h"
#include "ui/window/compare_window/shown_rows.h"
#include "ui/window/compare_window/slots.h"
#include "ui/window/compare_window/text_comments.h"
#include "ui/window/compare_window/version_details.h"
#include "ui/window/project_issues/project_issues.h"
#include "ui/window/window_views/keys.h"
#include "ui/window/window_views/program_icons.h"
#include "ui_fixture.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// Types into the real compare window with simulated keys, ends the comparison before the delayed
// saves can run, and reads the texts back. TypedTextWindow lays out the documents, opens the
// window on them and holds the pointers to it. TypedText ends the comparison in three ways and
// reads from the window, while TypedAndClosed closes it and reads from the reopened window or from
// the project's files. put_documents has to run before open, which builds its paths from folder_.
// Both opens in one test share the settings and reviews folders, so what the first window wrote is
// what the second can show.
const fs::path kFixtures = fs::path(VANTOREL_UI_APP_FIXTURES);

// The test's switch has one branch for each value, and the name function below one name, so a new
// value needs both.
enum class Ending { WindowClosed, SlotReplaced, ComparedAgain };

// Has no SetUp of its own: a derived class calls FolderTest::SetUp first, then put_documents with
// the folder it wants, because the paths hang on root_.
class TypedTextWindow : public testing::FolderTest {
protected:
    // The pair's folder: the folder itself, or a project document's.
    void put_documents(const fs::path& folder) {
        folder_ = folder;
        fs::create_directories(folder);
        fs::copy_file(kFixtures / "offer-original.docx", folder / "offer v1.docx");
        fs::copy_file(kFixtures / "offer-revised.docx", folder / "offer v2.docx");
        // The replacement document lies in root_ and not in folder, so a project made from a
        // subfolder does not pick it up. Its content equals that of offer v2, yet its path
        // differs, which is enough to make another pair.
        fs::copy_file(kFixtures / "offer-revised.docx", root_ / "other.docx");
        // Settings and reviews are kept in the test's own folder, where a window opened later in
        // the same test finds them again.
        env_.set({{"VANTOREL_SETTINGS", (root_ / "settings.json").string()},
                  {"VANTOREL_REVIEWS_DIR", (root_ / "reviews").string()}});
        Prefs prefs = default_prefs();
        prefs.reviewer = "Ann";
        testing::prepare_light_context(app_context_, prefs);
    }

    // The windows are closed first: their fake services hold a pointer to this fixture, and their
    // files lie in the folder the base class looks after.
    void TearDown() override {
        testing::close_windows();
        FolderTest::TearDown();
    }

    // The window on the pair, compared; its delayed saves wait on a clock
    // that never moves, so only what ends the comparison can write them.
    RootWidget& open() {
        Result<testing::CompareWindow> window =
            testing::open_compare_window(app_context_, "Typed", kit::Bounds{0, 0, 1340, 900});
        EXPECT_TRUE(window);
        window_ = window->window;
        view_ = window->view;
        // Set before the documents are opened, so the saves scheduled by the first comparison
        // already go to the fake clock. Just these two services are replaced; the comparison
        // itself runs for real, hence the wait below.
        view_->fake_services = [this](Services& s) {
            s.schedule = clock_.services().schedule;
            s.now = clock_.services().now;
        };
        view_->open_launch_documents({folder_ / "offer v1.docx", folder_ / "offer v2.docx"}, std::nullopt);
        wait_for_comparison();
        return *view_;
    }

    // Waits up to 60 seconds for the comparison and its comment store. The call before it must
    // already have left the Done state, as starting a run does; otherwise the old comparison would
    // end the wait at once. The refresh then brings the controls up to date, so that find can see
    // them.
    void wait_for_comparison() {
        const WindowState& state = view_->state();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return state.comparison.kind == ComparisonState::Kind::Done && state.text_review.store; }, 60000));
        view_->refresh();
        QCoreApplication::processEvents();
    }

    // Uses EXPECT because a function that returns a value cannot hold an ASSERT. A hidden control
    // counts as a failure too, since a user could not type into it.
    template <typename Widget>
    Widget* find(const char* id) const {
        auto* widget = view_->findChild<Widget*>(id);
        EXPECT_TRUE(widget && widget->isVisible()) << id;
        return widget;
    }

    // Types at the box's cursor and adds to what is there. It neither refreshes nor moves the
    // clock, so the text has gone no further than the key events took it.
    void type(QWidget* input, const QString& text) {
        input->setFocus();
        QTest::keyClicks(input, text);
    }

    // Qt deletes objects marked with deleteLater when their deferred event is handled, so that
    // event is sent by hand here. Afterwards window_, view_ and references taken from them are
    // dead until open sets the pointers again.
    void close_at_once() {
        window_->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(kit::open_windows().empty());
    }

    kit::AppContext app_context_;
    testing::Environment env_;
    // Lends its schedule and its now to the real window. No test here advances it, so a delayed
    // save never falls due.
    testing::FakeWindow clock_;
    kit::Window* window_ = nullptr;
    RootWidget* view_ = nullptr;
    fs::path folder_;
};

// The pair lies in the test folder itself and no project is made for it.
class TypedText : public TypedTextWindow, public ::testing::WithParamInterface<Ending> {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        put_documents(root_);
    }
};

INSTANTIATE_TEST_SUITE_P(Endings, TypedText,
                         ::testing::Values(Ending::WindowClosed, Ending::SlotReplaced, Ending::ComparedAgain),
                         [](const ::testing::TestParamInfo<Ending>& info) {
                             // GoogleTest accepts just letters, digits and underscores in these
                             // names, and they must differ from one another. The return after the
                             // switch covers a value outside the enumerators.
                             switch (info.param) {
                             case Ending::WindowClosed: return std::string("WindowClosed");
                             case Ending::SlotReplaced: return std::string("SlotReplaced");
                             case Ending::ComparedAgain: return std::string("ComparedAgain");
                             }
                             return std::string();
                         });

TEST_P(TypedText, TheNoteTheRationaleAndTheCommentAreThereAfterwards) {
    RootWidget& view = open();
    WindowState& state = view.state();
    // Change 0 is picked next, so an empty list of changes has to stop the test here.
    ASSERT_TRUE(state.comparison.done && state.comparison.done->changes && !state.comparison.done->changes->empty());
    state.current_change = 0;
    view.refresh();

    // A comment on the change's paragraph, then more words typed into it.
    comment_on_selection_or_change(state, view.services());
    view.refresh();
    type(find<QPlainTextEdit>("comment-input"), "Ask why");
    QTest::keyClick(find<QPlainTextEdit>("comment-input"), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(state.text_review.store->comments.size(), 1u);
    // Selecting the sent comment turns the same box into the editor of its text. Ctrl+End then
    // puts the cursor behind "Ask why", so the next words are appended and not put in front.
    state.text_review.selected_comment = state.text_review.store->comments[0].id;
    sync_comment_input(state.text_review);
    view.refresh();
    QTest::keyClick(find<QPlainTextEdit>("comment-input"), Qt::Key_End, Qt::ControlModifier);
    type(find<QPlainTextEdit>("comment-input"), " the fox is red");
    // Back to the change's card, the comment's save still waiting.
    QTest::mouseClick(find<QPushButton>("comment-close"), Qt::LeftButton);
    view.refresh();

    // A new group with its rationale, and the note.
    type(find<QLineEdit>("group-input"), "Animals");
    // Return creates the group, and the refresh after it shows the rationale box, which the next
    // step needs.
    QTest::keyClick(find<QLineEdit>("group-input"), Qt::Key_Return);
    view.refresh();
    type(find<QPlainTextEdit>("rationale-input"), "Colours matter");
    type(find<QPlainTextEdit>("note-input"), "Check with the client");

    // At once, before any delayed save could have run.
    switch (GetParam()) {
    case Ending::WindowClosed:
        close_at_once();
        // The old view is gone by now, so from here on the test goes through view_ and no longer
        // through the references view and state.
        open();
        break;
    case Ending::SlotReplaced:
        // Two comparisons: the first replaces the pair while the typed texts are still unsaved,
        // the second brings the old pair back so that its review is loaded again.
        drop_on_slot(state, view.services(), Slot::Revised, root_ / "other.docx");
        wait_for_comparison();
        drop_on_slot(view_->state(), view_->services(), Slot::Revised, root_ / "offer v2.docx");
        wait_for_comparison();
        break;
    case Ending::ComparedAgain:
        start_compare_run(state, view.services());
        wait_for_comparison();
        break;
    }

    WindowState& again = view_->state();
    again.current_change = 0;
    // current_change was set directly, so the two boxes are brought in line with change 0 before
    // they are read.
    sync_note_input(again);
    sync_rationale_input(again);
    view_->refresh();
    EXPECT_EQ(find<QPlainTextEdit>("note-input")->toPlainText(), "Check with the client");
    EXPECT_EQ(find<QPlainTextEdit>("rationale-input")->toPlainText(), "Colours matter");
    ASSERT_TRUE(again.text_review.store);
    ASSERT_EQ(again.text_review.store->comments.size(), 1u);
    EXPECT_EQ(again.text_review.store->comments[0].text, "Ask why the fox is red");
}

// Picks a branch in both switches of the test: the one that types and the one that reads back.
enum class Box { NewComment, Reply, IssueOwner, IssueNote, VersionNote };

// The pair as two versions of a project document with one issue, the
// window opened on it; one box typed into, the window closed at once.
class TypedAndClosed : public TypedTextWindow, public ::testing::WithParamInterface<Box> {
protected:
    // The order matters: the two files must be in Matter/Offer before the project is created, as
    // it takes its documents from the folder. They become one document with two versions, and the
    // issue is then saved beside that project.
    void SetUp() override {
        FolderTest::SetUp();
        put_documents(root_ / "Matter" / "Offer");
        Result<Project> project = create_project_file(root_ / "Matter", "Matter");
        ASSERT_TRUE(project) << project.error().to_string();
        ASSERT_EQ(project->documents.size(), 1u);
        project_ = project->path;
        ASSERT_TRUE(testing::save_one_open_issue(project_));
    }

    fs::path project_;
};

INSTANTIATE_TEST_SUITE_P(Boxes, TypedAndClosed,
                         ::testing::Values(Box::NewComment, Box::Reply, Box::IssueOwner, Box::IssueNote,
                                           Box::VersionNote),
                         [](const ::testing::TestParamInfo<Box>& info) {
                             switch (info.param) {
                             case Box::NewComment: return std::string("NewComment");
                             case Box::Reply: return std::string("Reply");
                             case Box::IssueOwner: return std::string("IssueOwner");
                             case Box::IssueNote: return std::string("IssueNote");
                             case Box::VersionNote: return std::string("VersionNote");
                             }
                             return std::string();
                         });

TEST_P(TypedAndClosed, WhatWasTypedIsThereAfterwards) {
    RootWidget& view = open();
    WindowState& state = view.state();
    ASSERT_TRUE(state.project_pane.project) << "the pair's project opens with it";
    ASSERT_TRUE(state.comparison.done && state.comparison.done->changes && !state.comparison.done->changes->empty());
    state.current_change = 0;
    view.refresh();

    switch (GetParam()) {
    case Box::NewComment:
        comment_on_selection_or_change(state, view.services());
        view.refresh();
        // Ctrl+Return is left out on purpose: closing the window has to turn the unsent text into
        // a comment.
        type(find<QPlainTextEdit>("comment-input"), "Ask why");
        break;
    case Box::Reply:
        comment_on_selection_or_change(state, view.services());
        view.refresh();
        type(find<QPlainTextEdit>("comment-input"), "Ask why");
        // Here the comment is sent, because a reply needs one to belong to. The reply typed below
        // is the part left unsent.
        QTest::keyClick(find<QPlainTextEdit>("comment-input"), Qt::Key_Return, Qt::ControlModifier);
        ASSERT_EQ(state.text_review.store->comments.size(), 1u);
        select_text_comment(state, view.services(), state.text_review.store->comments[0].id);
        view.refresh();
        type(find<QLineEdit>("reply-input"), "Because of the fox");
        break;
    case Box::IssueOwner:
    case Box::IssueNote:
        open_issue(state, view.services(), 1);
        view.refresh();
        if (GetParam() == Box::IssueOwner)
            type(find<QLineEdit>("issue-owner"), "Ann");
        else
            type(find<QPlainTextEdit>("issue-note"), "Cap at 10%");
        break;
    case Box::VersionNote:
        // Document 0 and version 1, both counted from zero: offer v2, the entry that
        // versions.at(1) reads at the end.
        select_version(state, view.services(), 0, 1);
        view.refresh();
        type(find<QLineEdit>("project-version-note"), "Sent by e-mail");
        break;
    }
    close_at_once();

    switch (GetParam()) {
    case Box::NewComment:
    case Box::Reply: {
        // Comments are read through a reopened window, which loads them for the pair. Issues and
        // version details are read straight from the project's files below.
        open();
        const TextReview& again = view_->state().text_review;
        ASSERT_TRUE(again.store);
        ASSERT_EQ(again.store->comments.size(), 1u);
        EXPECT_EQ(again.store->comments[0].text, "Ask why");
        if (GetParam() == Box::Reply) {
            ASSERT_EQ(again.store->comments[0].replies.size(), 1u);
            EXPECT_EQ(again.store->comments[0].replies[0].text, "Because of the fox");
        }
        break;
    }
    case Box::IssueOwner:
    case Box::IssueNote: {
        Result<IssueList> issues = load_issues(issues_path(project_));
        ASSERT_TRUE(issues) << issues.error().to_string();
        ASSERT_EQ(issues->issues.size(), 1u);
        if (GetParam() == Box::IssueOwner)
            EXPECT_EQ(issues->issues[0].owner, "Ann");
        else
            EXPECT_EQ(issues->issues[0].note, "Cap at 10%");
        break;
    }
    case Box::VersionNote: {
        Result<Project> project = load_project(project_);
        ASSERT_TRUE(project);
        EXPECT_EQ(project->documents[0].versions.at(1).note, "Sent by e-mail");
        break;
    }
    }
}

}  // namespace
}  // namespace vantorel
