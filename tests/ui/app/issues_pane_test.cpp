// The window's share of the issues pane and of the project pane's editor
// with fake services: the issues read when a project opens or is read
// again, an issues file that cannot be read, the project coordinates of the
// comparison, the change an issue links to (at once or once its comparison
// is applied), and the version details editor.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

#include "app_fixtures.h"
#include "fake_services.h"
#include "matter_folder.h"
#include "records/issues/issues_file.h"
#include "records/project/documents.h"
#include "records/project/versions.h"
#include "records/review/editing.h"
#include "ui/app/assembly/window_start.h"
#include "ui/features/project_pane/project_pane.h"
#include "ui/window/compare_window/shown_rows.h"
#include "ui/window/compare_window/slots.h"
#include "ui/window/compare_window/version_details.h"
#include "ui/window/project_issues/project_issues.h"
#include "ui_fixture.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using Kind = kit::NotificationKind;

using testing::kFixtures;

// The issues side of the pane over the matter folder.
class IssuesWindow : public testing::MatterFolderTest {
protected:
    // The store sits in the hidden folder beside the documents, not in the project file, so tests
    // can damage one while the other still reads.
    fs::path issues_file() const { return matter_ / ".vantorel" / "issues.json"; }

    // Issue 1 fills all six text fields and issue 2 leaves all but its topic empty, which lets a
    // test tell a cleared input from a filled one. The assertion on the save returns from this
    // helper alone: a failed save marks the test as failed, but its body runs on.
    void save_two_issues() {
        IssueList list;
        list.path = issues_file();
        list.statuses = default_statuses();
        Issue cap;
        cap.id = 1;
        cap.topic = "Liability cap";
        cap.clause = "12.3";
        cap.owner = "Ann";
        cap.our_position = "Twice the fees";
        cap.their_position = "The fees";
        cap.note = "Fallback: 1.5 times";
        cap.status = "open";
        Issue term;
        term.id = 2;
        term.topic = "Term";
        term.status = "agreed";
        list.issues = {cap, term};
        // One past the highest id in use, so a further issue cannot take the number of an existing
        // one. The test that reads the list back expects this value.
        list.next_id = 3;
        ASSERT_TRUE(save_issues(list));
    }

    // The window launched with the project and its first two offers, the
    // project opened by the task the launch schedules; the comparison waits.
    void launch_with_offers(testing::FakeWindow& window) {
        // Both offers go in as files next to the project, so the launch fills the two slots and
        // queues their comparison as a job. The job stays queued until run_job or run_jobs, which
        // leaves a test room to set a link, change a slot or spoil a file before it runs.
        window.view = build_app_view({project_file(), offer_ / "Offer v1.docx", offer_ / "Offer v2.docx"}, std::nullopt,
                                     window.services());
        window.advance(std::chrono::milliseconds(0));
    }

    // Tests that call this index fingerprints and review entries up to 2, hence the demand for at
    // least three changes. Notifications from the launch and the run are cleared at the end, so
    // that a later comparison with window.shown sees what the test itself caused.
    void launch_and_compare(testing::FakeWindow& window) {
        launch_with_offers(window);
        window.run_jobs();
        ASSERT_EQ(window.view.comparison.kind, ComparisonState::Kind::Done) << window.view.comparison.message;
        ASSERT_GE(window.view.review_state.change_count, 3u);
        window.shown.clear();
    }

    // The order is fixed: topic, clause, owner, our position, their position, note. Expected lists
    // rely on it, and std::vector<std::string>(6) stands for six empty inputs.
    static std::vector<std::string> inputs(const IssuesPane& pane) {
        return {pane.topic_input.text,        pane.clause_input.text,         pane.owner_input.text,
                pane.our_position_input.text, pane.their_position_input.text, pane.note_input.text};
    }
};

