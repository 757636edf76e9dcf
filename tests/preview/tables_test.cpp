/*
 * Builds small WordprocessingML table fragments as strings, reads them into display tables and
 * checks the values that come out. A fragment goes through parse_table, which gives it a root
 * element, and then through read_table together with a story context; only styled_context puts a
 * style sheet into that context. Rows repeat table-level values such as width, indent, grid and
 * cell margins, so several tests check the same value on the table and on its row. Malformed input
 * is mixed in with good input, because a bad attribute has to fall back to a default and not fail
 * the read.
 */
#include "document/display/tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "office/styles/styles.h"
#include "support/xml/xml.h"

namespace vantorel {
namespace {

// The root element binds the w prefix, so fragments can use it without declaring it. A fragment
// that does not parse is reported with its text, and an empty table is returned so that the test
// goes on without dereferencing a missing result.
XmlElement parse_table(std::string_view inner) {
    std::string text = "<w:tbl xmlns:w=\"w\">" + std::string(inner) + "</w:tbl>";
    auto root = parse_xml(text);
    EXPECT_TRUE(root) << inner;
    return root ? *root : XmlElement("w:tbl");
}

DisplayTable table_of(std::string_view inner, const StoryContext& context = new_story_context()) {
    return read_table(context, parse_table(inner));
}

// With no properties given, the w:tcPr element is left out altogether rather than written empty,
// so a plain cell() exercises the defaults. The cell holds exactly one paragraph, which later
// tests rely on when they look at the first block.
std::string cell(std::string_view tc_pr = "", std::string_view text = "x") {
    return "<w:tc>" + (tc_pr.empty() ? std::string() : "<w:tcPr>" + std::string(tc_pr) + "</w:tcPr>") +
           "<w:p><w:r><w:t>" + std::string(text) + "</w:t></w:r></w:p></w:tc>";
}

TEST(PreviewTables, PreferredWidths) {
    // Percentages are held in fiftieths of a percent: 50% is 50 * 50 = 2500, the same as a plain
    // 2500, and 12.5% is 625. 0.01% would be 0.5 and comes out as 1, not as nothing. A width
    // without a type counts as twips, even a negative one. A zero, an unreadable number (the
    // leading space in " 9000" is enough) and the types auto and nil all give the default width.
    const std::vector<std::pair<std::string, TableWidth>> cases = {
        {"<w:tblW w:type=\"pct\" w:w=\"50%\"/>", {TableWidthKind::Pct, 2500}},
        {"<w:tblW w:type=\"pct\" w:w=\"2500\"/>", {TableWidthKind::Pct, 2500}},
        {"<w:tblW w:type=\"pct\" w:w=\"12.5%\"/>", {TableWidthKind::Pct, 625}},
        {"<w:tblW w:type=\"pct\" w:w=\"0.01%\"/>", {TableWidthKind::Pct, 1}},
        {"<w:tblW w:type=\"pct\" w:w=\"half\"/>", {}},
        {"<w:tblW w:type=\"pct\"/>", {}},
        {"<w:tblW w:type=\"dxa\" w:w=\"0\"/>", {}},
        {"<w:tblW w:type=\"dxa\" w:w=\"9000\"/>", {TableWidthKind::Twips, 9000}},
        {"<w:tblW w:w=\"-20\"/>", {TableWidthKind::Twips, -20}},
        {"<w:tblW w:type=\"dxa\" w:w=\" 9000\"/>", {}},
        {"<w:tblW w:type=\"auto\" w:w=\"5000\"/>", {}},
        {"<w:tblW w:type=\"nil\" w:w=\"5000\"/>", {}},
        {"<w:tblW/>", {}},
    };
    for (const auto& [tbl_w, expected] : cases) {
        DisplayTable table = table_of("<w:tblPr>" + tbl_w + "</w:tblPr><w:tr>" + cell() + "</w:tr>");
        EXPECT_EQ(table.width, expected) << tbl_w;
        // A fatal check, since the next line indexes the first row.
        ASSERT_EQ(table.rows.size(), 1u);
        EXPECT_EQ(table.rows[0].width, expected) << tbl_w;
    }
}

// Grid is based on Base: Base gives the left margin of 115 and the indent of 50, Grid adds the
// width of 4000 and centred paragraphs. Plain stands outside that chain, so its indent of 120 and
// fixed layout show up only where the default style was applied.
constexpr std::string_view table_styles = R"(<w:styles xmlns:w="w">
<w:style w:type="table" w:styleId="Base"><w:tblPr><w:tblCellMar><w:left w:w="115" w:type="dxa"/></w:tblCellMar><w:tblInd w:w="50"/></w:tblPr></w:style>
<w:style w:type="table" w:styleId="Grid"><w:basedOn w:val="Base"/><w:tblPr><w:tblW w:w="4000" w:type="dxa"/></w:tblPr>
 <w:pPr><w:jc w:val="center"/></w:pPr></w:style>
<w:style w:type="table" w:default="1" w:styleId="Plain"><w:tblPr><w:tblInd w:w="120" w:type="dxa"/><w:tblLayout w:type="fixed"/></w:tblPr></w:style>
</w:styles>)";

StoryContext styled_context() {
    auto sheet = std::make_shared<StyleSheet>();
    resolve_styles(*sheet, *parse_xml(table_styles));
    // Names the style for tables that name none themselves; the second table of the next test gets
    // its indent and layout this way.
    sheet->default_table_style = "Plain";
    StoryContext context = new_story_context();
    context.style_sheet = sheet;
    return context;
}

TEST(PreviewTables, PropertiesAlongTheStyleChain) {
    StoryContext context = styled_context();
    DisplayTable styled = table_of(
        "<w:tblPr><w:tblStyle w:val=\"Grid\"/><w:tblCellMar><w:top w:w=\"20\"/><w:left w:w=\"x\"/></w:tblCellMar>"
        "</w:tblPr><w:tr>" +
            cell() + "</w:tr>",
        context);
    EXPECT_EQ(styled.style, "Grid");
    // The order is top, right, bottom, left. The top 20 is the table's own, the left value "x" is
    // unreadable and so leaves the 115 inherited from Base, and 108 and 0 are what remains where
    // nobody sets a side.
    EXPECT_EQ(styled.cell_margins, (CellMargins{20, 108, 0, 115}));
    EXPECT_EQ(styled.indent, 50);
    EXPECT_EQ(styled.width, (TableWidth{TableWidthKind::Twips, 4000}));
    // Plain is fixed, but a table that names a style takes nothing from the default one.
    EXPECT_FALSE(styled.fixed_layout);
    // The cell's paragraphs take the table style into account.
    const DisplayParagraph* paragraph = styled.rows.at(0).cells.at(0).blocks.at(0).paragraph();
    ASSERT_TRUE(paragraph);
    EXPECT_EQ(paragraph->format.alignment, ParagraphAlignment::Center);

    DisplayTable plain = table_of("<w:tr>" + cell() + "</w:tr>", context);
    // The default style supplies values without being recorded as the table's style.
    EXPECT_FALSE(plain.style);
    EXPECT_EQ(plain.indent, 120);
    EXPECT_TRUE(plain.fixed_layout);
    EXPECT_EQ(plain.rows.at(0).indent, 120);

    // Read without the style sheet. Start and end land in left and right, a number may carry a
    // plus sign, and the unreadable indent falls back to 0.
    DisplayTable sides = table_of(
        "<w:tblPr><w:tblCellMar><w:start w:w=\"80\"/><w:end w:w=\"90\"/><w:bottom w:w=\"+7\"/></w:tblCellMar>"
        "<w:tblInd w:w=\"bad\"/><w:tblLayout w:type=\"autofit\"/></w:tblPr>");
    EXPECT_EQ(sides.cell_margins, (CellMargins{0, 90, 7, 80}));
    EXPECT_EQ(sides.indent, 0);
    EXPECT_FALSE(sides.fixed_layout);
    EXPECT_TRUE(sides.rows.empty());
}

TEST(PreviewTables, RowsAndCells) {
    // The second and third cells of the first row, and the second and third rows, sit inside w:sdt
    // or w:customXml. Both wrappers have to be looked through with document order kept, which
    // gives four rows and three cells in the first.
    DisplayTable table = table_of(
        "<w:tblGrid><w:gridCol w:w=\"1000\"/><w:gridCol/><w:gridCol w:w=\"x\"/></w:tblGrid>"
        "<w:tr><w:trPr><w:trHeight w:val=\"400\" w:hRule=\"exact\"/><w:tblHeader/><w:cantSplit w:val=\"0\"/>"
        "<w:del w:id=\"1\"/><w:ins w:id=\"2\"/></w:trPr>" +
        cell("<w:gridSpan w:val=\"2\"/><w:vMerge w:val=\"restart\"/><w:shd w:fill=\"ffCC00\"/><w:tcW w:w=\"2000\"/>"
             "<w:cellIns w:id=\"3\"/><w:cellDel w:id=\"4\"/>") +
        "<w:sdt><w:sdtContent>" +
        cell("<w:gridSpan w:val=\"0\"/><w:vMerge/><w:shd w:fill=\"auto\"/>"
             "<w:tcW w:w=\"2500\" w:type=\"pct\"/><w:cellDel/>") +
        "</w:sdtContent></w:sdt><w:customXml>" +
        cell("<w:gridSpan w:val=\"70000\"/><w:vMerge w:val=\"continue\"/>"
             "<w:shd w:fill=\"12345\"/><w:tcW w:type=\"dxa\" w:w=\"q\"/>") +
        "</w:customXml></w:tr>"
        "<w:sdt><w:sdtContent><w:tr><w:trPr><w:trHeight w:val=\"300\" w:hRule=\"auto\"/><w:tblHeader w:val=\"TRUE\"/>"
        "<w:cantSplit w:val=\"on\"/><w:moveTo/></w:trPr>" +
        cell("", "b") +
        "</w:tr></w:sdtContent></w:sdt>"
        "<w:customXml><w:tr><w:trPr><w:trHeight w:hRule=\"exact\"/><w:ins/></w:trPr>" +
        cell("<w:gridSpan w:val=\"word\"/>") + "</w:tr></w:customXml><w:tr>" + cell() + "</w:tr>");
    // A column with a missing or unreadable width stays in the grid as 0, so the columns after it
    // keep their positions.
    EXPECT_EQ(table.grid, (std::vector<std::int32_t>{1000, 0, 0}));
    ASSERT_EQ(table.rows.size(), 4u);

    const DisplayRow& first = table.rows[0];
    // Where an element carries two revision marks, one is kept: here w:del, listed ahead of w:ins,
    // and in the first cell w:cellIns, listed ahead of w:cellDel.
    EXPECT_EQ(first.mark, RevisionMark::Deleted);
    EXPECT_EQ(first.height, (RowHeight{400, true}));
    EXPECT_TRUE(first.header);
    EXPECT_FALSE(first.cant_split);
    EXPECT_EQ(first.grid, table.grid);
    ASSERT_EQ(first.cells.size(), 3u);
    EXPECT_EQ(first.cells[0].grid_span, 2);
    EXPECT_EQ(first.cells[0].vertical_merge, VerticalMerge::Restart);
    EXPECT_EQ(first.cells[0].shading, 0xFFCC00u);
    EXPECT_EQ(first.cells[0].width, 2000);
    EXPECT_EQ(first.cells[0].mark, RevisionMark::Inserted);
    // A span of 0 is read as 1, and so are 70000 and "word" below; the oversized value is not cut
    // down to some maximum.
    EXPECT_EQ(first.cells[1].grid_span, 1);
    // A w:vMerge without a value continues the merge above, the same as an explicit "continue".
    EXPECT_EQ(first.cells[1].vertical_merge, VerticalMerge::Continue);
    EXPECT_FALSE(first.cells[1].shading);
    // Cell widths are kept in twips only, so one given as a percentage counts as absent.
    EXPECT_FALSE(first.cells[1].width);
    EXPECT_EQ(first.cells[1].mark, RevisionMark::Deleted);
    EXPECT_EQ(first.cells[2].grid_span, 1);
    EXPECT_EQ(first.cells[2].vertical_merge, VerticalMerge::Continue);
    EXPECT_FALSE(first.cells[2].shading);
    EXPECT_FALSE(first.cells[2].width);

    const DisplayRow& second = table.rows[1];
    EXPECT_EQ(second.mark, RevisionMark::MovedTo);
    EXPECT_EQ(second.height, (RowHeight{300, false}));
    // On/off values are matched with their case: "TRUE" does not switch the header on, while "on"
    // does switch cant_split on.
    EXPECT_FALSE(second.header);
    EXPECT_TRUE(second.cant_split);
    EXPECT_EQ(table.rows[2].mark, RevisionMark::Inserted);
    // An exact rule without a height value sets no height at all.
    EXPECT_FALSE(table.rows[2].height);
    EXPECT_EQ(table.rows[2].cells.at(0).grid_span, 1);
    const DisplayRow& plain = table.rows[3];
    EXPECT_EQ(plain.mark, RevisionMark::None);
    EXPECT_FALSE(plain.header);
    const DisplayCell& bare = plain.cells.at(0);
    // The blocks are copied from the cell under test, so this compares the remaining fields with
    // their defaults.
    EXPECT_EQ(bare, (DisplayCell{bare.blocks, std::nullopt, std::nullopt, 1, VerticalMerge::None, RevisionMark::None}));
}

TEST(PreviewTables, NestedTablesKeepTheirOwnValues) {
    DisplayTable outer = table_of(
        "<w:tblPr><w:tblStyle w:val=\"Outer\"/><w:tblCellMar><w:left w:w=\"5\"/></w:tblCellMar></w:tblPr>"
        "<w:tblGrid><w:gridCol w:w=\"9000\"/></w:tblGrid><w:tr><w:tc><w:p><w:r><w:t>before</w:t></w:r></w:p>"
        "<w:tbl><w:tblGrid><w:gridCol w:w=\"100\"/><w:gridCol w:w=\"200\"/></w:tblGrid><w:tr>" +
        cell("", "inner") + "</w:tr></w:tbl></w:tc></w:tr>");
    const DisplayCell& cell0 = outer.rows.at(0).cells.at(0);
    ASSERT_EQ(cell0.blocks.size(), 2u);
    // The paragraph "before" is block 0, which puts the nested table at index 1.
    const DisplayTable* inner = cell0.blocks[1].table();
    ASSERT_TRUE(inner);
    EXPECT_FALSE(inner->style);
    EXPECT_EQ(inner->grid, (std::vector<std::int32_t>{100, 200}));
    EXPECT_EQ(inner->rows.at(0).grid, inner->grid);
    // The outer table's left margin of 5 must not leak inward; the nested table starts again from
    // the defaults.
    EXPECT_EQ(inner->rows.at(0).cell_margins, CellMargins{});
    EXPECT_EQ(outer.rows.at(0).cell_margins.left, 5);
    EXPECT_TRUE(table_of("<w:tr/>").grid.empty());
}

TEST(PreviewTables, DeepNestingIsCutOff) {
    // Far deeper than any real document: must neither overflow nor crash.
    std::string xml;
    constexpr int depth = 5000;
    for (int i = 0; i < depth; ++i) xml += "<w:tr><w:tc><w:tbl>";
    for (int i = 0; i < depth; ++i) xml += "</w:tbl></w:tc></w:tr>";
    DisplayTable table = table_of(xml);
    std::size_t levels = 0;
    const DisplayTable* current = &table;
    // Follows the first block of the first cell of the first row. table() gives null for a block
    // that is not a table, which ends the walk as an empty table does.
    while (current && !current->rows.empty() && !current->rows[0].cells.empty() &&
           !current->rows[0].cells[0].blocks.empty()) {
        current = current->rows[0].cells[0].blocks[0].table();
        ++levels;
    }
    // The lower bound shows that moderate nesting survives the cut. It also catches a failed
    // parse, which would give an empty table and 0 levels.
    EXPECT_GT(levels, 10u);
    EXPECT_LE(levels, max_block_depth);
}

}  // namespace
}  // namespace vantorel
