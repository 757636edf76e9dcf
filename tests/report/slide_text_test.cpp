/*
 * Tests for drawing the text of a slide into the report. DrawnSlide takes a list of blocks through
 * the whole path: one slide story in a document, the view built from it, then render_slide_text on
 * a new writer. The tests read back the drawn items, the outline and the returned change
 * positions. Many checks rest on fixed columns: change bars start at x 64 and tables at 76.
 */
#include "outputs/report/slide_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/view/view.h"

#include "writer_helpers.h"

namespace vantorel {
namespace {

using test::builtin_fonts;
using test::items_of;

// The mark goes on both the run and the paragraph, and one style span covers the whole text. Empty
// text gives neither run nor span, so a deleted empty paragraph is known only by its paragraph
// mark.
DisplayParagraph slide_paragraph(const std::string& text, RevisionMark mark = RevisionMark::None) {
    DisplayParagraph p;
    if (!text.empty()) {
        p.runs.push_back(DisplayRun{text, false, mark});
        p.style_spans.push_back(StyleSpan{RunStyle{}, text.size()});
    }
    p.mark = mark;
    return p;
}

// Marks the cell and its paragraph alike but leaves the row alone, so a test can have a changed
// cell in an unmarked row.
DisplayCell cell(const std::string& text, RevisionMark mark = RevisionMark::None) {
    DisplayCell c;
    c.blocks.emplace_back(slide_paragraph(text, mark));
    c.mark = mark;
    return c;
}

DisplayBlock table(std::vector<DisplayRow> rows) {
    DisplayTable t;
    t.rows = std::move(rows);
    return DisplayBlock(std::move(t));
}

struct DrawnSlide {
    DisplayDocument preview;
    ComparisonView view;
    ReportWriter writer;
    std::vector<ChangePosition> positions;

    // The steps depend on each other: the view is built from the filled preview, and drawing needs
    // both the view and the writer.
    explicit DrawnSlide(std::vector<DisplayBlock> blocks) {
        Story slide;
        slide.name = "Slide 1: Budget";
        slide.kind = StoryKind::Slide;
        slide.blocks = std::move(blocks);
        preview.stories.push_back(std::move(slide));
        view = build_view_model(preview, {});
        writer = make_report_writer(builtin_fonts());
        positions = render_slide_text(writer, view, nullptr, ReportOptions{});
    }

    template <class T>
    std::vector<T> items() const {
        return items_of<T>(writer);
    }
};

TEST(SlideText, TitleRowHeadingUnderRedline) {
    const DrawnSlide drawn({DisplayBlock(slide_paragraph("Plan"))});
    // The slide's heading is its story's name, one level below "Redline".
    ASSERT_EQ(drawn.writer.outline.size(), 2u);
    EXPECT_EQ(drawn.writer.outline[0].title, "Redline");
    EXPECT_EQ(drawn.writer.outline[0].level, 0);
    EXPECT_EQ(drawn.writer.outline[1].title, "Slide 1: Budget");
    EXPECT_EQ(drawn.writer.outline[1].level, 1);
    EXPECT_FLOAT_EQ(drawn.writer.outline[1].y, kContentTop + 14);
    EXPECT_TRUE(drawn.positions.empty());
    EXPECT_TRUE(drawn.items<page_item::FilledShape>().empty()) << "a title row gets no bar";
}

TEST(SlideText, BulletedParagraphIsIndented) {
    DisplayParagraph bullet = slide_paragraph("Hire two people", RevisionMark::Inserted);
    bullet.has_numbering = true;
    const DrawnSlide drawn({DisplayBlock(bullet)});
    const auto texts = drawn.items<page_item::Text>();
    // Both start false, so a bullet or text that is never drawn fails the test just as a wrong
    // position does.
    bool dot = false, body = false;
    for (const auto& text : texts) {
        if (text.text == "\u2022") dot = text.x == 78;
        // The text stands 12 to the right of its bullet (90 - 78).
        if (text.text.find("Hire") != std::string::npos) body = text.x == 90;
    }
    EXPECT_TRUE(dot);
    EXPECT_TRUE(body);
    // One inserted paragraph gives one recorded position and one bar.
    ASSERT_EQ(drawn.positions.size(), 1u);
    const auto bars = drawn.items<page_item::FilledShape>();
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_FLOAT_EQ(bars[0].x, 64);
    EXPECT_EQ(bars[0].colour, rgb(0x1F4FBF));
}

TEST(SlideText, EmptyParagraphs) {
    // An unchanged empty paragraph only moves the cursor; a deleted one keeps its bar and number.
    const DrawnSlide unchanged(
        {DisplayBlock(slide_paragraph("A")), DisplayBlock(slide_paragraph("")), DisplayBlock(slide_paragraph("B"))});
    // The same slide without the empty paragraph. The difference in the height of "B" is then the
    // space that the empty one takes: 0.7 × 10.5 = 7.35.
    const DrawnSlide reference({DisplayBlock(slide_paragraph("A")), DisplayBlock(slide_paragraph("B"))});
    auto y_of = [](const DrawnSlide& drawn, const std::string& text) {
        for (const auto& item : drawn.items<page_item::Text>())
            if (item.text == text) return item.y;
        // A value no drawn text is expected to have, returned when the text is not found.
        return -1.0f;
    };
    EXPECT_NEAR(y_of(unchanged, "B") - y_of(reference, "B"), 0.7f * 10.5f, 0.01);

    const DrawnSlide deleted({DisplayBlock(slide_paragraph("A")),
                              DisplayBlock(slide_paragraph("", RevisionMark::Deleted)),
                              DisplayBlock(slide_paragraph("B"))});
    ASSERT_EQ(deleted.positions.size(), 1u);
    const auto bars = deleted.items<page_item::FilledShape>();
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0].colour, rgb(0xB3261E));
    bool number = false;
    // The size tells the change number from ordinary text, which is drawn at 10.5.
    for (const auto& text : deleted.items<page_item::Text>())
        number = number || (text.text == "1" && text.size == 7.5f);
    EXPECT_TRUE(number);
}

