// Issue operations: creating and editing issues, statuses that close,
// links and unlinks, removal, the status list and the decision status, the
// argument readers, and the edits that re-read the file.

#include "records/issues/issue_edits.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "support/base/file.h"
#include "support/base/time.h"
#include "support/temp_dir.h"

namespace vantorel {
namespace {

// One issue's fields changed and saved in one edit of the file, as the issue
// commands change them.
Result<bool> edit_and_save(IssueList& list, std::uint32_t number, const IssueUpdate& update,
                           const std::optional<LinkTarget>& target, bool unlink) {
    // The callback works on the list edit_issues hands it, not on the captured one, so changes
    // saved by others stay in. A result holding false is still a success: edit_issue answers true
    // only when a link was added, changed or removed.
    return edit_issues(list, [&](IssueList& fresh) { return edit_issue(fresh, number, update, target, unlink); });
}

namespace fs = std::filesystem;

// Status names in an update are checked against list.statuses, so tests that name a status need
// this filled list. Its order, open first, also decides the status a new issue gets.
IssueList default_list() {
    IssueList list;
    list.statuses = default_statuses();
    return list;
}

// Sets the topic alone. Fields left unset mean "unchanged" when the update is applied to an
// existing issue, which is why one helper serves both creating and editing.
IssueUpdate topic(std::string text) {
    IssueUpdate update;
    update.topic = std::move(text);
    return update;
}

IssueUpdate status(std::string name) {
    IssueUpdate update;
    update.status = std::move(name);
    return update;
}

// Two calls with the same number name the same target: both give v1.docx to v2.docx and the same
// fingerprint, for example fp2 for change 2. Only the role can then differ. The added date is left
// for add_link to fill in.
Link change_link(std::uint64_t change, LinkRole role = LinkRole::Raised) {
    Link link;
    link.role = role;
    link.original = "v1.docx";
    link.revised = "v2.docx";
    link.change = change;
    link.fingerprint = "fp" + std::to_string(change);
    return link;
}

TEST(CreateIssue, NumberStatusAndRaisedDate) {
    IssueList list = default_list();
    auto first = create_issue(list, topic("  Rent \n period "));
    // The ends are trimmed and each inner run of white space, line feeds included, becomes one
    // space, so the stored topic is a single line.
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, 1u);
    const Issue& issue = list.issues.back();
    EXPECT_EQ(issue.topic, "Rent period");
    EXPECT_EQ(issue.status, "open");
    EXPECT_EQ(issue.raised, today_utc_text());
    EXPECT_EQ(list.next_id, 2u);

    IssueUpdate clause_only;
    clause_only.clause = "5.1";
    // A Result equals a plain value only when it holds a value, so this one comparison checks both
    // success and the number.
    EXPECT_EQ(create_issue(list, clause_only), 2u);

    // Neither topic nor clause: nothing is added and no number is used.
    auto blank = create_issue(list, topic(" \t "));
    ASSERT_FALSE(blank);
    EXPECT_EQ(blank.error().to_string(), "an issue needs a topic or a clause");
    EXPECT_EQ(list.next_id, 3u);
    EXPECT_EQ(list.issues.size(), 2u);

