// The contents of the key-changes memo: the lead, the themes with their
// groups and changes, the decisions and the points raised or resolved.

#include "outputs/key_changes/memo.h"

#include <gtest/gtest.h>

#include "key_changes/print.h"
#include "key_changes/round.h"
#include "support/base/text_rules.h"
#include "support/base/time.h"

namespace vantorel {
namespace {

using test::Round;

TEST_F(Round, TheMemoOfAReviewedRoundReadsAsTheExample) {
    // Stored before the versions are opened, so that the comparison finds it. The assertion on
    // compared.review confirms this before anything is built on it.
    matter_.write_review(0, 1, review_text());
    const VersionComparison compared = opened_versions();
    ASSERT_TRUE(compared.review);
    auto memo = build_key_changes_memo(matter_.project(), compared, issues(), std::nullopt);
    ASSERT_TRUE(memo) << memo.error().to_string();

    // The sentences must add up: eight changes are three listed and five left out, and the five
    // are two technical and three without a tag.
    EXPECT_EQ(memo->lead,
              "This round makes eight changes. The three that matter are summarised below under two themes, with "
              "the reasons for them. One point needs your decision. The other five are not listed: two are tagged "
              "technical and three have not been tagged.");
    EXPECT_EQ(memo->title, "Key changes");
    EXPECT_EQ(memo->subtitle, "Matter \u00B7 Lease \u00B7 " + today_local_shown_date());
    EXPECT_EQ(memo->compared, version_display_name(matter_.project(), 0, 1) + " compared with " +
                                  version_display_name(matter_.project(), 0, 0));
    // The total and the listed count are the figures behind the lead, 8 and 3, given here as
    // numbers.
    EXPECT_EQ(memo->changes, 8u);
    EXPECT_EQ(memo->listed, 3u);
    EXPECT_EQ(memo->unreviewed, 1u);  // the second rent change

    ASSERT_EQ(memo->themes.size(), 2u);
    EXPECT_EQ(memo->themes[0].theme, "Pricing");
    ASSERT_EQ(memo->themes[0].groups.size(), 1u);
    const MemoGroup& group = memo->themes[0].groups[0];
    EXPECT_EQ(group.title, "Rent review");
    ASSERT_EQ(group.changes.size(), 2u);
    EXPECT_EQ(group.changes[0].clause, "Rent");
    // Numbers count the changes of the whole comparison from 1 and do not restart in a theme, as
    // the term change, third in the preview, shows in the links used elsewhere with index 2.
    EXPECT_EQ(group.changes[0].number, 1u);
    EXPECT_EQ(group.changes[1].number, 2u);
    EXPECT_EQ(memo->themes[1].theme, "Other changes");
    ASSERT_EQ(memo->themes[1].changes.size(), 1u);
    const MemoChange& term = memo->themes[1].changes[0];
    EXPECT_EQ(term.clause, "Term");
    EXPECT_EQ(term.note, "Ten years binds the client for longer.");
    // The inserted word comes before the deleted one, and the unchanged text on each side is short
    // enough to stay without an ellipsis.
    EXPECT_EQ(term.excerpt, (std::vector<ExcerptPiece>{{"The term is ", RevisionMark::None},
                                                       {"ten", RevisionMark::Inserted},
                                                       {"five", RevisionMark::Deleted},
                                                       {" years.", RevisionMark::None}}));

    // The client's change is also the one decision, headed by its clause.
    ASSERT_EQ(memo->decisions.size(), 1u);
    EXPECT_EQ(memo->decisions[0].clause, "Term");
    // The change appears both in its theme and among the decisions, and both places show the same
    // excerpt.
    EXPECT_EQ(memo->decisions[0].excerpt, term.excerpt);
    EXPECT_EQ(decision_heading(1, memo->decisions[0]), "1. Term");
    EXPECT_EQ(memo->decision_status, "for client");

    // Comparing the dumped string fixes the order of the keys as well as the values. A theme's
    // "changes" counts those inside its groups, so Pricing has 2 although none of them stands
    // outside a group.
    EXPECT_EQ(
        memo_summary_json(*memo).dump(),
        R"({"changes":8,"listed":3,"unreviewed":1,"themes":[{"theme":"Pricing","groups":["Rent review"],"changes":2},)"
        R"({"theme":"Other changes","groups":[],"changes":1}],"decisions":[{"issue":"","topic":"","clause":"Term","this_round":null}],)"
        R"("decision_status":"for client","raised_or_resolved":[]})");
}

TEST_F(Round, IssuesBecomeDecisionsOrPointsRaisedAndHoldBackTheirChanges) {
    matter_.write_review(0, 1, review_text());
    IssueList list = issues();
    // In the decision status and linked to the term change: it stands for that change.
    Issue term = issue(4, " Length of term ", "for client", {change_link_to(2, LinkRole::Resolved)});
    // The clause is set, yet the heading checked below uses the topic, which goes first when an
    // issue has one.
    term.clause = "Term";
    term.their_position = "Ten years.";
    list.issues.push_back(term);
    // Not in the decision status, but linked to a change as raised, so it becomes a point raised
    // this round.
    list.issues.push_back(issue(5, "Notices", "open", {change_link_to(6, LinkRole::Raised)}));
    // Neither in the decision status nor linked to a change, so it appears nowhere in the memo.
    list.issues.push_back(issue(6, "Not this round", "open", {}));
    Issue other = issue(7, "Elsewhere", "for client", {});
    // The status would make this a decision, but an issue that names no document is not taken into
    // the memo of this one.
    other.document = "";
    list.issues.push_back(other);

    auto memo = build_key_changes_memo(matter_.project(), opened_versions(), list, std::nullopt);
    ASSERT_TRUE(memo) << memo.error().to_string();
    // One decision is left although both the issue and the term change call for one, because the
    // issue takes the place of the change it is linked to.
    ASSERT_EQ(memo->decisions.size(), 1u);
    EXPECT_EQ(memo->decisions[0].issue, "#4");
    EXPECT_EQ(memo->decisions[0].topic, "Length of term");
    EXPECT_EQ(memo->decisions[0].this_round, LinkRole::Resolved);
    EXPECT_EQ(decision_heading(1, memo->decisions[0]), "1. Length of term (#4)");
    ASSERT_EQ(memo->raised_or_resolved.size(), 1u);
    EXPECT_EQ(raised_or_resolved_line(memo->raised_or_resolved[0]), "#5 Notices: raised this round (open)");

    // "None" for this memo alone: no issue decisions, and the change is a decision again.
    auto none = build_key_changes_memo(matter_.project(), opened_versions(), list, " None ");
    // The word is recognised despite its capital and the spaces around it. It switches off the
    // issue status for this call, so the memo holds no status at all.
    ASSERT_TRUE(none);
    EXPECT_EQ(none->decision_status, std::nullopt);
    ASSERT_EQ(none->decisions.size(), 1u);
    // An empty issue shows that this decision comes from the change and not from issue #4.
    EXPECT_EQ(none->decisions[0].issue, "");
    EXPECT_EQ(none->raised_or_resolved.size(), 2u);  // #4 is now only a point resolved
    // A status that is absent is written as null and not left out, so readers of the summary
    // always find the key.
    EXPECT_TRUE(memo_summary_json(*none)["decision_status"].is_null());

    // A word that is no status of the project is an error, not an empty list of decisions, and the
    // message names the statuses that can be used.
    auto unknown = build_key_changes_memo(matter_.project(), opened_versions(), list, "pending");
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().to_string(),
              "pending is not a status of this project (open, for client, parked, agreed subject to drafting, "
              "agreed, closed, reserved)");
}

TEST_F(Round, WithoutAStoredReviewNothingIsListed) {
    // No review was written in this test. The changes can still be counted from the comparison,
    // but without tags or groups there is nothing to list.
    auto memo = build_key_changes_memo(matter_.project(), opened_versions(), issues(), std::nullopt);
    ASSERT_TRUE(memo);
    EXPECT_EQ(memo->lead, "This round makes eight changes.");
    EXPECT_TRUE(memo->themes.empty());
    EXPECT_TRUE(memo->decisions.empty());
}

// A preview of `n` paragraphs that each hold one inserted word.
DisplayDocument changed_paragraphs(std::size_t n) {
    DisplayDocument preview;
    Story story{"Document", StoryKind::Body, {}};
    // Each paragraph gives exactly one change, so entry i of a review belongs to paragraph i and
    // is shown as number i + 1.
    for (std::size_t i = 0; i < n; ++i) {
        DisplayParagraph paragraph;
        paragraph.runs.push_back(DisplayRun{"Clause " + std::to_string(i) + " ", false, RevisionMark::None});
        paragraph.runs.push_back(DisplayRun{"added", false, RevisionMark::Inserted});
        story.blocks.emplace_back(std::move(paragraph));
    }
    preview.stories.push_back(std::move(story));
    return preview;
}

// The context holds pointers, so the preview is a named local that lives until compose_memo has
// returned. No decision status is passed, which leaves tags as the only source of decisions.
std::string lead_of(std::size_t changes, const Review& review) {
    const DisplayDocument preview = changed_paragraphs(changes);
    return compose_memo(MemoContext{&preview, &review, "", "", "", ""}, std::nullopt).lead;
}

ChangeEntry tagged(std::vector<std::string> tags, std::optional<std::uint32_t> group = std::nullopt) {
    ChangeEntry entry;
    entry.tags = std::move(tags);
    entry.group = group;
    return entry;
}

TEST(MemoLead, CountsChangesThemesAndDecisionsInWords) {
    Review review = new_review();
    // Zero changes has a sentence of its own and skips the rest of the lead.
    EXPECT_EQ(lead_of(0, review), "The two versions have no changes.");

    review.groups.push_back(GroupEntry{1, "Money", "", std::nullopt});
    // All three changes are technical, but this one belongs to a group and is therefore listed.
    // The other two are left out, the last one showing that case and a trailing space do not
    // matter.
    review.entries[0] = tagged({"Technical"}, 1);
    review.entries[1] = tagged({"Technical"});
    review.entries[2] = tagged({"technical "});
    EXPECT_EQ(lead_of(3, review),
              "This round makes three changes. The one that matters is summarised below, with the reasons for it. "
              "The other two are technical or minor and are not listed.");

    // The closing sentence names only what the changes left out are.
    using V = std::vector<std::string>;
    // An entry with an empty tag list and a change without an entry both count as not tagged. The
    // first sentence is the same in each case, since only the Pricing change matters.
    struct Case {
        std::vector<std::optional<std::vector<std::string>>> tags;  // per change: none = no entry
        std::string closing;
    } closings[] = {
        {{V{"Pricing"}, std::nullopt, std::nullopt}, " The other two have not been tagged and are not listed."},
        {{V{"Pricing"}, V{}}, " The other one has not been tagged and is not listed."},
        {{V{"Pricing"}, V{"Technical"}}, " The other one is technical or minor and is not listed."},
        {{V{"Pricing"}, V{"Technical"}, std::nullopt},
         " The other two are not listed: one is tagged technical and one has not been tagged."},
        {{V{"Pricing"}, V{"Technical"}, V{"Technical"}, std::nullopt, std::nullopt, std::nullopt},
         " The other five are not listed: two are tagged technical and three have not been tagged."},
    };
    for (const Case& c : closings) {
        Review review = new_review();
        // Changes marked as none get no entry at all, which keeps them distinct from an entry
        // without tags.
        for (std::size_t i = 0; i < c.tags.size(); ++i)
            if (c.tags[i]) review.entries[i] = tagged(*c.tags[i]);
        // The end of the fixed sentence is part of the comparison, so nothing can slip in between
        // it and the closing one.
        const std::string lead = lead_of(c.tags.size(), review);
        EXPECT_TRUE(lead.ends_with("with the reasons for it." + c.closing)) << lead;
    }

    Review decisions = new_review();
    // The tag is in capitals to show that case does not matter when a change is marked as needing
    // a decision.
    for (std::size_t i = 0; i < 12; ++i) decisions.entries[i] = tagged({"FOR CLIENT"});
    EXPECT_EQ(lead_of(12, decisions),
              "This round makes 12 changes. The 12 that matter are summarised below under one theme, with the "
              "reasons for them. 12 points need your decision.");
    // Entries 0 to 2 remain, one for each of the three changes. The lead now uses words, because
    // counts above ten are in digits and smaller ones are spelled out.
    decisions.entries.erase(decisions.entries.find(3), decisions.entries.end());
    EXPECT_EQ(lead_of(3, decisions),
              "This round makes three changes. The three that matter are summarised below under one theme, with "
              "the reasons for them. Three points need your decision.");
}

TEST(MemoThemes, TagOrderDecidesTheSectionOfAGroupAndOfAChange) {
    Review review = new_review();
    // This order, not the order of tags on an entry, decides the theme and the sequence of the
    // sections.
    review.tags = {"Technical", "Term", "Pricing", "Technical review"};
    review.groups.push_back(GroupEntry{1, " Mixed ", " ", std::nullopt});
    // Liability is not in the review's list and Pricing is, so the group as a whole goes under
    // Pricing together with its Liability change.
    review.entries[0] = tagged({"Liability"}, 1);
    review.entries[1] = tagged({"Pricing"}, 1);
    // Pricing comes first on the entry, but Term comes first in the review's list, so the change
    // is placed under Term.
    review.entries[2] = tagged({"Pricing", "Term"});
    review.entries[3] = tagged({"Technical review"});
    const DisplayDocument preview = changed_paragraphs(4);
    const KeyChangesMemo memo = compose_memo(MemoContext{&preview, &review, "", "", "", ""}, std::nullopt);
    ASSERT_EQ(memo.themes.size(), 3u);
    EXPECT_EQ(memo.themes[0].theme, "Term");
    // Index 2 is shown as number 3. at() throws when the list is empty, so a wrong result fails
    // the test and does not read past the end.
    EXPECT_EQ(memo.themes[0].changes.at(0).number, 3u);
    EXPECT_EQ(memo.themes[1].theme, "Pricing");
    EXPECT_EQ(memo.themes[1].groups.at(0).title, "Mixed");
    // A rationale of only spaces is trimmed to nothing, just as the title loses the spaces around
    // it.
    EXPECT_EQ(memo.themes[1].groups.at(0).rationale, "");
    EXPECT_EQ(memo.themes[2].theme, "Technical review");
}

TEST(MemoHelpers, WordsSubtitlesFormatsAndLinks) {
    // Runs of spaces count as one, and case and outer spaces are ignored. A hyphen is not a space,
    // so "For-client" stays different.
    EXPECT_TRUE(same_words_ignore_case("for  Client", "For client"));
    EXPECT_TRUE(same_words_ignore_case(" STRASSE ", "strasse"));
    EXPECT_FALSE(same_words_ignore_case("For-client", "For client"));
    // Only the tag that is exactly "technical" is no theme. A longer tag that starts with the word
    // still is one.
    EXPECT_TRUE(is_theme_tag("Technical review"));
    EXPECT_FALSE(is_theme_tag(" technical"));

    EXPECT_EQ(count_words(0), "no");
    EXPECT_EQ(count_words(10), "ten");
    EXPECT_EQ(count_words(250), "250");

    const std::string today = today_local_shown_date();
    // A blank name is dropped together with its separator, so the subtitle never starts with a
    // dot.
    EXPECT_EQ(dated_subtitle("  ", "Lease"), "Lease \u00B7 " + today);
    EXPECT_EQ(dated_subtitle(std::nullopt, std::nullopt), today);
    EXPECT_EQ(shown_date(2027, 3, 4), "4 March 2027");

    EXPECT_EQ(memo_format("out/Memo.PDF"), MemoFormat::Pdf);
    EXPECT_EQ(memo_format("memo.Docx"), MemoFormat::Docx);
    // In std::filesystem a name that only starts with a dot has no extension, so ".pdf" is refused
    // like "memo" and "memo/..".
    for (const char* path : {"memo.txt", "memo", ".pdf", "memo/.."}) {
        auto format = memo_format(path);
        ASSERT_FALSE(format) << path;
        EXPECT_EQ(format.error().to_string(),
                  std::string("write the key-changes memo to a .pdf or .docx file, not ") + path);
    }

    Link link;
    link.original = "a.docx";
    link.revised = "b.docx";
    link.fingerprint = "0123456789abcdef";
    EXPECT_TRUE(link_matches_change(link, "a.docx", "b.docx", "0123456789abcdef"));
    // A link without a suffix also fits a change whose fingerprint adds a dot and a number.
    EXPECT_TRUE(link_matches_change(link, "a.docx", "b.docx", "0123456789abcdef.2"));
    // An added character without a dot makes a different fingerprint, so a shared beginning is not
    // enough.
    EXPECT_FALSE(link_matches_change(link, "a.docx", "b.docx", "0123456789abcdef0"));
    EXPECT_FALSE(link_matches_change(link, "a.docx", "c.docx", "0123456789abcdef"));
    link.fingerprint = "0123456789abcdef.2";
    // Once the link has a suffix of its own, a further one no longer fits.
    EXPECT_FALSE(link_matches_change(link, "a.docx", "b.docx", "0123456789abcdef.2.1"));
    // A link to a group is not a link to a single change, so it fails even though both files and
    // the whole fingerprint agree.
    link.group = 3;
    EXPECT_FALSE(link_matches_change(link, "a.docx", "b.docx", "0123456789abcdef.2"));
}

}  // namespace
}  // namespace vantorel
