// The carry-over of issues to new versions: following a clause through a
// comparison, and the check that carries, follows, flags and clears.

#include "records/issues/drift.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "records/issues/issue_edits.h"
#include "records/project/versions.h"
#include "records/review/compared_versions.h"
#include "support/base/file.h"
#include "support/base/time.h"
#include "support/matter.h"
#include "use_cases/issues_case/carry_over.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using M = RevisionMark;
using Kind = ClauseOutcome::Kind;

DisplayParagraph para(std::vector<DisplayRun> runs, std::optional<std::string> label = std::nullopt) {
    DisplayParagraph p;
    p.runs = std::move(runs);
    if (label) {
        // The label is optional in the paragraph itself, so it has to be created before its text
        // is set. Without one, the paragraph has no number.
        p.list_label.emplace();
        p.list_label->text = *label;
    }
    return p;
}

VersionComparison comparison_of(std::vector<DisplayParagraph> paragraphs) {
    VersionComparison comparison;
    // The whole comparison is one body story, with the paragraphs as its blocks in the order
    // given. That order matters to follow_clause, which looks at neighbours.
    Story body{"Document", StoryKind::Body, {}};
    for (DisplayParagraph& paragraph : paragraphs) body.blocks.emplace_back(std::move(paragraph));
    comparison.preview.stories.push_back(std::move(body));
    return comparison;
}

TEST(FollowClause, MatchingChoosingAndWhatBecameOfTheParagraph) {
    // Three paragraphs read "Same words." on the original side, each changed differently.
    const VersionComparison same = comparison_of({
        para({{"Same words.", false, M::None}, {" five", false, M::Inserted}}, "5.1"),
        para({{"Same words.", false, M::None}, {" six", false, M::Inserted}}, "6.1"),
        para({{"Same  words.", false, M::None}, {" seven", false, M::Inserted}}, "7.1"),
    });
    struct Choice {
        const char* clause;
        const char* label;
    };
    const Choice choices[] = {
        {"6.1", "6.1"},                  // the label as the issue names it
        {"7.1 (Other heading)", "7.1"},  // else the same clause number
        {"", "5.1"},                     // else the first
        {"9 Notices", "5.1"},
    };
    for (const Choice& c : choices) {
        // The third paragraph has two spaces between its words and is still found for "7.1", so
        // runs of spaces count as one when the wording is compared.
        const ClauseOutcome outcome = follow_clause(same, "Same words.", c.clause);
        EXPECT_EQ(outcome.kind, Kind::Changed) << c.clause;
        EXPECT_EQ(outcome.clause, c.label) << c.clause;
    }
    // The text returned is the clause as it reads now: the kept run followed by the inserted one.
    EXPECT_EQ(follow_clause(same, "Same words.", "6.1").text, "Same words. six");

    // Each paragraph is in one state only. The deleted 3 stands directly before the inserted 4,
    // while the deleted 2 is followed by another deletion, which is what separates rewritten from
    // taken out.
    const VersionComparison doc = comparison_of({
        para({{"Rent is due monthly in advance.", false, M::None}}, "1"),
        para({{"The term is one year.", false, M::Deleted}}, "2"),
        para({{"Interest is payable.", false, M::Deleted}}, "3"),
        para({{"Interest is payable at 4%.", false, M::Inserted}}, "4"),
        para({{"Notices by post.", false, M::MovedFrom}}, "5"),
        para({{"End.", false, M::None}}, "6"),
        para({{"Notices by post.", false, M::MovedTo}}, "7"),
    });
    struct Case {
        const char* context;
        ClauseOutcome want;
    };
    const Case cases[] = {
        {"Rent is due monthly in advance.", {Kind::ReadsSame, "", ""}},
        {"Rent is due monthly\u2026", {Kind::ReadsSame, "", ""}},  // the ellipsis: begins with the words
        {"Rent is due monthly", {Kind::NotFound, "", ""}},         // without it: the whole paragraph
        {"Interest is payable.", {Kind::Changed, "4", "Interest is payable at 4%."}},  // rewritten beside it
        {"Notices by post.", {Kind::ReadsSame, "", ""}},                               // moved unchanged
        {"The term is one year.", {Kind::Changed, "2", ""}},                           // taken out
        {"Break clause.", {Kind::NotFound, "", ""}},
        {"   ", {Kind::NotFound, "", ""}},
        {"\u2026", {Kind::NotFound, "", ""}},
    };
    // The whole outcome is compared. For "Interest is payable." the label and text are those of
    // paragraph 4; for "The term is one year." the label is the old 2 and the text is empty.
    for (const Case& c : cases) EXPECT_EQ(follow_clause(doc, c.context, ""), c.want) << c.context;
}

