// The issues pane's operations with fake services, on a project on disk:
// an issue raised from the other side's change (positions and link), the
// editor's fields written field by field beside the command-line program's
// own update, text typed and not yet written kept when the inputs are
// filled again, the lock the pane's edits wait for, the setters, links,
// deletion, the carry-over's notices when agreed clauses change or
// comparisons fail, and a link followed into another comparison.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "fake_services.h"
#include "matter_folder.h"
#include "office/package/package.h"
#include "process.h"
#include "records/issues/issue_edits.h"
#include "records/issues/issues_file.h"
#include "records/project/edits.h"
#include "records/project/versions.h"
#include "records/review/editing.h"
#include "support/base/file.h"
#include "support/base/time.h"
#include "ui/app/assembly/window_start.h"
#include "ui/features/issues_pane/issues_export.h"
#include "ui/features/issues_pane/issues_list.h"
#include "ui/features/project_pane/page_actions.h"
#include "ui/features/project_pane/project_pane.h"
#include "ui/window/project_issues/issue_inputs.h"
#include "ui/window/project_issues/issue_operations.h"
#include "ui/window/project_issues/project_issues.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using Kind = kit::NotificationKind;
using testing::kFixtures;

const fs::path kDesktopFixtures = fs::path(VANTOREL_SOURCE_DIR) / "tests/ui/desktop/fixtures";

class IssueEdits : public testing::MatterFolderTest {
protected:
    fs::path issues_file() const { return matter_ / ".vantorel" / "issues.json"; }

    IssueList stored() const { return load_issues(issues_file()).value_or(IssueList{}); }

    static const Issue& issue(const IssueList& list, std::uint32_t id) {
        for (const Issue& candidate : list.issues)
            if (candidate.id == id) return candidate;
        static const Issue none;
        ADD_FAILURE() << "no issue #" << id;
        return none;
    }

    // The issues written as the file of the project, numbered on from them.
    void save(std::vector<Issue> issues) {
        IssueList list = load_issues(issues_file()).value();
        for (Issue& one : issues) list.next_id = std::max<std::uint64_t>(list.next_id, one.id + 1);
        list.issues = std::move(issues);
        ASSERT_TRUE(save_issues(list));
    }

    static Issue cap_issue() {
        Issue cap;
        cap.id = 1;
        cap.document = "Offer";
        cap.topic = "Liability cap";
        cap.clause = "12.3";
        cap.owner = "Ann";
        cap.our_position = "Twice the fees";
        cap.their_position = "The fees";
        cap.status = "open";
        cap.raised = "2026-03-03";
        return cap;
    }

    void open(testing::FakeWindow& window) { open_project_in_pane(window.view, window.services(), project_file()); }

    // The window on the project with v1 and v2 compared.
    void launch_and_compare(testing::FakeWindow& window) {
        window.view = build_app_view({project_file(), offer_ / "Offer v1.docx", offer_ / "Offer v2.docx"}, std::nullopt,
                                     window.services());
        window.advance(std::chrono::milliseconds(0));
        window.run_jobs();
        ASSERT_EQ(window.view.comparison.kind, ComparisonState::Kind::Done) << window.view.comparison.message;
        ASSERT_GE(window.view.review_state.change_count, 3u);
        window.shown.clear();
    }

    void type(testing::FakeWindow& window, IssueField field, std::string text) {
        on_issue_input_event(window.view, window.services(), field, {IssueInputEvent::Kind::Changed, std::move(text)});
    }
    void leave(testing::FakeWindow& window, IssueField field) {
        on_issue_input_event(window.view, window.services(), field, {IssueInputEvent::Kind::Blur, {}});
    }
    void enter(testing::FakeWindow& window, IssueField field) {
        on_issue_input_event(window.view, window.services(), field, {IssueInputEvent::Kind::Enter, {}});
    }
};

