// The comments panel's logic on a small document: the order comments are
// listed and stepped in, the highlights and cards of a row and where the
// document panel draws them, the edits of the current comment, and what the
// panel and the comments bar show.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/display/display_document.h"
#include "document/view/view.h"
#include "records/comment_store/anchoring.h"
#include "records/comment_store/comment_edits.h"
#include "records/comment_store/store.h"
#include "records/text_comments/comment_file.h"
#include "ui/features/text_review/comments_panel.h"
#include "ui/window/comment_stores/text_review.h"
#include "ui/window/panel/paragraph_text.h"

namespace vantorel {
namespace {

DisplayRun run(std::string text, RevisionMark mark = RevisionMark::None) {
    return DisplayRun{std::move(text), false, mark};
}

DisplayBlock paragraph(std::vector<DisplayRun> runs, std::optional<std::string> label = std::nullopt) {
    DisplayParagraph p;
    p.runs = std::move(runs);
    if (label) {
        p.list_label.emplace();
        p.list_label->text = *label;
    }
    return DisplayBlock(std::move(p));
}

// Paragraph 0: "The fee is 100120 pounds." with "100" deleted and "120"
// inserted, numbered "1."; paragraph 1 multibyte with a tab; paragraph 2
// plain words.
DisplayDocument document() {
    DisplayDocument doc;
    Story body{"Document", StoryKind::Body, {}};
    body.blocks = {
        paragraph({run("The fee is "), run("100", RevisionMark::Deleted), run("120", RevisionMark::Inserted),
                   run(" pounds.")},
                  "1."),
        paragraph({run("Ça coûte\t5 € net.")}),
        paragraph({run("Payment within thirty days of the invoice.")}),
    };
    doc.stories.push_back(std::move(body));
    return doc;
}

class CommentsPanel : public ::testing::Test {
protected:
    void SetUp() override {
        preview_ = document();
        view_ = build_view_model(preview_, {});
        review_.store = new_comment_file();
        review_.paragraphs =
            std::make_shared<const CommentParagraphs>(comment_paragraphs(preview_, CommentSide::Revised));
        review_.show_resolved = true;
    }

    // A comment on the words of paragraph `index` of the revised text, placed.
    std::uint32_t comment(std::size_t index, std::string_view words, std::string text = "Look",
                          std::vector<std::string> tags = {}) {
        const std::string& side = review_.paragraphs->paragraphs[index].text;
        const std::size_t at = side.find(words);
        EXPECT_NE(at, std::string::npos) << words;
        const TextAnchor anchor = make_anchor(*review_.paragraphs, index, at, at + words.size());
        const std::uint32_t id = append_comment(*review_.store, anchor, text, tags, "Ann");
        place_comments(review_, &view_);
        return id;
    }

    std::size_t row_of(std::size_t index) const { return view_.paragraph_rows[index]->row; }

    DisplayDocument preview_;
    ComparisonView view_;
    TextReview review_;
};

TEST_F(CommentsPanel, StepsInDocumentOrderWithoutWrapping) {
    // Made out of order: the list follows the text.
    const std::uint32_t c = comment(2, "thirty");
    const std::uint32_t a = comment(0, "fee");
    const std::uint32_t d = comment(2, "invoice");
    const std::uint32_t b = comment(1, "coûte");
    const std::uint32_t e = comment(2, "thirty");  // same words as c: after it by id
    EXPECT_EQ(ordered_comment_ids(review_), (std::vector<std::uint32_t>{a, b, c, e, d}));

    review_.selection = TextSelection{row_of(0), 0, 0, 3};
    EXPECT_TRUE(step_comment(review_, true));
    EXPECT_EQ(review_.selected_comment, a);  // none current: the first
    EXPECT_FALSE(review_.selection);
    EXPECT_EQ(review_.comment_input, "Look");
    step_comment(review_, false);
    EXPECT_EQ(review_.selected_comment, a);  // the first stays
    review_.selected_comment.reset();
    step_comment(review_, false);
    EXPECT_EQ(review_.selected_comment, d);  // none current: the last
    step_comment(review_, true);
    EXPECT_EQ(review_.selected_comment, d);  // the last stays
    step_comment(review_, false);
    EXPECT_EQ(review_.selected_comment, e);

    // Resolved and hidden: out of the order, so a step starts from an end.
    toggle_comment_resolved(review_, e, "Ann");
    review_.show_resolved = false;
    EXPECT_EQ(ordered_comment_ids(review_), (std::vector<std::uint32_t>{a, b, c, d}));
    const std::optional<CommentsPanelModel> card = render_comments_panel(review_, &view_, true);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->title, "Comment 5");  // still its card, without a position
    step_comment(review_, true);
    EXPECT_EQ(review_.selected_comment, a);