TEST(DescribeDrift, ChangedOrTakenOutAndTheClauseNow) {
    // The fields are the version, the clause's label there, its text there, the agreed wording and
    // the day. The label is mentioned only if it differs from the issue's own clause.
    EXPECT_EQ(describe_drift({"v3.docx", "6 Payment", "Rent weekly", "Rent monthly", ""}, "5 Payment"),
              "changed in v3.docx since it was agreed (now 6 Payment)");
    EXPECT_EQ(describe_drift({"v3.docx", "5 Payment", "Rent weekly", "", ""}, "5 Payment"),
              "changed in v3.docx since it was agreed");
    // An empty text is what marks a clause as taken out, and then no present clause is named.
    EXPECT_EQ(describe_drift({"v4.docx", "", "", "Rent monthly", ""}, "5 Payment"),
              "taken out in v4.docx since it was agreed");
}

class CarryOverTest : public ::testing::Test {
protected:
    fs::path issues_file() { return issues_path(matter_.project().path); }
    std::string bytes() { return read_file(issues_file()).value(); }

    // The issue belongs to the matter's first document and has no links, so the anchor given here
    // is its only tie to a version.
    Issue issue(std::uint32_t id, std::string status, std::string context, std::string clause, std::string anchored) {
        Issue out;
        out.id = id;
        out.document = matter_.folder();
        out.topic = "Issue " + std::to_string(id);
        out.status = std::move(status);
        out.context = std::move(context);
        out.clause = std::move(clause);
        out.anchored_in = std::move(anchored);
        return out;
    }
    void save(std::vector<Issue> issues) {
        // The list is loaded before it is filled because save_issues receives no path: where to
        // write must already be in the list.
        IssueList list = load_issues(issues_file()).value();
        list.issues = std::move(issues);
        // The next free id stays above the ids the tests use, which run from 1 to 5.
        list.next_id = 10;
        ASSERT_TRUE(save_issues(list));
    }
    // The reference points into the list passed in, so that list must outlive it. An id that is
    // not there makes value() throw.
    const Issue& in(const IssueList& list, std::uint32_t id) { return *find_issue(list, id).value(); }

    test::Matter matter_;
};

// The headings "Payment" and "Term" serve as the clause names that issues and outcomes refer to.
std::string lease(const char* rent, const char* term) {
    return test::heading("Payment") + test::p(rent) + test::heading("Term") + test::p(term);
}

