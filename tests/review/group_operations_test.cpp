// The group, note and tag operations of the window's review: the
// group-title input for renaming and naming, the shown changes put in a
// group, the note typed into its input, and the technical changes tagged.

#include "records/review/group_operations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantorel {
namespace {

ReviewState started(std::size_t changes) {
    ReviewState state;
    // The length of the fingerprint list sets how many changes the review has; the fingerprints
    // themselves are blank, as no test here matches by them.
    start_review(state, std::nullopt, std::vector<std::string>(changes, ""), {}, {});
    return state;
}

TEST(GroupTitleInput, RenameThenNew) {
    ReviewState state = started(3);
    const std::uint32_t pricing = *add_review_group(state.review, "Pricing");
    // An id that no group has gives no input, and must not leave a rename under way either.
    EXPECT_EQ(rename_group(state, 99), std::nullopt);
    EXPECT_EQ(state.renaming_group, std::nullopt);
    // Renaming fills the input with the group's present title, while a new group starts from an
    // empty one and a hint.
    EXPECT_EQ(rename_group(state, pricing), (GroupTitleInput{"Pricing", "Group name", true}));
    EXPECT_EQ(state.renaming_group, pricing);
    // Starting a new group ends the rename in progress. If the id stayed, the title typed next
    // could be taken for Pricing's new name.
    EXPECT_EQ(start_new_group(state), (GroupTitleInput{"", "New group…", false}));
    EXPECT_EQ(state.renaming_group, std::nullopt);
    // Started once more so that the reset has a rename to clear.
    rename_group(state, pricing);
    reset_review(state);
    EXPECT_EQ(state.renaming_group, std::nullopt);
}

TEST(PutShownChangesInGroup, CountsAndWords) {
    struct Case {
        std::string name;
        std::vector<bool> visible;
        std::vector<std::size_t> already;  // in "Term" before
        bool unknown_group;
        std::string notice;
        std::vector<std::size_t> members;
    };
    // The notice counts the changes that join the group, not those shown: with 0 and 2 shown and 0
    // already in Term, it says 1. Only a count of one takes the singular, so zero reads "changes".
    // An unknown group moves nothing and leaves the title in the notice empty.
    const Case cases[] = {
        {"all already in it", {true, false, true, false}, {0, 2}, false, "Put 0 more changes in Term", {0, 2}},
        {"exactly one more", {true, false, true, false}, {0}, false, "Put 1 more change in Term", {0, 2}},
        {"several, hidden ones left out",
         {true, true, false, true},
         {},
         false,
         "Put 3 more changes in Term",
         {0, 1, 3}},
        {"past the flags counts as shown", {false, true}, {}, false, "Put 3 more changes in Term", {1, 2, 3}},
        {"an unknown group", {true, true, true, true}, {}, true, "Put 0 more changes in ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReviewState state = started(4);
        add_review_group(state.review, "Pricing");
        const std::uint32_t term = *add_review_group(state.review, "Term");
        set_changes_group(state.review, c.already, term);
        // Set by hand, without a refresh, so that the list can be shorter than the four changes.
        // With {false, true}, change 0 is hidden, 1 is shown, and 2 and 3 lie past the end and
        // count as shown.
        state.visible = c.visible;
        EXPECT_EQ(put_shown_changes_in_group(state, c.unknown_group ? 42 : term), c.notice);
        // Reads Term's members in the unknown group case too, which shows that the changes did not
        // land there instead.
        EXPECT_EQ(group_changes(state.review, term), c.members);
    }
}

TEST(NoteInput, TypedNotesAreStored) {
    ReviewState state = started(3);
    // The result tells whether the note was stored. That takes a current change, a text event, and
    // a text that the window is not writing into the input itself; each of these five calls lacks
    // one of them.
    EXPECT_FALSE(note_input_changed(state, std::nullopt, InputEvent::TextChanged, false, "no change is current"));
    EXPECT_FALSE(note_input_changed(state, 1, InputEvent::TextChanged, true, "the window writes it"));
    EXPECT_FALSE(note_input_changed(state, 1, InputEvent::Enter, false, "enter"));
    EXPECT_FALSE(note_input_changed(state, 1, InputEvent::Focus, false, "focus"));
    EXPECT_FALSE(note_input_changed(state, 1, InputEvent::Blur, false, "blur"));
    EXPECT_TRUE(state.review.entries.empty());

    // The note is kept as typed, with its leading blank and its line feed.
    EXPECT_TRUE(note_input_changed(state, 1, InputEvent::TextChanged, false, " Ask the client\n"));
    EXPECT_EQ(state.review.entries.at(1).note, " Ask the client\n");
    EXPECT_TRUE(note_input_changed(state, 1, InputEvent::TextChanged, false, ""));
    EXPECT_TRUE(state.review.entries.empty());  // the entry carried only the note

    // The reviewed mark gives the entry something besides its note, so emptying the note must
    // leave the entry in place. Compare change 1 above, whose entry went with its note.
    toggle_change_reviewed(state.review, 2);
    note_input_changed(state, 2, InputEvent::TextChanged, false, "x");
    note_input_changed(state, 2, InputEvent::TextChanged, false, "");
    EXPECT_EQ(state.review.entries.at(2).note, "");
    EXPECT_TRUE(state.review.entries.at(2).reviewed);
}

TEST(TagTechnicalChanges, TagsEachOnce) {
    ReviewState state = started(6);
    state.technical_changes = {1, 3, 4, 5};
    add_change_tag(state.review, 3, "Technical", true);
    // Written straight into the entry, which leaves change 4 with a tag that differs from the real
    // one only in its capital. It must still be tagged.
    state.review.entries[4].tags = {"technical"};  // not the exact spelling
    toggle_change_reviewed(state.review, 5);

    // Gives the technical changes that do not carry the tag yet. Of 1, 3, 4 and 5, change 3 has it
    // already, so three are left, the number in the notice below.
    EXPECT_EQ(non_technical_changes(state.technical_changes, state.review), (std::vector<std::size_t>{1, 4, 5}));
    EXPECT_EQ(tag_technical_changes(state), "Tagged 3 changes as Technical");
    EXPECT_EQ(state.review.entries.at(1).tags, (std::vector<std::string>{"Technical"}));
    EXPECT_EQ(state.review.entries.at(4).tags, (std::vector<std::string>{"technical", "Technical"}));
    EXPECT_EQ(state.review.entries.at(5).tags, (std::vector<std::string>{"Technical"}));
    EXPECT_TRUE(state.review.entries.at(5).reviewed);
    // Change 0 is not technical, and looking at it must not create an entry.
    EXPECT_FALSE(state.review.entries.contains(0));
    // A second run finds the tag on each technical change and adds nothing.
    EXPECT_EQ(tag_technical_changes(state), "Tagged 0 changes as Technical");

    ReviewState one = started(2);
    one.technical_changes = {0};
    // The tag leaves the review's list first, so tagging has to put it back, and it then stands
    // last.
    remove_review_tag(one.review, "Technical");  // interned again when needed
    EXPECT_EQ(tag_technical_changes(one), "Tagged 1 change as Technical");
    EXPECT_EQ(one.review.tags.back(), "Technical");
}

}  // namespace
}  // namespace vantorel