    // No comment listed: nothing moves, not even the selection.
    TextReview empty;
    empty.store = new_comment_file();
    empty.selection = TextSelection{0, 0, 1, 2};
    EXPECT_FALSE(step_comment(empty, true));
    EXPECT_TRUE(empty.selection);
}

TEST_F(CommentsPanel, HighlightsTakeTheFirstColouredTagAndTheSelectionComesLast) {
    review_.store->tags = {"Loose", "Pricing"};
    review_.store->tag_colours = {{"Pricing", "teal"}};
    const std::uint32_t tagged = comment(2, "Payment", "", {"Loose", "Pricing"});
    const std::uint32_t plain = comment(2, "thirty");
    const std::uint32_t resolved = comment(2, "days");
    toggle_comment_resolved(review_, resolved, "Ann");
    review_.store->comments.back().anchor.quote = "days";
    const std::uint32_t gone = comment(2, "invoice");
    find_comment(*review_.store, gone)->anchor.quote = "receipt";
    find_comment(*review_.store, gone)->anchor.prefix = "";
    find_comment(*review_.store, gone)->anchor.suffix = "";
    place_comments(review_, &view_);
    review_.selection = TextSelection{row_of(2), 0, 20, 8};  // backwards

    const auto fills = [&](bool dark) {
        std::vector<std::uint32_t> out;
        for (const CommentHighlight& h : comment_highlights(review_, row_of(2), dark).highlights) out.push_back(h.rgba);
        return out;
    };
    EXPECT_EQ(fills(false), (std::vector<std::uint32_t>{0x00838f40, kHighlightFill, kSelectionFill}));
    EXPECT_EQ(fills(true), (std::vector<std::uint32_t>{0x4fc9d340, kHighlightFill, kSelectionFill}));
    review_.selected_comment = tagged;
    EXPECT_EQ(fills(false), (std::vector<std::uint32_t>{0x00838f88, kHighlightFill, kSelectionFill}));
    review_.selected_comment = plain;
    EXPECT_EQ(fills(false), (std::vector<std::uint32_t>{0x00838f40, kCurrentHighlightFill, kSelectionFill}));

    const RowTextComments row = comment_highlights(review_, row_of(2), false);
    EXPECT_EQ(row.highlights.back(), (CommentHighlight{8, 20, 0, kSelectionFill}));
    // Every listed comment has its card: the resolved one, and the one whose words are gone, marked so.
    ASSERT_EQ(row.cards.size(), 4u);
    EXPECT_EQ(row.cards[0].id, tagged);
    EXPECT_EQ(row.cards[0].tags, (std::vector<TagWithColour>{{"Loose", std::nullopt}, {"Pricing", TagColour::Teal}}));
    EXPECT_EQ(row.cards[1].id, gone);  // placed at the paragraph's start, where its words are not
    EXPECT_TRUE(row.cards[1].words_not_found);
    EXPECT_TRUE(row.cards[2].current);
    EXPECT_TRUE(row.cards[3].resolved);
    // Hiding the resolved ones takes away the resolved card.
    review_.show_resolved = false;
    EXPECT_EQ(comment_highlights(review_, row_of(2), false).cards.size(), 3u);
    EXPECT_TRUE(comment_highlights(review_, row_of(0), false).cards.empty());
}

// The selection made on a row, stored as a comment, highlighted and drawn:
// the display text's runs cover the words the user dragged over.
TEST_F(CommentsPanel, TheSelectedWordsAreTheHighlightedRunsOfTheRow) {
    struct Case {
        const char* name;
        std::size_t paragraph;
        std::size_t anchor;
        std::size_t head;
        std::string highlighted;  // the display text under the run; empty: refused
    };
    // Paragraph 0 shows "1.\u00a0The fee is 100120 pounds."; paragraph 1
    // shows its tab as spaces.
    const Case cases[] = {
        {"forwards, after the label", 0, 4, 7, "fee"},
        {"backwards", 0, 7, 4, "fee"},
        {"over the deleted and the inserted words", 0, 11, 17, "120"},
        {"deleted words only", 0, 11, 14, ""},
        {"deleted words only, backwards", 0, 14, 11, ""},
        {"multibyte words", 1, 4, 10, "coûte"},
        {"multibyte words across the tab, backwards", 1, 16, 4, "coûte    5 €"},
        {"from the first byte", 2, 0, 7, "Payment"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        review_.store = new_comment_file();
        review_.placements.clear();
        review_.selected_comment.reset();
        const std::size_t row = row_of(c.paragraph);
        review_.selection = TextSelection{row, 0, c.anchor, c.head};
        review_.comment_input = "Check";
        const SelectionCommentOutcome outcome = add_selection_comment(review_, &view_, "Ann");
        if (c.highlighted.empty()) {
            EXPECT_EQ(outcome.kind, SelectionCommentOutcome::Kind::DeletedWords);
            continue;
        }
        ASSERT_EQ(outcome.kind, SelectionCommentOutcome::Kind::Added);
        const RowTextComments marks = comment_highlights(review_, row, false);
        ASSERT_EQ(marks.highlights.size(), 1u);
        const StyledParagraphText shown =
            styled_paragraph_text(view_.rows[row].as_paragraph()->paragraph, PanelPalette{}, false, std::nullopt, {});
        const std::vector<DisplayHighlight> runs = highlight_runs(marks.highlights, shown.offsets, shown.text);
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(shown.text.substr(runs[0].start, runs[0].end - runs[0].start), c.highlighted);
        EXPECT_EQ(rgba_colour(marks.highlights[0].rgba), rgba_colour(kCurrentHighlightFill));
    }
}

TEST_F(CommentsPanel, DeletingPicksTheNextThenThePreviousComment) {
    const std::uint32_t a = comment(0, "fee");
    const std::uint32_t b = comment(1, "coûte");
    const std::uint32_t c = comment(2, "thirty");
    delete_text_comment(review_, a);
    EXPECT_EQ(review_.selected_comment, b);
    place_comments(review_, &view_);
    delete_text_comment(review_, c);
    EXPECT_EQ(review_.selected_comment, b);  // the last went: the one before it
    place_comments(review_, &view_);
    delete_text_comment(review_, b);
    EXPECT_FALSE(review_.selected_comment);  // the only one
    EXPECT_TRUE(review_.store->comments.empty());
    EXPECT_EQ(review_.comment_input, "");
}

TEST_F(CommentsPanel, RepliesTagsAndTheInputEditTheCurrentComment) {
    const std::uint32_t id = comment(2, "thirty", "Shorten");
    review_.reply_input = "   ";
    EXPECT_FALSE(send_comment_reply(review_, "Bob"));  // no current comment
    review_.selected_comment = id;
    EXPECT_FALSE(send_comment_reply(review_, "Bob"));
    EXPECT_EQ(review_.reply_input, "   ");  // a blank reply stays where it was typed
    review_.reply_input = " Done ";
    EXPECT_TRUE(send_comment_reply(review_, "Bob"));
    EXPECT_EQ(review_.reply_input, "");
    const TextComment& stored = review_.store->comments[0];
    ASSERT_EQ(stored.replies.size(), 1u);
    EXPECT_EQ(stored.replies[0].author, "Bob");
    EXPECT_EQ(stored.replies[0].text, "Done");
    // The card lists it as the page does.
    EXPECT_EQ(render_comments_panel(review_, &view_, false)->replies, std::vector<std::string>{"Bob: Done"});

    toggle_current_comment_tag(review_, id, "Pricing");
    toggle_current_comment_tag(review_, id, "Term");
    toggle_current_comment_tag(review_, id, "Pricing");
    EXPECT_EQ(stored.tags, std::vector<std::string>{"Term"});

    // Typing edits the current comment, untrimmed; emptied, it is a highlight.
    EXPECT_TRUE(comment_input_changed(review_, "Shorten to 14 days "));
    EXPECT_EQ(stored.text, "Shorten to 14 days ");
    EXPECT_TRUE(comment_input_changed(review_, ""));
    EXPECT_EQ(stored.text, "");
    // The program's own writes, and a new comment being written, change no comment.
    review_.comment_input_guard = true;
    EXPECT_FALSE(comment_input_changed(review_, "synced"));
    review_.comment_input_guard = false;
    review_.selection = TextSelection{row_of(0), 0, 4, 7};
    EXPECT_FALSE(comment_input_changed(review_, "new words"));
    EXPECT_EQ(review_.comment_input, "new words");
    EXPECT_EQ(stored.text, "");

    toggle_comment_resolved(review_, id, "Bob");
    ASSERT_TRUE(stored.resolved);
    EXPECT_EQ(stored.resolved->by, "Bob");
    toggle_comment_resolved(review_, id, "Bob");
    EXPECT_FALSE(stored.resolved);
}

TEST_F(CommentsPanel, TheCardsSayWhatIsSelectedOrWhichCommentIsCurrent) {
    EXPECT_FALSE(render_comments_panel(TextReview{}, &view_, true));
    EXPECT_FALSE(render_comments_panel(review_, &view_, true));  // nothing selected, none current
    review_.store->tag_colours = {{"Pricing", "orange"}};
    review_.selection = TextSelection{row_of(1), 0, 10, 0};
    review_.picked_tags = {"Term"};
    std::optional<CommentsPanelModel> card = render_comments_panel(review_, &view_, true);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->kind, CommentsPanelModel::Kind::NewComment);
    EXPECT_EQ(card->title, "New comment on");
    EXPECT_EQ(card->detail, "\u201c\u00c7a co\u00fbte\u201d");
    ASSERT_EQ(card->chips.size(), 5u);  // the new file's five tags
    EXPECT_EQ(card->chips[1], (CommentTagChip{"new-comment-tag", 1, "Pricing", TagColour::Orange, false,
                                              "Tag the comment Pricing (a highlight in its colour)"}));
    EXPECT_TRUE(card->chips[3].checked);  // Term
    review_.selecting = true;             // still dragging: no card yet
    EXPECT_FALSE(render_comments_panel(review_, &view_, true));

    review_.selection.reset();
    review_.selecting = false;
    comment(0, "fee");
    const std::uint32_t id = comment(2, "thirty", "Shorten", {"Pricing"});
    review_.selected_comment = id;
    TextComment& stored = *find_comment(*review_.store, id);
    stored.carried = Carried{"k", "", CarriedState::Changed};
    card = render_comments_panel(review_, &view_, false);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->title, "Comment 2 \u00b7 2 of 2");
    EXPECT_EQ(card->detail, " \u00b7 Ann \u00b7 from the earlier version \u00b7 Text changed");
    EXPECT_TRUE(card->closable);
    EXPECT_EQ(card->chips[1], (CommentTagChip{"comment-tag", 1, "Pricing", TagColour::Orange, true, ""}));
    stored.author.clear();
    stored.carried.reset();
    card = render_comments_panel(review_, &view_, true);
    EXPECT_EQ(card->detail, "");
    EXPECT_FALSE(card->closable);  // one document reviewed alone
}