TEST_F(IssuesWindow, OpeningAProjectReadsItsIssuesAndStartsTheTabAfresh) {
    make_project({"Offer v1.docx"}, {}, "");
    {  // No issues file yet: the default list, no warning.
        testing::FakeWindow window;
        ProjectPaneState& pane = window.view.project_pane;
        // The pane is first filled with what another project could have left behind: an open tab,
        // an open issue, typed text and a link that waits. Opening must clear all of it except
        // hide_closed; without these values the checks below would pass on a fresh pane whatever
        // the opening did.
        pane.issues_tab = true;
        pane.issues_pane.open_issue_id = 4;
        pane.issues_pane.hide_closed = true;
        pane.issues_pane.topic_input.text = "typed for another project";
        pane.pending_link = Link{};
        open_project_in_pane(window.view, window.services(), project_file());
        // Fatal, since the next lines look inside the optional. A missing file gives a list with
        // no issues, which is not the same as no list: that is kept for a file that cannot be
        // read.
        ASSERT_TRUE(pane.issues_pane.issues);
        EXPECT_TRUE(pane.issues_pane.issues->issues.empty());
        EXPECT_EQ(pane.issues_pane.issues->statuses, default_statuses());
        // The empty list already knows its path although nothing is there yet, so a first save has
        // a place to go.
        EXPECT_EQ(pane.issues_pane.issues->path, issues_file());
        EXPECT_FALSE(pane.issues_tab);
        EXPECT_FALSE(pane.issues_pane.open_issue_id);
        EXPECT_FALSE(pane.pending_link);
        EXPECT_TRUE(pane.issues_pane.hide_closed);  // kept from project to project
        EXPECT_EQ(inputs(pane.issues_pane), std::vector<std::string>(6));
        EXPECT_TRUE(texts(window, Kind::Warning).empty());
        EXPECT_FALSE(fs::exists(issues_file()));  // reading writes nothing
    }
    {  // A list on disk is read as it stands.
        save_two_issues();
        testing::FakeWindow window;
        open_project_in_pane(window.view, window.services(), project_file());
        const std::optional<IssueList>& issues = window.view.project_pane.issues_pane.issues;
        ASSERT_TRUE(issues);
        ASSERT_EQ(issues->issues.size(), 2u);
        EXPECT_EQ(issues->issues[0].topic, "Liability cap");
        EXPECT_EQ(issues->next_id, 3u);
    }
}

TEST_F(IssuesWindow, AnIssuesFileThatCannotBeReadIsReportedAndNeverWrittenOver) {
    const struct {
        const char* name;
        std::string bytes;  // empty: a folder stands at the path
        const char* cause;
    } cases[] = {
        {"not JSON", "{ \"issues\": [", "is not a list of issues"},
        {"another format", R"({"format": "vantorel-project", "version": 1})", "is not a list of issues"},
        {"newer", R"({"format": "vantorel-issues", "version": 99, "issues": []})",
         "was saved by a newer version of Vantorel"},
        {"a folder", "", "cannot read"},
    };
    make_project({"Offer v1.docx", "Offer v2.docx"}, {}, "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away what the round before left, file or folder. A file still in place would make
        // create_directories fail in the last case, and a folder would stop the write of a file.
        // On the first round there is nothing to remove, which is no error.
        fs::remove_all(issues_file());
        if (c.bytes.empty())
            fs::create_directories(issues_file());
        else
            write(issues_file(), c.bytes);
        testing::FakeWindow window;
        open_project_in_pane(window.view, window.services(), project_file());
        ProjectPaneState& pane = window.view.project_pane;
        ASSERT_TRUE(pane.project);  // the project opens all the same
        // No list at all, where a missing file gives an empty one. An empty list here would look
        // like a project without issues.
        EXPECT_FALSE(pane.issues_pane.issues);
        const std::vector<std::string> warnings = texts(window, Kind::Warning);
        ASSERT_EQ(warnings.size(), 1u);
        // The message is a fixed opening followed by the cause, and the cause may hold more than
        // the test knows, such as a path. So the opening is matched at the start and the cause
        // anywhere in the text.
        EXPECT_TRUE(warnings[0].starts_with("The project's issues could not be read: ")) << warnings[0];
        EXPECT_NE(warnings[0].find(c.cause), std::string::npos) << warnings[0];

        // Reading the project again warns again; neither that nor an edit
        // of the project touches the file.
        window.shown.clear();
        reload_project(window.view, window.services());
        EXPECT_EQ(texts(window, Kind::Warning).size(), 1u);
        EXPECT_FALSE(pane.issues_pane.issues);
        // Document 0, version 1 is Offer v2.docx. Selecting it fills the version inputs, so the
        // note has to be typed after this call or the selection would replace it.
        select_version(window.view, window.services(), 0, 1);
        pane.version_note_input.text = "their reply";
        save_version_details(window.view, window.services());
        EXPECT_EQ(load_project(project_file())->documents[0].versions[1].note, "their reply");
        // A folder has no bytes to compare; that it is still a folder shows that no file was put
        // in its place.
        if (c.bytes.empty())
            EXPECT_TRUE(fs::is_directory(issues_file()));
        else
            EXPECT_EQ(read(issues_file()), c.bytes);
    }
}

