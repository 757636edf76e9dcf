// The project pane's share of the window with fake services: opening and
// creating projects, the versions of the open project in the slots, the
// check for changes made without tracking, and our turn.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

#include "app_fixtures.h"
#include "fake_services.h"
#include "matter_folder.h"
#include "one_issue.h"
#include "records/project/documents.h"
#include "records/project/versions.h"
#include "ui/app/assembly/root_view.h"
#include "ui/app/assembly/window_start.h"
#include "ui/features/project_pane/project_pane.h"
#include "ui/features/turn/our_turn.h"
#include "ui/window/compare_window/project_versions.h"
#include "ui/window/compare_window/slots.h"
#include "ui/window/compare_window/untracked_check.h"
#include "ui/window/compare_window/untracked_marks.h"
#include "ui/window/window_views/toolbar.h"
#include "ui_fixture.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using Kind = kit::NotificationKind;

using testing::kFixtures;

// The project pane over the matter folder.
class ProjectPane : public testing::MatterFolderTest {
protected:
    // The window launched with the project file and its two offers, the
    // project opened by the task the launch schedules.
    void launch_with_offers(testing::FakeWindow& window) {
        // The project file stands among the documents, and the view comes back with the project
        // not yet open. Opening it is a task scheduled for later.
        window.view = build_app_view({matter_ / "Matter.vantorel", offer_ / "Offer v1.docx", offer_ / "Offer v2.docx"},
                                     std::nullopt, window.services());
        // Moving the clock by nothing runs what is already due. Without this step
        // project_pane.project stays empty and each test that reads it would fail.
        window.advance(std::chrono::milliseconds(0));
    }

    // Calls the handlers registered for the action directly, without a menu or a key. A name that
    // no handler carries does nothing, so a test has to check an effect.
    void run(testing::FakeWindow& window, std::string_view action) {
        for (const RootHandler& handler : root_handlers())
            if (handler.action == action)
                handler.run(window.view, window.services(), {std::string(action), std::nullopt});
    }
};

