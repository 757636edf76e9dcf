/*
 * Checks how page numbers are written into a paragraph's text, by comparing filled paragraphs with
 * offsets counted by hand. Small helpers build a paragraph from pieces and add up its text and
 * span lengths, so a test can see whether runs, spans and marks still agree once a stored result
 * has been replaced by one of another length. Later tests go one level up, to whole block lists
 * with nested tables, and the last one compares run styles. Offsets and lengths count bytes of the
 * joined run text.
 */
#include "document/pages/page_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantorel {
namespace {

// The font serves as a label that tells one span's style from another; the other style fields keep
// their defaults.
RunStyle style_named(const std::string& font) {
    RunStyle style;
    style.font = font;
    return style;
}

// Runs and spans with the same cuts; span i has font "f<i>".
DisplayParagraph paragraph_of(const std::vector<std::string>& pieces) {
    DisplayParagraph p;
    // Both lengths come from the same piece, so the spans cover the text exactly: {"x1", "2y"}
    // gives two runs and two spans of length 2, with fonts f0 and f1.
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        p.runs.push_back(DisplayRun{pieces[i], false, RevisionMark::None});
        p.style_spans.push_back(StyleSpan{style_named("f" + std::to_string(i)), pieces[i].size()});
    }
    return p;
}

// Joins the runs in order whatever their revision mark, because field offsets count inserted and
// deleted text too.
std::string text_of(const DisplayParagraph& p) {
    std::string text;
    for (const auto& run : p.runs) text += run.text;
    return text;
}

// After a fill this must equal the size of the joined text; a difference means that a span was not
// resized along with its run.
std::size_t span_total(const DisplayParagraph& p) {
    std::size_t total = 0;
    for (const auto& span : p.style_spans) total += span.length;
    return total;
}

