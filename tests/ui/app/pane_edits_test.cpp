// The project pane's edits with fake services: a document named in the
// pane's input, versions and documents moved and taken out of the project
// beside the command-line program's own edits, refusals of what has gone
// from the file or of a file that may not be written, the three menus in
// their cases, closing the project, and the issues tab as the project's
// issues file gives it.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fstream>

#include "fake_services.h"
#include "matter_folder.h"
#include "menu_lines.h"
#include "process.h"
#include "records/issues/issue_edits.h"
#include "records/issues/issues_file.h"
#include "records/project/arrangement.h"
#include "records/project/documents.h"
#include "records/project/edits.h"
#include "records/project/versions.h"
#include "rename_counter.h"
#include "ui/app/assembly/window_start.h"
#include "ui/features/issues_pane/issues_list.h"
#include "ui/features/project_pane/page_actions.h"
#include "ui/features/project_pane/pane_edits.h"
#include "ui/features/project_pane/pane_menus.h"
#include "ui/features/project_pane/project_page_model.h"
#include "ui/features/project_pane/project_pane.h"
#include "ui/window/compare_job/slot_checks.h"
#include "ui/window/compare_window/project_versions.h"
#include "ui/window/compare_window/version_details.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using Kind = kit::NotificationKind;
using testing::kFixtures;
using testing::menu_entry;
using testing::menu_lines;
using testing::RenameCounter;

// Fixture for the tests below. The folders and make_project come from MatterFolderTest. A test
// writes a project to disk, opens it in a fake window, edits through the pane's functions, then
// compares two things: the pane's copy in window.view and the file, read afresh by stored().
class PaneEdits : public testing::MatterFolderTest {
protected:
    // Call make_project first: this opens the file that it leaves at project_file().
    void open(testing::FakeWindow& window) { open_project_in_pane(window.view, window.services(), project_file()); }

    // Reads the file each time, so an edit made only in the pane's memory does not show here. A
    // failed load gives a default Project, so the failure appears in the checks that follow and
    // not here.
    Project stored() const { return load_project(project_file()).value_or(Project{}); }

    // File names in the versions' stored order, which is what the move tests compare. at() throws
    // for a document that is not there, and the test fails instead of reading past the end.
    std::vector<std::string> files_of(const Project& project, std::size_t document) const {
        std::vector<std::string> files;
        for (const Version& version : project.documents.at(document).versions) files.push_back(version.file);
        return files;
    }
};

// Takes one input through its cases in turn: left empty, filled, refused, corrected. Each step
// starts from the view the last one left, so their order matters.
TEST_F(PaneEdits, ANewDocumentIsNamedInTheInputWhichAnEmptyBlurHides) {
    make_project({"Offer v1.docx"}, {}, "Seller");
    testing::FakeWindow window;
    open(window);
    // Made after the project is open, so the counts below are those of the edits alone.
    RenameCounter writes(matter_, project_file().filename().string());
    // Blur and Enter carry no text: what Enter adds is what the last Changed event left in the
    // view's input.
    const auto event = [&](NewDocumentEvent::Kind kind, std::string text = {}) {
        on_new_document_event(window.view, window.services(), {kind, std::move(text)});
    };

    start_adding_document(window.view, window.services());
    EXPECT_EQ(window.view.focus, Focus::NewDocumentInput);
    ASSERT_TRUE(project_page_model(window.view).new_document);
    EXPECT_EQ(project_page_model(window.view).new_document->placeholder, "New document\u2026");
    event(NewDocumentEvent::Kind::Blur);
    EXPECT_FALSE(window.view.project_pane.adding_document);

    // A name keeps the input until Enter.
    start_adding_document(window.view, window.services());
    // The spaces around the name are dropped on Enter: "  Annex " becomes the document and the
    // folder "Annex".
    event(NewDocumentEvent::Kind::Changed, "  Annex ");
    event(NewDocumentEvent::Kind::Blur);
    EXPECT_TRUE(window.view.project_pane.adding_document);
    event(NewDocumentEvent::Kind::Enter);
    EXPECT_EQ(texts(window, Kind::Success), (std::vector<std::string>{"Added Annex: drop its versions on it"}));
    EXPECT_FALSE(window.view.project_pane.adding_document);
    EXPECT_EQ(window.view.project_pane.new_document_input.text, "");
    EXPECT_TRUE(fs::is_directory(matter_ / "Annex"));
    // One document added is one write. The refusal below must leave the count at 1, which shows
    // that it stops before the file is touched.
    EXPECT_EQ(writes.count(), 1);

    // A name the project has in another letter case is refused and kept.
    start_adding_document(window.view, window.services());
    event(NewDocumentEvent::Kind::Changed, "ANNEX");
    event(NewDocumentEvent::Kind::Enter);
    EXPECT_EQ(texts(window, Kind::Error), (std::vector<std::string>{"the project already has a document named ANNEX"}));
    EXPECT_TRUE(window.view.project_pane.adding_document);
    EXPECT_EQ(window.view.project_pane.new_document_input.text, "ANNEX");
    EXPECT_EQ(writes.count(), 1);

    // A name whose folder would be taken gets the next free folder.
    event(NewDocumentEvent::Kind::Changed, "Annex?");
    event(NewDocumentEvent::Kind::Enter);
    const Project project = stored();
    // Offer, Annex and "Annex?". An ASSERT, since documents[2] is read next.
    ASSERT_EQ(project.documents.size(), 3u);
    EXPECT_EQ(project.documents[2].folder, "Annex (2)");
    // After an edit the pane must hold what the file holds, folders included.
    EXPECT_EQ(window.view.project_pane.project->documents, project.documents);
}