    // The default status: the first that does not close, else the first, else "open".
    IssueList later_open;
    // The flag says whether a status closes an issue. "done" is passed over because it closes, and
    // "with them" wins by its place in the list, although one named "open" follows.
    later_open.statuses = {{"done", true}, {"with them", false}, {"open", false}};
    ASSERT_TRUE(create_issue(later_open, topic("a")));
    EXPECT_EQ(later_open.issues.back().status, "with them");
    IssueList closing;
    // Every status closes here, so the first one is taken rather than a name that is not in the
    // list.
    closing.statuses = {{"done", true}, {"gone", true}};
    ASSERT_TRUE(create_issue(closing, topic("a")));
    EXPECT_EQ(closing.issues.back().status, "done");
    IssueList none;
    ASSERT_TRUE(create_issue(none, topic("a")));
    EXPECT_EQ(none.issues.back().status, "open");
}

TEST(CreateIssue, RemovedNumbersAreNotGivenOutAgain) {
    IssueList list = default_list();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(create_issue(list, topic("t")));
    // The highest number is removed on purpose. A number worked out from the issues still present
    // would be 3 again, while next_id stays at 4, so an old reference to #3 can't come to mean a
    // different issue.
    ASSERT_TRUE(remove_issue(list, 3));
    EXPECT_EQ(create_issue(list, topic("t")), 4u);
    EXPECT_EQ(remove_issue(list, 3).error().to_string(), "there is no issue #3");
}

TEST(IssueFields, StatusesThatCloseSetAndKeepTheClosedDate) {
    IssueList list = default_list();
    struct Step {
        const char* status;
        const char* closed;  // "today", "kept" or ""
        bool drift_left;
    };
    // An agreed issue with a pending drift, moved around the statuses.
    IssueUpdate agreed = topic("Rent");
    agreed.status = "agreed";
    auto number = create_issue(list, agreed);
    ASSERT_TRUE(number);
    EXPECT_EQ(list.issues.back().closed, today_utc_text());
    // An old date makes the two outcomes distinguishable: after a step the field holds either this
    // date, when it was kept, or today's.
    list.issues.back().closed = "2020-01-01";
    list.issues.back().context = "Rent is due monthly";
    // When the drift is taken over, its first member becomes anchored_in and its third, the new
    // wording, becomes the context. The fourth repeats the context set just above.
    list.issues.back().drift = Drift{"v3.docx", "5.1", "Rent is due weekly", "Rent is due monthly", "2025-01-01"};

    // The order of the steps matters, since they all move the same issue and each starts from the
    // status the one before left: agreed, closed, for client, agreed. Only the second leaves the
    // closing statuses and only the third enters them again.
    const Step steps[] = {
        {"closed", "2020-01-01", true},  // closing to closing keeps the date
        {"  FOR   CLIENT ", "", false},  // not closing: the date goes, the drift is taken over
        {"agreed", "today", false},      // closing again: today
    };
    for (const Step& step : steps) {
        ASSERT_TRUE(update_issue_fields(list, *number, status(step.status))) << step.status;
        const Issue& now = *find_issue(list, *number).value();
        EXPECT_EQ(now.closed, std::string(step.closed) == "today" ? today_utc_text() : step.closed) << step.status;
        EXPECT_EQ(now.drift.has_value(), step.drift_left) << step.status;
    }
    const Issue& now = *find_issue(list, *number).value();
    EXPECT_EQ(now.status, "agreed");
    // These values come from the second step. The last step had no drift left to take over, so it
    // leaves them as they are.
    EXPECT_EQ(now.anchored_in, "v3.docx");
    EXPECT_EQ(now.context, "Rent is due weekly");

    // A closing status with no closed date gets today's even from a closing one.
    list.issues.back().closed.clear();
    ASSERT_TRUE(update_issue_fields(list, *number, status("closed")));
    EXPECT_EQ(list.issues.back().closed, today_utc_text());
    // A status no longer listed counts as not closing.
    list.issues.back().status = "settled";
    list.issues.back().closed = "2020-01-01";
    // The move from "settled" to "agreed" therefore enters a closing status anew and replaces the
    // 2020 date. From a listed closing status the date would have stayed, as in the first step
    // above.
    ASSERT_TRUE(update_issue_fields(list, *number, status("agreed")));
    EXPECT_EQ(list.issues.back().closed, today_utc_text());
    EXPECT_EQ(list.issues.back().status, "agreed");
    // The lookup ignores case and extra spaces and returns the entry from the list, so callers get
    // the project's own spelling.
    EXPECT_EQ(find_status(list, "FOR  client")->name, "for client");
}

TEST(IssueFields, UpdatesAreAllOrNothing) {
    IssueList list = default_list();
    ASSERT_TRUE(create_issue(list, topic("Rent")));
    IssueUpdate update;
    update.owner = " Ann   Lee ";
    // A text of several lines is trimmed at its ends only. The indent of the second line survives,
    // unlike the double spaces inside the owner's name, which collapse to one.
    update.our_position = "  line one\n  line two  ";
    update.raised = " 2025-02-03 ";
    update.priority = IssuePriority::High;
    update.response = ResponseType::Rejected;
    ASSERT_TRUE(update_issue_fields(list, 1, update));
    // This reference is used down to the end of the test. That holds because the updates change
    // the issue in place; adding an issue could move the vector's elements and leave it dangling.
    const Issue& issue = list.issues.back();
    EXPECT_EQ(issue.owner, "Ann Lee");
    EXPECT_EQ(issue.our_position, "line one\n  line two");
    EXPECT_EQ(issue.raised, "2025-02-03");
    EXPECT_EQ(issue.priority, IssuePriority::High);

    // A field that is set but blank clears the stored value, while an unset field leaves it. The
    // response is not set here and so stays Rejected.
    IssueUpdate clear;
    clear.raised = "  ";
    // The inner optional has to be spelled out. It makes the outer one hold an empty priority,
    // meaning "clear"; assigning std::nullopt would leave the outer one empty, meaning
    // "unchanged".
    clear.priority = std::optional<IssuePriority>();
    clear.owner = "";
    ASSERT_TRUE(update_issue_fields(list, 1, clear));
    EXPECT_EQ(issue.raised, "");
    EXPECT_FALSE(issue.priority);
    EXPECT_EQ(issue.response_type, ResponseType::Rejected);  // left as it was
    EXPECT_EQ(issue.owner, "");

    struct Bad {
        IssueUpdate update;
        std::vector<std::string> messages;
    };
    // Each bad update also carries a valid new topic. If fields were stored as they were checked,
    // the topic would already be "changed" when the date or status was refused.
    IssueUpdate bad_date = topic("changed");
    bad_date.raised = "3 March";
    IssueUpdate bad_status = topic("changed");
    bad_status.status = "Settled";
    const Bad cases[] = {
        {bad_date, {"date 3 March is not of the form YYYY-MM-DD", "input contains invalid characters"}},
        {bad_status,
         {"Settled is not a status of this project (open, for client, parked, agreed subject to drafting, agreed, "
          "closed, reserved)"}},
    };
    for (const Bad& c : cases) {
        // A copy is needed, because issue refers to the very element the call may change, and
        // comparing that element with itself would prove nothing.
        const Issue before = issue;
        auto result = update_issue_fields(list, 1, c.update);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().messages, c.messages);
        EXPECT_EQ(list.issues.back(), before);
    }
    EXPECT_EQ(update_issue_fields(list, 9, topic("x")).error().to_string(), "there is no issue #9");
}