// Drift is flagged when an agreed clause changes, flagged once, and cleared
// when a later version restores the agreed wording.
TEST_F(CarryOverTest, FlaggedOnceThenClearedWhenTheWordingComesBack) {
    const std::string v1 = matter_.add_version("v1.docx", lease("Rent is due monthly.", "The term is one year."));
    const std::string v2 = matter_.add_version("v2.docx", lease("Rent is due weekly.", "The term is two years."));
    // One issue for each path: an agreed one whose clause changes is flagged, an open one is
    // followed, and one whose words appear nowhere is lost.
    save({issue(1, "agreed", "Rent is due monthly.", "Payment", v1),
          issue(2, "open", "The term is one year.", "Term", v1), issue(3, "open", "A clause nobody wrote.", "", v1)});

    auto first = load_checked_issues(matter_.project());
    ASSERT_TRUE(first) << first.error().to_string();
    CheckReport want;
    want.checked_against = {{matter_.folder(), v2}};
    want.followed = {2};
    want.flagged = {1};
    want.lost = {3};
    EXPECT_EQ(first->report, want);
    const Issue& agreed = in(first->list, 1);
    ASSERT_TRUE(agreed.drift);
    // The drift holds the new version, the clause, its wording there, the agreed wording and
    // today's date in UTC.
    EXPECT_EQ(*agreed.drift, (Drift{v2, "Payment", "Rent is due weekly.", "Rent is due monthly.", today_utc_text()}));
    EXPECT_EQ(agreed.anchored_in, v1);  // still compared from the agreed version
    EXPECT_EQ(agreed.context, "Rent is due monthly.");
    // An open issue takes over the new wording and is anchored in v2, so the next check starts
    // from there.
    EXPECT_EQ(in(first->list, 2).context, "The term is two years.");
    EXPECT_EQ(in(first->list, 2).anchored_in, v2);
    EXPECT_EQ(load_issues(issues_file()).value(), first->list);  // what was saved

    // The same versions again: the drift is found again and listed nowhere.
    auto again = load_checked_issues(matter_.project());
    ASSERT_TRUE(again);
    // The report still names the version checked against and the lost issue. Issue 2 is gone from
    // it because it is now anchored in the newest version.
    want.followed.clear();
    want.flagged.clear();
    EXPECT_EQ(again->report, want);
    // The stored drift stays as it was, so the agreed wording and the day it was found are not
    // overwritten.
    EXPECT_EQ(in(again->list, 1).drift, agreed.drift);
    const nlohmann::ordered_json json = check_report_json(again->report, again->list, matter_.project());
    // drifted_issues is checked apart from the rest. ordered_json keeps its keys in the order they
    // were added, so this comparison covers their order too.
    nlohmann::ordered_json without_issues = json;
    without_issues.erase("drifted_issues");
    EXPECT_EQ(without_issues, nlohmann::ordered_json::parse(R"({"checked_against": [{"document": ")" +
                                                            matter_.folder() + R"(", "version": ")" + v2 + R"("}],
        "carried": [], "followed": [], "flagged": [], "cleared": [], "lost": [3], "errors": []})"))
        << json.dump();
    EXPECT_EQ(json.back(), json["drifted_issues"]);  // the last key
    // The issue is listed here although flagged is empty: flagged tells what is new in this check,
    // drifted_issues what stands.
    ASSERT_EQ(json["drifted_issues"].size(), 1u);
    EXPECT_EQ(json["drifted_issues"][0]["id"], 1);
    EXPECT_EQ(json["drifted_issues"][0]["document_name"], "Lease");

    // A later version reads as agreed again: cleared and carried there. Its
    // newest file is gone, so the check is made against the one before.
    const std::string v3 = matter_.add_version("v3.docx", lease("Rent is due monthly.", "The term is two years."));
    matter_.add_version("v4.docx", lease("Rent is due daily.", "The term is two years."));
    // Versions count from 0, so index 3 is v4. The project still lists it, and only its file is
    // gone.
    fs::remove(version_path(matter_.project(), 0, 3));
    auto restored = load_checked_issues(matter_.project());
    ASSERT_TRUE(restored) << restored.error().to_string();
    CheckReport cleared;
    cleared.checked_against = {{matter_.folder(), v3}};
    // Issue 2 is carried, not followed: its clause reads in v3 just as it did in v2, so only the
    // anchor moves.
    cleared.carried = {2};
    cleared.cleared = {1};
    cleared.lost = {3};
    EXPECT_EQ(restored->report, cleared);
    EXPECT_FALSE(in(restored->list, 1).drift);
    // Once the agreed wording is back, v3 can take the place of the version it was agreed in, and
    // later checks start from there.
    EXPECT_EQ(in(restored->list, 1).anchored_in, v3);
    EXPECT_EQ(in(restored->list, 2).anchored_in, v3);
}

