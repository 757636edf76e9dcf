#include "document/view/row_text.h"

#include <gtest/gtest.h>

#include "document/view/change_text.h"
#include "view/helpers.h"

namespace vantorel {
namespace {

using namespace test;

TEST(RowParagraphText, WordsOfEachChange) {
    // Changes: 0 «two  » « words» (inserted runs), 1 a blank formatting
    // change, 2 the whole second paragraph, 3 a blank paragraph whose mark
    // was inserted, 4 a part that holds only the inserted mark's blank, 5 the
    // table row.
    DisplayDocument doc = document(
        {story("Document", StoryKind::Body,
               {para({run("Alpha "), run("two  ", I), run(" words", I), run(" stays "), run(" ", N, true)}),
                para({run("Keep  "), run("new", I)}), para({run("  ")}, I),
                para({run("x", D), run(" middle "), run(" ", I)}, I), table({row({cell({plain("cell")})}, I)})})});
    const ComparisonView view = build_view_model(doc, {});
    ASSERT_EQ(view.change_rows.size(), 7u);
    const std::optional<std::string> expected[] = {
        "two words",  "paragraph formatting", "Keep new", "\u00B6", "x", "\u00B6", std::nullopt,
        std::nullopt,  // past the changes
    };
    for (std::size_t change = 0; change < std::size(expected); ++change) {
        SCOPED_TRACE(change);
        EXPECT_EQ(row_paragraph_text(view, change), expected[change]);
    }
}

TEST(RowParagraphPieces, WordsRemovedAndAddedStayApart) {
    // Changes: 0 «1,350» inserted before «1,200» deleted, 1 «, paid» (both
    // in the first paragraph); 2 the whole second paragraph, a deletion and
    // an insertion with blanks on both sides of the joint; 3 the whole third
    // paragraph, moved away words, blanks between two runs of one mark, then
    // moved in; 4 a blank insertion after words: its blank goes with them.
    DisplayDocument doc = document({story(
        "Document", StoryKind::Body,
        {para({run("The rent is "), run("1,350", I), run("1,200", D), run(" per month"), run(", paid", I)}),
         para({run("old  ", D), run(" new", I)}, I), para({run("from ", MF), run(" here", MF), run("to there", MT)}, I),
         para({run("late", I), run("  ", I)}, I)})});
    const ComparisonView view = build_view_model(doc, {});
    ASSERT_EQ(view.change_rows.size(), 5u);
    const std::string separator(kReplacementSeparator);
    const std::vector<ShownPiece> expected[] = {
        {{"1,350", I}, {separator, N}, {"1,200", D}},
        {{", paid", I}},
        {{"old", D}, {separator, N}, {"new", I}},
        {{"from here", MF}, {separator, N}, {"to there", MT}},
        {{"late", I}},
    };
    for (std::size_t change = 0; change < std::size(expected); ++change) {
        SCOPED_TRACE(change);
        EXPECT_EQ(row_paragraph_pieces(view, change), expected[change]);
        std::string joined;
        for (const ShownPiece& piece : expected[change]) joined += piece.text;
        EXPECT_EQ(row_paragraph_text(view, change), joined);
    }
    EXPECT_EQ(row_paragraph_text(view, 0), "1,350 / 1,200");
    EXPECT_EQ(row_paragraph_pieces(view, 5), std::nullopt);
}

// The deleted and the inserted words of a change stand apart, each piece with
// its mark, white space collapsed over the joined text: a stretch of blanks
// becomes one, in the separator rather than in a struck-through word.
TEST(RowParagraphText, PiecesOfAReplacement) {
    DisplayDocument doc = document({story("Document", StoryKind::Body,
                                          {para({run("Sex:  "), run("\u2610", I), run("\u2612", D), run("  male ")}),
                                           para({run(" one  ", D), run("two", I)})})});
    const ComparisonView view = build_view_model(doc, {});
    ASSERT_EQ(view.change_rows.size(), 2u);
    using P = std::vector<ShownPiece>;
    EXPECT_EQ(
        row_paragraph_pieces(view, 0),
        (P{{"Sex: "}, {"\u2610", RevisionMark::Inserted}, {" / "}, {"\u2612", RevisionMark::Deleted}, {" male"}}));
    EXPECT_EQ(row_paragraph_text(view, 0), "Sex: \u2610 / \u2612 male");
    EXPECT_EQ(row_paragraph_pieces(view, 1),
              (P{{"one", RevisionMark::Deleted}, {" / "}, {"two", RevisionMark::Inserted}}));
}

// A blank between a change's words and their neighbours is no word of the
// change: it is shown with the unchanged words, neither underlined nor
// struck through.
TEST(RowParagraphPieces, BlanksAtAChangesEdgesGoWithTheUnchangedWords) {
    DisplayDocument doc =
        document({story("Document", StoryKind::Body, {para({run("Pay  "), run(" ten ", I), run("  days ")})})});
    const ComparisonView view = build_view_model(doc, {});
    ASSERT_EQ(view.change_rows.size(), 1u);
    EXPECT_EQ(row_paragraph_pieces(view, 0), (std::vector<ShownPiece>{{"Pay ", N}, {"ten", I}, {" days", N}}));
    EXPECT_EQ(row_paragraph_text(view, 0), "Pay ten days");
}

TEST(RowParagraph, ParagraphsOfEachKindOfRow) {
    DisplayTable nested = table({row({cell({plain("n1")}), cell({plain("n2")})})});
    DisplayDocument doc = document(
        {story("Document", StoryKind::Body,
               {plain("solo"),
                table({row({cell({plain("a1"), plain("a2")}), cell({plain("b1"), nested}), cell({plain("c1")})})})}),
         story("Footnotes", StoryKind::Footnotes, {para({run("note", I)})})});
    const ComparisonView view = build_view_model(doc, {});
    const auto text_of = [&](std::size_t row, std::size_t index) -> std::optional<std::string> {
        const DisplayParagraph* paragraph = row_paragraph(view, row, index);
        if (!paragraph) return std::nullopt;
        return paragraph->runs.empty() ? std::string() : paragraph->runs[0].text;
    };
    ASSERT_EQ(view.rows.size(), 4u);  // paragraph, table row, the notes' title and their paragraph
    EXPECT_EQ(text_of(0, 0), "solo");
    EXPECT_EQ(text_of(0, 1), std::nullopt);
    const char* const table_paragraphs[] = {"a1", "a2", "b1", "n1", "n2", "c1"};
    for (std::size_t i = 0; i < std::size(table_paragraphs); ++i) EXPECT_EQ(text_of(1, i), table_paragraphs[i]);
    EXPECT_EQ(text_of(1, 6), std::nullopt);
    ASSERT_TRUE(view.rows[2].as_title());
    EXPECT_EQ(text_of(2, 0), std::nullopt);
    EXPECT_EQ(text_of(3, 0), "note");
}

TEST(ClearTableFormattingMarks, FormattingGoesChangesStay) {
    DisplayParagraph changed = para({run("bold", N, true), run("new", I, true)}, D, true);
    DisplayTable nested = table({row({cell({changed})})});
    std::vector<DisplayRow> rows = {row({cell({changed, nested}), cell({plain("p")})}, I)};
    clear_table_formatting_marks(rows);

    std::vector<const DisplayParagraph*> paragraphs;
    for (const DisplayCell& c : rows[0].cells) paragraph_blocks(c.blocks, paragraphs);
    ASSERT_EQ(paragraphs.size(), 3u);
    for (const DisplayParagraph* paragraph : {paragraphs[0], paragraphs[1]}) {
        EXPECT_FALSE(paragraph->properties_changed);
        EXPECT_FALSE(paragraph->runs[0].formatting_changed);
        EXPECT_FALSE(paragraph->runs[1].formatting_changed);
        EXPECT_EQ(paragraph->runs[1].mark, I);
        EXPECT_EQ(paragraph->mark, D);
    }
    EXPECT_EQ(rows[0].mark, I);
}

}  // namespace
}  // namespace vantorel