TEST(IssueLinks, TheSameTargetChangesRoleAndUnlinkingRemovesEveryRole) {
    IssueList list = default_list();
    ASSERT_TRUE(create_issue(list, topic("Rent")));
    // The bool tells whether the links changed. A new target gives true, a known target with
    // another role gives true and changes the role in place, and an identical link gives false.
    EXPECT_EQ(add_link(list, 1, change_link(2)), true);
    EXPECT_EQ(list.issues[0].links[0].added, today_utc_text());
    EXPECT_EQ(add_link(list, 1, change_link(2, LinkRole::Resolved)), true);
    EXPECT_EQ(add_link(list, 1, change_link(2, LinkRole::Resolved)), false);
    ASSERT_EQ(list.issues[0].links.size(), 1u);
    EXPECT_EQ(list.issues[0].links[0].role, LinkRole::Resolved);

    // Other targets: another change, another comparison, a group, a change without an index.
    Link other_pair = change_link(2);
    // The versions compared are part of a target: change 2 between v1 and v3 is not change 2
    // between v1 and v2.
    other_pair.revised = "v3.docx";
    Link group;
    group.original = "v1.docx";
    group.revised = "v2.docx";
    group.group = 4;
    group.text = "first change";
    Link group_same_fp = group;
    group_same_fp.text = "other text";
    Link unnumbered = change_link(2);
    // The fingerprint is still fp2, yet a link without a number is a target of its own beside the
    // numbered change 2.
    unnumbered.change.reset();
    for (const Link& link : {change_link(3), other_pair, group, unnumbered}) EXPECT_EQ(add_link(list, 1, link), true);
    EXPECT_EQ(add_link(list, 1, group_same_fp), false);  // the same group, whatever its text
    // One link from before plus the four new targets makes five; the repeated group added nothing.
    EXPECT_EQ(list.issues[0].links.size(), 5u);

    // Unlinking removes the raised and the resolved link alike, and keeps the order.
    list.issues[0].links.push_back(change_link(2, LinkRole::Raised));
    // The raised link was pushed straight into the vector because add_link would have changed the
    // role of the existing one instead. There are now six links, and two of them name change 2 of
    // this comparison.
    EXPECT_TRUE(remove_link(list.issues[0].links, change_link(2)));
    // Six less the two matches leaves four. The link to v3.docx and the one without a number are
    // kept, so matching goes by the whole target and not by the fingerprint alone.
    ASSERT_EQ(list.issues[0].links.size(), 4u);
    EXPECT_EQ(list.issues[0].links[0].change, 3u);
    // A target that is not linked is no error for remove_link; it only reports that nothing was
    // removed.
    EXPECT_FALSE(remove_link(list.issues[0].links, change_link(2)));
    EXPECT_EQ(add_link(list, 7, change_link(1)).error().to_string(), "there is no issue #7");
}