TEST_F(IssuesWindow, TheEditorInputsFollowTheOpenIssue) {
    make_project({"Offer v1.docx"}, {}, "");
    save_two_issues();
    testing::FakeWindow window;
    open_project_in_pane(window.view, window.services(), project_file());
    IssuesPane& pane = window.view.project_pane.issues_pane;
    const std::vector<std::string> cap = {"Liability cap",  "12.3",     "Ann",
                                          "Twice the fees", "The fees", "Fallback: 1.5 times"};
    // Each round starts from the inputs the round before left. Issue 2 follows the full issue 1,
    // so its five empty fields show that old text is cleared, not just skipped; id 7 then has to
    // clear "Term" as well. The last case keeps an open id without a list to look it up in.
    const struct {
        std::optional<std::uint32_t> open;
        bool with_list;
        std::vector<std::string> expected;
    } cases[] = {
        {1, true, cap},
        {2, true, {"Term", "", "", "", "", ""}},
        {7, true, std::vector<std::string>(6)},  // no longer in the list
        {std::nullopt, true, std::vector<std::string>(6)},
        {1, false, std::vector<std::string>(6)},
    };
    // A copy, because the loop replaces the pane's own list in each round and takes it away in the
    // last.
    const IssueList list = *pane.issues;
    for (const auto& c : cases) {
        pane.issues = c.with_list ? std::optional<IssueList>(list) : std::nullopt;
        pane.open_issue_id = c.open;
        sync_issue_inputs(pane);
        EXPECT_EQ(inputs(pane), c.expected) << c.open.value_or(0) << c.with_list;
        // The flag marks the program's own filling of the inputs and must be down again
        // afterwards, also when there was no issue to fill from.
        EXPECT_FALSE(pane.issue_inputs_syncing);
    }
    // The placeholders the editor shows.
    EXPECT_EQ(pane.topic_input.placeholder, "Topic, such as Liability cap");
    EXPECT_EQ(pane.note_input.placeholder, "Note: the response, a fallback, what was traded");
}

TEST_F(IssuesWindow, ReadingTheProjectAgainPicksUpFilesAndKeepsTheSelection) {
    make_project({"Offer v1.docx", "Offer v2.docx"}, {}, "Seller");
    testing::FakeWindow window;
    // Called before a project is open, this must return early: no notification and no redraw.
    reload_project(window.view, window.services());  // no project: nothing
    EXPECT_TRUE(window.shown.empty());
    EXPECT_EQ(window.redraws, 0);

    open_project_in_pane(window.view, window.services(), project_file());
    ProjectPaneState& pane = window.view.project_pane;
    select_version(window.view, window.services(), 0, 1);
    pane.folded_documents = {"Offer"};
    pane.adding_document = true;
    pane.issues_tab = true;
    // No issues file exists yet, so id 1 names nothing in the list. It still has to survive the
    // first reload, because the later one finds issue 1 on disk and fills the inputs from it.
    pane.issues_pane.open_issue_id = 1;
    window.shown.clear();

    // Nothing changed: no notification, nothing written.
    const auto written = fs::last_write_time(project_file());
    reload_project(window.view, window.services());
    EXPECT_TRUE(window.shown.empty());
    EXPECT_EQ(fs::last_write_time(project_file()), written);

    // Another program set our party and raised an issue; a draft was saved
    // into the folder.
    Project changed = *load_project(project_file());
    // The change goes to disk through store_project and not through the pane, so the pane's copy
    // still says Seller until the project is read again.
    changed.our_party = "Buyer";
    ASSERT_TRUE(store_project(changed));
    save_two_issues();
    fs::copy_file(kFixtures / "offer-original.docx", offer_ / "Offer v3.docx");
    reload_project(window.view, window.services());
    // The whole list is compared, so there is exactly one notification: the new file is announced,
    // while the changed party and the raised issues are taken over silently.
    EXPECT_EQ(window.shown, (std::vector<kit::Notification>{{Kind::Info, "1 new version found in Offer"}}));
    EXPECT_EQ(pane.project->documents[0].versions.size(), 3u);
    // The found version is also written to the project file, not just added to the pane's copy, so
    // the two agree on three versions.
    EXPECT_EQ(load_project(project_file())->documents[0].versions.size(), 3u);
    EXPECT_EQ(pane.our_party_input.text, "Buyer");
    ASSERT_TRUE(pane.issues_pane.issues);
    EXPECT_EQ(pane.issues_pane.issues->issues.size(), 2u);
    EXPECT_EQ(pane.issues_pane.topic_input.text, "Liability cap");  // the open issue is kept, now readable
    // The selection is a pair of positions. The found version comes after the other two, so {0, 1}
    // still means Offer v2.docx.
    EXPECT_EQ(pane.selected_version, (ProjectVersion{0, 1}));
    EXPECT_EQ(pane.folded_documents, std::set<std::string>{"Offer"});

    // Another program gave the selected version a note: the editor shows
    // it, and leaving an input writes nothing older over it.
    changed = *load_project(project_file());
    // The project was loaded afresh for this edit. The copy used above was read before Offer
    // v3.docx was found, and storing it again would put a list of two versions back into the file.
    changed.documents[0].versions[1].note = "Sent by their counsel";
    ASSERT_TRUE(store_project(changed));
    reload_project(window.view, window.services());
    EXPECT_EQ(pane.version_note_input.text, "Sent by their counsel");
    save_version_details(window.view, window.services());
    EXPECT_EQ(load_project(project_file())->documents[0].versions[1].note, "Sent by their counsel");
    EXPECT_TRUE(pane.adding_document);
    EXPECT_TRUE(pane.issues_tab);

    // A project file that no longer reads leaves the open project alone.
    write(project_file(), "{ broken");
    window.shown.clear();
    reload_project(window.view, window.services());
    ASSERT_EQ(window.shown.size(), 1u);
    // An error, where unreadable issues are only a warning: without its project file the project
    // cannot be refreshed at all, whereas it can be used without its issues.
    EXPECT_EQ(window.shown[0].kind, Kind::Error);
    EXPECT_TRUE(window.shown[0].text.starts_with("The project could not be read: ")) << window.shown[0].text;
    EXPECT_EQ(pane.project->documents[0].versions.size(), 3u);
    EXPECT_EQ(read(project_file()), "{ broken");
}

