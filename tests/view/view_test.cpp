/*
 * Builds documents and comments, turns them into a view and checks its rows together with the
 * tables that point into them: from change number to row and part, from paragraph number to row,
 * from row to first paragraph and from row to comments. Paragraph numbers run through all stories
 * in order, counting those that get no rows, while row numbers count only what is shown, titles
 * included. The two therefore drift apart, and many expected values here depend on that. Further
 * tests cover the kind of change a row has, the paragraphs in a cell and the first change of a
 * story.
 */
#include "document/view/view.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "view/helpers.h"

namespace vantorel {
namespace {

using namespace test;

// The reply_to value is the parent's index in the comment list, not an id. Fields not set here
// keep their defaults.
PlacedComment comment(std::optional<PlacedAnchor> anchor, std::optional<std::size_t> reply_to = std::nullopt,
                      CommentVersion version = CommentVersion::Revised) {
    PlacedComment c;
    c.anchor = anchor;
    c.reply_to = reply_to;
    c.version = version;
    return c;
}

// A row of another kind gives a placeholder text, so a wrong row shows up as a failed comparison
// rather than a null dereference. A row past the end makes at() throw.
std::string title_of(const ComparisonView& view, std::size_t row) {
    const auto* title = view.rows.at(row).as_title();
    return title ? title->text : "<not a title>";
}

// The body is shown without a title even when nothing changed, while an unchanged footnote story
// gets no rows.
TEST(BuildViewModel, NoChangesNoComments) {
    DisplayDocument doc = document({story("Document", StoryKind::Body, {plain("a"), plain("b")}),
                                    story("Footnotes", StoryKind::Footnotes, {plain("n")})});
    ComparisonView view = build_view_model(doc, {});
    ASSERT_EQ(view.rows.size(), 2u);
    EXPECT_TRUE(view.rows[0].as_paragraph());
    EXPECT_TRUE(view.change_rows.empty());
    EXPECT_TRUE(view.change_parts.empty());
    EXPECT_TRUE(view.row_comments.empty());
    // Three entries for two rows: the footnote's paragraph keeps its number but has no row.
    EXPECT_EQ(view.paragraph_rows,
              (std::vector<std::optional<ParagraphRow>>{ParagraphRow{0, 0}, ParagraphRow{1, 0}, std::nullopt}));
}

// One changed footnote brings in the title and the unchanged "f0" as well. The rows are p0, p1,
// the title, f0 and f1. The unchanged header gets none, yet its three paragraphs, two of them in a
// table cell, keep numbers 4 to 6.
TEST(BuildViewModel, ChangedFootnoteShowsTheWholeStoryUnderItsTitle) {
    DisplayDocument doc = document({
        story("Document", StoryKind::Body, {plain("p0"), plain("p1")}),
        story("Footnotes", StoryKind::Footnotes, {plain("f0"), para({run("f1 "), run("new", I)})}),
        story("Header (default pages, section 1)", StoryKind::Header,
              {plain("h0"), table({row({cell({plain("h1"), plain("h2")})})})}),
    });
    ComparisonView view = build_view_model(doc, {});
    ASSERT_EQ(view.rows.size(), 5u);
    EXPECT_EQ(title_of(view, 2), "Footnotes");
    EXPECT_EQ(view.rows[3].as_paragraph()->paragraph, plain("f0"));
    EXPECT_EQ(view.change_rows, (std::vector<std::size_t>{4}));
    // An empty part means that the change is the block as a whole, not one of several parts in it.
    EXPECT_EQ(view.change_parts, (std::vector<std::optional<ChangePart>>{std::nullopt}));
    EXPECT_EQ(view.paragraph_rows,
              (std::vector<std::optional<ParagraphRow>>{ParagraphRow{0, 0}, ParagraphRow{1, 0}, ParagraphRow{3, 0},
                                                        ParagraphRow{4, 0}, std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_FALSE(view.row_first_paragraph.contains(2));
    // The title takes up row 2 but no paragraph number, so row 3 starts at paragraph 2.
    EXPECT_EQ(view.row_first_paragraph.at(3), 2u);
}

// Slides keep their titles even when empty or unchanged, whereas unchanged notes are dropped. The
// header appears only because a comment is anchored in it.
TEST(BuildViewModel, StoriesShownForCommentsAndSlides) {
    DisplayDocument doc = document({
        story("Slide 1", StoryKind::Slide, {}),
        story("Notes 1", StoryKind::SlideNotes, {plain("quiet notes")}),
        story("Slide 2", StoryKind::Slide, {plain("unchanged")}),
        story("Header (default pages, section 1)", StoryKind::Header, {plain("h0"), plain("h1")}),
    });
    ComparisonView view = build_view_model(doc, {comment(PlacedAnchor{3, 1})});
    ASSERT_EQ(view.rows.size(), 6u);
    EXPECT_EQ(title_of(view, 0), "Slide 1");
    EXPECT_EQ(title_of(view, 1), "Slide 2");
    EXPECT_TRUE(view.rows[2].as_paragraph());
    EXPECT_EQ(title_of(view, 3), "Header (default pages, section 1)");
    // The anchor names story 3, paragraph 1. The header's title is row 3 and "h0" row 4, so the
    // comment lands on row 5.
    EXPECT_EQ(view.row_comments.at(5), (std::vector<RowComment>{{0, false}}));
    EXPECT_EQ(view.paragraph_rows[0], std::nullopt);  // the notes story
}

// Covers a paragraph with several separate changes, one with a replacement, a table row and a
// second story. The body's four blocks of content take rows 0 to 3, the endnotes title row 4 and
// the endnote row 5.
TEST(BuildViewModel, ChangesListedInChangeNumberOrder) {
    DisplayRow two_by_two = row({cell({plain("a"), plain("b")}), cell({plain("c"), para({run("d", I)})})});
    DisplayDocument doc = document({
        story("Document", StoryKind::Body,
              {
                  para({run("x", I), run(" keep "), run("y", D), run(" keep "), run("z", MT)}),  // three parts
                  para({run("one", I), run(" "), run("two", D)}),                                // one part
                  table({two_by_two, row({cell({plain("quiet")})})}),
              }),
        story("Endnotes", StoryKind::Endnotes, {para({run("e")}, N, true)}),
    });
    ComparisonView view = build_view_model(doc, {});
    // A row is repeated once for each of its parts, so row 0 stands three times. Rows 3 and 4, the
    // quiet table row and the title, have no change.
    EXPECT_EQ(view.change_rows, (std::vector<std::size_t>{0, 0, 0, 1, 2, 5}));
    ASSERT_EQ(view.change_parts.size(), 6u);
    for (std::size_t k = 0; k < 3; ++k) {
        ASSERT_TRUE(view.change_parts[k]);
        EXPECT_EQ(view.change_parts[k]->index, k);
    }
    // Only a blank separates the deleted word from the inserted one, so they form one change
    // without a part.
    EXPECT_FALSE(view.change_parts[3]);
    EXPECT_FALSE(view.change_parts[4]);
    EXPECT_EQ(title_of(view, 4), "Endnotes");
    // The table row of two cells with two paragraphs each.
    EXPECT_EQ(view.row_first_paragraph.at(2), 2u);
    // The index runs on through the cells of a row instead of restarting in each: "d", the second
    // paragraph of the second cell, is index 3.
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(view.paragraph_rows[2 + k], (ParagraphRow{2, k}));
    EXPECT_EQ(view.paragraph_rows[6], (ParagraphRow{3, 0}));
    EXPECT_EQ(view.rows[2].as_table_row()->row, two_by_two);

    // The same numbering as the change list of the same document.
    std::vector<BlockChange> changes = changed_blocks(doc.stories);
    // Must hold before the loop, which indexes both lists with the same number.
    ASSERT_EQ(changes.size(), view.change_rows.size());
    for (std::size_t k = 0; k < changes.size(); ++k) EXPECT_EQ(changes[k].part, view.change_parts[k]);
}

// Comments cover threads, broken anchors and replies that form a loop. A reply goes with its
// parent as long as that parent has a place in the text; otherwise its own anchor counts, and
// without one it joins the parent under the last title.
TEST(BuildViewModel, CommentThreadsAndCommentsNotFound) {
    DisplayDocument doc = document({
        story("Document", StoryKind::Body, {plain("p0"), plain("p1"), plain("p2")}),
        story("Header (default pages, section 1)", StoryKind::Header, {plain("h")}),
    });
    // Anchors are a story index and a paragraph index within that story, both counted from 0.
    std::vector<PlacedComment> comments = {
        comment(PlacedAnchor{0, 0}),     // 0
        comment(PlacedAnchor{0, 2}, 0),  // 1: reply anchored elsewhere, follows its parent
        comment(PlacedAnchor{0, 0}, 0),  // 2
        comment(PlacedAnchor{0, 1}, 1),  // 3: reply to the reply
        comment(std::nullopt),           // 4: no anchor
        comment(PlacedAnchor{0, 9}),     // 5: beyond the story's paragraphs
        comment(PlacedAnchor{0, 1}, 4),  // 6: reply to a comment not found, anchored itself
        comment(PlacedAnchor{0, 2}, 8),  // 7 and 8 name each other
        comment(PlacedAnchor{0, 2}, 7),  // 8
        comment(PlacedAnchor{1, 0}),     // 9: a header that is unchanged: not shown
        comment(std::nullopt, 4),        // 10: reply to a comment not found, unanchored
    };
    ComparisonView view = build_view_model(doc, comments);
    // The header is shown for its comment; then the title of comments not found.
    ASSERT_EQ(view.rows.size(), 6u);
    EXPECT_EQ(title_of(view, 3), "Header (default pages, section 1)");
    EXPECT_EQ(title_of(view, 5), "Comments not found in the text");
    // Threads are listed depth first: comment 0, its reply 1, then 3 as the reply to 1, and only
    // then 2. The flag marks replies. The anchors of 1 and 3 on other paragraphs are not used.
    EXPECT_EQ(view.row_comments.at(0), (std::vector<RowComment>{{0, false}, {1, true}, {3, true}, {2, true}}));
    // Its parent has no place in the text, so comment 6 stands at its own anchor and is listed as
    // the start of a thread.
    EXPECT_EQ(view.row_comments.at(1), (std::vector<RowComment>{{6, false}}));
    // Neither can be the parent of the other, so both are listed at their anchor as ordinary
    // comments.
    EXPECT_EQ(view.row_comments.at(2), (std::vector<RowComment>{{7, false}, {8, false}}));
    EXPECT_EQ(view.row_comments.at(4), (std::vector<RowComment>{{9, false}}));
    EXPECT_EQ(view.row_comments.at(5), (std::vector<RowComment>{{4, false}, {10, true}, {5, false}}));
    EXPECT_EQ(view.comments, comments);

    // Every comment is listed exactly once.
    std::vector<int> seen(comments.size(), 0);
    for (const auto& [row, entries] : view.row_comments)
        for (const RowComment& entry : entries) ++seen[entry.comment];
    for (int count : seen) EXPECT_EQ(count, 1);
}

// The same comment has id "1" in one document and "7" in the other, and must come out once, with
// its reply attached. The reply exists only in the original.
TEST(BuildViewModel, ReplyToACommentBothDocumentsCarry) {
    // The redline and both documents read "Hello world" / "Second".
    auto with_anchor = [](DisplayParagraph p, const char* id) {
        // The paragraph is a copy, so the anchors go on that copy alone. Offsets 0 to 5 cover
        // "Hello" in the first paragraph.
        p.comment_anchors = {{id, 0, CommentAnchorKind::Start}, {id, 5, CommentAnchorKind::End}};
        return p;
    };
    DisplayDocument redline = document({story("Document", StoryKind::Body, {plain("Hello world"), plain("Second")})});
    DisplayDocument original = document({story(
        "Document", StoryKind::Body, {with_anchor(plain("Hello world"), "1"), with_anchor(plain("Second"), "2")})});
    DisplayDocument revised =
        document({story("Document", StoryKind::Body, {with_anchor(plain("Hello world"), "7"), plain("Second")})});
    std::vector<WordComment> original_comments = {
        {"1", "Ann", "A", "Check this", "2024-01-01T00:00:00Z", std::nullopt, false},
        {"2", "Bob", "B", "Agreed", "2024-01-02T00:00:00Z", "1", false},
    };
    std::vector<WordComment> revised_comments = {
        {"7", "Ann", "A", "Check this", "2024-01-01T00:00:00Z", std::nullopt, false},
    };
    std::vector<PlacedComment> placed = place_word_comments(redline, CommentedDocument{original, original_comments},
                                                            CommentedDocument{revised, revised_comments});
    ASSERT_EQ(placed.size(), 2u);
    ASSERT_EQ(placed[0].version, CommentVersion::Both);
    // The parent id "1" has become index 0 in the placed list, the form build_view_model works
    // with.
    ASSERT_EQ(placed[1].reply_to, std::optional<std::size_t>(0));
    ASSERT_EQ(placed[1].anchor, (std::optional<PlacedAnchor>{PlacedAnchor{0, 1}}));

    ComparisonView view = build_view_model(redline, placed);
    EXPECT_EQ(view.rows.size(), 2u);
    // The reply is anchored on paragraph 1 but is listed under its parent on row 0, and row 1 gets
    // no entry.
    EXPECT_EQ(view.row_comments.at(0), (std::vector<RowComment>{{0, false}, {1, true}}));
    EXPECT_FALSE(view.row_comments.contains(1));
}

// A revision mark on a run outranks a formatting change earlier in the same paragraph. In a table
// row the row's own mark comes first, so a deleted row with inserted text counts as deleted.
TEST(BlockChangeKind, FirstChangeInFixedOrder) {
    struct Case {
        const char* name;
        ViewRow row;
        // None and no value differ: RevisionMark::None is a change of formatting or properties
        // alone, while an empty optional means that the row has no change.
        std::optional<RevisionMark> expected;
    };
    // Across cells the first changed paragraph decides. Formatting on "b" in the first cell gives
    // N, although the second cell holds an insertion.
    const std::vector<Case> cases = {
        {"title", ViewRow{ViewRow::Title{"Footnotes"}}, std::nullopt},
        {"unchanged paragraph", ViewRow{ViewRow::Paragraph{plain("a")}}, std::nullopt},
        {"inserted after formatting", ViewRow{ViewRow::Paragraph{para({run("f", N, true), run("i", I)})}}, I},
        {"paragraph mark", ViewRow{ViewRow::Paragraph{para({run("a")}, D)}}, D},
        {"properties", ViewRow{ViewRow::Paragraph{para({run("a")}, I, true)}}, I},
        {"properties only", ViewRow{ViewRow::Paragraph{para({run("a")}, N, true)}}, N},
        {"formatting only", ViewRow{ViewRow::Paragraph{para({run("a", N, true)})}}, N},
        {"moved run", ViewRow{ViewRow::Paragraph{para({run("a"), run("m", MF)})}}, MF},
        {"deleted row", ViewRow{ViewRow::TableRow{row({cell({para({run("a", I)})})}, D)}}, D},
        {"deleted cell", ViewRow{ViewRow::TableRow{row({cell({plain("a")}), cell({plain("b")}, D)})}}, D},
        {"cell paragraphs in order",
         ViewRow{ViewRow::TableRow{row({cell({plain("a"), para({run("b", N, true)})}), cell({para({run("c", I)})})})}},
         N},
        {"unchanged row", ViewRow{ViewRow::TableRow{row({cell({plain("a")})})}}, std::nullopt},
        {"change only in a nested table",
         ViewRow{ViewRow::TableRow{row({cell({table({row({cell({plain("x")})}, MT)})})})}}, MT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(block_change_kind(c.row), c.expected);
    }
}

TEST(CellParagraphCount, CountsNestedTables) {
    DisplayCell c = cell(
        {plain("a"), table({row({cell({plain("b"), plain("c")}), cell({})}), row({cell({plain("d")})})}), plain("e")});
    // Adds up to "a", "b", "c", nothing for the empty cell, "d" and "e".
    EXPECT_EQ(cell_paragraph_count(c), 5u);
    EXPECT_EQ(cell_paragraph_count(cell({})), 0u);
}

TEST(FirstStoryChange, TheLowestNumberOnTheStorysRows) {
    DisplayDocument doc = document({
        story("Document", StoryKind::Body, {plain("p0"), para({run("p1 "), run("new", I)})}),
        story("Header (default pages, section 1)", StoryKind::Header, {plain("h0"), para({run("h1 "), run("x", D)})}),
        story("Footer (default pages, section 1)", StoryKind::Footer, {plain("f0")}),
        story("Header (first page, section 1)", StoryKind::Header,
              {table({row({cell({para({run("t", I)})})})}), para({run("h2", D)})}),
    });
    const ComparisonView view = build_view_model(doc, {});
    // The header title is row 2 and the first-page header's title row 5. The footer gets no rows,
    // so the last story's table is row 6 and its paragraph row 7.
    ASSERT_EQ(view.change_rows, (std::vector<std::size_t>{1, 4, 6, 7}));
    struct Case {
        std::size_t story;
        // Indexed by change number over the whole document, not within the story. Changes past its
        // end are not passed over.
        std::vector<bool> passed_over;
        std::optional<std::size_t> expected;
    };
    // Story 3 holds changes 2 and 3, so passing over 2 gives 3. Story 1 has only change 1, and
    // passing over that leaves no result, just like a story index past the end.
    const std::vector<Case> cases = {
        {0, {}, 0},
        {1, {}, 1},
        {2, {}, std::nullopt},  // the footer has no change: no rows
        {3, {}, 2},             // the table's change comes first
        {3, {false, false, true}, 3},
        {1, {false, true}, std::nullopt},
        {9, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.story);
        EXPECT_EQ(first_story_change(view, doc.stories, c.story, c.passed_over), c.expected);
    }
}

}  // namespace
}  // namespace vantorel
