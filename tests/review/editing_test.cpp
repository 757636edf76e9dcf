// Editing the window's review: tags, groups, notes, reviewed marks and
// decisions, the pruning of empty entries, the decide-together sets, the
// change cards' annotations, and starting and resetting the review.

#include "records/review/editing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantorel {
namespace {

// The tags a fresh review starts with. The order matters, since the tests compare whole lists and
// expect new tags after these.
const std::vector<std::string> builtin = {"Technical", "Pricing", "Liability", "Term", "For client"};

// The steps share one review and build on each other, so moving one changes what later lines
// expect. Tags are matched without regard to case or outer blanks, and an entry lives only as long
// as it carries something.
TEST(ReviewEditing, TagsAreInternedAndEntriesPruned) {
    Review review = fresh_review();
    // The last argument puts the tag on or takes it off. The result tells whether the change has
    // the tag afterwards: true also when it was there already, false after a removal or for a
    // blank name.
    EXPECT_TRUE(add_change_tag(review, 2, "  pricing ", true));
    EXPECT_EQ(review.tags, builtin);  // the catalogue's spelling wins, nothing added
    EXPECT_EQ(review.entries.at(2).tags, (std::vector<std::string>{"Pricing"}));
    EXPECT_TRUE(add_change_tag(review, 2, "PRICING", true));  // no second copy
    EXPECT_EQ(review.entries.at(2).tags.size(), 1u);

    // A full copy, so that the blank name is shown to leave the tag list untouched as well as the
    // entries.
    const Review before = review;
    // The no-break space counts as white space too, not just the blank and the tab.
    EXPECT_FALSE(add_change_tag(review, 2, " \t\u00A0", true));  // white space alone
    EXPECT_EQ(review, before);

    // The double blank inside the name becomes a single one before the tag is stored at the end of
    // the list.
    EXPECT_TRUE(add_change_tag(review, 2, "Escrow  fund", true));
    EXPECT_EQ(review.tags.back(), "Escrow fund");
    // Takes the tag off the change but not out of the review's list, where it is still expected
    // further down.
    EXPECT_FALSE(add_change_tag(review, 2, "escrow fund", false));
    EXPECT_FALSE(add_change_tag(review, 2, "pricing", false));  // the last tag: the entry goes
    EXPECT_TRUE(review.entries.empty());

    add_change_tag(review, 1, "Term", true);
    add_change_tag(review, 3, "Term", true);
    toggle_change_reviewed(review, 3);
    set_tag_colour(review, "Term", TagColour::Teal);
    set_tag_colour(review, "term", TagColour::Pink);  // exact bytes only
    EXPECT_EQ(review.tag_colours, (std::map<std::string, TagColour>{{"Term", TagColour::Teal}}));
    // Removes the tag from the list, its colour, and the tag on every change that has it. Change 3
    // outlives this because of its reviewed mark.
    remove_review_tag(review, "Term");
    EXPECT_EQ(review.tags,
              (std::vector<std::string>{"Technical", "Pricing", "Liability", "For client", "Escrow fund"}));
    EXPECT_TRUE(review.tag_colours.empty());
    EXPECT_EQ(review.entries.size(), 1u);  // change 1 carried only the tag
    EXPECT_TRUE(review.entries.at(3).tags.empty());
    EXPECT_TRUE(review.entries.at(3).reviewed);
}

// A note of white space does not keep an entry alive, but it is not trimmed either. Notes, marks
// and decisions each count as content, and an entry goes once the last of them is taken away.
TEST(ReviewEditing, NotesReviewedMarksAndDecisions) {
    Review review = fresh_review();
    set_change_note(review, 0, "   ");
    EXPECT_TRUE(review.entries.empty());  // a note of blanks on nothing else leaves no entry
    // The toggle returns the new state of the mark, true when set and false when taken off.
    EXPECT_TRUE(toggle_change_reviewed(review, 0));
    set_change_note(review, 0, "   ");
    EXPECT_EQ(review.entries.at(0).note, "   ");  // kept as typed beside a reviewed mark
    EXPECT_FALSE(toggle_change_reviewed(review, 0));
    set_change_note(review, 0, "");
    EXPECT_TRUE(review.entries.empty());

    // Works on the review alone, which holds no decide-together sets, so exactly the listed
    // changes are decided.
    set_change_decisions(review, {1, 2, 4}, ChangeDecision::Decline);
    EXPECT_EQ(review.entries.size(), 3u);
    EXPECT_EQ(review.entries.at(4).decision, ChangeDecision::Decline);
    set_change_note(review, 2, "keep");
    // No decision means clearing. Changes 1 and 4 lose their entries, while 2 keeps its own for
    // the note.
    set_change_decisions(review, {1, 2, 4}, std::nullopt);
    EXPECT_EQ(review.entries.size(), 1u);
    EXPECT_EQ(review.entries.at(2).note, "keep");

    // Written straight into the map, past the editing functions that would have dropped such
    // entries, so that pruning has something to remove.
    review.entries[7] = ChangeEntry{};  // an entry that carries nothing
    review.entries[8].note = "\n\t ";
    prune_review_entries(review);
    // What remains is change 2 with its note; the note of line break, tab and blank on change 8
    // counts as empty.
    EXPECT_EQ(review.entries.size(), 1u);
}

// Titles are cleaned like tag names, with outer blanks dropped and inner runs made one. Entries
// refer to groups by id and not by position: here the group with id 2 sits at index 1 of the list.
TEST(ReviewEditing, Groups) {
    Review review = fresh_review();
    EXPECT_EQ(add_review_group(review, " \t "), std::nullopt);
    // A refused title uses up no id, so the first real group still gets 1.
    EXPECT_EQ(review.next_group_id, 1u);
    const auto first = add_review_group(review, "  Payment   terms ");
    ASSERT_EQ(first, 1u);
    EXPECT_EQ(review.groups.back(), (GroupEntry{1, "Payment terms", "", std::nullopt}));
    const auto second = add_review_group(review, "Term");
    ASSERT_EQ(second, 2u);

    rename_review_group(review, 2, "   ");  // white space keeps the old title
    // An unknown id is ignored and creates no group.
    rename_review_group(review, 9, "Nobody");
    EXPECT_EQ(review.groups[1].title, "Term");
    rename_review_group(review, 2, " Duration  and  term ");
    EXPECT_EQ(review.groups[1].title, "Duration and term");

    set_change_group(review, 4, 1);
    // The result counts the changes that really moved: of 3, 4 and 5 only 3 and 5 are new to the
    // group, so 2. An unknown group or an empty list gives 0.
    EXPECT_EQ(set_changes_group(review, {3, 4, 5}, 1), 2u);  // 4 was already in it
    EXPECT_EQ(set_changes_group(review, {3, 4, 5}, 9), 0u);
    EXPECT_EQ(set_changes_group(review, {}, 1), 0u);
    EXPECT_EQ(group_changes(review, 1), (std::vector<std::size_t>{3, 4, 5}));
    set_change_group(review, 4, 9);  // no such group: nothing changes
    EXPECT_EQ(review.entries.at(4).group, 1u);
    // No group takes the change out of its group. Change 4 carried nothing else, so its entry goes
    // as well.
    set_change_group(review, 4, std::nullopt);
    EXPECT_FALSE(review.entries.contains(4));

    toggle_change_reviewed(review, 5);
    // The changes of the group are released with it. Change 5 stays for its reviewed mark, now
    // without a group.
    remove_review_group(review, 1);
    EXPECT_EQ(review.groups.size(), 1u);
    EXPECT_FALSE(review.entries.contains(3));  // carried only the group
    EXPECT_EQ(review.entries.at(5).group, std::nullopt);
    EXPECT_TRUE(review.entries.at(5).reviewed);

    // Ids of removed groups are not given again.
    EXPECT_EQ(add_review_group(review, "Payment terms"), 3u);
}

// Returns the set that holds the change in its stored order, not sorted and not led by the change
// asked for. A change in no set comes back as a set of one, so the answer has a member in each
// case here.
TEST(ReviewEditing, DecisionGroupOf) {
    ReviewState state;
    state.decide_together = {{4, 2, 6}, {0, 1}};
    EXPECT_EQ(decision_group_of(state, 2), (std::vector<std::size_t>{4, 2, 6}));
    EXPECT_EQ(decision_group_of(state, 1), (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(decision_group_of(state, 3), (std::vector<std::size_t>{3}));
}

TEST(ReviewEditing, SettingsTagsWithColours) {
    // The first list gives the tags, the second a colour name for each. Tag names are matched
    // without regard to case, also beyond ASCII as with "Öljy", and colour names likewise, with
    // blanks around them ignored. An unknown colour name leaves the tag without a colour but does
    // not drop it.
    const std::vector<TagWithColour> entries = tag_entries_with_colours(
        {"technical", "Escrow", "Öljy", "Plain"},
        {{"technical", "Purple"}, {"escrow", " teal "}, {"öljy", "olive"}, {"plain", "magenta"}});
    EXPECT_EQ(entries, (std::vector<TagWithColour>{{"technical", TagColour::Purple},
                                                   {"Escrow", TagColour::Teal},
                                                   {"Öljy", TagColour::Olive},
                                                   {"Plain", std::nullopt}}));

    ReviewState state;
    // Starts with nothing stored, three changes, change 1 as technical, and the settings' tags.
    const ReviewStart start = start_review(state, std::nullopt, {"a", "b", "c"}, {1}, entries);
    EXPECT_EQ(start.outcome, ReviewStart::Outcome::NothingStored);
    // "technical" meets the built-in "Technical" and adds nothing, while its colour goes to the
    // built-in spelling. The other three follow in the order of the settings, and "Plain" gets no
    // colour row.
    EXPECT_EQ(state.review.tags, (std::vector<std::string>{"Technical", "Pricing", "Liability", "Term", "For client",
                                                           "Escrow", "Öljy", "Plain"}));
    EXPECT_EQ(state.review.tag_colours,
              (std::map<std::string, TagColour>{
                  {"Escrow", TagColour::Teal}, {"Technical", TagColour::Purple}, {"Öljy", TagColour::Olive}}));
    EXPECT_EQ(state.change_count, 3u);
    EXPECT_EQ(state.technical_changes, (std::vector<std::size_t>{1}));
    // One true flag for each change, the technical one included, as the starting filter hides
    // nothing.
    EXPECT_EQ(state.visible, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(state.location, std::nullopt);
}

// Fields are first moved away from their defaults, so that the checks after the reset can fail if
// one is forgotten.
TEST(ReviewEditing, ResetClearsEverythingAndAdvancesTheCounter) {
    ReviewState state;
    start_review(state, std::nullopt, {"a", "b"}, {0}, {});
    add_change_tag(state.review, 0, "Term", true);
    state.filter.hide_reviewed = true;
    state.untracked = std::vector<bool>{true, false};
    state.untracked_only = true;
    state.formatting_only = {false, true};
    state.decide_together = {{0, 1}};
    state.renaming_group = 2;
    state.location = ReviewLocation{"x.json", "a.docx", "b.docx", std::nullopt};
    // Returns the counter after the edit, the same value the state now holds.
    const std::uint64_t counter = review_state_edited(state);
    EXPECT_EQ(counter, state.edit_counter);

    reset_review(state);
    // The counter goes on from its old value and is not set back to zero, so a value remembered
    // from before the reset no longer matches.
    EXPECT_EQ(state.edit_counter, counter + 1);
    EXPECT_EQ(state.review, fresh_review());
    EXPECT_EQ(state.filter, ReviewFilter{});
    EXPECT_EQ(state.location, std::nullopt);
    EXPECT_TRUE(state.fingerprints.empty() && state.technical_changes.empty() && state.visible.empty() &&
                state.formatting_only.empty() && state.decide_together.empty());
    EXPECT_EQ(state.untracked, std::nullopt);
    EXPECT_FALSE(state.untracked_only);
    EXPECT_EQ(state.change_count, 0u);
    EXPECT_EQ(state.renaming_group, std::nullopt);
}

// A card gathers what several parts of the state say about one change: its entry, the tag colours,
// the group and the flag lists. The flag lists are left shorter than the four changes on purpose,
// and a missing flag reads as false.
TEST(ReviewEditing, CardAnnotations) {
    ReviewState state;
    start_review(state, std::nullopt, {"a", "b", "c", "d"}, {}, {{"Term", TagColour::Brown}});
    const std::uint32_t group = *add_review_group(state.review, "Payment");
    state.review.groups.back().colour = TagColour::Slate;
    add_change_tag(state.review, 0, "Pricing", true);
    add_change_tag(state.review, 0, "Term", true);
    set_change_note(state.review, 0, "check");
    set_change_group(state.review, 0, group);
    toggle_change_reviewed(state.review, 0);
    set_change_decisions(state.review, {0}, ChangeDecision::Accept);
    // No group has this id, so the card must show none instead of failing on the lookup.
    state.review.entries[1].group = 77;  // a group since removed
    state.review.entries[1].reviewed = true;
    state.untracked = std::vector<bool>{true, false};
    state.formatting_only = {false, false, true};
    state.filter.hide_reviewed = true;
    // The filter set above reaches the visible flags only through this call, so it must come
    // before the cards are read. Changes 0 and 1 are reviewed and become hidden.
    refresh_visible_changes(state);

    // The end is not included, so 0 to 5 gives five cards, the last for index 4, one past the four
    // changes. Equal bounds, as in the final check, give none.
    const std::vector<CardAnnotations> cards = change_card_annotations(state, 0, 5);
    ASSERT_EQ(cards.size(), 5u);
    // The expected card is compared as a whole. "Pricing" has no colour, while "Term" takes the
    // one passed to start_review.
    CardAnnotations first;
    first.tags = {{"Pricing", std::nullopt}, {"Term", TagColour::Brown}};
    first.note = "check";
    first.group.emplace("Payment", TagColour::Slate);
    first.reviewed = true;
    first.untracked = true;
    first.filtered_out = true;
    first.decision = ChangeDecision::Accept;
    EXPECT_EQ(cards[0], first);
    EXPECT_EQ(cards[1].group, std::nullopt);
    EXPECT_TRUE(cards[1].filtered_out);
    EXPECT_FALSE(cards[1].untracked);
    // Hidden as formatting only is not filtered out by the review.
    EXPECT_FALSE(cards[2].filtered_out);
    EXPECT_EQ(cards[3], CardAnnotations{});
    EXPECT_EQ(cards[4], CardAnnotations{});  // past the flags: neither untracked nor filtered out
    EXPECT_TRUE(change_card_annotations(state, 2, 2).empty());
}

}  // namespace
}  // namespace vantorel