TEST(IssueLinks, LinkedIssuesAreAnchoredInTheRevisedVersion) {
    IssueList list = default_list();
    // The target brings the link together with the clause and the text found there. The double
    // space in the text collapses on storing, as it does in a topic.
    LinkTarget target{change_link(0), "5.1 (5 Payment)", "Rent is due  quarterly"};
    auto number = create_linked_issue(list, topic("Rent"), target);
    ASSERT_TRUE(number);
    const Issue& issue = list.issues.back();
    EXPECT_EQ(issue.clause, "5.1 (5 Payment)");
    EXPECT_EQ(issue.context, "Rent is due quarterly");
    // The anchor is the link's revised version, since the clause and context were read from that
    // one and not from v1.docx.
    EXPECT_EQ(issue.anchored_in, "v2.docx");
    ASSERT_EQ(issue.links.size(), 1u);

    // A clause given by the user is kept; the context is always the target's.
    IssueUpdate own = topic("Own");
    // Only the clause follows the user here. It says where the issue belongs, while the context
    // still quotes the linked text.
    own.clause = "Schedule 2";
    ASSERT_TRUE(create_linked_issue(list, own, target));
    EXPECT_EQ(list.issues.back().clause, "Schedule 2");
    EXPECT_EQ(list.issues.back().context, "Rent is due quarterly");

    // Editing: an issue without a clause takes the target's, and is anchored.
    ASSERT_TRUE(create_issue(list, topic("Loose")));
    LinkTarget later{change_link(5), "7 Term", "The term is two years"};
    later.link.revised = "v4.docx";
    // The empty update changes no field, so the new clause and anchor can only come from the
    // target. The issue is number 3, after the two linked ones above.
    EXPECT_EQ(edit_issue(list, 3, {}, later, false), true);
    EXPECT_EQ(list.issues.back().clause, "7 Term");
    EXPECT_EQ(list.issues.back().anchored_in, "v4.docx");
    // One with a clause keeps its clause, context and anchor.
    LinkTarget elsewhere{change_link(6), "9 Notices", "Notices by post"};
    // The link is still added, so linking and anchoring are separate: a clause already present
    // stops only the second. A further link can't move the issue to another place.
    EXPECT_EQ(edit_issue(list, 3, {}, elsewhere, false), true);
    EXPECT_EQ(list.issues.back().clause, "7 Term");
    EXPECT_EQ(list.issues.back().context, "The term is two years");
    EXPECT_EQ(list.issues.back().links.size(), 2u);

    // The topic is changed and the edit succeeds; false only says that no link was touched.
    EXPECT_EQ(edit_issue(list, 3, topic("Loose end"), std::nullopt, false), false);
    // Unlinking needs a target, because an issue can have several links and none of them is picked
    // by default.
    EXPECT_EQ(edit_issue(list, 3, {}, std::nullopt, true).error().to_string(), "name the change or group to unlink");
    EXPECT_EQ(edit_issue(list, 3, {}, later, true), true);
    EXPECT_EQ(list.issues.back().links.size(), 1u);
}

