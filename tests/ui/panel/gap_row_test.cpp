// The gap rows of a comparison shown with its changes only, and the header
// strip of the side-by-side layout.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/view/shown.h"
#include "fixture.h"
#include "ui/window/panel/gap_row.h"

namespace vantorel {
namespace {

TEST(GapRow, CountsAndWords) {
    const PanelPalette palette = test::light_palette();
    const struct {
        std::size_t hidden;
        const char* label;
    } cases[] = {{1, "1 unchanged paragraph"}, {12, "12 unchanged paragraphs"}, {0, "0 unchanged paragraphs"}};
    for (const auto& c : cases) {
        const GapRow row = render_gap_row(c.hidden, palette);
        EXPECT_EQ(row.label, c.label);
        EXPECT_EQ(row.hidden, c.hidden);
        EXPECT_EQ(row.text_colour, palette.muted_text);
        EXPECT_EQ(row.rule_colour, palette.divider);
    }
    // The label starts where the rows' text does, beside the marker column.
    EXPECT_EQ(GapRow::kPaddingLeft, 22);
}

// Only the changes shown: each run of unchanged rows beyond the one row of
// context on either side of a change becomes one counted gap.
TEST(GapRow, GapsOfAComparison) {
    std::string original;
    std::string revised;
    for (int i = 1; i <= 20; ++i) {
        const std::string text = "Paragraph number " + std::to_string(i) + " of the agreement.";
        original += test::p(text);
        // Paragraphs 4 and 7 change; 19 is new after 18.
        if (i == 4 || i == 7)
            revised += test::p("Paragraph number " + std::to_string(i) + " of the amended agreement.");
        else
            revised += test::p(text);
        if (i == 18) revised += test::p("A paragraph inserted late.");
    }
    const test::Comparison comparison = test::compare_documents(test::docx(original), test::docx(revised));
    ASSERT_EQ(comparison.view.rows.size(), 21u);
    const std::vector<ShownRow> shown = visible_rows(comparison.view, true, {}, true, {});
    const PanelPalette palette = test::light_palette();

    // Row by row: a view row's index, or a gap's label.
    std::vector<std::string> items;
    for (const ShownRow& item : shown) {
        if (const ShownRow::Gap* gap = item.as_gap())
            items.push_back(render_gap_row(gap->count, palette).label);
        else
            items.push_back(std::to_string(item.as_row()->index));
    }
    const std::vector<std::string> expected = {
        "2 unchanged paragraphs",  // rows 0 and 1
        "2",
        "3",
        "4",  // the change in row 3 with its neighbours
        "5",
        "6",
        "7",                       // the change in row 6, its context touching the one before
        "9 unchanged paragraphs",  // rows 8 to 16
        "17",
        "18",
        "19",                     // the insertion in row 18
        "1 unchanged paragraph",  // row 20
    };
    EXPECT_EQ(items, expected);
}

TEST(ColumnHeaders, TitlesNamesAndTheirColours) {
    const PanelPalette palette = test::dark_palette();
    const ColumnHeaders headers = column_headers("draft-1.docx", std::nullopt, palette);
    EXPECT_EQ(headers.original.title, "Original");
    EXPECT_EQ(headers.original.name, "draft-1.docx");
    EXPECT_EQ(headers.revised.title, "Revised");
    EXPECT_EQ(headers.revised.name, std::nullopt);  // a slot without a path: the title alone
    for (const HeaderCell* cell : {&headers.original, &headers.revised}) {
        EXPECT_EQ(cell->title_colour, palette.text);
        EXPECT_EQ(cell->name_colour, palette.muted_text);
    }
    EXPECT_EQ(headers.divider, palette.divider);
    // The strip keeps the rows' marker column and divider in line.
    EXPECT_EQ(ColumnHeaders::kLeadingSpace, 22);
    EXPECT_EQ(ColumnHeaders::kDividerWidth, 1);
    EXPECT_EQ(ColumnHeaders::kTrailingSpace, 12);
}

}  // namespace
}  // namespace vantorel