// A clause taken out: the open issue keeps its wording and is lost later;
// the agreed one gets a drift without text.
TEST_F(CarryOverTest, AClauseTakenOut) {
    // Only the term clause differs between the two versions. "End." closes both, so the deletion
    // has an unchanged paragraph after it and is not taken for a rewrite.
    const std::string kept = test::heading("Payment") + test::p("Rent is due monthly.") + test::heading("Term");
    const std::string v1 = matter_.add_version("v1.docx", kept + test::p("The term is one year.") + test::p("End."));
    const std::string v2 = matter_.add_version("v2.docx", kept + test::p("End."));
    save({issue(1, "open", "The term is one year.", "Term", v1),
          issue(2, "agreed", "The term is one year.", "Term", v1)});

    auto first = load_checked_issues(matter_.project());
    ASSERT_TRUE(first) << first.error().to_string();
    // Both issues have the same wording and the same outcome. The status alone decides that the
    // open one is followed and the agreed one flagged.
    EXPECT_EQ(first->report.followed, std::vector<std::uint32_t>{1});
    EXPECT_EQ(first->report.flagged, std::vector<std::uint32_t>{2});
    EXPECT_EQ(in(first->list, 1).context, "The term is one year.");
    // The anchor moves to v2 although the kept wording does not occur there. That is why the next
    // check, from v2 to v3, finds nothing and reports the issue as lost.
    EXPECT_EQ(in(first->list, 1).anchored_in, v2);
    const Issue& agreed = in(first->list, 2);
    ASSERT_TRUE(agreed.drift);
    EXPECT_EQ(*agreed.drift, (Drift{v2, "Term", "", "The term is one year.", today_utc_text()}));
    EXPECT_EQ(describe_drift(*agreed.drift, agreed.clause), "taken out in " + v2 + " since it was agreed");

    const std::string v3 = matter_.add_version("v3.docx", kept + test::p("End."));
    auto later = load_checked_issues(matter_.project());
    ASSERT_TRUE(later) << later.error().to_string();
    // The agreed issue stayed anchored in v1, where its wording exists, so it is flagged again and
    // not lost.
    EXPECT_EQ(later->report.lost, std::vector<std::uint32_t>{1});
    // Compared from the agreed version again, against a newer version.
    EXPECT_EQ(later->report.flagged, std::vector<std::uint32_t>{2});
    // The drift now names the newest version compared, in place of v2.
    EXPECT_EQ(in(later->list, 2).drift->version, v3);
}

// The outcomes go into the file as it is when they are applied: an edit made
// since the list was read is kept, and an issue removed since is passed over.
TEST_F(CarryOverTest, OutcomesGoIntoTheFileAsItIsNow) {
    const std::string v1 = matter_.add_version("v1.docx", lease("Rent is due monthly.", "The term is one year."));
    const std::string v2 = matter_.add_version("v2.docx", lease("Rent is due weekly.", "The term is one year."));
    save({issue(1, "open", "Rent is due monthly.", "Payment", v1),
          issue(2, "open", "The term is one year.", "Term", v1)});
    // This copy is out of date on purpose: the file is changed below while it keeps both issues
    // and the old topic.
    IssueList read = load_issues(issues_file()).value();
    IssueList other = read;
    other.issues.pop_back();
    other.issues.front().topic = "Rent";
    ASSERT_TRUE(save_issues(other));

    // The outcomes are written by hand, as if worked out from the outdated list. The second is for
    // an issue that the file no longer holds.
    const ClauseCheck checks[] = {{1, 0, 1, {Kind::Changed, "Payment", "Rent is due weekly."}},
                                  {2, 0, 1, {Kind::ReadsSame, {}, {}}}};
    CheckReport report;
    ASSERT_TRUE(apply_clause_checks(matter_.project(), read, checks, report));
    CheckReport want;
    // Issue 2 would have been carried, but it appears nowhere in the report, not even as an error.
    want.followed = {1};
    EXPECT_EQ(report, want);
    // The list passed in is brought up to the state of the file: one issue, with the edited topic
    // and the followed wording.
    ASSERT_EQ(read.issues.size(), 1u);
    EXPECT_EQ(in(read, 1).topic, "Rent");
    EXPECT_EQ(in(read, 1).context, "Rent is due weekly.");
    EXPECT_EQ(in(read, 1).anchored_in, v2);
    EXPECT_EQ(load_issues(issues_file()).value(), read);
}