// The pane edits by index while another process writes the same file. Each edit has to be made on
// the file as it now stands, or the other program's change would be lost with the next write.
TEST_F(PaneEdits, MovesAndRemovalsBesideTheCommandLineProgramAllSurvive) {
    make_project({"Offer v1.docx", "Offer v2.docx", "Offer v3.docx"}, {"Seller", "Buyer", "Seller"}, "Seller");
    testing::FakeWindow window;
    open(window);
    on_new_document_event(window.view, window.services(), {NewDocumentEvent::Kind::Changed, "Annex"});
    // Does directly what Enter does in the input. Annex becomes document 1, after Offer at 0.
    create_document_from_input(window.view, window.services());
    RenameCounter writes(matter_, project_file().filename().string());

    // The selected version follows its move; moving the first up still writes.
    select_version(window.view, window.services(), 0, 1);
    // The last argument is the step: 1 for later, -1 for earlier. From v1, v2, v3, moving index 1
    // by 1 gives v1, v3, v2, and the selection goes from place 1 to place 2 with its version.
    move_version(window.view, window.services(), 0, 1, 1);
    EXPECT_EQ(window.view.project_pane.selected_version, (ProjectVersion{0, 2}));
    move_version(window.view, window.services(), 0, 0, -1);
    EXPECT_EQ(files_of(stored(), 0), (std::vector<std::string>{"Offer v1.docx", "Offer v3.docx", "Offer v2.docx"}));
    EXPECT_EQ(writes.count(), 2);

    // `vantorel project add-version` between two edits of the pane.
    fs::copy_file(kFixtures / "offer-revised.docx", root_ / "Offer v4.docx");
    // Runs to its end before the pane's next edit. The window is not told of it, so the pane still
    // holds three versions while the file has four.
    testing::Process cli({VANTOREL_CLI_BINARY, "project", "add-version", project_file().string(), "Offer",
                          (root_ / "Offer v4.docx").string(), "--party", "Buyer"});
    const testing::ProcessResult ran = cli.wait();
    ASSERT_EQ(ran.status, 0) << ran.err;

    // Index 0 is v1 in the pane and in the file. The order checked below, v3, v2, v4, has the
    // pane's earlier move and the other program's v4 in it, so neither write undid the other.
    remove_version(window.view, window.services(), 0, 0);
    EXPECT_EQ(texts(window, Kind::Info).back(), "Offer v1.docx is no longer a version; the file stays in its folder");
    // The selection was on v2, not on the version removed, and is cleared all the same.
    EXPECT_FALSE(window.view.project_pane.selected_version);
    EXPECT_TRUE(fs::exists(offer_ / "Offer v1.docx"));
    Project project = stored();
    EXPECT_EQ(files_of(project, 0), (std::vector<std::string>{"Offer v3.docx", "Offer v2.docx", "Offer v4.docx"}));
    EXPECT_EQ(project.documents[0].versions[2].party, "Buyer");
    // The file stays in the document's folder, so its name is kept in the ignored list.
    EXPECT_EQ(project.documents[0].ignored, std::vector<std::string>{"Offer v1.docx"});

    // Read again, the removed file does not come back as a new version.
    window.shown.clear();
    reload_project(window.view, window.services());
    EXPECT_TRUE(window.shown.empty());

    // Documents: the selection goes with any move; the last one down stays last.
    select_version(window.view, window.services(), 0, 0);
    // Offer, Annex becomes Annex, Offer. The next call then finds Offer at index 1, already last,
    // and its step of 1 changes nothing.
    move_document(window.view, window.services(), 1, -1);
    EXPECT_FALSE(window.view.project_pane.selected_version);
    move_document(window.view, window.services(), 1, 1);
    project = stored();
    EXPECT_EQ(project.documents[0].name, "Annex");
    EXPECT_EQ(project.documents[1].name, "Offer");
    remove_document(window.view, window.services(), 0);
    EXPECT_EQ(texts(window, Kind::Info).back(), "Annex is no longer in the project; its folder and files stay");
    EXPECT_TRUE(fs::is_directory(matter_ / "Annex"));
    project = stored();
    ASSERT_EQ(project.documents.size(), 1u);
    // The pane's list and the file's agree after the whole run of edits from both sides.
    EXPECT_EQ(window.view.project_pane.project->documents, project.documents);
    EXPECT_TRUE(texts(window, Kind::Error).empty());
}