TEST(IssueStatuses, SettingTheListAndTheDecisionStatus) {
    IssueList list = default_list();
    // Names are trimmed and compared without case, so "open " repeats "Open". The first entry wins
    // together with its flag, hence false, and the blank name is dropped.
    ASSERT_TRUE(set_statuses(list, {{"Open", false}, {"open ", true}, {"", false}}));
    EXPECT_EQ(list.statuses, (std::vector<IssueStatus>{{"Open", false}}));
    EXPECT_EQ(set_statuses(list, {{"  ", false}}).error().to_string(), "name at least one status");
    // The refused list replaced nothing: the status set before is still there.
    EXPECT_EQ(list.statuses.size(), 1u);

    // The stored value has three states: unset asks for the default, an empty string turns the
    // decision status off, and a name picks that status.
    struct Case {
        std::vector<IssueStatus> statuses;
        std::optional<std::string> stored;
        std::optional<std::string> effective;
    };
    // The default is "for client", matched without case and only if the project lists it. A stored
    // name that is no longer listed, such as "gone", falls back to that default, and when the
    // default isn't listed either there is no decision status.
    const Case cases[] = {
        {default_statuses(), std::nullopt, "for client"},
        {default_statuses(), "", std::nullopt},
        {default_statuses(), "parked", "parked"},
        {default_statuses(), "PARKED", "parked"},
        {default_statuses(), "gone", "for client"},
        {{{"open", false}, {"For Client", false}}, std::nullopt, "For Client"},
        {{{"open", false}}, "gone", std::nullopt},
        {{{"open", false}}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        IssueList l;
        l.statuses = c.statuses;
        l.decision_status = c.stored;
        EXPECT_EQ(decision_status(l), c.effective) << c.stored.value_or("(unset)");
    }

    IssueList d = default_list();
    for (const char* off : {"none", " NoNe ", ""}) {
        // Unset before each round, so that an empty string left by the previous spelling can't
        // make this one pass.
        d.decision_status.reset();
        ASSERT_TRUE(set_decision_status(d, off));
        EXPECT_EQ(d.decision_status, "") << off;
    }
    ASSERT_TRUE(set_decision_status(d, " Agreed "));
    // The list's spelling is stored, not the text typed.
    EXPECT_EQ(d.decision_status, "agreed");
    ASSERT_TRUE(set_decision_status(d, std::nullopt));
    // Unset is not the same as off: the default applies again from here.
    EXPECT_FALSE(d.decision_status);
    EXPECT_EQ(set_decision_status(d, " later ").error().to_string(),
              "later is not a status of this project (open, for client, parked, agreed subject to drafting, agreed, "
              "closed, reserved)");
    EXPECT_FALSE(d.decision_status);
}

TEST(IssueArguments, ReadersOfPriorityRoleAndResponse) {
    const std::pair<const char*, std::optional<IssuePriority>> priorities[] = {{"", std::nullopt},
                                                                               {" - ", std::nullopt},
                                                                               {"None", std::nullopt},
                                                                               {"h", IssuePriority::High},
                                                                               {"1", IssuePriority::High},
                                                                               {"2", IssuePriority::Medium},
                                                                               {" MED ", IssuePriority::Medium},
                                                                               {"low", IssuePriority::Low},
                                                                               {"3", IssuePriority::Low}};
    for (const auto& [text, want] : priorities) {
        auto read = parse_priority(text);
        // An empty priority is a successful read, so failure has to be ruled out first; only then
        // does the comparison tell "no priority" from a refused text.
        ASSERT_TRUE(read) << text;
        EXPECT_EQ(*read, want) << text;
    }
    // The message quotes the text as it was compared, trimmed and in lower case.
    EXPECT_EQ(parse_priority(" Urgent ").error().to_string(), "priority must be high, medium or low, not urgent");

    // Empty text means raised, unlike the priority reader, where it means no value.
    const std::pair<const char*, LinkRole> roles[] = {{"", LinkRole::Raised},
                                                      {"Raises", LinkRole::Raised},
                                                      {"closed", LinkRole::Resolved},
                                                      {"Closed", LinkRole::Resolved},
                                                      {"resolve", LinkRole::Resolved}};
    for (const auto& [text, want] : roles) EXPECT_EQ(parse_role(text), want) << text;
    EXPECT_EQ(parse_role("Fixed").error().to_string(), "role must be raised or resolved, not fixed");

    // Hyphens, underscores and runs of spaces all count as one space, so "Accepted-as_amended" is
    // read as "accepted as amended".
    const std::pair<const char*, std::optional<ResponseType>> responses[] = {
        {"none", std::nullopt},
        {"A", ResponseType::Accepted},
        {"rejected", ResponseType::Rejected},
        {"Accepted-as_amended", ResponseType::AcceptedAsAmended},
        {" accept   as amended ", ResponseType::AcceptedAsAmended},
        {"aa", ResponseType::AcceptedAsAmended}};
    for (const auto& [text, want] : responses) {
        auto read = parse_response(text);
        ASSERT_TRUE(read) << text;
        EXPECT_EQ(*read, want) << text;
    }
    EXPECT_EQ(parse_response("Partly-Accepted").error().to_string(),
              "response must be accepted, rejected or accepted as amended, not partly accepted");
}

// Each test gets a new fixture object and with it its own directory, so every test starts without
// an issues file. The file's path is derived from that of the project file, which these tests only
// name.
class IssueEditsTest : public ::testing::Test {
protected:
    fs::path file() const { return issues_path(dir_.path / "Matter.vantorel"); }
    // If the file can't be read, value() throws and the test fails, rather than comparing with an
    // empty text.
    std::string bytes() const { return read_file(file()).value(); }
    test::TempDir dir_;
};

// Every edit re-reads the file: what another program wrote in the meantime
// is the base of the edit and is kept.
TEST_F(IssueEditsTest, AnIssueAddedByAnotherProgramSurvivesTheEdit) {
    // Loading works although there is no file yet and gives an empty list that knows its path,
    // which the later saves rely on.
    auto mine = load_project_issues(dir_.path / "Matter.vantorel");
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->path, file());
    ASSERT_EQ(create_issue_and_save(*mine, topic("Rent"), std::nullopt), 1u);

    // Another process reads the file, adds an issue and saves.
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The child answers only through its exit status. A failed assertion here would return
        // into the test runner and run the remaining tests twice; _exit also skips destructors and
        // the output buffers copied from the parent.
        auto theirs = load_issues(file());
        // Number 2 shows that the child read the first issue from the file, since next_id is
        // stored there.
        const bool added = theirs && create_issue_and_save(*theirs, topic("Term"), std::nullopt) == 2u;
        ::_exit(added ? 0 : 1);
    }
    int child_status = 0;
    ASSERT_EQ(::waitpid(child, &child_status, 0), child);
    // The exit code has a meaning only after a normal exit, so WIFEXITED is tested first.
    ASSERT_TRUE(WIFEXITED(child_status) && WEXITSTATUS(child_status) == 0);
    ASSERT_EQ(mine->issues.size(), 1u);  // our copy is now behind the file

    // Our edits start from the file, not from our copy.
    IssueUpdate owner;
    owner.owner = "Ann";
    // Success with no link changed. The caller's list is replaced by the edited one, which is how
    // the child's issue arrives in it.
    ASSERT_EQ(edit_and_save(*mine, 1, owner, std::nullopt, false), false);
    ASSERT_EQ(mine->issues.size(), 2u);
    EXPECT_EQ(mine->issues[1].topic, "Term");
    ASSERT_EQ(create_issue_and_save(*mine, topic("Notices"), std::nullopt), 3u);
    auto on_disk = load_issues(file());
    ASSERT_TRUE(on_disk);
    EXPECT_EQ(*on_disk, *mine);
    EXPECT_EQ(on_disk->issues[0].owner, "Ann");
    EXPECT_EQ(on_disk->issues[1].topic, "Term");

    // The same for a removal and for accepting a drift.
    on_disk->issues[1].drift = Drift{"v3.docx", "", "Two years", "One year", "2025-01-01"};
    // This saves the drift behind the back of the caller's list, so accepting it below can only
    // work from what the file holds.
    ASSERT_TRUE(save_issues(*on_disk));
    EXPECT_EQ(accept_drift_and_save(*mine, 2), true);
    EXPECT_EQ(mine->issues[1].context, "Two years");
    // The drift is gone after the first call. Accepting again reports false and is no error.
    EXPECT_EQ(accept_drift_and_save(*mine, 2), false);
    auto removed = delete_issue(*mine, 1);
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->topic, "Rent");
    EXPECT_EQ(load_issues(file())->issues.size(), 2u);
}

