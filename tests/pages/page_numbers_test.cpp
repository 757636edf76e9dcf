/*
 * Checks which page a piece of text is on and which section and page each displayed row belongs
 * to. The first tests turn breaks inside a paragraph into page starts, then use those to find the
 * page of a change in a paragraph or table row. The second half builds a comparison view and a
 * list of shown rows with gaps, and checks the entry that assign_row_sections returns for each.
 * That entry depends on the rows before it, since paragraph numbers and the last page are carried
 * forward. Page 0 stands for an unknown page.
 */
#include "document/pages/page_numbers.h"
#include "document/pages/row_sections.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantorel {
namespace {

// The page is the one on which the paragraph begins; page starts inside it count up from there.
DisplayParagraph paragraph(std::vector<DisplayRun> runs, std::vector<BreakMark> breaks, std::uint32_t page) {
    DisplayParagraph p;
    p.runs = std::move(runs);
    p.breaks = std::move(breaks);
    p.page = page;
    return p;
}

DisplayRun run(std::string text, RevisionMark mark = RevisionMark::None) {
    return DisplayRun{std::move(text), false, mark};
}

TEST(PageNumbersTest, PageStartsInsideParagraphs) {
    struct Case {
        const char* name;
        DisplayParagraph p;
        std::vector<PageStart> starts;
    };
    const std::string text(30, 'x');
    // A page break starts the next page one byte after itself, a rendered break at its own offset:
    // a break at 10 gives {11, 4} from page 3. A rendered break that follows a page break with no
    // kept text between them describes the same page start and is passed over. This works once per
    // page break, so of two rendered breaks at 11 the second gives page 5. In the case with
    // removed text, "gone" fills bytes 11 to 14, so the break at 15 still counts as directly
    // following.
    std::vector<Case> cases = {
        {"page break followed at once by a rendered break",
         paragraph({run(text)}, {{10, BreakKind::Page, true}, {11, BreakKind::RenderedPage, true}}, 3),
         {{11, 4}}},
        {"rendered break at 0 is already counted", paragraph({run(text)}, {{0, BreakKind::RenderedPage, true}}, 2), {}},
        {"rendered break inside the text", paragraph({run(text)}, {{20, BreakKind::RenderedPage, true}}, 2), {{20, 3}}},
        {"page break in deleted text",
         paragraph({run("abc"), run(text, RevisionMark::Deleted)}, {{5, BreakKind::Page, false}}, 1),
         {}},
        {"line and column breaks start no page",
         paragraph({run(text)}, {{3, BreakKind::Line, true}, {6, BreakKind::Column, true}}, 1),
         {}},
        {"text between a page break and a rendered break",
         paragraph({run(text)}, {{10, BreakKind::Page, true}, {15, BreakKind::RenderedPage, true}}, 3),
         {{11, 4}, {15, 5}}},
        {"only removed text between them",
         paragraph({run("0123456789\n"), run("gone", RevisionMark::Deleted), run("kept")},
                   {{10, BreakKind::Page, true}, {15, BreakKind::RenderedPage, true}}, 3),
         {{11, 4}}},
        {"a passed-over rendered break clears the page break",
         paragraph(
             {run(text)},
             {{10, BreakKind::Page, true}, {11, BreakKind::RenderedPage, true}, {11, BreakKind::RenderedPage, true}},
             3),
         {{11, 4}, {11, 5}}},
        {"two page breaks",
         paragraph({run(text)}, {{4, BreakKind::Page, true}, {9, BreakKind::Page, true}}, 7),
         {{5, 8}, {10, 9}}},
    };
    for (const auto& c : cases) EXPECT_EQ(paragraph_page_starts(c.p), c.starts) << c.name;
}

TEST(PageNumbersTest, PageOfTheFirstChange) {
    // Page 3, a page break at 10: a change after it is on page 4.
    const std::vector<BreakMark> breaks{{10, BreakKind::Page, true}};
    // The first run has 14 bytes and page 4 begins at byte 11, so the insertion at 14 is on page
    // 4.
    EXPECT_EQ(first_change_page(paragraph({run("0123456789\nabc"), run("new", RevisionMark::Inserted)}, breaks, 3)),
              4u);
    EXPECT_EQ(first_change_page(paragraph({run("new", RevisionMark::Inserted), run("456789\nabc")}, breaks, 3)), 3u);
    // With no change at all the answer is the paragraph's own first page.
    EXPECT_EQ(first_change_page(paragraph({run("0123456789\nabc")}, breaks, 3)), 3u);
    EXPECT_EQ(first_change_page(paragraph({run("x", RevisionMark::Inserted)}, {}, 0)), 0u);
    // A changed run that begins with two line feeds: the position is two bytes in.
    EXPECT_EQ(first_change_page(paragraph({run("012345678"), run("\n\nnew", RevisionMark::Inserted)}, breaks, 3)), 4u);
    // The run begins at 8 and its text at 10, one byte short of the page start at 11. In the line
    // above, the same run begins at 9 and its text lands exactly on 11.
    EXPECT_EQ(first_change_page(paragraph({run("01234567"), run("\n\nnew", RevisionMark::Inserted)}, breaks, 3)), 3u);
    // A formatting change counts.
    DisplayParagraph formatted = paragraph({run("0123456789\nabc"), run("b")}, breaks, 3);
    formatted.runs[1].formatting_changed = true;
    EXPECT_EQ(first_change_page(formatted), 4u);
}

TEST(PageNumbersTest, PageOfARowChange) {
    DisplayRow row;
    DisplayCell a, b;
    a.blocks = {DisplayBlock(paragraph({run("same")}, {}, 5))};
    // Page 6 begins at byte 2, just where the inserted run starts. The unchanged first cell, on
    // page 5, must not decide the result.
    b.blocks = {
        DisplayBlock(paragraph({run("x\n"), run("new", RevisionMark::Inserted)}, {{1, BreakKind::Page, true}}, 5))};
    row.cells = {a, b};
    EXPECT_EQ(change_page(row), 6u);
    // No changed paragraph with a page: the first known page.
    row.cells[1].blocks = {DisplayBlock(paragraph({run("same")}, {}, 5))};
    // The mark is on the row itself, so no paragraph in it counts as changed and the search falls
    // back to a known page.
    row.mark = RevisionMark::Inserted;
    EXPECT_EQ(change_page(row), 5u);
    for (auto& cell : row.cells) cell.blocks[0].paragraph()->page = 0;
    EXPECT_EQ(change_page(row), std::nullopt);
    row.cells.clear();
    EXPECT_EQ(change_page(row), std::nullopt);
    // An unknown page gives no value here, whereas first_change_page returns 0 for it.
    EXPECT_EQ(change_page(paragraph({run("new", RevisionMark::Inserted)}, {}, 0)), std::nullopt);
}

// --- Row sections ---

ViewRow paragraph_row(std::uint32_t page, std::vector<BreakMark> breaks = {}) {
    // The text is 20 bytes long, so breaks passed in should lie below that.
    return ViewRow{ViewRow::Paragraph{paragraph({run(std::string(20, 'x'))}, std::move(breaks), page)}};
}

// Adds cells times paragraphs_per_cell paragraphs to the count, which is what shifts the numbers
// of the rows behind it.
ViewRow table_row(std::size_t cells, std::size_t paragraphs_per_cell, std::uint32_t page) {
    DisplayRow row;
    for (std::size_t c = 0; c < cells; ++c) {
        DisplayCell cell;
        for (std::size_t p = 0; p < paragraphs_per_cell; ++p) cell.blocks.emplace_back(paragraph({run("c")}, {}, page));
        row.cells.push_back(std::move(cell));
    }
    return ViewRow{ViewRow::TableRow{std::move(row)}};
}

ShownRow shown(std::size_t index) { return ShownRow{ShownRow::Row{index}}; }
ShownRow gap(std::size_t count) { return ShownRow{ShownRow::Gap{count}}; }

// Shows each row once, in order and without gaps, so result i belongs to view row i.
std::vector<ShownRow> all_rows(const ComparisonView& view) {
    std::vector<ShownRow> rows;
    for (std::size_t i = 0; i < view.rows.size(); ++i) rows.push_back(shown(i));
    return rows;
}

// The index is that of the section's last paragraph, itself included. No value means that the
// section runs to the end.
SectionLayout ending_at(std::optional<std::size_t> last) {
    SectionLayout s;
    s.last_paragraph = last;
    return s;
}

TEST(RowSectionsTest, SectionsByFirstParagraph) {
    ComparisonView view;
    // One paragraph per row makes the row number equal to the paragraph number: rows 0 to 4 are in
    // section 0, 5 to 9 in section 1, and 10 and 11 in section 2.
    for (int i = 0; i < 12; ++i) view.rows.push_back(paragraph_row(1));
    const std::vector<SectionLayout> sections{ending_at(4), ending_at(9), ending_at(std::nullopt)};
    const auto result = assign_row_sections(view, all_rows(view), sections);
    ASSERT_EQ(result.size(), 12u);
    for (std::size_t i = 0; i < 12; ++i) {
        const std::size_t expected = i <= 4 ? 0 : i <= 9 ? 1 : 2;
        EXPECT_EQ(result[i].section, expected) << i;
        EXPECT_EQ(result[i].in_body, 1u);
        // The first row has no predecessor and reports section 0. Row 5 is the first whose own
        // section, 1, differs from the previous one, 0.
        EXPECT_EQ(result[i].previous_section, i == 0 ? 0 : (i - 1 <= 4 ? 0 : i - 1 <= 9 ? 1 : 2)) << i;
    }
    EXPECT_TRUE(result.front().first_body_row);
    EXPECT_TRUE(result.back().last_body_row);
    EXPECT_FALSE(result[1].first_body_row || result[1].last_body_row);

    // One section without an end: all in 0; no sections: the no-section value.
    EXPECT_EQ(assign_row_sections(view, all_rows(view), {ending_at(std::nullopt)})[11].section, 0u);
    EXPECT_EQ(assign_row_sections(view, all_rows(view), {})[3].section, kNoSection);
}

TEST(RowSectionsTest, TableRowsCountTheirParagraphsAndPages) {
    ComparisonView view;
    // Paragraph 0 is the first row, the table row holds 1 to 6 and the next row is 7. Section 0
    // ends at 6, so the boundary falls right after the table.
    view.rows = {paragraph_row(3, {{5, BreakKind::Page, true}}), table_row(2, 3, 0), paragraph_row(0),
                 ViewRow{ViewRow::Title{"Footnotes"}}, paragraph_row(9)};
    const std::vector<SectionLayout> sections{ending_at(6), ending_at(std::nullopt)};
    const std::vector<ShownRow> rows{shown(0), gap(4), shown(1), shown(2), shown(3), shown(4)};
    const auto result = assign_row_sections(view, rows, sections);
    ASSERT_EQ(result.size(), 6u);
    // A paragraph on page 3 with one page start: its last page is 4.
    EXPECT_EQ(result[0].first_page, 3u);
    EXPECT_EQ(result[0].page_starts, (std::vector<PageStart>{{6, 4}}));
    // The gap keeps the values of the row before it.
    EXPECT_EQ(result[1].in_body, 0u);
    EXPECT_EQ(result[1].previous_last_page, 4u);
    EXPECT_EQ(result[1].section, 0u);
    // A table row whose paragraphs have no page takes the last page.
    EXPECT_EQ(result[2].first_page, 4u);
    // The gap has no page of its own, so the last page of the row before it, 4, is carried across.
    EXPECT_EQ(result[2].previous_last_page, 4u);
    EXPECT_TRUE(result[2].page_starts.empty());
    EXPECT_EQ(result[2].section, 0u);
    // After a paragraph row and a table row of six paragraphs, the next row's first paragraph is 7.
    EXPECT_EQ(result[3].section, 1u);
    EXPECT_EQ(result[3].first_page, 1u);  // page 0 begins on page 1
    EXPECT_EQ(result[3].previous_section, 0u);
    // The title ends the body, so the row before it is the last body row although more rows
    // follow.
    EXPECT_TRUE(result[3].last_body_row);
    // The title and the rows of other stories are outside the body.
    for (std::size_t i : {4u, 5u}) {
        EXPECT_EQ(result[i].in_body, 0u);
        EXPECT_EQ(result[i].section, 0u);
        EXPECT_EQ(result[i].previous_section, 1u);
        // The carried values stay those of the last body row; page 9 of the row after the title
        // does not replace them.
        EXPECT_EQ(result[i].previous_last_page, 1u);
        EXPECT_FALSE(result[i].first_body_row || result[i].last_body_row);
    }
}

TEST(RowSectionsTest, ListsWithoutOrWithOneBodyRow) {
    ComparisonView view;
    view.rows = {paragraph_row(2), ViewRow{ViewRow::Title{"Endnotes"}}, paragraph_row(0)};
    // The only body row is hidden in the gap, and the paragraph after the title is not in the
    // body, so no entry may be marked first or last.
    const auto none = assign_row_sections(view, {gap(1), shown(1), shown(2)}, {ending_at(std::nullopt)});
    for (const auto& entry : none) {
        EXPECT_EQ(entry.in_body, 0u);
        EXPECT_FALSE(entry.first_body_row || entry.last_body_row);
    }
    const auto one = assign_row_sections(view, {shown(0)}, {});
    ASSERT_EQ(one.size(), 1u);
    // A single body row is both first and last, even when there are no sections.
    EXPECT_TRUE(one[0].first_body_row && one[0].last_body_row);
    EXPECT_EQ(one[0].first_page, 2u);
}

}  // namespace
}  // namespace vantorel