// Two kinds of refusal, one for a stale index and one for a read-only file. Both must leave the
// file's bytes and the pane's copy as they were.
TEST_F(PaneEdits, WhatHasGoneFromTheFileOrAFileThatMayNotBeWrittenIsRefused) {
    make_project({"Offer v1.docx", "Offer v2.docx"}, {"Seller", "Buyer"}, "Seller");
    testing::FakeWindow window;
    open(window);
    const Project shown = *window.view.project_pane.project;

    // Another program took v2 out: the pane's index for it names nothing now.
    Project other = stored();
    // Edits through a separate copy, so the file loses v2 while the pane goes on showing two
    // versions.
    ASSERT_TRUE(edit_project(other, [](Project& p) -> Status {
        remove_document_version(p, 0, 1);
        return {};
    }));
    // Taken after the other program's edit. Both halves of the test compare with it, since nothing
    // after this point may write the file.
    const std::string bytes = read(project_file());
    // The pane's index 1 is still v2, and the refusal names that file. Were the bare index used on
    // the file, it would point past the end here, or at another version in a longer list.
    remove_version(window.view, window.services(), 0, 1);
    move_version(window.view, window.services(), 0, 1, -1);
    // With parentheses, the vector holds two copies of the text, one for each refused edit.
    EXPECT_EQ(texts(window, Kind::Error), (std::vector<std::string>(2, "Offer v2.docx is no longer a version")));
    EXPECT_EQ(read(project_file()), bytes);
    EXPECT_EQ(*window.view.project_pane.project, shown);

    // A project file its user made read-only is not written over: each edit says why.
    reload_project(window.view, window.services());
    const Project before = *window.view.project_pane.project;
    // Takes away write permission on the file but not on its folder. A rename over a file needs
    // only the folder's on POSIX systems, so the refusal has to come from looking at the file
    // itself.
    fs::permissions(project_file(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    window.shown.clear();
    save_our_party(window.view, window.services(), "Buyer");
    move_version(window.view, window.services(), 0, 0, 1);
    remove_document(window.view, window.services(), 0);
    on_new_document_event(window.view, window.services(), {NewDocumentEvent::Kind::Changed, "Annex"});
    create_document_from_input(window.view, window.services());
    const std::string refusal = "cannot write " + project_file().string() + ": the file is read-only";
    // Four edits, four equal messages: our party, the move, the document's removal and the new
    // document.
    EXPECT_EQ(texts(window, Kind::Error), (std::vector<std::string>(4, refusal)));
    EXPECT_EQ(read(project_file()), bytes);
    EXPECT_EQ(*window.view.project_pane.project, before);
    // A refused new document must not leave its folder behind.
    EXPECT_FALSE(fs::exists(matter_ / "Annex"));
}

// The same folder comes in by two ways, as a launch argument and as a drop. In both it must open
// the project and not be taken for a document to compare.
TEST_F(PaneEdits, AMatterFolderGivenAtLaunchOrDroppedOpensItsProjectAndFillsNoSlot) {
    make_project({"Offer v1.docx"}, {}, "Seller");
    testing::FakeWindow window;
    window.view = build_app_view({matter_}, std::nullopt, window.services());
    // The project is looked for after the window has advanced, here by zero milliseconds.
    window.advance(std::chrono::milliseconds(0));
    ASSERT_TRUE(window.view.project_pane.project);
    EXPECT_EQ(window.view.project_pane.project->path, project_file());
    EXPECT_FALSE(window.view.original_path);

    // A folder without a project is no project; the slots' own checks refuse it.
    close_project(window.view, window.services());
    // The document's own folder lies inside the matter folder but is not itself a project's.
    EXPECT_FALSE(names_project(offer_));
    add_dropped_documents(window.view, window.services(), {matter_});
    EXPECT_TRUE(window.view.project_pane.project);
    EXPECT_FALSE(window.view.original_path);
}

// Menus are compared as lines of text, then some entries' actions are run. The actions change the
// view and the file, so each later check depends on the moves made before it.
TEST_F(PaneEdits, TheMenusOfAVersionADocumentAndTheProject) {
    make_project({"Offer v1.docx", "Offer v2.docx", "Offer v3.docx"}, {"Seller", "Buyer", "Seller"}, "Seller");
    fs::copy_file(kFixtures / "deck-original.pptx", offer_ / "Offer v4.pptx");
    testing::FakeWindow window;
    open(window);
    on_new_document_event(window.view, window.services(), {NewDocumentEvent::Kind::Changed, "Annex"});
    create_document_from_input(window.view, window.services());
    // v4 came from the other side: its last version of ours is v3, just before it.
    Project& project = *window.view.project_pane.project;
    ASSERT_EQ(project.documents[0].versions.size(), 4u);
    ASSERT_TRUE(set_version_party(project, 0, "Offer v4.pptx", "Buyer"));
    EXPECT_EQ(project.documents[0].versions[3].label, "Buyer's comments");
    // The labels are tried on a clone, so that the project behind the menus keeps "Buyer" as v4's
    // party.
    Project labels_only = clone_project(project);
    // The spaces are trimmed, and a name ending in s takes the apostrophe alone: "Sellers'
    // agents'", where Buyer gave "Buyer's".
    ASSERT_TRUE(apply_version_party(labels_only, 0, "Offer v4.pptx", " Sellers' agents "));
    EXPECT_EQ(labels_only.documents[0].versions[3].label, "Sellers' agents' comments");
    // Trimmed and without regard to case this is Seller, our own party, so no "comments" label is
    // made from it.
    ASSERT_TRUE(apply_version_party(labels_only, 0, "Offer v4.pptx", " seller"));
    EXPECT_EQ(labels_only.documents[0].versions[3].label, "Sellers' agents' comments");  // ours: kept
    // Spaces alone count as no party and are stored as an empty one.
    ASSERT_TRUE(apply_version_party(labels_only, 0, "Offer v4.pptx", "  "));
    EXPECT_EQ(labels_only.documents[0].versions[3].party, "");
    // Versions are found by file name; a name the document lacks gives false.
    EXPECT_FALSE(apply_version_party(labels_only, 0, "Gone.docx", "Buyer"));

    // Reads the view anew at each call, so the lines show moves and states set since the last one.
    // The argument is a place in document 0, not a version's number.
    const auto menu_of = [&](std::size_t v) { return version_menu(version_menu_input(window.view, 0, v)); };
    // The entries that end a version's menu. Only the two moves differ by place, and with() puts
    // their expected lines in.
    const std::vector<std::string> tail = {
        "Use as original",    "Edit details", "Show in folder", "-", "Move earlier", "Move later", "-",
        "Remove from project"};
    const auto with = [&](std::vector<std::string> head, const char* earlier, const char* later) {
        // Each line is copied, so replacing the move lines leaves tail as it was for the next
        // menu.
        for (std::string line : tail) {
            if (line == "Move earlier") line = earlier;
            if (line == "Move later") line = later;
            head.push_back(line);
        }
        return head;
    };
    // Ours and first: nothing comes before it to compare with, and the entries about the other
    // side's answer are absent.
    EXPECT_EQ(menu_lines(menu_of(0)),
              with({"Review on its own", "Compare with previous (off)"}, "Move earlier (off)", "Move later"));
    // Theirs, answering our v1: compared with v1 (not the previous one).
    EXPECT_EQ(menu_lines(menu_of(1)), with({"Review on its own", "Compare with previous",
                                            "Compare with v1, the last we sent (off)", "Check for untracked changes"},
                                           "Move earlier", "Move later"));
    // The .pptx version cannot be reviewed on its own. It is also the last, so "Move later" is
    // off.
    EXPECT_EQ(menu_lines(menu_of(3)), with({"Review on its own (off)", "Compare with previous",
                                            "Compare with v3, the last we sent (off)", "Check for untracked changes"},
                                           "Move earlier", "Move later (off)"));
    // While a comparison runs, only what does not compare stays enabled.
    window.view.comparison.kind = ComparisonState::Kind::Running;
    EXPECT_EQ(menu_lines(menu_of(1)),
              (std::vector<std::string>{"Review on its own (off)", "Compare with previous (off)",
                                        "Compare with v1, the last we sent (off)", "Check for untracked changes (off)",
                                        "Use as original (off)", "Edit details", "Show in folder", "-", "Move earlier",
                                        "Move later", "-", "Remove from project"}));
    window.view.comparison.kind = ComparisonState::Kind::None;

    // Their v2 one place earlier answers nothing of ours: no "last we sent".
    const std::vector<MenuEntryModel> second = menu_of(1);
    // The order becomes v2, v1, v3, v4, so place 0 now holds the Buyer's v2.
    menu_entry(second, "Move earlier").action(window.view, window.services());
    EXPECT_EQ(menu_lines(menu_of(0)),
              with({"Review on its own", "Compare with previous (off)"}, "Move earlier (off)", "Move later"));
    // Place 2 is still v3, but v1 now stands before it, so v1 becomes the original; before the
    // move it would have been v2. The menu is a temporary that lasts until the end of the
    // statement, long enough for the reference menu_entry returns.
    menu_entry(menu_of(2), "Compare with previous").action(window.view, window.services());
    EXPECT_EQ(window.view.original_path, offer_ / "Offer v1.docx");
    EXPECT_EQ(window.view.revised_path, offer_ / "Offer v3.docx");
    menu_entry(menu_of(2), "Show in folder").action(window.view, window.services());
    EXPECT_EQ(window.shown_in_folder.back(), offer_ / "Offer v3.docx");
    menu_entry(menu_of(2), "Edit details").action(window.view, window.services());
    EXPECT_EQ(window.view.project_pane.selected_version, (ProjectVersion{0, 2}));
    EXPECT_EQ(project_page_model(window.view).details.heading, "v3 \u00b7 Offer");

    // A document's menu: its place decides the moves.
    EXPECT_EQ(menu_lines(document_menu(document_menu_input(window.view, 0))),
              (std::vector<std::string>{"Add version\u2026", "Show in folder", "-", "Move up (off)", "Move down", "-",
                                        "Remove from project"}));
    EXPECT_EQ(menu_lines(document_menu(document_menu_input(window.view, 1))),
              (std::vector<std::string>{"Add version\u2026", "Show in folder", "-", "Move up", "Move down (off)", "-",
                                        "Remove from project"}));
    // The action writes the file as well as the view, so Annex is first when the file is read
    // again.
    menu_entry(document_menu(document_menu_input(window.view, 1)), "Move up").action(window.view, window.services());
    EXPECT_EQ(stored().documents[0].name, "Annex");

    // The project menu: recent projects by name; the open one's folder only in the pane.
    window.prefs.recent_projects = {project_file(), matter_ / "Leases.vantorel"};
    EXPECT_EQ(menu_lines(project_menu(project_menu_input(window.view, window.services(), false))),
              (std::vector<std::string>{"New project\u2026", "Open project\u2026", "-", "Matter", "Leases", "-",
                                        "Export PDF of documents", "Show matter folder", "Close project"}));
    // The last argument is true for the menu outside the pane, which leaves out the three entries
    // about the open project.
    EXPECT_EQ(menu_lines(project_menu(project_menu_input(window.view, window.services(), true))),
              (std::vector<std::string>{"New project\u2026", "Open project\u2026", "-", "Matter", "Leases"}));
    // The name without its last extension: "b.c.vantorel" gives "b.c". A leading dot starts no
    // extension, so ".hidden" stays whole, as does "..".
    EXPECT_EQ(recent_project_label(".hidden"), ".hidden");
    EXPECT_EQ(recent_project_label("/a/b.c.vantorel"), "b.c");
    EXPECT_EQ(recent_project_label("/a/.."), "..");

    menu_entry(project_menu(project_menu_input(window.view, window.services(), false)), "Close project")
        .action(window.view, window.services());
    EXPECT_FALSE(window.view.project_pane.project);
    EXPECT_FALSE(window.prefs.open_project);
    EXPECT_FALSE(project_page_model(window.view).visible);
    EXPECT_EQ(window.view.original_path, offer_ / "Offer v1.docx");  // the compared documents stay
    // With no project open, even the pane's menu lacks those three entries. Closing does not take
    // the project out of the recent ones.
    EXPECT_EQ(menu_lines(project_menu(project_menu_input(window.view, window.services(), false))),
              (std::vector<std::string>{"New project\u2026", "Open project\u2026", "-", "Matter", "Leases"}));
}

// Typing changes the input alone; Enter or closing the editor stores it. The write count shows
// which of these steps reached the file.
TEST_F(PaneEdits, TheDetailsEditorWritesOnlyAChangeAndItsCloseButtonWritesFirst) {
    make_project({"Offer v1.docx", "Offer v2.docx"}, {"Seller", "Buyer"}, "Seller");
    testing::FakeWindow window;
    open(window);
    RenameCounter writes(matter_, project_file().filename().string());
    const auto type = [&](VersionDetail field, std::string text) {
        on_version_detail_event(window.view, window.services(), field,
                                {VersionDetailEvent::Kind::Changed, std::move(text)});
    };
    // Sent to the note's input, with no text of its own: it stores what was typed before.
    const auto enter = [&] {
        on_version_detail_event(window.view, window.services(), VersionDetail::Note,
                                {VersionDetailEvent::Kind::Enter, {}});
    };

    select_version(window.view, window.services(), 0, 0);
    VersionDetailsModel details = project_page_model(window.view).details;
    ASSERT_TRUE(details.visible);
    EXPECT_EQ(details.heading, "v1 \u00b7 Offer");
    EXPECT_EQ(details.label.text, "Offer v1");
    EXPECT_EQ(details.party.placeholder, "From whom");
    EXPECT_EQ(details.date.placeholder, "YYYY-MM-DD");

    type(VersionDetail::Note, "Sent Monday");
    enter();
    // The second Enter finds the note equal to the stored one and writes nothing, so the count
    // stays at 1.
    enter();
    EXPECT_EQ(writes.count(), 1);
    // An empty label keeps the old one; an emptied party is stored empty.
    type(VersionDetail::Label, "");
    type(VersionDetail::Party, "");
    // Two fields were typed and not entered. Closing stores both in a single write, which takes
    // the count from 1 to 2.
    close_version_details(window.view, window.services());
    EXPECT_FALSE(project_page_model(window.view).details.visible);
    // A copy, since stored() returns a temporary project and a reference into it would dangle
    // after this line.
    const Version version = stored().documents[0].versions[0];
    EXPECT_EQ(version.label, "Offer v1");
    EXPECT_EQ(version.party, "");
    EXPECT_EQ(version.note, "Sent Monday");
    EXPECT_EQ(writes.count(), 2);
    // While the program writes the inputs, their events are not the user's.
    window.view.project_pane.inputs_syncing = true;
    type(VersionDetail::Note, "ignored");
    EXPECT_EQ(window.view.project_pane.version_note_input.text, "Sent Monday");
}

// Follows three issues from the file to the tab's rows: an open one, an agreed one whose clause
// has changed, and an agreed one with nothing new. They differ in whether they count as open, look
// faded or stay when closed ones are hidden.
TEST_F(PaneEdits, TheIssuesTabShowsTheFileAndALinkedIssueOpensThere) {
    make_project({"Offer v1.docx", "Offer v2.docx"}, {"Seller", "Buyer"}, "Seller");
    Result<IssueList> list = load_project_issues(project_file());
    ASSERT_TRUE(list);
    const auto add = [&](std::string topic, std::string clause, std::string status) {
        Issue issue;
        // Takes the id and moves next_id on, so the saved list is ready for a next issue. The
        // three get 1, 2 and 3, the ids used below.
        issue.id = static_cast<std::uint32_t>(list->next_id++);
        issue.topic = std::move(topic);
        issue.clause = std::move(clause);
        issue.status = std::move(status);
        issue.document = "Offer";
        list->issues.push_back(std::move(issue));
    };
    add("Cap on liability", "12.3", "open");
    add("", "7.1", "agreed");
    // An empty Drift is enough: that the field is set marks the clause as changed, whatever it
    // holds.
    list->issues.back().drift = Drift{};
    add("Price", "", "agreed");
    list->issues.back().priority = IssuePriority::High;
    ASSERT_TRUE(save_issues(*list));

    testing::FakeWindow window;
    // Hidden beforehand, so that the check below shows open_issue bringing the panel back.
    window.view.folder_browser.hidden = true;
    open(window);
    // The two agreed issues are not counted, not even the one whose clause changed.
    EXPECT_EQ(project_page_model(window.view).issues_tab, "Issues (1 open)");

    // A change card's issue chip: the tab, the side panel and the issue open.
    open_issue(window.view, window.services(), 1);
    ProjectPageModel page = project_page_model(window.view);
    // The tab shown in the documents' place while chosen.
    IssuesTabModel tab = issues_tab_model(window.view.project_pane);
    EXPECT_TRUE(page.issues_chosen);
    EXPECT_FALSE(window.view.folder_browser.hidden);
    EXPECT_TRUE(window.prefs.folder_pane);
    ASSERT_EQ(tab.rows.size(), 3u);
    const IssueRowModel& first = tab.rows[0];
    EXPECT_EQ(first.label, "#1 Cap on liability");
    // The details join what the issue has: document and clause here, document and "high" for the
    // third, which has no clause.
    EXPECT_EQ(first.details, "Offer \u00b7 12.3");
    EXPECT_TRUE(first.open);
    EXPECT_FALSE(first.faded);
    // With no topic, the clause stands in the label.
    EXPECT_EQ(tab.rows[1].label, "#2 7.1");
    EXPECT_TRUE(tab.rows[1].changed);
    EXPECT_FALSE(tab.rows[1].faded);  // agreed, but its clause changed
    EXPECT_TRUE(tab.rows[2].faded);
    EXPECT_TRUE(tab.rows[2].high);
    EXPECT_EQ(tab.rows[2].details, "Offer \u00b7 high");

    // The row of the open issue closes it; another row opens that one.
    toggle_open_issue(window.view, window.services(), 1);
    EXPECT_FALSE(window.view.project_pane.issues_pane.open_issue_id);
    toggle_open_issue(window.view, window.services(), 3);
    EXPECT_EQ(window.view.project_pane.issues_pane.open_issue_id, 3u);

    // Hiding closed issues keeps the agreed one whose clause changed.
    window.view.project_pane.issues_pane.hide_closed = true;
    tab = issues_tab_model(window.view.project_pane);
    ASSERT_EQ(tab.rows.size(), 2u);
    EXPECT_EQ(tab.rows[1].label, "#2 7.1");

    // A damaged file: a warning each time the tab reads it, and the tab says so.
    std::ofstream(issues_path(project_file()), std::ios::trunc) << "{ not json";
    window.shown.clear();
    choose_pane_tab(window.view, window.services(), true);
    EXPECT_EQ(texts(window, Kind::Warning).size(), 1u);
    page = project_page_model(window.view);
    tab = issues_tab_model(window.view.project_pane);
    EXPECT_EQ(tab.message, "The project's issues could not be read.");
    EXPECT_TRUE(tab.rows.empty());
    // No count is shown when the issues could not be read, rather than a count of zero.
    EXPECT_EQ(page.issues_tab, "Issues");
    // Nor does a project whose issues cannot be read get their carry-over.
    start_issues_load(window.view, window.services());
    EXPECT_TRUE(window.jobs.empty());
}

// A carry-over is a job queued on the fake window, which runs when the test calls run_job. The
// flag carry_over_running, set while one is pending, keeps a second from starting.
TEST_F(PaneEdits, NewVersionsFoundOnOpeningStartOneCarryOverOfTheIssues) {
    make_project({"Offer v1.docx"}, {"Seller"}, "Seller");
    Result<IssueList> list = load_project_issues(project_file());
    ASSERT_TRUE(list);
    Issue issue;
    issue.id = static_cast<std::uint32_t>(list->next_id++);
    issue.topic = "Price";
    issue.status = "open";
    list->issues.push_back(issue);
    ASSERT_TRUE(save_issues(*list));

    testing::FakeWindow window;
    open(window);
    EXPECT_TRUE(window.jobs.empty());  // nothing new: no check

    // Put straight into the document's folder, as a user would, so the reload finds it as a new
    // version and queues the check.
    fs::copy_file(kFixtures / "offer-revised.docx", offer_ / "Offer v2.docx");
    reload_project(window.view, window.services());
    ASSERT_EQ(window.jobs.size(), 1u);
    EXPECT_TRUE(window.view.project_pane.issues_pane.carry_over_running);
    // A second trigger while it runs starts none.
    start_issues_load(window.view, window.services());
    EXPECT_EQ(window.jobs.size(), 1u);
    // Runs the queued check to its end, which must also clear the flag, or no later check could
    // start.
    window.run_job();
    EXPECT_FALSE(window.view.project_pane.issues_pane.carry_over_running);
    EXPECT_TRUE(texts(window, Kind::Warning).empty());

    // The check of a project no longer open is dropped without a word.
    window.view.project_pane.issues_pane.carry_over_running = true;
    check_issue_drift(window.view, window.services(), IssuesCheck{std::nullopt, "cannot read it"},
                      matter_ / "Other.vantorel");
    EXPECT_FALSE(window.view.project_pane.issues_pane.carry_over_running);
    EXPECT_TRUE(texts(window, Kind::Warning).empty());
    // The same failure, now for the open project, is reported: the path decides whether the user
    // hears of it.
    check_issue_drift(window.view, window.services(), IssuesCheck{std::nullopt, "cannot read it"}, project_file());
    EXPECT_EQ(texts(window, Kind::Warning),
              (std::vector<std::string>{"The issues could not be checked against the new versions: cannot read it"}));

    // Flagged issues are named by their labels, in the report's order.
    IssueList named;
    named.issues.resize(2);
    named.issues[0].id = 2;
    named.issues[0].topic = "Cap on liability";
    named.issues[1].id = 5;
    named.issues[1].clause = "12.3";
    // The labels follow the ids given, 5 before 2, not the list's order. Id 9 has no issue and is
    // left out, and issue 5, having no topic, is named by its clause.
    EXPECT_EQ(flagged_issue_labels({5, 9, 2}, named), (std::vector<std::string>{"#5 12.3", "#2 Cap on liability"}));
}

}  // namespace
}  // namespace vantorel