TEST_F(IssueEditsTest, AFailedEditLeavesTheFileAndTheCallersList) {
    // With no file the list gets the default statuses, the ones the refusal of "done" below names.
    auto list = load_issues(file());
    ASSERT_TRUE(list);
    ASSERT_TRUE(create_issue_and_save(*list, topic("Rent"), std::nullopt));
    // One save has to come first, so that there are bytes to compare with.
    const std::string before = bytes();
    const IssueList copy = *list;
    struct Case {
        // Turning a Result into bool asks whether it succeeded, not what it holds. An edit that
        // went through with the value false would count as true here and fail the check.
        std::function<bool()> edit;
        std::string message;
    };
    const Case cases[] = {
        {[&] { return bool(create_issue_and_save(*list, topic(" "), std::nullopt)); },
         "an issue needs a topic or a clause"},
        {[&] { return bool(edit_and_save(*list, 1, status("done"), std::nullopt, false)); },
         "done is not a status of this project (open, for client, parked, agreed subject to drafting, agreed, "
         "closed, reserved)"},
        {[&] { return bool(edit_and_save(*list, 1, topic("New"), std::nullopt, true)); },
         "name the change or group to unlink"},
        {[&] { return bool(accept_drift_and_save(*list, 5)); }, "there is no issue #5"},
        {[&] { return bool(remove_issue_and_save(*list, 5)); }, "there is no issue #5"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.edit()) << c.message;
        EXPECT_EQ(bytes(), before) << c.message;
        EXPECT_EQ(*list, copy) << c.message;
    }
    // The file is the base, not the caller's list: with the file gone, issue 1 is gone.
    fs::remove(file());
    ASSERT_EQ(edit_and_save(*list, 1, {}, std::nullopt, false).error().to_string(), "there is no issue #1");
    // An edit that fails before saving must not create the file either.
    EXPECT_FALSE(fs::exists(file()));
}

}  // namespace
}  // namespace vantorel