TEST_F(ProjectPane, VersionsOfTheOpenProjectAreFoundByFolderAndExactName) {
    // The arguments are the version files, the party of each version and our own party. Here no
    // parties are given.
    const Project project = make_project({"Offer v1.docx", "Offer v2.docx"}, {}, "");
    // Copied after the project was made, so it lies in the document's folder without being a
    // version.
    fs::copy_file(kFixtures / "offer-original.docx", offer_ / "Notes.docx");
    WindowState view;
    EXPECT_FALSE(find_project_version(view, offer_ / "Offer v1.docx"));
    view.project_pane.project = project;
    // A version without a label shows how its caption shrinks: "v2 (Offer)" instead of "v2 Offer
    // v2 (Offer)".
    view.project_pane.project->documents[0].versions[1].label.clear();

    // Paths are matched in their normal form, so a "." or a doubled slash makes no difference,
    // while the letter case, the folder and a full path do. The caption is built from the index
    // plus one, the label and the document's name: version 0 with the label "Offer v1" gives "v1
    // Offer v1 (Offer)".
    const struct {
        fs::path path;
        std::optional<ProjectVersion> found;
        std::optional<std::string> caption;
    } cases[] = {
        {offer_ / "Offer v1.docx", ProjectVersion{0, 0}, "v1 Offer v1 (Offer)"},
        {matter_ / "." / "Offer" / "Offer v2.docx", ProjectVersion{0, 1}, "v2 (Offer)"},
        {fs::path(matter_.string() + "//Offer/") / "Offer v2.docx", ProjectVersion{0, 1}, "v2 (Offer)"},
        {offer_ / "offer v1.docx", std::nullopt, std::nullopt},
        {offer_ / "Notes.docx", std::nullopt, std::nullopt},
        {matter_ / "Offer v1.docx", std::nullopt, std::nullopt},
        {"Offer v1.docx", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(find_project_version(view, c.path), c.found) << c.path;
        EXPECT_EQ(version_slot_caption(view, c.path), c.caption) << c.path;
    }
    // The slot row names a version by its caption, anything else by its file name.
    view.original_path = offer_ / "Offer v1.docx";
    view.revised_path = offer_ / "Notes.docx";
    EXPECT_EQ(slot_row_model(view, Slot::Original).name, "v1 Offer v1 (Offer)");
    EXPECT_EQ(slot_row_model(view, Slot::Revised).name, "Notes.docx");

    // A document's folder claims its files, versions or not; a document
    // loose in the matter folder, or up to two folders below it, falls back
    // on the matter's project; one further away, or beside the matter
    // folder, finds none.
    fs::create_directories(offer_ / "Sub" / "Deeper");
    // Counting from the matter folder, Offer/Sub is two folders down and still finds the project,
    // Offer/Sub/Deeper is three down and does not. The lookup goes by the folder in the path:
    // Loose.docx and the two drafts are not created here. An empty path finds nothing.
    const struct {
        fs::path path;
        bool found;
    } lookups[] = {
        {offer_ / "Offer v2.docx", true},
        {offer_ / "Notes.docx", true},
        {matter_ / "Loose.docx", true},
        {offer_ / "Sub" / "Draft.docx", true},
        {offer_ / "Sub" / "Deeper" / "Draft.docx", false},
        {root_ / "Offer v2.docx", false},
        {"", false},
    };
    // A lookup without a result becomes a Project with an empty path, which cannot equal the real
    // one, so a single comparison serves both kinds of case.
    for (const auto& lookup : lookups)
        EXPECT_EQ(project_for_path(lookup.path).value_or(Project{}).path == project.path, lookup.found) << lookup.path;

    // Of two project files beside each other, the first that claims the folder, not the first listed.
    Project other = project;
    // This name sorts before "Matter.vantorel", and the project has no documents that could claim
    // a folder. Notes.docx therefore goes to the project whose document lies in Offer, while
    // Loose.docx, claimed by neither, goes to the first listed.
    other.path = matter_ / "A first.vantorel";
    other.name = "Other";
    other.documents.clear();
    ASSERT_TRUE(store_project(other));
    EXPECT_EQ(project_for_path(offer_ / "Notes.docx").value_or(Project{}).path, project.path);
    EXPECT_EQ(project_for_path(matter_ / "Loose.docx").value_or(Project{}).path, other.path);
}

TEST_F(ProjectPane, TheLastSentBaseIsOurNewestVersionBeforeTheirDraft) {
    WindowState view;
    // Versions 1 and 3 are ours, 2 and 4 theirs. The third party is written "seller " on purpose:
    // letter case and blanks around the name must not matter.
    view.project_pane.project =
        make_project({"1.docx", "2.docx", "3.docx", "4.docx"}, {"Seller", "Buyer", "seller ", "Buyer"}, "Seller");
    // Takes the version numbers as they stand in the file names, counted from 1: the base first,
    // then the draft.
    const auto base = [&](int a, int b) {
        return is_last_sent_base(view, offer_ / fmt::format("{}.docx", a), offer_ / fmt::format("{}.docx", b));
    };
    // Version 3 is the newest of ours before draft 4. Version 1 is ours too but older, and version
    // 2 is theirs, so neither of them is the base for 4.
    EXPECT_TRUE(base(3, 4));
    EXPECT_FALSE(base(1, 4));
    EXPECT_FALSE(base(2, 4));
    // Only versions before the draft count. For draft 2 that leaves version 1, although version 3
    // is ours and newer.
    EXPECT_TRUE(base(1, 2));
    EXPECT_FALSE(base(2, 3));  // the draft is ours
    // The file name matches version 4 but the folder does not, so the path is no version of the
    // project.
    EXPECT_FALSE(is_last_sent_base(view, offer_ / "3.docx", root_ / "4.docx"));
    // By path the window gives the answer the project's own rule gives by index.
    const auto agrees_with_the_project = [&] {
        for (int a = 1; a <= 4; ++a)
            for (int b = 1; b <= 4; ++b)
                EXPECT_EQ(base(a, b), marks_untracked(*view.project_pane.project, 0, a - 1, b - 1)) << a << " " << b;
    };
    agrees_with_the_project();
    // A party of blanks counts as no party. With the sender unknown, the draft is not taken for
    // theirs.
    view.project_pane.project->documents[0].versions[3].party = " ";
    EXPECT_FALSE(base(3, 4));
    agrees_with_the_project();
    view.project_pane.project->documents[0].versions[3].party = "Buyer";
    // Without a party of our own no version can be ours, so no pair qualifies.
    view.project_pane.project->our_party.clear();
    EXPECT_FALSE(base(3, 4));
    agrees_with_the_project();
}

TEST_F(ProjectPane, OpeningAProjectShowsItAndRemembersItsFile) {
    make_project({"Offer v1.docx"}, {}, "Seller");
    // A file saved into the document's folder is picked up; the redline
    // suffix of the settings, less what a file name cannot hold, is not.
    fs::copy_file(kFixtures / "offer-revised.docx", offer_ / "Offer v2.docx");
    fs::copy_file(kFixtures / "offer-revised.docx", offer_ / "Offer v2-marked.docx");
    testing::FakeWindow window;
    // Without its colon the suffix reads "-marked", which is how "Offer v2-marked.docx" ends. The
    // file is passed over as a redline, so one new version is found, not two.
    window.prefs.redline_suffix = "-mar:ked";
    // The project is already second in the list. Opening it has to move that entry to the front,
    // not add it again.
    window.prefs.recent_projects = {root_ / "Other.vantorel", matter_ / "Matter.vantorel"};
    window.view.folder_browser.hidden = true;

    // The folder is given rather than the project file, and the file in it has to be found.
    open_project_in_pane(window.view, window.services(), matter_);
    ASSERT_TRUE(window.view.project_pane.project);
    const Project& open = *window.view.project_pane.project;
    EXPECT_EQ(open.path, matter_ / "Matter.vantorel");
    ASSERT_EQ(open.documents[0].versions.size(), 2u);
    EXPECT_EQ(open.documents[0].versions[1].file, "Offer v2.docx");
    // Read back from disk: the version found on opening is saved at once, not just held in the
    // window.
    EXPECT_EQ(load_project(open.path)->documents[0].versions.size(), 2u);
    EXPECT_EQ(texts(window, Kind::Info), (std::vector<std::string>{"Opened Matter: 1 new version found in Offer"}));
    EXPECT_EQ(window.prefs.open_project, matter_ / "Matter.vantorel");
    EXPECT_EQ(window.prefs.recent_projects,
              (std::vector<fs::path>{matter_ / "Matter.vantorel", root_ / "Other.vantorel"}));
    EXPECT_FALSE(window.view.folder_browser.hidden);
    EXPECT_TRUE(window.prefs.folder_pane);
    EXPECT_EQ(window.view.project_pane.our_party_input.text, "Seller");
    EXPECT_EQ(window.view.project_pane.our_party_input.placeholder, "Party, such as Seller");

    // Nothing new: the plain message, and the file is not written again.
    const auto written = fs::last_write_time(open.path);
    window.shown.clear();
    open_project_in_pane(window.view, window.services(), open.path);
    EXPECT_EQ(texts(window, Kind::Info), (std::vector<std::string>{"Opened Matter"}));
    EXPECT_EQ(fs::last_write_time(open.path), written);
}

TEST(RescanSummary, NamesEachDocumentOnceAndCountsTheRenamed) {
    Project project;
    project.documents = {Document{"Share purchase agreement", "spa", {}, {}},
                         Document{"Disclosure letter", "dl", {}, {}}};
    // The three lists of a change are the new files, the renamed ones and the missing ones, each
    // entry starting with the index of its document. Missing files alone give no text. With new
    // files for documents 1, 1 and 7 the count is 3, but "Disclosure letter" is named once, and
    // index 7, beyond the two documents, adds to the count without a name.
    const struct {
        FolderChanges changes;
        std::optional<std::string> expected;
    } cases[] = {
        {{}, std::nullopt},
        {{{}, {}, {{0, "gone.docx"}}}, std::nullopt},
        {{{{0, "a.docx"}, {1, "b.docx"}}, {{0, "old.docx", "new.docx"}}, {}},
         "2 new versions found in Share purchase agreement, Disclosure letter; 1 renamed version found again"},
        {{{{1, "a.docx"}, {1, "b.docx"}, {7, "c.docx"}}, {}, {}}, "3 new versions found in Disclosure letter"},
        {{{{0, "a.docx"}}, {}, {}}, "1 new version found in Share purchase agreement"},
        {{{}, {{0, "a", "b"}, {1, "c", "d"}}, {}}, "2 renamed versions found again"},
    };
    for (const auto& c : cases) EXPECT_EQ(rescan_summary(project, c.changes), c.expected);
}

TEST_F(ProjectPane, AProjectThatCannotBeOpenedLeavesTheOpenOneAndClearsOnlyItsOwnSetting) {
    make_project({"Offer v1.docx"}, {}, "");
    testing::FakeWindow window;
    // Matter is open from here on, so that a failed opening has something to leave in place.
    open_project_in_pane(window.view, window.services(), matter_);
    const fs::path broken = root_ / "Broken.vantorel";
    write(broken, "{ not json");
    window.shown.clear();

    // The setting names the same file with a "." in the path. It still has to be recognised as the
    // one that failed and be cleared, or the next launch would try it again.
    window.prefs.open_project = root_ / "." / "Broken.vantorel";
    open_project_in_pane(window.view, window.services(), broken);
    ASSERT_EQ(window.shown.size(), 1u);
    EXPECT_EQ(window.shown[0].kind, Kind::Error);
    EXPECT_TRUE(window.shown[0].text.starts_with("The project could not be opened: ")) << window.shown[0].text;
    EXPECT_NE(window.shown[0].text.find("is not a Vantorel project"), std::string::npos) << window.shown[0].text;
    EXPECT_FALSE(window.prefs.open_project);
    // The failure replaces neither the project nor the pane that shows it.
    EXPECT_EQ(window.view.project_pane.project->name, "Matter");

    // Now the setting names a different project from the one that fails, so it stays.
    window.prefs.open_project = matter_ / "Matter.vantorel";
    open_project_in_pane(window.view, window.services(), root_ / "gone.vantorel");
    EXPECT_EQ(window.prefs.open_project, matter_ / "Matter.vantorel");
}

TEST_F(ProjectPane, TheProjectActionsAskForAFileOrAMatterFolder) {
    make_project({"Offer v1.docx"}, {}, "");
    testing::FakeWindow window;
    run(window, "compare_window::OpenProject");
    ASSERT_EQ(window.dialog_prompts, (std::vector<std::string>{"Open project"}));
    // The fake keeps the callback of each file dialog, and calling it plays the user's choice. The
    // same callback is used several times below, once for each answer.
    window.dialogs.back()(window.view, window.services(), offer_ / "Offer v1.docx");
    EXPECT_EQ(texts(window, Kind::Warning), (std::vector<std::string>{"Choose a Vantorel project, a .vantorel file"}));
    EXPECT_FALSE(window.view.project_pane.project);
    // No path stands for a cancelled dialog, which changes nothing.
    window.dialogs.back()(window.view, window.services(), std::nullopt);
    EXPECT_FALSE(window.view.project_pane.project);
    window.dialogs.back()(window.view, window.services(), matter_ / "Matter.VANTOREL");
    EXPECT_FALSE(window.view.project_pane.project);  // no such file: letter case counts on this system
    window.dialogs.back()(window.view, window.services(), matter_ / "Matter.vantorel");
    EXPECT_TRUE(window.view.project_pane.project);

    // A folder that holds a project opens it rather than getting a second one.
    run(window, "compare_window::NewProject");
    EXPECT_EQ(window.dialog_prompts.back(), "Choose the matter folder");
    // Closed first, so that the project seen afterwards can only come from the dialog's answer.
    window.view.project_pane.project.reset();
    window.dialogs.back()(window.view, window.services(), matter_);
    EXPECT_EQ(window.view.project_pane.project->path, matter_ / "Matter.vantorel");
    // Still one project file: the folder's own was opened and no second one written beside it.
    EXPECT_EQ(list_project_files(matter_)->size(), 1u);

    // An empty folder gets a project named after it, with the new-document input ready.
    const fs::path empty = root_ / "Lease";
    fs::create_directories(empty);
    window.shown.clear();
    // The callback of the new-project dialog once more. The folder's name "Lease" gives both the
    // project's name and the file Lease.vantorel.
    window.dialogs.back()(window.view, window.services(), empty);
    EXPECT_EQ(window.view.project_pane.project->path, empty / "Lease.vantorel");
    EXPECT_EQ(texts(window, Kind::Info), (std::vector<std::string>{"Created Lease"}));
    EXPECT_TRUE(window.view.project_pane.adding_document);
    EXPECT_EQ(window.view.focus, Focus::NewDocumentInput);

    write(root_ / "file", "x");
    window.shown.clear();
    // "file" is an ordinary file, so no folder can exist below it and the creation has to fail.
    // That must end in one error message.
    window.dialogs.back()(window.view, window.services(), root_ / "file" / "below");
    ASSERT_EQ(window.shown.size(), 1u);
    EXPECT_EQ(window.shown[0].kind, Kind::Error);
    EXPECT_TRUE(window.shown[0].text.starts_with("The project could not be created: ")) << window.shown[0].text;
}

TEST_F(ProjectPane, LaunchDocumentsAndDropsOpenTheirProject) {
    const Project project = make_project({"Offer v1.docx", "Offer v2.docx"}, {}, "");
    const fs::path v1 = offer_ / "Offer v1.docx";
    const fs::path v2 = offer_ / "Offer v2.docx";
    const fs::path loose = root_ / "loose.docx";
    fs::copy_file(kFixtures / "offer-original.docx", loose);
    const fs::path other = root_ / "Other.vantorel";
    // Its content does not matter, because of two project files given at launch only the first is
    // opened.
    write(other, "{}");

    {  // A project file among the documents, opened once the view is built; a second is ignored.
        testing::FakeWindow window;
        // Project files take no slot. Of the four paths the two documents remain, loose and v2,
        // and fill the original and revised slots in that order.
        window.view = build_app_view({project.path, loose, other, v2}, std::nullopt, window.services());
        EXPECT_FALSE(window.view.project_pane.project);
        EXPECT_EQ(window.view.original_path, loose);
        EXPECT_EQ(window.view.revised_path, v2);
        window.advance(std::chrono::milliseconds(0));
        EXPECT_EQ(window.view.project_pane.project.value_or(Project{}).path, project.path);
        // The slot got its path before the project was open. Its caption comes from the project
        // now in the pane, so it changes from the file name to the version.
        EXPECT_EQ(slot_row_model(window.view, Slot::Revised).name, "v2 Offer v2 (Offer)");
    }
    {  // A document of the project finds it.
        testing::FakeWindow window;
        // The first document belongs to no project and the second does, so the search must not
        // stop at the first.
        window.view = build_app_view({loose, v1}, std::nullopt, window.services());
        window.advance(std::chrono::milliseconds(0));
        EXPECT_EQ(window.view.project_pane.project.value_or(Project{}).path, project.path);
    }
    {  // The project left open last time, only when no document is given.
        testing::FakeWindow window;
        window.prefs.open_project = project.path;
        window.view = build_app_view({}, std::nullopt, window.services());
        window.advance(std::chrono::milliseconds(0));
        EXPECT_TRUE(window.view.project_pane.project);
        testing::FakeWindow with_one;
        with_one.prefs.open_project = project.path;
        // The setting is the same as in the window above. The one difference is the document, and
        // it alone keeps the last project closed.
        with_one.view = build_app_view({loose}, std::nullopt, with_one.services());
        with_one.advance(std::chrono::milliseconds(0));
        EXPECT_FALSE(with_one.view.project_pane.project);
    }
    {  // A dropped project file opens it and leaves the slots; a dropped version opens its project.
        testing::FakeWindow window;
        window.view = build_app_view({loose}, std::nullopt, window.services());
        // The project is open as soon as the call returns, with no job to run, and neither slot
        // changes.
        add_dropped_documents(window.view, window.services(), {project.path});
        EXPECT_TRUE(window.view.project_pane.project);
        EXPECT_EQ(window.view.original_path, loose);
        EXPECT_FALSE(window.view.revised_path);

        testing::FakeWindow dropped;
        add_dropped_documents(dropped.view, dropped.services(), {v1});
        // For a dropped document the search for its project runs as a job, so the project is not
        // open until the jobs have run.
        dropped.run_jobs();  // the lookup of its project
        EXPECT_TRUE(dropped.view.project_pane.project);
        EXPECT_EQ(dropped.view.original_path, v1);
    }
}

TEST_F(ProjectPane, UntrackedChangesAreCountedUnderTheDraftsCaption) {
    WindowState view;
    view.project_pane.project = make_project({"Offer v1.docx", "Offer v2.docx"}, {}, "");
    // The changes in rows 0, 0 and 1: counted as changes and as the
    // paragraphs or rows that hold them, the report's unit.
    auto shown = std::make_shared<ComparisonView>();
    // For each change the row that holds it: changes 0 and 1 lie in row 0, change 2 in row 1.
    shown->change_rows = {0, 0, 1};
    // The marks hold one flag for each change. True, false, true picks changes 0 and 2 in rows 0
    // and 1, so 2 changes in 2 rows; true, true, false picks two changes that share row 0, so 2
    // changes in 1. No marks, or marks that are all false, show nothing. A file that is no version
    // is called "The draft", and without a shown view there are no rows to count, so that part of
    // the sentence is left out.
    const struct {
        std::optional<std::vector<bool>> marks;
        fs::path revised;
        std::optional<std::string> expected;
        bool with_view = true;
    } cases[] = {
        {std::nullopt, root_ / "x.docx", std::nullopt},
        {std::vector<bool>{false, false}, root_ / "x.docx", std::nullopt},
        {std::vector<bool>{true, false, true}, root_ / "x.docx",
         "The draft: 2 changes, in 2 paragraphs or rows, were made without tracking, marked Untracked in the panel"},
        {std::vector<bool>{true, true, false}, root_ / "x.docx",
         "The draft: 2 changes, in 1 paragraph or row, were made without tracking, marked Untracked in the panel"},
        {std::vector<bool>{false, true}, offer_ / "Offer v2.docx",
         "v2 Offer v2 (Offer): 1 change, in 1 paragraph or row, was made without tracking, marked Untracked in the "
         "panel"},
        {std::vector<bool>{false, true}, offer_ / "Offer v2.docx",
         "v2 Offer v2 (Offer): 1 change was made without tracking, marked Untracked in the panel", false},
    };
    for (const auto& c : cases) {
        // A new window for each case, so the messages of the one before are not counted.
        testing::FakeWindow window;
        view.shown_view = c.with_view ? shown : nullptr;
        view.review_state.untracked = c.marks;
        notify_untracked_changes(view, window.services(), c.revised);
        if (!c.expected) {
            EXPECT_TRUE(window.shown.empty());
            continue;
        }
        ASSERT_EQ(window.shown.size(), 1u);
        EXPECT_EQ(window.shown[0], (kit::Notification{Kind::Warning, *c.expected}));
    }
}

TEST_F(ProjectPane, TheirDraftAgainstOurLastVersionGetsItsUntrackedChangesMarked) {
    // The second version has no party yet, which keeps the check from starting together with the
    // comparison.
    make_project({"Offer v1.docx", "Offer v2.docx"}, {"Seller", ""}, "Seller");
    const fs::path v1 = offer_ / "Offer v1.docx";
    const fs::path v2 = offer_ / "Offer v2.docx";

    // The draft's sender is named after the comparison: the check runs then.
    testing::FakeWindow window;
    window.view = build_app_view({(matter_ / "Matter.vantorel"), v1, v2}, std::nullopt, window.services());
    // The project is opened before the comparison's job runs, so the missing check below is due to
    // the missing party and not to a missing project.
    window.advance(std::chrono::milliseconds(0));
    // Runs a single job, the comparison. A check queued behind it would be left in window.jobs,
    // which has to be empty.
    window.run_job();
    ASSERT_EQ(window.view.comparison.kind, ComparisonState::Kind::Done) << window.view.comparison.message;
    EXPECT_FALSE(window.view.review_state.untracked);
    EXPECT_TRUE(window.jobs.empty());
    window.view.project_pane.project->documents[0].versions[1].party = "Buyer";
    start_untracked_check(window.view, window.services());
    // Holds the pair being checked while its job is under way. It is what lets the second call
    // below see that there is nothing to start, and it is emptied when the result comes in.
    ASSERT_TRUE(window.view.project_pane.untracked_pair);
    ASSERT_EQ(window.jobs.size(), 1u);
    start_untracked_check(window.view, window.services());  // the same pair: no second check
    EXPECT_EQ(window.jobs.size(), 1u);
    window.shown.clear();
    // The filter is on before the result arrives, to show that new marks switch it off.
    window.view.review_state.untracked_only = true;
    window.run_job();
    EXPECT_FALSE(window.view.project_pane.untracked_pair);
    ASSERT_TRUE(window.view.review_state.untracked);
    // One flag for each change, in step with the fingerprints, so that an index means the same
    // change in both lists.
    EXPECT_EQ(window.view.review_state.untracked->size(), window.view.review_state.fingerprints.size());
    const auto marked =
        std::count(window.view.review_state.untracked->begin(), window.view.review_state.untracked->end(), true);
    ASSERT_GT(marked, 0);
    EXPECT_FALSE(window.view.review_state.untracked_only);
    const std::vector<std::string> warned = texts(window, Kind::Warning);
    ASSERT_EQ(warned.size(), 1u);
    // How many changes are marked depends on the two fixtures, so the number and the choice of
    // "change" or "changes" come from the count above and not from a fixed text.
    EXPECT_TRUE(warned[0].starts_with(
        fmt::format("v2 Offer v2 (Offer): {} {}, in ", marked, marked == 1 ? "change" : "changes")))
        << warned[0];
    EXPECT_TRUE(warned[0].ends_with(" made without tracking, marked Untracked in the panel")) << warned[0];

    // The draft is no longer theirs: the marks go.
    window.view.project_pane.project->documents[0].versions[1].party = "Seller";
    // Here the call only clears: the marks are gone at once and no job is queued.
    start_untracked_check(window.view, window.services());
    EXPECT_FALSE(window.view.review_state.untracked);
    EXPECT_TRUE(window.jobs.empty());

    // With the project open first, the compare run marks the changes itself.
    window.view.project_pane.project->documents[0].versions[1].party = "Buyer";
    // The slots are turned round and back, so that the pair is compared afresh. The test does not
    // start the check itself this time, so the marks have to come out of the run.
    set_slot_paths(window.view, window.services(), v2, v1);
    set_slot_paths(window.view, window.services(), v1, v2);
    window.run_jobs();
    ASSERT_TRUE(window.view.review_state.untracked);
    EXPECT_EQ(std::count(window.view.review_state.untracked->begin(), window.view.review_state.untracked->end(), true),
              marked);
    // Two versions of the open project keep their review beside the project.
    ASSERT_TRUE(window.view.review_state.location);
    EXPECT_EQ(window.view.review_state.location->path.parent_path(), matter_ / ".vantorel" / "reviews");
}

TEST_F(ProjectPane, AnUntrackedCheckWhoseComparisonWentIsDropped) {
    make_project({"Offer v1.docx", "Offer v2.docx"}, {"Seller", ""}, "Seller");
    testing::FakeWindow window;
    launch_with_offers(window);
    // One job only: the comparison is done and its result stands.
    window.run_job();
    window.view.project_pane.project->documents[0].versions[1].party = "Buyer";
    start_untracked_check(window.view, window.services());
    ASSERT_EQ(window.jobs.size(), 1u);
    // An empty slot takes the comparison away while the check is still queued. The job itself
    // stays in the queue and has to find out when it finishes.
    drop_on_slot(window.view, window.services(), Slot::Revised, std::nullopt);
    // Messages from emptying the slot are not the point here; only what the late result shows is
    // counted.
    window.shown.clear();
    window.run_job();
    // The pair is released although the result is thrown away. Left set, it would pass for a check
    // still running.
    EXPECT_FALSE(window.view.project_pane.untracked_pair);
    EXPECT_FALSE(window.view.review_state.untracked);
    EXPECT_TRUE(window.shown.empty());
}

TEST_F(ProjectPane, OurTurnOnALooseDraftAsksWhereToSaveTheWorkingCopy) {
    const fs::path original = root_ / "Offer v1.docx";
    const fs::path draft = root_ / "Offer v2.docx";
    fs::copy_file(kFixtures / "offer-original.docx", original);
    fs::copy_file(kFixtures / "offer-revised.docx", draft);
    testing::FakeWindow window;
    // In a window without a comparison there is no draft to work on, so nothing is asked.
    start_turn_or_save_copy(window.view, window.services());
    EXPECT_TRUE(window.dialogs.empty());
    window.view = build_app_view({original, draft}, std::nullopt, window.services());
    window.run_jobs();
    ASSERT_EQ(window.view.comparison.kind, ComparisonState::Kind::Done);
    const std::size_t changes = window.view.review_state.fingerprints.size();
    // Two changes are needed, since the first two entries get a decision below.
    ASSERT_GT(changes, 1u);

    start_turn_or_save_copy(window.view, window.services());
    ASSERT_EQ(window.dialogs.size(), 1u);
    // The draft's own folder is suggested, along with a name made from the draft's: "Offer v2"
    // gives "Offer v2 - working copy.docx".
    EXPECT_EQ(window.save_folders.back(), root_);
    EXPECT_EQ(window.dialog_prompts.back(), "Offer v2 - working copy.docx");
    // The draft itself, spelled with a "." in the path. The check must compare the normal form, or
    // the turn would write over the document it reads. The next answer names a folder that does
    // not exist; both are refused before a job is queued.
    window.dialogs.back()(window.view, window.services(), root_ / "." / "Offer v2.docx");
    window.dialogs.back()(window.view, window.services(), root_ / "gone" / "copy.docx");
    EXPECT_EQ(texts(window, Kind::Warning),
              (std::vector<std::string>{"The redline would overwrite one of the documents.",
                                        "Output folder does not exist: " + (root_ / "gone").string()}));
    EXPECT_FALSE(window.view.turn_running);
    window.dialogs.back()(window.view, window.services(), std::nullopt);
    EXPECT_FALSE(window.view.turn_running);
    EXPECT_TRUE(window.jobs.empty());

    // One change declined, one accepted, the others left open. Only the declined one enters the
    // message, as "1 of" all the changes.
    window.view.review_state.review.entries[1].decision = ChangeDecision::Decline;
    window.view.review_state.review.entries[0].decision = ChangeDecision::Accept;
    const fs::path copy = root_ / "copy.docx";
    window.dialogs.back()(window.view, window.services(), copy);
    EXPECT_TRUE(window.view.turn_running);
    // While a turn is running the action is ignored, so the number of dialogs stays at 1.
    start_turn_or_save_copy(window.view, window.services());  // a turn is being written
    EXPECT_EQ(window.dialogs.size(), 1u);
    window.run_jobs();
    EXPECT_FALSE(window.view.turn_running);
    EXPECT_TRUE(fs::is_regular_file(copy));
    EXPECT_EQ(
        texts(window, Kind::Success),
        (std::vector<std::string>{fmt::format("Working copy saved as copy.docx: 1 of {} changes declined", changes)}));
    // The two offers and the copy: the listing is read again after the turn.
    EXPECT_EQ(window.view.folder_browser.listing.documents.size(), 3u);  // the pane lists the new file

    // The draft edited since the comparison: nothing is written.
    fs::remove(copy);
    // The draft's content changes on disk while the window still holds the old comparison. Its
    // decisions belong to the old text, so the job has to notice the difference and write nothing.
    fs::copy_file(kFixtures / "offer-original.docx", draft, fs::copy_options::overwrite_existing);
    // Started with the target given, as the dialog would do after a valid choice.
    start_our_turn(window.view, window.services(), copy);
    window.run_jobs();
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_EQ(texts(window, Kind::Error),
              (std::vector<std::string>{"The working copy could not be written: the documents have changed since they "
                                        "were compared; compare them again"}));
}

TEST_F(ProjectPane, OurTurnOnAProjectDraftBecomesItsNewestVersion) {
    make_project({"Offer v1.docx", "Offer v2.docx"}, {"Seller", "Buyer"}, "Seller");
    testing::FakeWindow window;
    launch_with_offers(window);
    window.run_jobs();
    ASSERT_EQ(window.view.comparison.kind, ComparisonState::Kind::Done);
    const std::size_t changes = window.view.review_state.fingerprints.size();
    window.shown.clear();
    // An issue written meanwhile: the pane reads the issues again after the turn.
    ASSERT_TRUE(testing::save_one_open_issue(window.view.project_pane.project->path));

    start_turn_or_save_copy(window.view, window.services());
    // A draft that is a version of the open project has its place, the document's folder, so no
    // dialog asks for one.
    EXPECT_TRUE(window.dialogs.empty());
    EXPECT_TRUE(window.view.turn_running);
    window.run_jobs();
    EXPECT_TRUE(fs::is_regular_file(offer_ / "Offer v2 - working copy.docx"));
    const Project& project = *window.view.project_pane.project;
    ASSERT_EQ(project.documents[0].versions.size(), 3u);
    // Index 2 is the version shown as v3 in the message below. It carries our party, taken from
    // the project, not the party of the draft it was made from.
    const Version& added = project.documents[0].versions[2];
    EXPECT_EQ(added.file, "Offer v2 - working copy.docx");
    EXPECT_EQ(added.label, "Working copy");
    EXPECT_EQ(added.party, "Seller");
    // Read back from disk, so the new version is in the saved project as well as in the window.
    EXPECT_EQ(load_project(project.path)->documents[0].versions.size(), 3u);
    EXPECT_EQ(window.view.project_pane.selected_version, (ProjectVersion{0, 2}));
    // The details editor shows the new version, not the one selected before.
    EXPECT_EQ(window.view.project_pane.version_label_input.text, "Working copy");
    EXPECT_EQ(window.view.project_pane.version_party_input.text, "Seller");
    ASSERT_TRUE(window.view.project_pane.issues_pane.issues);
    ASSERT_EQ(window.view.project_pane.issues_pane.issues->issues.size(), 1u);
    EXPECT_EQ(window.view.project_pane.issues_pane.issues->issues[0].topic, "Deposit");
    // No change was given a decision, so the message says "none of the" changes instead of "0 of".
    EXPECT_EQ(texts(window, Kind::Success),
              (std::vector<std::string>{
                  fmt::format("Offer \u00B7 v3 Working copy added: none of the {} changes declined", changes)}));

    // Again: a second working copy of the draft is asked for first, then
    // gets a free name.
    start_turn_or_save_copy(window.view, window.services());
    // The turn waits for the answer: nothing is written while the question is open.
    EXPECT_FALSE(window.view.turn_running);
    // The fake records the question together with the button that confirms it, in brackets.
    ASSERT_EQ(window.questions,
              (std::vector<std::string>{"Offer \u00B7 v3 Working copy is already our working copy of this draft. Write "
                                        "another one? [Write another working copy]"}));
    // Plays a press on that button.
    window.answers.back()(window.view, window.services());
    window.run_jobs();
    // The name of the first working copy is taken, so the second gets "(2)", and the first file is
    // not overwritten.
    EXPECT_TRUE(fs::is_regular_file(offer_ / "Offer v2 - working copy (2).docx"));
    EXPECT_EQ(window.view.project_pane.project->documents[0].versions.size(), 4u);
}

}  // namespace
}  // namespace vantorel