TEST_F(IssueEdits, RaisingFromTheOtherSidesChangeRecordsTheirPositionAndTheChangesFingerprint) {
    const struct {
        const char* name;
        std::vector<std::string> parties;
        std::string ours;
        bool theirs;
    } cases[] = {
        {"their draft", {"Seller", "Buyer"}, "Seller", true},
        {"our draft", {"Buyer", "seller "}, "Seller", false},
        {"no party of ours", {"Seller", "Buyer"}, "", false},
        {"no sender", {"Seller", ""}, "Seller", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(matter_);
        make_project({"Offer v1.docx", "Offer v2.docx"}, c.parties, c.ours);
        testing::FakeWindow window;
        launch_and_compare(window);
        WindowState& view = window.view;
        view.current_change = 0;  // "brown" became "red"
        raise_issue(view, window.services(), RaiseFrom::Change);

        const IssueList list = stored();
        ASSERT_EQ(list.issues.size(), 1u);
        const Issue& raised = list.issues[0];
        const std::string revised = "The quick red fox leaps over the lazy dog.";
        const std::string original = "The quick brown fox leaps over the lazy dog.";
        EXPECT_EQ(raised.their_position, c.theirs ? revised : original);
        EXPECT_EQ(raised.our_position, c.theirs ? original : revised);
        EXPECT_EQ(raised.document, "Offer");
        EXPECT_EQ(raised.topic, "New issue");  // the change has no clause label
        EXPECT_EQ(raised.status, "open");
        EXPECT_EQ(raised.anchored_in, "Offer v2.docx");
        ASSERT_EQ(raised.links.size(), 1u);
        const Link& link = raised.links[0];
        EXPECT_EQ(link.role, LinkRole::Raised);
        EXPECT_EQ(link.original, "Offer v1.docx");
        EXPECT_EQ(link.revised, "Offer v2.docx");
        EXPECT_EQ(link.change, 0u);
        EXPECT_FALSE(link.fingerprint.empty());
        EXPECT_EQ(link.fingerprint, view.review_state.fingerprints[0]);
        EXPECT_FALSE(link.group);

        // Opened in the pane with the keyboard in its topic.
        EXPECT_EQ(view.project_pane.issues_pane.issues, list);
        EXPECT_TRUE(view.project_pane.issues_tab);
        EXPECT_EQ(view.project_pane.issues_pane.open_issue_id, raised.id);
        EXPECT_EQ(view.project_pane.issues_pane.topic_input.text, "New issue");
        EXPECT_EQ(view.focus, Focus::IssueTopicInput);
        EXPECT_TRUE(window.shown.empty());
    }
}

TEST_F(IssueEdits, RaisingFromAGroupLinksTheGroupAndNeedsOne) {
    make_project({"Offer v1.docx", "Offer v2.docx"}, {"Seller", "Buyer"}, "Seller");
    testing::FakeWindow window;
    launch_and_compare(window);
    WindowState& view = window.view;
    view.current_change = 2;
    raise_issue(view, window.services(), RaiseFrom::Group);  // no group: nothing
    EXPECT_TRUE(stored().issues.empty());
    EXPECT_TRUE(window.shown.empty());

    Review& review = view.review_state.review;
    const std::uint32_t group = *add_review_group(review, "Deleted text");
    set_changes_group(review, {2}, group);
    raise_issue(view, window.services(), RaiseFrom::Group);
    const IssueList list = stored();
    ASSERT_EQ(list.issues.size(), 1u);
    EXPECT_EQ(list.issues[0].topic, "Deleted text");
    EXPECT_EQ(list.issues[0].their_position, "");  // the paragraph is gone from their draft
    EXPECT_EQ(list.issues[0].our_position, "A paragraph that will be deleted entirely.");
    ASSERT_EQ(list.issues[0].links.size(), 1u);
    const Link& link = list.issues[0].links[0];
    EXPECT_EQ(link.group, group);
    EXPECT_EQ(link.group_title, "Deleted text");
    EXPECT_FALSE(link.change);
    EXPECT_TRUE(link.fingerprint.empty());
    EXPECT_EQ(link.text, "A paragraph that will be deleted entirely.");

    // Nothing to raise from without a change in view, or outside the project.
    view.current_change.reset();
    raise_issue(view, window.services(), RaiseFrom::Change);
    EXPECT_EQ(stored().issues.size(), 1u);
}

TEST_F(IssueEdits, AnUpdateFromTheCommandLineBetweenTwoPaneEditsSurvives) {
    make_project({"Offer v1.docx"}, {}, "");
    save({cap_issue()});
    testing::FakeWindow window;
    open(window);
    open_issue(window.view, window.services(), 1);
    const IssuesPane& pane = window.view.project_pane.issues_pane;

    // First edit: the topic, written with Enter.
    type(window, IssueField::Topic, "Cap on liability  ");
    enter(window, IssueField::Topic);
    EXPECT_EQ(issue(stored(), 1).topic, "Cap on liability");

    // `vantorel project update-issue` changes the owner and the note.
    testing::Process cli({VANTOREL_CLI_BINARY, "project", "update-issue", project_file().string(), "1", "--owner",
                          "Bea", "--note", "Asked by their counsel"});
    const testing::ProcessResult ran = cli.wait();
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(pane.owner_input.text, "Ann");  // the pane has not read the file since

    // Second edit: our position, written when the field is left.
    type(window, IssueField::OurPosition, "Twice the fees\nor 1.5 times at least");
    leave(window, IssueField::OurPosition);
    const Issue now = issue(stored(), 1);
    EXPECT_EQ(now.topic, "Cap on liability");
    EXPECT_EQ(now.our_position, "Twice the fees\nor 1.5 times at least");
    EXPECT_EQ(now.owner, "Bea");
    EXPECT_EQ(now.note, "Asked by their counsel");
    EXPECT_EQ(now.their_position, "The fees");
    // The fields left alone show what the file holds now.
    EXPECT_EQ(pane.owner_input.text, "Bea");
    EXPECT_EQ(pane.note_input.text, "Asked by their counsel");
    EXPECT_TRUE(texts(window, Kind::Error).empty());
}

TEST_F(IssueEdits, TheFieldsAreWrittenWhenLeftOrOnEnterInOneLineFields) {
    make_project({"Offer v1.docx"}, {}, "");
    save({cap_issue()});
    testing::FakeWindow window;
    open(window);
    open_issue(window.view, window.services(), 1);
    const std::string before = read(issues_file());

    // Leaving an unchanged field, or one typed back as it was, writes nothing.
    leave(window, IssueField::Clause);
    type(window, IssueField::Clause, "12.4");
    type(window, IssueField::Clause, "12.3");
    leave(window, IssueField::Clause);
    EXPECT_EQ(read(issues_file()), before);

    // Enter in the note is a new line of it; leaving it writes it.
    type(window, IssueField::Note, "Fallback:\n1.5 times");
    enter(window, IssueField::Note);
    EXPECT_EQ(read(issues_file()), before);
    leave(window, IssueField::Note);
    EXPECT_EQ(issue(stored(), 1).note, "Fallback:\n1.5 times");

    // Events while the program fills the inputs are not the user's.
    IssuesPane& pane = window.view.project_pane.issues_pane;
    pane.issue_inputs_syncing = true;
    type(window, IssueField::Owner, "ignored");
    pane.issue_inputs_syncing = false;
    EXPECT_EQ(pane.owner_input.text, "Ann");

    // A topic and a clause both emptied: the stored ones come back.
    const std::string written = read(issues_file());
    type(window, IssueField::Topic, " ");
    type(window, IssueField::Clause, "");
    type(window, IssueField::Owner, "Cy");
    leave(window, IssueField::Clause);
    EXPECT_EQ(read(issues_file()), written);
    EXPECT_EQ(pane.topic_input.text, "Liability cap");
    EXPECT_EQ(pane.clause_input.text, "12.3");
    EXPECT_EQ(pane.owner_input.text, "Ann");
    // One of them emptied is fine; the white space inside is collapsed.
    type(window, IssueField::Topic, "");
    type(window, IssueField::Clause, " 12.3   (Cap) ");
    enter(window, IssueField::Clause);
    EXPECT_EQ(issue(stored(), 1).topic, "");
    EXPECT_EQ(issue(stored(), 1).clause, "12.3 (Cap)");
    EXPECT_EQ(pane.clause_input.text, "12.3 (Cap)");

    // A file that no longer reads: the error, the typing kept, nothing written.
    write(issues_file(), "{ damaged");
    type(window, IssueField::Owner, "Dee");
    leave(window, IssueField::Owner);
    ASSERT_EQ(texts(window, Kind::Error).size(), 1u);
    EXPECT_NE(texts(window, Kind::Error)[0].find("is not a list of issues"), std::string::npos);
    EXPECT_EQ(read(issues_file()), "{ damaged");
    EXPECT_EQ(pane.owner_input.text, "Dee");
}

TEST_F(IssueEdits, TypedTextIsWrittenBeforeTheInputsAreFilledAgain) {
    make_project({"Offer v1.docx"}, {}, "");
    Issue other = cap_issue();
    other.id = 2;
    other.topic = "Term";
    save({cap_issue(), other});
    testing::FakeWindow window;
    open(window);
    open_issue(window.view, window.services(), 1);
    const IssuesPane& pane = window.view.project_pane.issues_pane;

    // Typed, never left: the issues tab read again.
    type(window, IssueField::TheirPosition, "The fees, once");
    choose_pane_tab(window.view, window.services(), true);
    EXPECT_EQ(issue(stored(), 1).their_position, "The fees, once");
    EXPECT_EQ(pane.their_position_input.text, "The fees, once");

    // The project read again.
    type(window, IssueField::Owner, "Bea");
    reload_project(window.view, window.services());
    EXPECT_EQ(issue(stored(), 1).owner, "Bea");

    // Another issue opened; the documents tab chosen.
    type(window, IssueField::Note, "Traded for the term");
    open_issue(window.view, window.services(), 2);
    EXPECT_EQ(issue(stored(), 1).note, "Traded for the term");
    EXPECT_EQ(pane.topic_input.text, "Term");
    type(window, IssueField::Topic, "Term of the lease");
    choose_pane_tab(window.view, window.services(), false);
    EXPECT_EQ(issue(stored(), 2).topic, "Term of the lease");
    EXPECT_EQ(pane.open_issue_id, 2u);  // still open for the next visit

    // The project opened again from its file.
    type(window, IssueField::Clause, "3.1");
    open(window);
    EXPECT_EQ(issue(stored(), 2).clause, "3.1");
    EXPECT_FALSE(pane.open_issue_id);
    EXPECT_TRUE(texts(window, Kind::Error).empty());
}

TEST_F(IssueEdits, AnEditWaitsForTheLockOfTheIssuesFile) {
    make_project({"Offer v1.docx"}, {}, "");
    save({cap_issue()});
    testing::FakeWindow window;
    open(window);
    open_issue(window.view, window.services(), 1);
    type(window, IssueField::Owner, "Bea");

    // Another writer of the file (the carry-over job, here a thread) holds
    // the lock from before its read to after its write.
    std::atomic<bool> locked = false;
    std::thread writer([&] {
        Result<FileLock> lock = lock_file(issues_file());
        locked = true;
        ASSERT_TRUE(lock);
        IssueList list = load_issues(issues_file()).value();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        list.issues[0].anchored_in = "Offer v1.docx";
        list.issues[0].context = "The quick brown fox";
        ASSERT_TRUE(save_issues(list));
    });
    while (!locked) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    leave(window, IssueField::Owner);
    writer.join();
    const Issue now = issue(stored(), 1);
    EXPECT_EQ(now.owner, "Bea");
    EXPECT_EQ(now.anchored_in, "Offer v1.docx");
    EXPECT_EQ(now.context, "The quick brown fox");
}

TEST_F(IssueEdits, StatusPriorityResponseDocumentReopenAndDelete) {
    make_project({"Offer v1.docx"}, {}, "");
    Issue cap = cap_issue();
    cap.id = 4;
    cap.drift = Drift{"Offer v1.docx", "12.4", "The cap is the fees", "Twice the fees", "2026-03-04"};
    save({cap});
    testing::FakeWindow window;
    open(window);
    open_issue(window.view, window.services(), 4);
    const auto services = window.services();
    WindowState& view = window.view;
    const std::string today = today_utc_text();

    set_issue_status(view, services, 4, "agreed");
    EXPECT_EQ(issue(stored(), 4).status, "agreed");
    EXPECT_EQ(issue(stored(), 4).closed, today);
    EXPECT_TRUE(issue(stored(), 4).drift);
    reopen_issue(view, services, 4);  // the first open status; the drift accepted
    EXPECT_EQ(issue(stored(), 4).status, "open");
    EXPECT_EQ(issue(stored(), 4).closed, "");
    EXPECT_FALSE(issue(stored(), 4).drift);
    EXPECT_EQ(issue(stored(), 4).anchored_in, "Offer v1.docx");

    set_issue_priority(view, services, 4, IssuePriority::High);
    set_issue_response(view, services, 4, ResponseType::AcceptedAsAmended);
    set_issue_document(view, services, 4, "");
    EXPECT_EQ(issue(stored(), 4).priority, IssuePriority::High);
    EXPECT_EQ(issue(stored(), 4).response_type, ResponseType::AcceptedAsAmended);
    EXPECT_EQ(issue(stored(), 4).document, "");
    set_issue_priority(view, services, 4, std::nullopt);
    set_issue_response(view, services, 4, std::nullopt);
    EXPECT_FALSE(issue(stored(), 4).priority);
    EXPECT_FALSE(issue(stored(), 4).response_type);
    EXPECT_EQ(view.project_pane.issues_pane.issues, stored());

    // A status the project does not have; an issue deleted by another program.
    set_issue_status(view, services, 4, "won");
    set_issue_status(view, services, 9, "open");
    EXPECT_EQ(texts(window, Kind::Error),
              (std::vector<std::string>{
                  "won is not a status of this project (open, for client, parked, agreed subject to drafting, agreed, "
                  "closed, reserved)",
                  "there is no issue #9"}));

    window.shown.clear();
    delete_issue_in_pane(view, services, 4);
    EXPECT_TRUE(stored().issues.empty());
    EXPECT_EQ(stored().next_id, 5u);  // its number is not given out again
    EXPECT_FALSE(view.project_pane.issues_pane.open_issue_id);
    EXPECT_EQ(view.project_pane.issues_pane.topic_input.text, "");
    EXPECT_EQ(window.shown, (std::vector<kit::Notification>{{Kind::Info, "Removed issue #4 Liability cap"}}));

    // "New issue" outside a comparison: about the whole matter, opened.
    new_issue(view, services);
    ASSERT_EQ(stored().issues.size(), 1u);
    EXPECT_EQ(stored().issues[0].id, 5u);
    EXPECT_EQ(stored().issues[0].topic, "New issue");
    EXPECT_EQ(stored().issues[0].document, "");
    EXPECT_EQ(stored().issues[0].raised, today);
    EXPECT_EQ(view.project_pane.issues_pane.open_issue_id, 5u);
    EXPECT_EQ(view.focus, Focus::IssueTopicInput);
}

TEST_F(IssueEdits, TheCurrentChangeIsLinkedUnlinkedAndGivenTheOtherRole) {
    make_project({"Offer v1.docx", "Offer v2.docx"}, {}, "");
    save({cap_issue()});
    testing::FakeWindow window;
    launch_and_compare(window);
    WindowState& view = window.view;
    const Services services = window.services();
    view.current_change = 1;
    const auto links = [&] { return issue(stored(), 1).links; };

    toggle_issue_link(view, services, 1, LinkRole::Raised);
    ASSERT_EQ(links().size(), 1u);
    EXPECT_EQ(links()[0].role, LinkRole::Raised);
    EXPECT_EQ(links()[0].change, 1u);
    EXPECT_EQ(links()[0].fingerprint, view.review_state.fingerprints[1]);
    toggle_issue_link(view, services, 1, LinkRole::Resolved);
    ASSERT_EQ(links().size(), 1u);
    EXPECT_EQ(links()[0].role, LinkRole::Resolved);
    toggle_issue_link(view, services, 1, LinkRole::Resolved);
    EXPECT_TRUE(links().empty());

    // The comparison's issues: about its document, linked to its versions.
    toggle_issue_link(view, services, 1, LinkRole::Raised);
    const std::optional<ComparisonLinkContext> context = comparison_link_context(view);
    ASSERT_TRUE(context);
    Issue other = issue(stored(), 1);
    EXPECT_TRUE(issue_linked_to_comparison(other, *context));
    other.document = "Elsewhere";
    EXPECT_FALSE(issue_linked_to_comparison(other, *context));
    other.document = "Offer";
    other.links[0].revised = "Offer v3.docx";
    EXPECT_FALSE(issue_linked_to_comparison(other, *context));

    // An issue gone from the file.
    toggle_issue_link(view, services, 7, LinkRole::Raised);
    EXPECT_EQ(texts(window, Kind::Error), (std::vector<std::string>{"there is no issue #7"}));
}

// Two agreed clauses of the lease rewritten in its new version.
class CarryOverNotices : public IssueEdits {
protected:
    void make_lease() {
        fs::create_directories(offer_);
        fs::copy_file(kDesktopFixtures / "lease-v1.docx", offer_ / "Offer v1.docx");
        Result<Project> created = create_project_file(matter_, "Matter");
        ASSERT_TRUE(created) << created.error().to_string();
        const auto agreed = [](std::uint32_t id, std::string topic, std::string clause, std::string context) {
            Issue out;
            out.id = id;
            out.document = "Offer";
            out.topic = std::move(topic);
            out.clause = std::move(clause);
            out.context = std::move(context);
            out.anchored_in = "Offer v1.docx";
            out.status = "agreed";
            return out;
        };
        Issue open = agreed(1, "Premises", "", "Lease of the premises at 4 Mill Lane.");
        open.status = "open";
        save({open, agreed(2, "Cap on liability", "4", "The rent is 1,200 per month."),
              agreed(5, "", "12.3", "Either party may end the lease with three months' notice.")});
    }
};

TEST_F(CarryOverNotices, RewritingAgreedClausesWarnsOfThem) {
    make_lease();
    testing::FakeWindow window;
    open(window);
    open_issue(window.view, window.services(), 1);
    EXPECT_TRUE(window.jobs.empty());

    // The new version saved into the document's folder, picked up when the
    // project is read again; text typed meanwhile is written, not lost.
    fs::copy_file(kDesktopFixtures / "lease-v2.docx", offer_ / "Offer v2.docx");
    reload_project(window.view, window.services());
    ASSERT_EQ(window.jobs.size(), 1u);
    type(window, IssueField::Note, "Check the new address");
    window.shown.clear();
    window.run_jobs();
    EXPECT_EQ(texts(window, Kind::Warning),
              (std::vector<std::string>{
                  "Agreed clause changed in the new version: #2 Cap on liability, #5 12.3. See Issues."}));
    const IssueList list = stored();
    ASSERT_TRUE(issue(list, 2).drift);
    EXPECT_EQ(issue(list, 2).drift->version, "Offer v2.docx");
    ASSERT_TRUE(issue(list, 5).drift);
    EXPECT_EQ(issue(list, 1).context, "Lease of the premises at 4 Mill Lane, Oxford.");  // followed
    EXPECT_EQ(issue(list, 1).note, "Check the new address");
    EXPECT_EQ(window.view.project_pane.issues_pane.issues, list);
    EXPECT_FALSE(window.view.project_pane.issues_pane.carry_over_running);

    // The list shows the flags.
    const IssuesTabModel tab = issues_tab_model(window.view.project_pane);
    ASSERT_EQ(tab.rows.size(), 3u);
    EXPECT_TRUE(tab.rows[1].changed);
    EXPECT_FALSE(tab.rows[1].faded);
}

TEST_F(CarryOverNotices, ComparisonsThatFailedAreNamed) {
    make_lease();
    testing::FakeWindow window;
    open(window);
    // A package, so that the scan takes it up, whose text cannot be read.
    Package broken;
    broken.parts.push_back({"word/document.xml", "<w:document>cut off"});
    ASSERT_TRUE(save_package(broken, offer_ / "Offer v2.docx"));
    reload_project(window.view, window.services());
    ASSERT_EQ(window.jobs.size(), 1u);
    window.shown.clear();
    window.run_jobs();
    const std::vector<std::string> warnings = texts(window, Kind::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(
        warnings[0].starts_with("Some issues could not be carried over to the new versions: could not "
                                "compare Offer \u00b7 v1 Offer v1 with Offer \u00b7 v2 Offer v2: "))
        << warnings[0];
    EXPECT_FALSE(window.view.project_pane.issues_pane.carry_over_running);
}

TEST_F(IssueEdits, FollowingALinkIntoAnotherComparisonMakesItsChangeCurrentOnceApplied) {
    make_project({"Offer v1.docx", "Offer v2.docx", "Offer v3.docx"}, {}, "");
    // The fingerprint of change 2 of v1 → v2, read from that comparison.
    std::string fingerprint;
    {
        testing::FakeWindow window;
        launch_and_compare(window);
        fingerprint = window.view.review_state.fingerprints[2];
    }
    Issue linked = cap_issue();
    Link link;
    link.original = "Offer v1.docx";
    link.revised = "Offer v2.docx";
    link.change = 7;  // stale: the fingerprint finds it
    link.fingerprint = fingerprint;
    Link gone = link;
    gone.revised = "Offer v9.docx";
    linked.links = {link, gone};
    Issue elsewhere = cap_issue();
    elsewhere.id = 2;
    elsewhere.document = "Schedule";
    elsewhere.links = {link};
    save({linked, elsewhere});

    testing::FakeWindow window;
    window.view = build_app_view({project_file(), offer_ / "Offer v2.docx", offer_ / "Offer v3.docx"}, std::nullopt,
                                 window.services());
    window.advance(std::chrono::milliseconds(0));
    window.run_jobs();
    WindowState& view = window.view;
    ASSERT_EQ(view.comparison.kind, ComparisonState::Kind::Done);
    open_issue(view, window.services(), 1);
    view.current_change.reset();

    // A link whose versions are gone, or whose document is: warnings, the slots alone.
    window.shown.clear();
    issues_tab_button(view, window.services(), "issue-link", 1);
    open_issue_link(view, window.services(), 2, 0);
    EXPECT_EQ(texts(window, Kind::Warning),
              (std::vector<std::string>{"Offer v1.docx or Offer v9.docx is no longer a version of Offer",
                                        "The issue's document is no longer in the project"}));
    EXPECT_EQ(view.revised_path, offer_ / "Offer v3.docx");

    // The link's comparison: put into the slots, its change current once applied.
    issues_tab_button(view, window.services(), "issue-link", 0);
    EXPECT_EQ(view.original_path, offer_ / "Offer v1.docx");
    EXPECT_EQ(view.revised_path, offer_ / "Offer v2.docx");
    EXPECT_TRUE(view.comparison.running());
    EXPECT_EQ(view.project_pane.pending_link, link);
    EXPECT_FALSE(view.current_change);
    window.run_jobs();
    ASSERT_EQ(view.comparison.kind, ComparisonState::Kind::Done);
    EXPECT_EQ(view.current_change, 2u);
    EXPECT_FALSE(view.project_pane.pending_link);

    // Its comparison on screen already: the change at once.
    view.current_change = 0;
    issues_tab_button(view, window.services(), "issue-link", 0);
    EXPECT_EQ(view.current_change, 2u);
    EXPECT_TRUE(window.jobs.empty());
}

}  // namespace
}  // namespace vantorel