TEST(PageFieldsTest, FormatsNumbersInEveryFormat) {
    struct Case {
        PageNumberFormat format;
        std::uint32_t number;
        const char* text;
    };
    // Letters repeat instead of counting in base 26: the letter is (n - 1) % 26 and it is written
    // (n - 1) / 26 + 1 times, so 28 gives BB and 53 gives AAA. Roman numerals go on past 3999 by
    // adding another M. Zero has no roman or letter form and gives empty text, while decimal
    // writes "0".
    const Case cases[] = {
        {PageNumberFormat::Decimal, 0, "0"},          {PageNumberFormat::Decimal, 1203, "1203"},
        {PageNumberFormat::LowerRoman, 14, "xiv"},    {PageNumberFormat::UpperRoman, 14, "XIV"},
        {PageNumberFormat::UpperRoman, 4, "IV"},      {PageNumberFormat::UpperRoman, 1994, "MCMXCIV"},
        {PageNumberFormat::UpperRoman, 4000, "MMMM"}, {PageNumberFormat::UpperRoman, 0, ""},
        {PageNumberFormat::UpperLetter, 0, ""},       {PageNumberFormat::UpperLetter, 1, "A"},
        {PageNumberFormat::UpperLetter, 26, "Z"},     {PageNumberFormat::UpperLetter, 27, "AA"},
        {PageNumberFormat::UpperLetter, 28, "BB"},    {PageNumberFormat::UpperLetter, 52, "ZZ"},
        {PageNumberFormat::UpperLetter, 53, "AAA"},   {PageNumberFormat::LowerLetter, 27, "aa"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format_page_number(c.format, c.number), c.text) << static_cast<int>(c.format) << " " << c.number;
}

TEST(PageFieldsTest, FillsPageOfPagesLaterFieldFirst) {
    DisplayParagraph p = paragraph_of({"Page 3 of 12"});
    // The stored results are the "3" at byte 5 and the "12" at bytes 10 and 11. Working from the
    // back keeps the earlier offset valid while the later text changes length.
    p.page_fields = {PageFieldMark{5, 1, PageFieldKind::Page, PageNumberFormat::Decimal},
                     PageFieldMark{10, 2, PageFieldKind::NumPages, PageNumberFormat::Decimal}};
    // The three numbers are the page, the page count and the section's page count, so the 4 must
    // not show up here.
    const auto filled = paragraph_with_page_numbers(p, PageNumbers{9, 10, 4});
    EXPECT_EQ(text_of(filled), "Page 9 of 10");
    // Each new number is as long as the one it replaces, so both marks come back with their old
    // start and length.
    EXPECT_EQ(filled.page_fields[0], (PageFieldMark{5, 1, PageFieldKind::Page, PageNumberFormat::Decimal}));
    EXPECT_EQ(filled.page_fields[1], (PageFieldMark{10, 2, PageFieldKind::NumPages, PageNumberFormat::Decimal}));
    // Roman and letter formats in one paragraph, and the section's page count.
    DisplayParagraph q = paragraph_of({"p 1 / 1 / 1"});
    // Three kinds of field, each in its own format: page 14 becomes xiv, 27 pages become AA and 3
    // section pages stay decimal. The first two results grow, so the fields behind them are found
    // only if offsets are kept in step.
    q.page_fields = {PageFieldMark{2, 1, PageFieldKind::Page, PageNumberFormat::LowerRoman},
                     PageFieldMark{6, 1, PageFieldKind::NumPages, PageNumberFormat::UpperLetter},
                     PageFieldMark{10, 1, PageFieldKind::SectionPages, PageNumberFormat::Decimal}};
    EXPECT_EQ(text_of(paragraph_with_page_numbers(q, PageNumbers{14, 27, 3})), "p xiv / AA / 3");
}

TEST(PageFieldsTest, MovesOffsetsAfterTheFieldOnly) {
    DisplayParagraph p = paragraph_of({"ab 9 cd"});
    // The fields cover the "9" at byte 3 and the "d" at byte 6. Page 10 is one byte longer than
    // "9", while 7 is as long as "d", so whatever lies behind the first field moves by exactly
    // one.
    p.page_fields = {PageFieldMark{3, 1, PageFieldKind::Page, PageNumberFormat::Decimal},
                     PageFieldMark{6, 1, PageFieldKind::NumPages, PageNumberFormat::Decimal}};
    p.comment_anchors = {CommentAnchor{"1", 1, CommentAnchorKind::Start}, CommentAnchor{"1", 3, CommentAnchorKind::End},
                         CommentAnchor{"2", 5, CommentAnchorKind::Start}};
    // The break at 2 lies before the field and stays. The one at 4 is at the field's end, which
    // counts as behind it, so it moves to 5.
    p.breaks = {BreakMark{2, BreakKind::RenderedPage, true}, BreakMark{4, BreakKind::RenderedPage, true}};
    ImageRef image;
    // Offset 7 is the end of the text, one past the last byte, and must still be the end
    // afterwards, at 8.
    image.offset = 7;
    p.images = {image};
    const auto filled = paragraph_with_page_numbers(p, PageNumbers{10, 7, 1});
    EXPECT_EQ(text_of(filled), "ab 10 c7");
    EXPECT_EQ(filled.comment_anchors[0].offset, 1u);
    EXPECT_EQ(filled.comment_anchors[1].offset, 3u);  // at the field's start: stays
    EXPECT_EQ(filled.comment_anchors[2].offset, 6u);
    EXPECT_EQ(filled.breaks[0].offset, 2u);
    EXPECT_EQ(filled.breaks[1].offset, 5u);
    EXPECT_EQ(filled.images[0].offset, 8u);
    EXPECT_EQ(filled.page_fields[1].start, 7u);
    // The mark takes the length of the new number, so that the filled paragraph describes its own
    // text correctly.
    EXPECT_EQ(filled.page_fields[0].length, 2u);
    EXPECT_EQ(span_total(filled), 8u);
    // The stored paragraph is untouched.
    EXPECT_EQ(text_of(p), "ab 9 cd");
}

TEST(PageFieldsTest, KeepsRunsAndSpansConsistentAtTheEdges) {
    // A result split over two runs: the new text goes into the first run.
    DisplayParagraph split = paragraph_of({"x1", "2y"});
    split.runs[1].mark = RevisionMark::Inserted;
    // The field covers the "1" that ends the first run and the "2" that begins the second. The
    // second run loses a byte but keeps "y" and its own mark.
    split.page_fields = {PageFieldMark{1, 2, PageFieldKind::Page, PageNumberFormat::Decimal}};
    auto filled = paragraph_with_page_numbers(split, PageNumbers{345, 0, 0});
    ASSERT_EQ(filled.runs.size(), 2u);
    EXPECT_EQ(filled.runs[0].text, "x345");
    EXPECT_EQ(filled.runs[1].text, "y");
    EXPECT_EQ(filled.runs[1].mark, RevisionMark::Inserted);
    ASSERT_EQ(filled.style_spans.size(), 2u);
    EXPECT_EQ(filled.style_spans[0].length, 4u);
    EXPECT_EQ(filled.style_spans[1].length, 1u);

    // The second run held only the field's byte: it goes away.
    DisplayParagraph gone = paragraph_of({"x1", "2"});
    gone.page_fields = {PageFieldMark{1, 2, PageFieldKind::Page, PageNumberFormat::Decimal}};
    filled = paragraph_with_page_numbers(gone, PageNumbers{7, 0, 0});
    // A run or span whose length falls to zero is removed, so no empty entries are left behind.
    ASSERT_EQ(filled.runs.size(), 1u);
    EXPECT_EQ(filled.runs[0].text, "x7");
    ASSERT_EQ(filled.style_spans.size(), 1u);
    EXPECT_EQ(filled.style_spans[0].length, 2u);

    // An empty result at the very end is appended to the last run and span.
    DisplayParagraph end = paragraph_of({"a", "Page "});
    // Offset 6 is the end of the text, where no run begins. The three bytes of III therefore
    // extend the last run and span from 5 to 8.
    end.page_fields = {PageFieldMark{6, 0, PageFieldKind::Page, PageNumberFormat::UpperRoman}};
    filled = paragraph_with_page_numbers(end, PageNumbers{3, 0, 0});
    EXPECT_EQ(filled.runs.back().text, "Page III");
    EXPECT_EQ(filled.style_spans.back().length, 8u);

    // No runs at all: one run and one span in the mark's style.
    DisplayParagraph empty;
    // With no span to take a style from, the paragraph mark's style is the one used for the new
    // text.
    empty.mark_style = style_named("Mark");
    empty.page_fields = {PageFieldMark{0, 0, PageFieldKind::NumPages, PageNumberFormat::Decimal}};
    filled = paragraph_with_page_numbers(empty, PageNumbers{1, 12, 0});
    ASSERT_EQ(filled.runs.size(), 1u);
    EXPECT_EQ(filled.runs[0], (DisplayRun{"12", false, RevisionMark::None}));
    ASSERT_EQ(filled.style_spans.size(), 1u);
    EXPECT_EQ(filled.style_spans[0].style.font, "Mark");
    EXPECT_EQ(filled.style_spans[0].length, 2u);

    // A field reaching past the text is left alone.
    DisplayParagraph past = paragraph_of({"ab"});
    // Bytes 1 to 6 would be needed, but the text ends at 2. The whole paragraph must come back
    // equal, its field mark included.
    past.page_fields = {PageFieldMark{1, 5, PageFieldKind::Page, PageNumberFormat::Decimal}};
    filled = paragraph_with_page_numbers(past, PageNumbers{9, 0, 0});
    EXPECT_EQ(filled, past);
}

TEST(PageFieldsTest, TheNumberCarriesTheFieldsOwnMark) {
    using M = RevisionMark;
    struct Case {
        const char* name;
        std::vector<DisplayRun> runs;
        PageFieldMark field;
        std::vector<DisplayRun> filled;
    };
    // When the field's mark differs from that of the run around it, the number needs a run of its
    // own, and the surrounding run is split if text remains on both sides. In the second case "ab"
    // becomes three runs, and the middle one keeps the run's true flag but takes the field's mark.
    // When the marks agree, as in "x9y", the text is changed in place and the run stays whole.
    const Case cases[] = {
        // An unchanged field whose stored result was replaced (1 for 3): the
        // number is drawn unmarked, the deleted result is gone.
        {"replaced result of an unchanged field",
         {{"Page ", false, M::None}, {"1", false, M::Inserted}, {"3", false, M::Deleted}, {" end", false, M::None}},
         {5, 2, PageFieldKind::Page, PageNumberFormat::Decimal, M::None},
         {{"Page ", false, M::None}, {"12", false, M::None}, {" end", false, M::None}}},
        // The number takes the place of the result inside the run around it.
        {"inserted result inside text of another mark",
         {{"ab", true, M::Inserted}},
         {1, 0, PageFieldKind::Page, PageNumberFormat::Decimal, M::None},
         {{"a", true, M::Inserted}, {"12", true, M::None}, {"b", true, M::Inserted}}},
        {"an inserted field is an inserted number",
         {{"Page ", false, M::None}, {"9", false, M::None}},
         {5, 1, PageFieldKind::Page, PageNumberFormat::Decimal, M::Inserted},
         {{"Page ", false, M::None}, {"12", false, M::Inserted}}},
        {"same mark: filled in place",
         {{"x9y", false, M::Deleted}},
         {1, 1, PageFieldKind::Page, PageNumberFormat::Decimal, M::Deleted},
         {{"x12y", false, M::Deleted}}},
        {"no runs: one run in the field's mark",
         {},
         {0, 0, PageFieldKind::Page, PageNumberFormat::Decimal, M::Deleted},
         {{"12", false, M::Deleted}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayParagraph p;
        p.runs = c.runs;
        std::size_t length = 0;
        for (const DisplayRun& run : c.runs) length += run.text.size();
        // The case without runs gets no span either, since a span of length zero would not match
        // an empty paragraph.
        if (length > 0) p.style_spans.push_back(StyleSpan{style_named("f"), length});
        p.page_fields = {c.field};
        const DisplayParagraph filled = paragraph_with_page_numbers(p, PageNumbers{12, 0, 0});
        EXPECT_EQ(filled.runs, c.filled);
        // However the runs were split or dropped, the spans must still add up to the text.
        EXPECT_EQ(span_total(filled), text_of(filled).size());
        EXPECT_EQ(filled.page_fields[0].length, 2u);
    }
}

TEST(PageFieldsTest, CopiesOnlyWhenSomethingIsFilled) {
    DisplayParagraph plain = paragraph_of({"Confidential"});
    DisplayParagraph field = paragraph_of({"1"});
    field.page_fields = {PageFieldMark{0, 1, PageFieldKind::Page, PageNumberFormat::Decimal}};

    const std::vector<DisplayBlock> without{DisplayBlock(plain)};
    const auto same = fill_page_fields(without, PageNumbers{5, 9, 9});
    EXPECT_FALSE(same.is_copy());
    // Without a field the result refers to the caller's own vector, as the equal address shows, so
    // that vector must outlive the result.
    EXPECT_EQ(&same.blocks(), &without);

    // A header table whose cell holds the field: copied whole, only that paragraph filled.
    DisplayTable table;
    DisplayRow row;
    DisplayCell left, right;
    left.blocks = {DisplayBlock(plain)};
    // The field sits two tables deep, so both the search for marks and the fill have to descend
    // through rows, cells and blocks more than once.
    DisplayTable inner;
    DisplayRow inner_row;
    DisplayCell inner_cell;
    inner_cell.blocks = {DisplayBlock(field)};
    inner_row.cells = {inner_cell};
    inner.rows = {inner_row};
    right.blocks = {DisplayBlock(inner)};
    row.cells = {left, right};
    // Height, indent and style are given unusual values so that a copy which rebuilt the table and
    // lost them would be noticed.
    row.height = RowHeight{300, true};
    table.rows = {row};
    table.indent = 55;
    table.style = "Grid";
    const std::vector<DisplayBlock> with{DisplayBlock(plain), DisplayBlock(table)};
    EXPECT_FALSE(block_has_marks(with[0]));
    EXPECT_TRUE(block_has_marks(with[1]));
    const auto filled = fill_page_fields(with, PageNumbers{5, 9, 9});
    ASSERT_TRUE(filled.is_copy());
    ASSERT_EQ(filled.blocks().size(), 2u);
    // Once one block needs filling the whole list is copied, and blocks without a field must come
    // out equal to their source.
    EXPECT_EQ(filled.blocks()[0], with[0]);
    const DisplayTable& copy = *filled.blocks()[1].table();
    EXPECT_EQ(copy.indent, 55);
    EXPECT_EQ(copy.style, "Grid");
    EXPECT_EQ(copy.rows[0].height, (RowHeight{300, true}));
    EXPECT_EQ(copy.rows[0].cells[0].blocks, left.blocks);
    const auto& inner_copy = *copy.rows[0].cells[1].blocks[0].table();
    EXPECT_EQ(text_of(*inner_copy.rows[0].cells[0].blocks[0].paragraph()), "5");
}

TEST(PageFieldsTest, ComparesEveryRunStyleField) {
    RunStyle a;
    EXPECT_TRUE(same_run_style(a, a));
    // b starts again from a before each change, so exactly one field differs and a comparison that
    // skipped it would fail here.
    RunStyle b = a;
    b.character_style = "Strong";
    EXPECT_FALSE(same_run_style(a, b));
    b = a;
    b.highlight = "yellow";
    EXPECT_FALSE(same_run_style(a, b));
    b = a;
    b.hidden = true;
    EXPECT_FALSE(same_run_style(a, b));
}

}  // namespace
}  // namespace vantorel