TEST_F(IssuesWindow, TheComparisonsProjectCoordinates) {
    const Project project = make_project({"Offer v1.docx", "Offer v2.docx"}, {}, "");
    WindowState view;
    // Builds a finished comparison out of its two paths alone. No job runs and no file is read, so
    // the cases can name files that do not exist.
    const auto done = [&](const fs::path& original, const fs::path& revised) {
        AppliedComparison d;
        d.request.original = original;
        d.request.revised = revised;
        view.comparison = ComparisonState{ComparisonState::Kind::Done, {}, std::move(d)};
    };
    const fs::path v1 = offer_ / "Offer v1.docx";
    const fs::path v2 = offer_ / "Offer v2.docx";
    done(v1, v2);
    EXPECT_FALSE(comparison_link_context(view));  // no project open

    view.project_pane.project = project;
    // A second document, named apart from its folder.
    Version lease;
    // The document's name and its folder differ on purpose. In the first document both are
    // "Offer", so a mix-up of the two would go unseen there; the check for "leases/main" further
    // down shows that the folder is what identifies the document.
    lease.file = "Lease.docx";
    view.project_pane.project->documents.push_back(Document{"Lease", "leases/main", {lease}, {}});
    // The file names stand in the order original, revised. Swapping the slots therefore gives a
    // different context, as the third case expects.
    const ComparisonLinkContext offer{"Offer", "Offer", "Offer v1.docx", "Offer v2.docx", 0};
    const struct {
        fs::path original;
        fs::path revised;
        std::optional<ComparisonLinkContext> expected;
    } cases[] = {
        {v1, v2, offer},
        {matter_ / "." / "Offer" / "Offer v1.docx", fs::path(offer_.string() + "//Offer v2.docx"), offer},
        {v2, v1, ComparisonLinkContext{"Offer", "Offer", "Offer v2.docx", "Offer v1.docx", 0}},
        {matter_ / "leases" / "main" / "Lease.docx", v2, std::nullopt},  // two documents
        {root_ / "Offer v1.docx", v2, std::nullopt},                     // outside the project
        {v1, offer_ / "Offer v3.docx", std::nullopt},
    };
    // A context needs both files to be versions of one document of the open project. Paths are
    // matched by the place they name, not by their spelling, so the case with a dot part and a
    // doubled slash gives the same context as the plain paths. Offer v3.docx lies in the right
    // folder but is no version in the project, so it gives none.
    for (const auto& c : cases) {
        done(c.original, c.revised);
        EXPECT_EQ(comparison_link_context(view), c.expected) << c.original << " " << c.revised;
    }
    done(matter_ / "leases" / "main" / "Lease.docx", matter_ / "leases" / "main" / "Lease.docx");
    // One version on both sides is accepted, as both belong to the same document. The fallback to
    // an empty context makes a missing result fail the comparison instead of reading an empty
    // optional.
    EXPECT_EQ(comparison_link_context(view).value_or(ComparisonLinkContext{}).document, "leases/main");

    done(v1, v2);
    // Only the kind changes; the valid paths stay in the state. That shows the kind is checked as
    // well, and that the paths of an unfinished run are not used.
    view.comparison.kind = ComparisonState::Kind::Running;
    EXPECT_FALSE(comparison_link_context(view));
    view.comparison = ComparisonState{ComparisonState::Kind::Failed, "no", std::nullopt};
    EXPECT_FALSE(comparison_link_context(view));
}

