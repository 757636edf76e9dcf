/*
 * Checks how a marked-up comparison is reduced to what one side reads, the original or the
 * revised. The helpers build paragraphs from marked pieces of text and flatten a result to plain
 * strings and offsets, so that a table of cases can state whole expectations. The tests go from
 * single paragraphs to table rows with their cells and then to lists of blocks. A paragraph or row
 * that the chosen side lacks comes back as an empty optional, so existence is tested before
 * contents.
 */
#include "document/pages/side_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantorel {
namespace {
// Apart from the other tests of the program, which share its batch.
namespace sides {

constexpr RevisionMark N = RevisionMark::None;
constexpr RevisionMark I = RevisionMark::Inserted;
constexpr RevisionMark D = RevisionMark::Deleted;
constexpr RevisionMark F = RevisionMark::MovedFrom;
constexpr RevisionMark T = RevisionMark::MovedTo;

// The mark defaults to unchanged, so a piece such as {"Keep "} needs nothing but its text.
struct Piece {
    std::string text;
    RevisionMark mark = N;
};

// Runs of the pieces, and one style span per piece, bold where asked.
DisplayParagraph paragraph_of(const std::vector<Piece>& pieces, const std::vector<bool>& bold = {}) {
    DisplayParagraph p;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        p.runs.push_back(DisplayRun{pieces[i].text, false, pieces[i].mark});
        // The span takes the byte length of its run, so the spans together cover the text exactly.
        // A bold list that is left out or shorter than the pieces leaves the rest plain.
        RunStyle style;
        style.bold = i < bold.size() && bold[i];
        p.style_spans.push_back(StyleSpan{style, pieces[i].text.size()});
    }
    return p;
}

std::string text_of(const DisplayParagraph& p) {
    // Marks are ignored here, so text that a side should have dropped would show up in the string.
    std::string text;
    for (const DisplayRun& run : p.runs) text += run.text;
    return text;
}

// Each span as its length, with "b" after a bold one: {"5", "8b"}.
std::vector<std::string> spans_of(const DisplayParagraph& p) {
    std::vector<std::string> out;
    for (const StyleSpan& span : p.style_spans)
        out.push_back(std::to_string(span.length) + (span.style.bold ? "b" : ""));
    return out;
}

std::vector<std::size_t> break_offsets(const DisplayParagraph& p) {
    // Offsets come out in stored order, unsorted, which is why an expectation can read {10, 8}.
    std::vector<std::size_t> out;
    for (const BreakMark& mark : p.breaks) out.push_back(mark.offset);
    return out;
}

std::vector<std::size_t> image_offsets(const DisplayParagraph& p) {
    std::vector<std::size_t> out;
    for (const ImageRef& image : p.images) out.push_back(image.offset);
    return out;
}

ImageRef image_at(std::size_t offset) {
    ImageRef image;
    image.offset = offset;
    return image;
}

TEST(SidePageParagraph, KeepsWhatEachSideReadsWithItsMarksMoved) {
    // "Keep " unchanged, "gone " deleted, "end" unchanged; one bold span over the last two.
    DisplayParagraph three = paragraph_of({{"Keep "}, {"gone ", D}, {"end"}}, {false, true, true});
    // One bold span of 5 + 3 = 8 bytes covers the deleted and the last piece, so the revised side
    // has to shorten a span to 3 instead of dropping a whole one. The bold style is read from the
    // old spans before the assignment replaces them.
    three.style_spans = {StyleSpan{RunStyle{}, 5}, StyleSpan{three.style_spans[1].style, 8}};

    DisplayParagraph breaks = paragraph_of({{"one "}, {"two ", D}, {"three"}});
    // On the revised side the text from 4 to 8 goes: 1 stays, 5 is dropped with its text, 10
    // becomes 6 and 8 becomes 4. The original keeps its full text, so 10 and 8 stand as they are.
    breaks.breaks = {
        {1, BreakKind::RenderedPage, true},   // in unchanged text
        {5, BreakKind::RenderedPage, false},  // inside the deleted run
        {10, BreakKind::Page, true},          // an explicit break in unchanged text
        {8, BreakKind::Page, true},           // the very end of a kept range (the deleted run starts at 4, ends at 8)
    };

    DisplayParagraph pictures = paragraph_of({{"a[image]", I}, {"b[image]", D}, {"c[image]"}});
    // Each piece is 8 bytes long. The original loses the first, so 9 and 17 become 1 and 9; the
    // revised loses the second, so 1 stays and 17 becomes 9.
    pictures.images = {image_at(1), image_at(9), image_at(17)};

    DisplayParagraph anchors = paragraph_of({{"old ", D}, {"new", I}, {" kept"}});
    // The pieces cover 0 to 4, 4 to 7 and 7 to 12, so offset 7 is both the end of the inserted
    // text and the start of the unchanged text.
    anchors.comment_anchors = {
        {"1", 0, CommentAnchorKind::Start}, {"1", 7, CommentAnchorKind::End}, {"2", 9, CommentAnchorKind::Start}};

    DisplayParagraph moved = paragraph_of({{"from ", F}, {"to", T}});

    DisplayParagraph empty_inserted;
    // There are no runs to judge by, so the paragraph's own mark has to decide.
    empty_inserted.mark = I;

    // Paragraphs are held by reference and must outlive the table. The fields after exists matter
    // only when it is true.
    struct Case {
        const char* name;
        const DisplayParagraph& paragraph;
        Side side;
        bool exists;
        std::string text;
        std::vector<std::string> spans;
        std::vector<std::size_t> breaks;
        std::vector<std::size_t> images;
    };
    // The paragraph mark is not set: its sole run being inserted is enough for the original to
    // lack it.
    const DisplayParagraph inserted = paragraph_of({{"all new", I}});
    // Neighbouring spans of one style come back joined: the breaks paragraph has three plain
    // pieces, and the original shows a single span of 4 + 4 + 5 = 13.
    const Case cases[] = {
        {"an inserted paragraph, original", inserted, Side::Original, false, "", {}, {}, {}},
        {"an inserted paragraph, revised", inserted, Side::Revised, true, "all new", {"7"}, {}, {}},
        {"an empty inserted paragraph, original", empty_inserted, Side::Original, false, "", {}, {}, {}},
        {"an empty inserted paragraph, revised", empty_inserted, Side::Revised, true, "", {}, {}, {}},
        {"a deleted run, original", three, Side::Original, true, "Keep gone end", {"5", "8b"}, {}, {}},
        {"a deleted run, revised", three, Side::Revised, true, "Keep end", {"5", "3b"}, {}, {}},
        // Rendered breaks are the revised document's: only its side keeps them, and only in its text.
        {"breaks, original", breaks, Side::Original, true, "one two three", {"13"}, {10, 8}, {}},
        {"breaks, revised", breaks, Side::Revised, true, "one three", {"9"}, {1, 6, 4}, {}},
        {"pictures, original", pictures, Side::Original, true, "b[image]c[image]", {"16"}, {}, {1, 9}},
        {"pictures, revised", pictures, Side::Revised, true, "a[image]c[image]", {"16"}, {}, {1, 9}},
        {"a move, original", moved, Side::Original, true, "from ", {"5"}, {}, {}},
        {"a move, revised", moved, Side::Revised, true, "to", {"2"}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<DisplayParagraph> side = side_page_paragraph(c.paragraph, c.side);
        ASSERT_EQ(side.has_value(), c.exists);
        if (!side) continue;
        EXPECT_EQ(text_of(*side), c.text);
        EXPECT_EQ(spans_of(*side), c.spans);
        EXPECT_EQ(break_offsets(*side), c.breaks);
        EXPECT_EQ(image_offsets(*side), c.images);
    }

    // Comment anchors move with the text; the ends of a kept range count.
    const auto offsets = [](const std::optional<DisplayParagraph>& p) {
        // Needs a paragraph that exists on the side asked for, since the optional is read
        // unchecked.
        std::vector<std::pair<std::string, std::size_t>> out;
        for (const CommentAnchor& anchor : p->comment_anchors) out.emplace_back(anchor.comment_id, anchor.offset);
        return out;
    };
    // Dropping the 3 inserted bytes turns 7 into 4 and 9 into 6.
    EXPECT_EQ(offsets(side_page_paragraph(anchors, Side::Original)),
              (std::vector<std::pair<std::string, std::size_t>>{{"1", 0}, {"1", 4}, {"2", 6}}));
    // The first anchor at 0 touches only deleted text and is dropped, while 7 and 9 lose the 4
    // deleted bytes.
    EXPECT_EQ(offsets(side_page_paragraph(anchors, Side::Revised)),
              (std::vector<std::pair<std::string, std::size_t>>{{"1", 3}, {"2", 5}}));
}

TEST(SidePageParagraph, TheOriginalShowsItsOwnListLabel) {
    DisplayParagraph p = paragraph_of({{"Clause"}});
    p.list_label = ListLabel{"3.", std::string("2."), {}, LevelSuffix::Tab, 0};
    // The label's second text is the original's own number, here "2." where the revised document
    // counts "3.".
    EXPECT_EQ(side_page_paragraph(p, Side::Original)->list_label->text, "2.");
    EXPECT_EQ(side_page_paragraph(p, Side::Revised)->list_label->text, "3.");
}

DisplayCell cell_of(std::string text, RevisionMark mark = N) {
    DisplayCell cell;
    // The text itself stays unmarked, so whatever happens to a marked cell follows from the cell's
    // mark alone.
    cell.blocks.emplace_back(paragraph_of({{std::move(text)}}));
    cell.mark = mark;
    return cell;
}

TEST(SidePageTableRow, RowsAndCellsOfTheOtherSide) {
    DisplayRow inserted;
    inserted.mark = I;
    inserted.cells = {cell_of("a"), cell_of("b")};
    EXPECT_FALSE(side_page_table_row(inserted, Side::Original));
    ASSERT_TRUE(side_page_table_row(inserted, Side::Revised));

    // A deleted cell keeps its place, drawn empty, on the revised side.
    DisplayRow row;
    row.grid = {2000, 3000};
    row.header = true;
    row.cells = {cell_of("kept"), cell_of("gone", D)};
    const std::optional<DisplayRow> revised = side_page_table_row(row, Side::Revised);
    ASSERT_TRUE(revised);
    ASSERT_EQ(revised->cells.size(), 2u);
    EXPECT_EQ(revised->cells[0].blocks.size(), 1u);
    EXPECT_TRUE(revised->cells[1].blocks.empty());
    // Since the emptied cell still takes up its column, both grid widths stay.
    EXPECT_EQ(revised->grid, row.grid);
    EXPECT_TRUE(revised->header);
    EXPECT_EQ(side_page_table_row(row, Side::Original)->cells[1].blocks.size(), 1u);

    // A nested table whose every row is inserted leaves the original's cell.
    DisplayTable nested;
    DisplayRow new_row;
    new_row.mark = I;
    new_row.cells = {cell_of("new")};
    // The mark sits on the rows and none is set on the table, so the table has to be dropped
    // because no row is left.
    nested.rows = {new_row, new_row};
    DisplayRow outer;
    outer.cells.emplace_back();
    outer.cells[0].blocks = {DisplayBlock(paragraph_of({{"before"}})), DisplayBlock(nested)};
    EXPECT_EQ(side_page_table_row(outer, Side::Original)->cells[0].blocks.size(), 1u);
    EXPECT_EQ(side_page_table_row(outer, Side::Revised)->cells[0].blocks.size(), 2u);
}

TEST(SidePageBlocks, LeavesOutWhatTheSideLacks) {
    const std::vector<DisplayBlock> blocks{DisplayBlock(paragraph_of({{"header "}, {"new", I}})),
                                           DisplayBlock(paragraph_of({{"gone", D}}))};
    const std::vector<DisplayBlock> revised = side_page_blocks(blocks, Side::Revised);
    // The second paragraph consists of deleted text alone, so it goes as a whole instead of
    // leaving an empty line.
    ASSERT_EQ(revised.size(), 1u);
    EXPECT_EQ(text_of(*revised[0].paragraph()), "header new");
    const std::vector<DisplayBlock> original = side_page_blocks(blocks, Side::Original);
    ASSERT_EQ(original.size(), 2u);
    EXPECT_EQ(text_of(*original[0].paragraph()), "header ");
}

}  // namespace sides
}  // namespace
}  // namespace vantorel