TEST_F(CarryOverTest, WhatIsNotCheckedLeavesTheFileAlone) {
    const std::string v1 = matter_.add_version("v1.docx", lease("Rent is due monthly.", "The term is one year."));
    // No issues: nothing is written at all.
    auto empty = load_checked_issues(matter_.project());
    ASSERT_TRUE(empty);
    // With nothing to check, the document does not appear under checked_against either.
    EXPECT_EQ(empty->report, CheckReport{});
    EXPECT_FALSE(fs::exists(issues_file()));

    // Anchored in the newest version, without context, of another document,
    // or anchored nowhere: not checked, not rewritten.
    const std::string v2 = matter_.add_version("v2.docx", lease("Rent is due weekly.", "The term is one year."));
    Issue elsewhere = issue(3, "open", "Rent is due monthly.", "", v1);
    elsewhere.document = "other";
    // Each issue misses one condition: 1 is already in the newest version, 2 has no wording, 3
    // belongs to another document and 4 has no anchor.
    save({issue(1, "open", "Rent is due weekly.", "", v2), issue(2, "open", "", "", v1), elsewhere,
          issue(4, "open", "Rent is due monthly.", "", "")});
    // The file is compared byte for byte, so even a change of layout with the same issues would be
    // noticed.
    const std::string before = bytes();
    auto untouched = load_checked_issues(matter_.project());
    ASSERT_TRUE(untouched);
    EXPECT_EQ(untouched->report, CheckReport{});
    EXPECT_EQ(bytes(), before);

    // Anchored through a link instead: checked.
    Issue linked = issue(4, "open", "Rent is due monthly.", "", "");
    Link link;
    // Where anchored_in is empty, the revised version of a link serves as the starting point.
    link.revised = v1;
    linked.links.push_back(link);
    save({linked});
    auto followed = load_checked_issues(matter_.project());
    ASSERT_TRUE(followed);
    EXPECT_EQ(followed->report.followed, std::vector<std::uint32_t>{4});

    // A comparison that cannot be made is reported, and nothing is rewritten.
    save({issue(5, "open", "Rent is due monthly.", "", v1)});
    // The version the issue is anchored in stops being a readable document, so the comparison from
    // it to v2 has to fail.
    ASSERT_TRUE(write_file(version_path(matter_.project(), 0, 0), "not a package"));
    const std::string kept = bytes();
    auto failed = load_checked_issues(matter_.project());
    // One failed comparison does not fail the whole call: it goes into the errors of the report.
    // Only the start of the message is compared, up to the reason for the failed opening.
    ASSERT_TRUE(failed) << failed.error().to_string();
    ASSERT_EQ(failed->report.errors.size(), 1u);
    EXPECT_TRUE(failed->report.errors[0].starts_with(
        "could not compare " + version_display_name(matter_.project(), 0, 0) + " with " +
        version_display_name(matter_.project(), 0, 1) + ": could not open "))
        << failed->report.errors[0];
    // A version counts as checked against only if the comparison with it was made.
    EXPECT_TRUE(failed->report.checked_against.empty());
    EXPECT_EQ(bytes(), kept);

    // An issues file that cannot be read stops the check.
    fs::remove(issues_file());
    // A directory in the file's place exists but cannot be read as one. A missing file would not
    // do, since that counts as having no issues.
    fs::create_directories(issues_file());
    auto unreadable = load_checked_issues(matter_.project());
    // Without the list there is nothing to report on, so here the call itself fails and names the
    // path.
    ASSERT_FALSE(unreadable);
    EXPECT_EQ(unreadable.error().message(), "cannot read " + issues_file().string());
}

}  // namespace
}  // namespace vantorel