TEST_F(IssuesWindow, AChangeLinkFindsItsChangeByFingerprint) {
    make_project({"Offer v1.docx", "Offer v2.docx"}, {}, "");
    testing::FakeWindow window;
    launch_and_compare(window);
    WindowState& view = window.view;
    const std::vector<std::string>& prints = view.review_state.fingerprints;
    const std::size_t count = view.review_state.change_count;
    const auto link_to = [](std::optional<std::uint64_t> change, std::string fingerprint) {
        Link link;
        link.original = "Offer v1.docx";
        link.revised = "Offer v2.docx";
        link.change = change;
        link.fingerprint = std::move(fingerprint);
        return link;
    };
    // The fingerprint outranks the stored index. Index 0 with the print of change 2 leads to
    // change 2, and index 1 with an unknown print gives the warning although change 1 exists. The
    // index counts only when the link has no fingerprint, and then it must be below change_count:
    // count itself is already out of range.
    const struct {
        const char* name;
        Link link;
        std::optional<std::size_t> current;  // none: the warning
    } cases[] = {
        {"index and fingerprint agree", link_to(1, prints[1]), 1},
        {"the numbering moved", link_to(0, prints[2]), 2},
        {"no stored index", link_to(std::nullopt, prints[2]), 2},
        {"no fingerprint", link_to(1, ""), 1},
        {"no fingerprint, one past the end", link_to(count, ""), std::nullopt},
        {"nothing stored", link_to(std::nullopt, ""), std::nullopt},
        {"a change that is gone", link_to(1, "gone-fingerprint"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // None of the expected changes is 0, so a lookup that does nothing fails the cases with a
        // target, and the failing cases can show that the current change was left alone.
        view.current_change = 0;
        window.shown.clear();
        show_linked_change(view, window.services(), c.link);
        if (!c.current) {
            EXPECT_EQ(
                window.shown,
                (std::vector<kit::Notification>{{Kind::Warning, "The linked change is no longer in this comparison"}}));
            EXPECT_EQ(view.current_change, 0u);
            continue;
        }
        EXPECT_TRUE(window.shown.empty());
        EXPECT_EQ(view.current_change, c.current);
        // The list scrolls by row, not by change number, so the target has to be translated
        // through the rows now shown.
        EXPECT_EQ(view.row_list.reveal, shown_row_of_change(view, *c.current));
    }

    // A change the filters hide: they are cleared, untracked only too, and
    // the change's note shows.
    view.review_state.review.entries[2].reviewed = true;
    // Change 2 is now hidden for more than one reason: it is marked as reviewed, a tag is
    // required, and untracked-only is on while no change is flagged as untracked. Clearing a
    // single filter would not bring it back.
    view.review_state.review.entries[2].note = "Check the cap";
    view.review_state.filter.hide_reviewed = true;
    view.review_state.filter.tag_states["Pricing"] = TagFilterState::ShowOnly;
    view.review_state.untracked = std::vector<bool>(count, false);
    view.review_state.untracked_only = true;
    refresh_visible_changes(view.review_state);
    rebuild_change_view(view);
    // Makes sure the change really is hidden beforehand; otherwise the checks after the link would
    // prove nothing.
    ASSERT_FALSE(change_shown(view, 2));
    show_linked_change(view, window.services(), link_to(2, prints[2]));
    EXPECT_EQ(view.review_state.filter, ReviewFilter{});
    EXPECT_FALSE(view.review_state.untracked_only);
    EXPECT_TRUE(change_shown(view, 2));
    EXPECT_EQ(view.current_change, 2u);
    EXPECT_EQ(view.note_input, "Check the cap");
    EXPECT_TRUE(shown_row_of_change(view, 2));
}

TEST_F(IssuesWindow, AGroupLinkShowsTheGroupAlone) {
    make_project({"Offer v1.docx", "Offer v2.docx"}, {}, "");
    testing::FakeWindow window;
    launch_and_compare(window);
    WindowState& view = window.view;
    Review& review = view.review_state.review;
    // The id comes back in an optional and is read without a check, so a refused group would break
    // the test here. The new group is the last in the list, which is why its rationale is set
    // through back() before the next group is added.
    const std::uint32_t cap = *add_review_group(review, "Cap");
    review.groups.back().rationale = "One cap for all claims";
    // The changes are given as 2 then 1, but the link is expected to go to change 1: the first of
    // the group is the lowest in the comparison, not the first one assigned.
    set_changes_group(review, {2, 1}, cap);
    const std::uint32_t empty = *add_review_group(review, "Nothing yet");
    refresh_visible_changes(view.review_state);
    // A group link carries no files and no change. It finds the group by id; the title is there
    // for the warning when that id is gone.
    const auto link_to = [](std::uint32_t group, std::string title) {
        Link link;
        link.group = group;
        link.group_title = std::move(title);
        return link;
    };

    // Change 0 is outside the group, so arriving at 1 is the link's doing.
    view.current_change = 0;
    show_linked_change(view, window.services(), link_to(cap, "Cap"));
    EXPECT_EQ(view.review_state.filter.group_only, cap);
    EXPECT_EQ(view.current_change, 1u);  // its first change
    EXPECT_EQ(view.rationale_input, "One cap for all claims");
    EXPECT_FALSE(change_shown(view, 0));
    EXPECT_TRUE(change_shown(view, 2));
    EXPECT_TRUE(window.shown.empty());

    show_linked_change(view, window.services(), link_to(empty, "Nothing yet"));
    // A group without changes is still a valid target: the filter is set and every row disappears.
    // There is no first change to go to, so the current one stays at 1 although it is hidden.
    EXPECT_EQ(view.review_state.filter.group_only, empty);
    EXPECT_EQ(view.current_change, 1u);  // left as it was
    for (std::size_t i = 0; i < view.review_state.change_count; ++i) EXPECT_FALSE(change_shown(view, i)) << i;

    show_linked_change(view, window.services(), link_to(99, "Indemnities"));
    EXPECT_EQ(window.shown,
              (std::vector<kit::Notification>{
                  {Kind::Warning, "The group Indemnities is no longer in the review of this comparison"}}));
    // The failed link leaves the filter on the group shown before, and does not fall back to
    // showing everything.
    EXPECT_EQ(view.review_state.filter.group_only, empty);

    // The "every change" command undoes it all and keeps the current change in view.
    view.review_state.filter.hide_decided = true;
    view.review_state.filter.untagged_only = true;
    view.review_state.untracked = std::vector<bool>(view.review_state.change_count, false);
    view.review_state.untracked_only = true;
    // Forgets the row revealed by the first link, so that the check below passes only if the
    // command sets it again.
    view.row_list.reveal.reset();
    const int redraws = window.redraws;
    show_every_change(view, window.services());
    EXPECT_EQ(view.review_state.filter, ReviewFilter{});
    EXPECT_FALSE(view.review_state.untracked_only);
    const std::vector<bool>& formatting_only = view.review_state.formatting_only;
    // The default filter still hides changes that are formatting only, so "every change" means
    // every one but those. The flag list may be shorter than the number of changes; one beyond its
    // end counts as not formatting only and must be shown.
    for (std::size_t i = 0; i < view.review_state.change_count; ++i)
        EXPECT_EQ(change_shown(view, i), !(i < formatting_only.size() && formatting_only[i])) << i;
    EXPECT_EQ(view.row_list.reveal, shown_row_of_change(view, 1));
    EXPECT_GT(window.redraws, redraws);
}

TEST_F(IssuesWindow, AWaitingLinkIsShownOnlyByTheComparisonOfItsVersions) {
    make_project({"Offer v1.docx", "Offer v2.docx", "Offer v3.docx", "Offer v4.docx"}, {}, "");
    // The link has no fingerprint, so index 1 alone decides the change. That suits these cases,
    // whose subject is which comparison may use the link.
    const auto waiting = [](const char* original, const char* revised) {
        Link link;
        link.original = original;
        link.revised = revised;
        link.change = 1;
        return link;
    };
    {  // Its comparison: the link's change becomes current once applied.
        testing::FakeWindow window;
        launch_with_offers(window);
        // Set after the launch has opened the project, since opening a project clears a waiting
        // link.
        window.view.project_pane.pending_link = waiting("Offer v1.docx", "Offer v2.docx");
        window.run_jobs();
        ASSERT_EQ(window.view.comparison.kind, ComparisonState::Kind::Done);
        EXPECT_EQ(window.view.current_change, 1u);
        EXPECT_FALSE(window.view.project_pane.pending_link);
    }
    {  // Another comparison: dropped without a word.
        testing::FakeWindow window;
        launch_with_offers(window);
        window.view.project_pane.pending_link = waiting("Offer v2.docx", "Offer v3.docx");
        window.shown.clear();
        window.run_jobs();
        ASSERT_EQ(window.view.comparison.kind, ComparisonState::Kind::Done);
        // No current change: the finished comparison neither followed the link nor chose a change
        // by itself.
        EXPECT_FALSE(window.view.current_change);
        EXPECT_FALSE(window.view.project_pane.pending_link);
        EXPECT_TRUE(texts(window, Kind::Warning).empty());
    }
    {  // A result that no longer belongs to the slots leaves it for the next run.
        testing::FakeWindow window;
        launch_with_offers(window);
        window.view.project_pane.pending_link = waiting("Offer v1.docx", "Offer v4.docx");
        // The slot changes while the v1/v2 job is already queued, so that job finishes with a
        // result for files the window no longer shows. Dropping the link at that point would lose
        // it just before the run it waits for.
        window.view.revised_path = offer_ / "Offer v4.docx";
        window.run_job();  // the v1/v2 result, dropped; the v1/v4 run starts
        EXPECT_TRUE(window.view.project_pane.pending_link);
        window.run_jobs();
        EXPECT_EQ(window.view.current_change, 1u);
        EXPECT_FALSE(window.view.project_pane.pending_link);
    }
    {  // A failed run ends the wait.
        testing::FakeWindow window;
        launch_with_offers(window);
        window.view.project_pane.pending_link = waiting("Offer v1.docx", "Offer v2.docx");
        // The file is spoilt after the launch but before the job runs. The run fails because it
        // reads the document only when the job is carried out.
        write(offer_ / "Offer v2.docx", "not a package");
        window.run_jobs();
        ASSERT_EQ(window.view.comparison.kind, ComparisonState::Kind::Failed);
        EXPECT_FALSE(window.view.project_pane.pending_link);
    }
}

TEST_F(IssuesWindow, TheVersionDetailsAreWrittenOnlyWhenTheyChange) {
    make_project({"Offer v1.docx", "Offer v2.docx"}, {"Seller", ""}, "Seller");
    testing::FakeWindow window;
    open_project_in_pane(window.view, window.services(), project_file());
    ProjectPaneState& pane = window.view.project_pane;
    // Sends the event that an input sends, and does not set the text itself. Storing the text in
    // the pane is thus part of what is tested.
    const auto typed = [&](VersionDetail field, std::string text) {
        on_version_detail_event(window.view, window.services(), field,
                                {VersionDetailEvent::Kind::Changed, std::move(text)});
    };
    // The event comes from the note whichever input was typed into. One blur is enough, because a
    // save takes all the version's inputs together.
    const auto leave = [&] {
        on_version_detail_event(window.view, window.services(), VersionDetail::Note,
                                {VersionDetailEvent::Kind::Blur, {}});
    };
    // Reads the project from disk at each call, so the checks see what was written and not what
    // the pane remembers.
    const auto stored = [&] { return load_project(project_file())->documents[0].versions[1]; };

    select_version(window.view, window.services(), 0, 1);
    EXPECT_EQ(pane.version_label_input.text, "Offer v2");
    EXPECT_EQ(pane.version_party_input.text, "");
    EXPECT_FALSE(pane.inputs_syncing);
    EXPECT_EQ(pane.version_date_input.placeholder, "YYYY-MM-DD");

    // Leaving the inputs unchanged writes nothing.
    const std::string before = read(project_file());
    leave();
    EXPECT_EQ(read(project_file()), before);

    // Typing while the program fills the inputs is not the user's.
    pane.inputs_syncing = true;
    typed(VersionDetail::Note, "ignored");
    pane.inputs_syncing = false;
    EXPECT_EQ(pane.version_note_input.text, "");

    // A note alone; an empty label keeps the old one; the date as typed.
    typed(VersionDetail::Note, "Their first answer");
    typed(VersionDetail::Label, "");
    // The leading blank is kept, because the date is stored without trimming or checking its form.
    typed(VersionDetail::Date, " 2026-03-01");
    leave();
    EXPECT_EQ(stored().note, "Their first answer");
    EXPECT_EQ(stored().label, "Offer v2");
    EXPECT_EQ(stored().date, " 2026-03-01");
    EXPECT_EQ(pane.project->documents[0].versions[1].note, "Their first answer");
    EXPECT_TRUE(window.jobs.empty());  // no party given: nothing compared

    // Naming the other side as its sender compares it with the version it answers.
    typed(VersionDetail::Label, "Offer v2");
    // Our side is Seller, so Buyer makes this an answer from the other side. Saving the new sender
    // puts Offer v1.docx and Offer v2.docx into the slots and starts their comparison.
    typed(VersionDetail::Party, "Buyer");
    on_version_detail_event(window.view, window.services(), VersionDetail::Party,
                            {VersionDetailEvent::Kind::Enter, {}});
    EXPECT_EQ(stored().party, "Buyer");
    EXPECT_EQ(window.view.original_path, offer_ / "Offer v1.docx");
    EXPECT_EQ(window.view.revised_path, offer_ / "Offer v2.docx");
    EXPECT_TRUE(window.view.comparison.running());
    // A blank typed after the same sender is no new sender: nothing compared again.
    const std::size_t jobs = window.jobs.size();
    // The sender is compared without its outer blanks, so "Buyer " equals the stored "Buyer". The
    // changed note is saved all the same, and the number of jobs stays as it was.
    typed(VersionDetail::Party, "Buyer ");
    typed(VersionDetail::Note, "Their second answer");
    leave();
    EXPECT_EQ(stored().note, "Their second answer");
    EXPECT_EQ(window.jobs.size(), jobs);

    // The version is gone from the file meanwhile: an error, nothing written.
    Project other = *load_project(project_file());
    // Removes Offer v2.docx, the version still selected in the pane. The save has to look for it
    // in the file as it is now; relying on the pane's older copy would bring the removed version
    // back.
    other.documents[0].versions.pop_back();
    ASSERT_TRUE(store_project(other));
    const std::string without = read(project_file());
    typed(VersionDetail::Note, "too late");
    leave();
    // The notifications were not cleared earlier in this test, so this also shows that none of the
    // saves before it reported an error.
    EXPECT_EQ(texts(window, Kind::Error), (std::vector<std::string>{"Offer v2.docx is no longer a version"}));
    EXPECT_EQ(read(project_file()), without);

    // A project file that no longer reads is not written over.
    write(project_file(), "{ damaged");
    window.shown.clear();
    leave();
    ASSERT_EQ(texts(window, Kind::Error).size(), 1u);
    EXPECT_EQ(read(project_file()), "{ damaged");
}

TEST_F(IssuesWindow, ATypedSenderOfAnAwaitedDraftComparesIt) {
    make_project({"Offer v1.docx", "Offer v2.docx", "Offer v3.docx"}, {"Seller", "Buyer", ""}, "Seller");
    testing::FakeWindow window;
    open_project_in_pane(window.view, window.services(), project_file());
    ProjectPaneState& pane = window.view.project_pane;
    // The awaited draft is named by its document's position and its file name, while the selection
    // uses two positions. Index 2 below is this same file.
    pane.awaiting_party_entry = PaneVersionRef{0, "Offer v3.docx"};
    select_version(window.view, window.services(), 0, 2);
    pane.version_party_input.text = "Seller";  // ours: compared with the version before it all the same
    save_version_details(window.view, window.services());
    // The entry is used up by the save; left in place, a later save could take this version for
    // one still awaiting its sender.
    EXPECT_FALSE(pane.awaiting_party_entry);
    EXPECT_EQ(window.view.original_path, offer_ / "Offer v2.docx");
    EXPECT_EQ(window.view.revised_path, offer_ / "Offer v3.docx");
    window.run_jobs();

    // A first version has nothing to answer: a Word document is reviewed on its own.
    compare_version(window.view, window.services(), 0, 0);
    EXPECT_EQ(window.view.original_path, offer_ / "Offer v1.docx");
    // The slot filled by the comparison before must be emptied, or the first version would be
    // compared with Offer v3.docx.
    EXPECT_FALSE(window.view.revised_path);
    compare_version(window.view, window.services(), 3, 0);  // no such document: nothing
    EXPECT_EQ(window.view.original_path, offer_ / "Offer v1.docx");
}

}  // namespace
}  // namespace vantorel
