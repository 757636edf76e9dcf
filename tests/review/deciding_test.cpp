// Deciding changes: one change with the changes decided together with it
// (the two ends of a move, a note with the change that brings it, the last
// paragraph of a story with the mark before it), the toggle of the card and
// the menu, the shown undecided changes in bulk, and clearing every decision.

#include "records/review/deciding.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "records/review/fingerprint.h"
#include "review/comparison.h"

namespace vantorel {
namespace {

using test::docx;
using test::p;
using test::r;

using Decisions = std::map<std::size_t, ChangeDecision>;

// An undecided change has no row in a Decisions map, so these two values are all the tables need.
// An empty map means that nothing is decided.
constexpr auto Accept = ChangeDecision::Accept;
constexpr auto Decline = ChangeDecision::Decline;

// Builds a started review with the given number of changes, indexed from 0. The decisions are
// written straight into the entries and not through decide_change, so a table can begin with half
// of a set decided, such as change 3 declined while its partner 0 is open.
ReviewState state_of(std::size_t changes, std::vector<std::vector<std::size_t>> sets, const Decisions& decided) {
    ReviewState state;
    std::vector<std::string> fingerprints(changes, "");
    start_review(state, std::nullopt, fingerprints, {}, {});
    // Set after start_review, which is given no sets here.
    state.decide_together = std::move(sets);
    for (const auto& [index, decision] : decided) state.review.entries[index].decision = decision;
    return state;
}

// Reduces the entries to index and decision, so that one comparison with the expected map catches
// a missing decision as well as one too many. Entries without a decision, such as one with only a
// reviewed mark, are left out and need their own check.
Decisions decisions_of(const ReviewState& state) {
    Decisions out;
    for (const auto& [index, entry] : state.review.entries)
        if (entry.decision) out[index] = *entry.decision;
    return out;
}

// Each row starts from a fresh state, decides one change and checks both the notice and the
// decisions of every change. A decision, or its removal, goes to the whole set that holds the
// change; a change outside the sets is decided alone and gives no notice.
TEST(DecideChange, WithItsDecideTogetherSet) {
    struct Case {
        std::string name;
        std::vector<std::vector<std::size_t>> sets;
        Decisions before;
        // Counts from 0, while the notices count from 1: with the set {4, 2, 6} and change 2
        // current, the others are 4 and 6 and the notice says "5, 7".
        std::size_t current;
        ChangeDecision requested;
        bool toggled;  // from the card or the menu; else a key, which sets as asked
        Decisions after;
        // Empty when the change stands in no set. Clearing a set gives the same notice as deciding
        // it.
        std::optional<std::string> notice;
    };
    const std::string five_seven = "Decided together with change 5, 7: they cannot be decided apart";
    const Case cases[] = {
        {"alone", {{4, 2, 6}}, {}, 1, Accept, true, {{1, Accept}}, std::nullopt},
        {"a set in stored order",
         {{4, 2, 6}},
         {},
         2,
         Decline,
         true,
         {{2, Decline}, {4, Decline}, {6, Decline}},
         five_seven},
        {"the stored order is kept",
         {{4, 2, 6}},
         {},
         6,
         Accept,
         true,
         {{2, Accept}, {4, Accept}, {6, Accept}},
         "Decided together with change 5, 3: they cannot be decided apart"},
        {"accept on an accepted pair clears both",
         {{0, 3}},
         {{0, Accept}, {3, Accept}},
         3,
         Accept,
         true,
         {},
         "Decided together with change 1: they cannot be decided apart"},
        {"decline on an accepted pair declines both",
         {{0, 3}},
         {{0, Accept}, {3, Accept}},
         0,
         Decline,
         true,
         {{0, Decline}, {3, Decline}},
         "Decided together with change 4: they cannot be decided apart"},
        {"a key keeps an accepted change accepted",
         {{0, 3}},
         {{0, Accept}, {3, Accept}},
         0,
         Accept,
         false,
         {{0, Accept}, {3, Accept}},
         "Decided together with change 4: they cannot be decided apart"},
        {"the toggle reads the current change only",
         {{0, 3}},
         {{3, Decline}},
         0,
         Decline,
         true,
         {{0, Decline}, {3, Decline}},
         "Decided together with change 4: they cannot be decided apart"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Eight changes give the indices 0 to 7, enough for the highest one used in the rows, 6.
        ReviewState state = state_of(8, c.sets, c.before);
        // The toggle turns a request for the decision the change already has into no decision,
        // which clears it. It looks at the current change only: with 3 declined and 0 open,
        // declining 0 yields Decline and not a clearing. A key skips this step, so accepting an
        // accepted change leaves it accepted.
        const std::optional<ChangeDecision> decision =
            c.toggled ? toggled_decision(state.review, c.current, c.requested) : std::optional(c.requested);
        EXPECT_EQ(decide_change(state, c.current, decision), c.notice);
        EXPECT_EQ(decisions_of(state), c.after);
    }
}

// Runs real comparisons instead of written sets, to check that the indices in the sets and those
// of the review mean the same changes. Each pair of documents must give exactly one set, which is
// then declined as a whole from its last member and cleared from its first.
TEST(DecideChange, SetsFoundByTheComparison) {
    struct Case {
        std::string name;
        Package original;
        Package revised;
    };
    // The same sentence stands in both documents, first before and then after the two clauses that
    // stay, which makes it a move.
    const std::string moved = "The parties shall meet once every quarter to review the progress of the works.";
    const std::string stays = p("Second clause stays.") + p("Third clause stays.");
    // The id 1 here must match the id of the footnote handed to docx in the second case, or the
    // reference would point at no note.
    const std::string reference =
        R"(<w:r><w:rPr><w:rStyle w:val="FootnoteReference"/></w:rPr><w:footnoteReference w:id="1"/></w:r>)";
    const Case cases[] = {
        {"the two ends of a move", docx(p(moved) + stays + p("Last clause stays.")),
         docx(stays + p(moved) + p("Last clause stays."))},
        {"a note reference with its note", docx(p("Payment is due.") + p("Other clause.")),
         docx("<w:p>" + r("Payment is due.") + reference + "</w:p>" + p("Other clause."),
              R"(<w:footnote w:id="1">)" + p("See the schedule.") + "</w:footnote>")},
        // The mark before them carries the first one's insertion, that
        // paragraph's own mark the last one's.
        {"the last paragraphs with the marks before them", docx(p("One.") + p("Two.")),
         docx(p("One.") + p("Two.") + p("Three added at the end.") + p("Four added at the end."))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::Compared compared = test::compare_bodies(c.original, c.revised);
        // One fingerprint for each change in the preview, so their number is also the number of
        // changes the review starts with.
        const std::vector<std::string> fingerprints = change_fingerprints(compared.preview);
        // compare_bodies returns an empty result after a failure. These assertions end the test
        // there, before the first set is read from an empty list.
        ASSERT_GE(fingerprints.size(), 2u);
        ASSERT_EQ(compared.decide_together.size(), 1u);
        const std::vector<std::size_t> set = compared.decide_together[0];
        // A set of one would leave no other member to name in the notice.
        ASSERT_GE(set.size(), 2u);

        ReviewState state;
        start_review(state, std::nullopt, fingerprints, {}, {});
        state.decide_together = compared.decide_together;
        // Taking the last member as current leaves the others in their stored order, the order in
        // which the notice names them.
        const std::size_t current = set.back();
        std::string others;
        // Joins the other members with commas, counted from 1: a set {0, 2} with 2 current gives
        // "1".
        for (std::size_t member : set)
            if (member != current) others += (others.empty() ? "" : ", ") + std::to_string(member + 1);

        // Nothing is decided yet, so the toggle passes Decline through unchanged.
        EXPECT_EQ(decide_change(state, current, toggled_decision(state.review, current, Decline)),
                  "Decided together with change " + others + ": they cannot be decided apart");
        Decisions all;
        for (std::size_t member : set) all[member] = Decline;
        EXPECT_EQ(decisions_of(state), all);
        // Declining again through the toggle takes the whole set back.
        decide_change(state, set.front(), toggled_decision(state.review, set.front(), Decline));
        // Stronger than finding no decisions: the entries made for the set must be gone too, as
        // they carried nothing else.
        EXPECT_TRUE(state.review.entries.empty());
    }
}

// A change is marked when its flag is true and it has no decision. The flags may be fewer than the
// changes, and a change without a flag counts as hidden.
TEST(MarkedChangeIndices, ShownAndUndecided) {
    const struct {
        const char* name;
        std::vector<bool> shown;
        std::vector<std::size_t> marked;
    } cases[] = {
        // Change 2 accepted; change 3 has an entry without a decision.
        {"every change shown", {true, true, true, true}, {0, 1, 3}},
        {"hidden ones left out", {false, true, true, true}, {1, 3}},
        {"indices past the flags are not shown", {true}, {0}},
        {"no flags", {}, {}},
    };
    ReviewState state = state_of(4, {}, {{2, Accept}});
    // Gives change 3 an entry with no decision in it. Treating every change that has an entry as
    // decided would wrongly drop it from the results.
    state.review.entries[3].reviewed = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(marked_change_indices(c.shown, state.review), c.marked);
    }
}

// The bulk decision goes to changes that are shown and undecided. Unlike decide_change it does not
// spread to the partners in a set; it only looks at them, and skips a change when a partner, shown
// or hidden, has the opposite decision. With the set {1, 4} and a hidden 4 declined, accepting
// leaves 1 undecided.
TEST(DecideShownChanges, CandidatesAndPartners) {
    struct Case {
        std::string name;
        std::vector<std::vector<std::size_t>> sets;
        Decisions before;
        std::vector<bool> visible;
        ChangeDecision requested;
        // Holds the earlier decisions as well as the new ones, so a row also proves that the
        // earlier ones were kept.
        Decisions after;
    };
    // Six flags, to match the six changes each row starts with.
    const std::vector<bool> all_shown(6, true);
    const Case cases[] = {
        {"every shown undecided change",
         {},
         {},
         {true, false, true, true, false, true},
         Accept,
         {{0, Accept}, {2, Accept}, {3, Accept}, {5, Accept}}},
        {"decided changes keep their decision",
         {},
         {{0, Decline}, {2, Accept}},
         all_shown,
         Accept,
         {{0, Decline}, {1, Accept}, {2, Accept}, {3, Accept}, {4, Accept}, {5, Accept}}},
        {"a hidden partner declined stops it",
         {{1, 4}},
         {{4, Decline}},
         {true, true, true, true, false, true},
         Accept,
         {{0, Accept}, {2, Accept}, {3, Accept}, {4, Decline}, {5, Accept}}},
        {"a hidden undecided partner stays undecided",
         {{1, 4}},
         {},
         {false, true, false, false, false, false},
         Accept,
         {{1, Accept}}},
        {"a partner with the same decision does not stop it",
         {{1, 4}},
         {{4, Decline}},
         {false, true, false, false, false, false},
         Decline,
         {{1, Decline}, {4, Decline}}},
        {"a shown partner decided the other way",
         {{2, 3}},
         {{3, Accept}},
         {false, false, true, true, false, false},
         Decline,
         {{3, Accept}}},
        {"an index without a flag is not shown", {}, {}, {true, true}, Decline, {{0, Decline}, {1, Decline}}},
        {"nothing shown", {}, {}, {}, Accept, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReviewState state = state_of(6, c.sets, c.before);
        // Replaces the flags made by start_review, so it has to follow state_of. Some rows give
        // fewer than six flags on purpose, and the changes past them must stay undecided.
        state.visible = c.visible;
        decide_shown_changes(state, c.requested);
        EXPECT_EQ(decisions_of(state), c.after);
    }
}

// Clearing covers the changes of the review, here 0 to 3. An entry left with nothing is removed,
// and one that still carries something stays without its decision.
TEST(ClearAllDecisions, LeavesNoEntryThatCarriedOnlyItsDecision) {
    ReviewState state = state_of(4, {}, {{0, Accept}, {1, Decline}, {3, Accept}});
    state.review.entries[3].reviewed = true;
    state.review.entries[9].decision = Decline;  // beyond the changes: not touched
    clear_all_decisions(state);
    EXPECT_EQ(decisions_of(state), (Decisions{{9, Decline}}));
    // The two left are 3, kept by its reviewed mark, and 9, which lies outside the range. Entries
    // 0 and 1 held only a decision and are gone.
    EXPECT_EQ(state.review.entries.size(), 2u);
    EXPECT_TRUE(state.review.entries.at(3).reviewed);
}

}  // namespace
}  // namespace vantorel
