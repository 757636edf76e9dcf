/*
 * Checks the way from a selection in a comparison row to a stored comment. The fixtures build a
 * two-row view, its paragraphs and a review holding the selection, the typed text and the picked
 * tags. add_selection_comment maps the selected bytes to the revised text and either adds to the
 * review's store or leaves it alone, with an outcome kind that says why. The last tests cover the
 * steps around it: toggling tags, the words a card quotes, and growing a drag to whole words from
 * press to release. Offsets count UTF-8 bytes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/view/view.h"
#include "records/comment_store/anchoring.h"
#include "records/comment_store/store.h"
#include "ui/window/comment_stores/text_review.h"

namespace vantorel {
namespace {

using Kind = SelectionCommentOutcome::Kind;

// Row 0 shows "The fee is 100120 pounds." with "100" deleted and "120"
// inserted; row 1 a paragraph of multibyte characters.
std::shared_ptr<const CommentParagraphs> paragraphs() {
    auto list = std::make_shared<CommentParagraphs>();
    CommentParagraph fee;
    fee.side_index = 0;
    fee.text = "The fee is 120 pounds.";
    // A run is an offset in the revised text, an offset in the full row text and a length. The
    // deleted "100" fills row bytes 11 to 14 and has no run, so row byte 17 maps to text byte 14.
    // The lengths 11, 3 and 8 make up the 22 bytes of text; the row has 3 more.
    fee.runs = {{0, 0, 11}, {11, 14, 3}, {14, 17, 8}};
    fee.full_length = 25;
    CommentParagraph euro;
    euro.side_index = 1;
    euro.text = "Ça coûte 5 € net.";
    // Nothing is deleted here, so one run covers the paragraph.
    euro.runs = {{0, 0, euro.text.size()}};
    euro.full_length = euro.text.size();
    list->paragraphs = {fee, euro};
    return list;
}

ComparisonView view() {
    ComparisonView v;
    v.paragraph_rows = {ParagraphRow{0, 0}, ParagraphRow{1, 0}};
    v.row_first_paragraph = {{0, 0}, {1, 1}};
    return v;
}

TextReview review_with(TextSelection selection, std::string input, std::vector<std::string> tags = {}) {
    TextReview review;
    review.store = new_comment_file();
    review.paragraphs = paragraphs();
    review.selection = selection;
    review.comment_input = std::move(input);
    review.picked_tags = std::move(tags);
    return review;
}

TEST(SelectionComment, AnchorsTheRevisedWordsWhicheverWayTheSelectionRuns) {
    struct Case {
        const char* name;
        TextSelection selection;
        std::string quote;  // empty: refused as deleted words
    };
    // The numbers are row offsets. In 12 to 24 the deleted bytes 12 and 13 drop out and 14 to 24
    // maps to text 11 to 21, "120 pounds". A range that lies within 11 to 14 leaves nothing to
    // quote.
    const Case cases[] = {
        {"forwards", {0, 0, 14, 17}, "120"},
        {"backwards", {0, 0, 17, 14}, "120"},
        {"over the deleted and the inserted words", {0, 0, 11, 17}, "120"},
        {"from the deleted words into the next", {0, 0, 12, 24}, "120 pounds"},
        {"deleted words only", {0, 0, 11, 14}, ""},
        {"deleted words only, backwards", {0, 0, 14, 11}, ""},
        {"multibyte words", {1, 0, 4, 10}, "coûte"},
        {"multibyte words, backwards", {1, 0, 16, 4}, "coûte 5 €"},
    };
    const ComparisonView shown = view();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextReview review = review_with(c.selection, "Check this");
        const SelectionCommentOutcome outcome = add_selection_comment(review, &shown, "Ann");
        if (c.quote.empty()) {
            EXPECT_EQ(outcome.kind, Kind::DeletedWords);
            EXPECT_TRUE(review.store->comments.empty());
            // A refusal must keep the selection and the typed text, so the user can select again
            // without retyping.
            EXPECT_EQ(review.selection, c.selection);
            EXPECT_EQ(review.comment_input, "Check this");
            continue;
        }
        ASSERT_EQ(outcome.kind, Kind::Added);
        ASSERT_EQ(review.store->comments.size(), 1u);
        const TextComment& stored = review.store->comments.front();
        EXPECT_EQ(stored.anchor.quote, c.quote);
        // Holds because the fixture gives row 0 paragraph 0 and row 1 paragraph 1.
        EXPECT_EQ(stored.anchor.paragraph, c.selection.row);
        EXPECT_EQ(stored.author, "Ann");
        // The comment is placed back on the words the row shows.
        ASSERT_EQ(review.placements.size(), 1u);
        EXPECT_EQ(review.placements[0].kind, CommentPlacement::Kind::InText);
        EXPECT_EQ(review.placements[0].row, c.selection.row);
    }
}

TEST(SelectionComment, NeedsATextOrATagAndAHighlightStoresNoText) {
    const ComparisonView shown = view();
    for (const char* blank : {"", "   \n\t "}) {
        TextReview review = review_with({0, 0, 0, 3}, blank);
        // The refused call must not count as an edit, so the counter is compared before a tag is
        // picked.
        const std::uint64_t counter = review.edit_counter;
        EXPECT_EQ(add_selection_comment(review, &shown, "Ann").kind, Kind::NothingToStore);
        EXPECT_TRUE(review.store->comments.empty());
        EXPECT_TRUE(review.selection);
        EXPECT_EQ(review.edit_counter, counter);

        // The same review, still holding its selection, succeeds once a tag is picked; input made
        // of blanks is then stored as empty text.
        toggle_new_comment_tag(review, "Pricing");
        const SelectionCommentOutcome outcome = add_selection_comment(review, &shown, "Ann");
        ASSERT_EQ(outcome.kind, Kind::Added);
        const TextComment& highlight = review.store->comments.front();
        EXPECT_EQ(highlight.text, "");
        EXPECT_EQ(highlight.tags, std::vector<std::string>{"Pricing"});
        EXPECT_EQ(highlight.anchor.quote, "The");
        EXPECT_EQ(review.selected_comment, outcome.id);
        EXPECT_FALSE(review.selection);
        EXPECT_TRUE(review.picked_tags.empty());
    }
    EXPECT_EQ(kNothingToCommentMessage, "Write what to do about the words, or pick a tag to highlight them");
    EXPECT_EQ(kDeletedWordsMessage,
              "Those words are not in the revised document (they were deleted); comment on the text that is");
}

TEST(SelectionComment, AddedCommentIsSelectedAndShownTrimmedInTheInput) {
    const ComparisonView shown = view();
    TextReview review = review_with({0, 0, 17, 24}, "  Ask for the old fee  ");
    const SelectionCommentOutcome outcome = add_selection_comment(review, &shown, "Ann");
    ASSERT_EQ(outcome.kind, Kind::Added);
    EXPECT_EQ(review.store->comments.front().text, "Ask for the old fee");
    EXPECT_EQ(review.comment_input, "Ask for the old fee");
    EXPECT_EQ(review.selected_comment, outcome.id);
}

// Four reasons to ignore the call: the drag is still running, start and end are both 3, row 7 is
// not among the view's two rows, and there is no view. None of them may add to the store.
TEST(SelectionComment, DoesNothingWithoutAUsableSelectionOrItsRow) {
    const ComparisonView shown = view();
    TextReview dragging = review_with({0, 0, 0, 3}, "x");
    dragging.selecting = true;
    EXPECT_EQ(add_selection_comment(dragging, &shown, "Ann").kind, Kind::Ignored);
    TextReview empty = review_with({0, 0, 3, 3}, "x");
    EXPECT_EQ(add_selection_comment(empty, &shown, "Ann").kind, Kind::Ignored);
    TextReview unknown_row = review_with({7, 0, 0, 3}, "x");
    EXPECT_EQ(add_selection_comment(unknown_row, &shown, "Ann").kind, Kind::Ignored);
    TextReview no_view = review_with({0, 0, 0, 3}, "x");
    EXPECT_EQ(add_selection_comment(no_view, nullptr, "Ann").kind, Kind::Ignored);
    for (TextReview* review : {&dragging, &empty, &unknown_row, &no_view}) EXPECT_TRUE(review->store->comments.empty());
}

TEST(SelectionComment, TagsToggleInPickedOrder) {
    TextReview review;
    toggle_new_comment_tag(review, "Term");
    toggle_new_comment_tag(review, "Pricing");
    // The comparison minds case: "term" is another tag than "Term", so it is added and does not
    // remove the first.
    toggle_new_comment_tag(review, "term");
    EXPECT_EQ(review.picked_tags, (std::vector<std::string>{"Term", "Pricing", "term"}));
    toggle_new_comment_tag(review, "Term");
    EXPECT_EQ(review.picked_tags, (std::vector<std::string>{"Pricing", "term"}));
}

TEST(SelectionComment, CardQuotesTheWordsCollapsedAndCut) {
    const std::string ninety(90, 'a');
    const std::string ninety_one(91, 'a');
    const std::string euro = "Ça coûte";  // "Ç" is bytes 0 and 1, "û" bytes 6 and 7
    struct Case {
        std::string text;
        TextSelection selection;
        std::string words;
    };
    // A run of blanks becomes one. Ninety letters pass whole, while 91 are cut to 88 and an
    // ellipsis. Ranges that end inside "û" (7), start inside "Ç" (1) or pass the end of the text
    // yield an empty string instead of half a character.
    const Case cases[] = {
        {"The  fee\n\tis", {0, 0, 12, 0}, "The fee is"},
        {ninety, {0, 0, 0, 90}, ninety},
        {ninety_one, {0, 0, 0, 91}, std::string(88, 'a') + "…"},
        {euro, {0, 0, 0, euro.size()}, euro},
        {euro, {0, 0, 0, 7}, ""},
        {euro, {0, 0, 1, 4}, ""},
        {euro, {0, 0, 0, euro.size() + 1}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(selection_words(c.text, c.selection), c.words) << c.text;
}

TEST(SelectionComment, ADragAcrossWordsTakesThemWholeAndOneWithinAWordItsLetters) {
    // Bytes: "The"[0,3) "fee"[4,7) "is"[8,10) "120"[11,14) "pounds"[15,21) ","[21] "Ça"[23,26) "coûte"[27,33).
    const std::string text = "The fee is 120 pounds, Ça coûte";
    struct Case {
        const char* name;
        std::size_t pressed, pointer;
        std::size_t anchor, head;
    };
    // An end inside a word moves to that word's edge once the range leaves the word. For 5 to 9
    // the press in "fee" goes back to 4 and the pointer in "is" goes on to 10; a backward drag
    // keeps its direction, 10 to 4. A press on the blank at 3 or a pointer at 11, just before
    // "120", stays put.
    const Case cases[] = {
        {"within one word", 5, 7, 5, 7},
        {"within one word, backwards", 6, 4, 6, 4},
        {"into the next word", 5, 9, 4, 10},
        {"into the next word, backwards", 9, 5, 10, 4},
        {"from a blank to the middle of a word", 3, 13, 3, 14},
        {"ending on the blank after a word", 1, 11, 0, 11},
        {"ending after the comma", 16, 22, 15, 22},
        {"multibyte words", 25, 31, 23, 33},
        {"to the end", 12, text.size(), 11, text.size()},
        {"nowhere", 8, 8, 8, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(whole_word_ends(text, c.pressed, c.pointer), std::pair(c.anchor, c.head)) << c.name;

    // The pointer's path: the ends follow it by whole words, and a release
    // where it was pressed stays a click however far it went meanwhile.
    TextReview review = review_with({}, "");
    // review_with stores a selection even from empty braces, and the pointer's path has to begin
    // with none.
    review.selection.reset();
    using Step = WordSelectionStep::Kind;
    EXPECT_EQ(select_words(review, 0, 0, SelectPhase::Press, 5, text).kind, Step::Moved);
    EXPECT_EQ(select_words(review, 0, 0, SelectPhase::Drag, 6, text).kind, Step::Moved);
    // The first pair of offsets is the shown range, the second the raw press and pointer bytes.
    // Both lie in "fee", so the pairs agree.
    EXPECT_EQ(review.selection, (TextSelection{0, 0, 5, 6, 5, 6}));
    EXPECT_EQ(select_words(review, 0, 0, SelectPhase::Drag, 13, text).kind, Step::Moved);
    // Past the word the shown range grows to 4 to 14, while the raw 5 and 13 are kept beside it.
    EXPECT_EQ(review.selection, (TextSelection{0, 0, 4, 14, 5, 13}));
    EXPECT_EQ(select_words(review, 0, 0, SelectPhase::Release, 13, text).kind, Step::Selected);
    EXPECT_TRUE(selection_usable(review));
    EXPECT_EQ(selection_words(text, *review.selection), "fee is 120");
    EXPECT_EQ(select_words(review, 0, 0, SelectPhase::Press, 5, text).kind, Step::Moved);
    EXPECT_EQ(select_words(review, 0, 0, SelectPhase::Drag, 13, text).kind, Step::Moved);
    // The release at 5 matches the raw press, not the shown start 4, so it counts as a click and
    // clears the selection.
    EXPECT_EQ(select_words(review, 0, 0, SelectPhase::Release, 5, text).kind, Step::Clicked);
    EXPECT_FALSE(review.selection);
}

}  // namespace
}  // namespace vantorel