TEST_F(CommentsPanel, TheBarSumsUpTheComments) {
    struct Case {
        const char* name;
        std::size_t open;
        std::size_t resolved;
        std::optional<CommentsBarModel> bar;
    };
    const std::string none =
        "No comments yet. Select words in the document to comment on them or highlight them; right-click a paragraph "
        "to comment on all of it.";
    const Case cases[] = {
        // With no comment yet the bar is there all the same, reviewed alone or not.
        // Shorter forms for a narrow bar, each of whole sentences.
        {"no comments", 0, 0,
         CommentsBarModel{none,
                          false,
                          true,
                          false,
                          false,
                          {"No comments yet. Select words to comment on them or highlight them.",
                           "No comments yet. Select words to comment on them.", "No comments yet."}}},
        {"three open", 3, 0, CommentsBarModel{"3 comments", false, true, true, true, {}}},
        {"one open", 1, 0, CommentsBarModel{"1 comment", false, true, true, true, {}}},
        {"two resolved", 0, 2,
         CommentsBarModel{"2 comments \u00b7 0 open \u00b7 2 resolved", true, true, true, false, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        review_.store = new_comment_file();
        for (std::size_t i = 0; i < c.open + c.resolved; ++i) comment(2, "thirty");
        for (std::size_t i = 0; i < c.resolved; ++i)
            toggle_comment_resolved(review_, review_.store->comments[i].id, "A");
        EXPECT_EQ(comments_bar_model(review_), c.bar);
    }
    review_.paragraphs.reset();
    EXPECT_FALSE(comments_bar_model(review_));
}

}  // namespace
}  // namespace vantorel