TEST(SlideText, TableRowsFormOneGrid) {
    DisplayRow header;
    header.cells = {cell("Region"), cell("Sales")};
    DisplayRow changed;
    changed.cells = {cell("North"), cell("120", RevisionMark::Inserted)};
    const DrawnSlide drawn({table({header, changed}), DisplayBlock(slide_paragraph("After"))});

    const auto outlines = drawn.items<page_item::OutlinedShape>();
    // Two rows of two cells, outlined row by row: 0 and 1 are the header, 2 and 3 the changed row.
    ASSERT_EQ(outlines.size(), 4u);
    // The second row starts where the first ends: no gap between rows.
    EXPECT_FLOAT_EQ(outlines[2].y, outlines[0].y + outlines[0].height);
    EXPECT_FLOAT_EQ(outlines[0].height, 21.65f);
    // The width of 461.28 is shared equally, so the second column starts at 76 + 230.64 = 306.64.
    EXPECT_FLOAT_EQ(outlines[1].x, 76 + 461.28f / 2);

    // Only the inserted cell of the unmarked row is filled; its row has the bar.
    std::vector<page_item::FilledShape> fills, bars;
    // Bars and cell fills are the same kind of item, so they are told apart by x: only bars start
    // at 64.
    for (const auto& shape : drawn.items<page_item::FilledShape>()) (shape.x == 64 ? bars : fills).push_back(shape);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].colour, rgb(0xECF1FC));
    EXPECT_FLOAT_EQ(fills[0].x, 76 + 461.28f / 2);
    ASSERT_EQ(bars.size(), 1u);
    ASSERT_EQ(drawn.positions.size(), 1u);
    // The change is recorded at the top edge of its row.
    EXPECT_FLOAT_EQ(drawn.positions[0].y, outlines[2].y);

    // 8 points follow the table.
    float after = 0;
    for (const auto& text : drawn.items<page_item::Text>())
        if (text.text == "After") after = text.y;
    // The text's y lies 1.02 × 10.5 = 10.71 below the top of its paragraph. Taking that off gives
    // the top, which must be 8 below the last row.
    EXPECT_NEAR(after - 1.02f * 10.5f, outlines[2].y + outlines[2].height + 8, 0.01);
}

// No style and a style that is not a heading, such as "Body", both give plain text of 10.5. Titles
// and headings are bold, and their size falls from 17 for a title to 11 for the deep level 7.
TEST(SlideText, TextStyleByParagraphStyle) {
    struct Case {
        std::optional<std::string> style;
        float size;
        std::uint16_t font;
    };
    const Case cases[] = {
        {std::nullopt, 10.5f, kBuiltinRegular}, {"Title", 17, kBuiltinBold},    {"Heading1", 14, kBuiltinBold},
        {"Heading2", 12, kBuiltinBold},         {"Heading7", 11, kBuiltinBold}, {"Body", 10.5f, kBuiltinRegular},
    };
    for (const auto& c : cases) {
        DisplayParagraph p = slide_paragraph("x");
        p.style_id = c.style;
        const SlideTextStyle style = slide_text_style(p);
        EXPECT_EQ(style.size, c.size) << c.style.value_or("none");
        EXPECT_EQ(style.font, c.font);
    }
}

}  // namespace
}  // namespace vantorel
