// The issues table as a workbook of one sheet: a frozen, filtered header
// row, one row per issue, fixed widths, A4 landscape with the header row
// printed on every page. Every text is an inline string.

#include <fmt/format.h>

#include "office/package/package.h"
#include "outputs/issue_table/table.h"
#include "outputs/key_changes/word_package.h"
#include "support/base/utf8.h"
#include "support/xml/xml.h"

namespace vantorel {

namespace {

// Column widths in characters, by column kind.
constexpr std::array<int, kTableColumnCount> kSheetWidths = {8, 19, 19, 21, 42, 42, 42, 18, 13, 14, 16, 16, 16, 48};

// A cell holds at most 32767 characters; longer texts are cut well inside that.
constexpr std::size_t kCellCharacters = 32000;

// These numbers are zero-based positions in the cellXfs list that styles_part writes: 1 is the
// bold filled header, 2 the wrapped text, 3 the left-aligned number. Entry 0 is the default look
// and is not used by name. Reordering the xf entries means changing these too.
constexpr int kHeaderStyle = 1;
constexpr int kTextStyle = 2;
constexpr int kNumberStyle = 3;

// The column counts from 0 and the row from 1, so column 0 in row 1 is written as A1. The text is
// cut before it goes through xml_text, so the cut cannot fall inside something xml_text has
// written. The xml:space attribute keeps leading and trailing spaces.
std::string inline_string_cell(std::size_t column, std::size_t row, int style, std::string_view text) {
    // The limit is in characters but substr counts bytes, so it is turned into a byte length
    // first.
    const std::string_view cut = text.substr(0, utf8_prefix_bytes(text, kCellCharacters));
    return fmt::format("<c r=\"{}{}\" s=\"{}\" t=\"inlineStr\"><is><t xml:space=\"preserve\">{}</t></is></c>",
                       column_letters(column), row, style, xml_text(cut));
}

// The fontId, fillId and borderId values are positions in the lists above them, and each count
// attribute has to match its list. Spreadsheet programs keep the first two fills, none and
// gray125, for themselves, so the header colour has to come third, as fillId 2.
std::string styles_part() {
    return fmt::format(
        "{}<styleSheet xmlns=\"{}\">"
        "<fonts count=\"2\"><font><sz val=\"10\"/><name val=\"Calibri\"/><family val=\"2\"/></font>"
        "<font><b/><sz val=\"10\"/><name val=\"Calibri\"/><family val=\"2\"/></font></fonts>"
        "<fills count=\"3\"><fill><patternFill patternType=\"none\"/></fill>"
        "<fill><patternFill patternType=\"gray125\"/></fill>"
        "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFD9E2F3\"/><bgColor indexed=\"64\"/></patternFill>"
        "</fill></fills>"
        "<borders count=\"2\"><border><left/><right/><top/><bottom/><diagonal/></border>"
        "<border><left style=\"thin\"><color rgb=\"FFBFBFBF\"/></left><right style=\"thin\"><color rgb=\"FFBFBFBF\"/>"
        "</right><top style=\"thin\"><color rgb=\"FFBFBFBF\"/></top><bottom style=\"thin\"><color rgb=\"FFBFBFBF\"/>"
        "</bottom><diagonal/></border></borders>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
        "<cellXfs count=\"4\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
        "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"2\" borderId=\"1\" xfId=\"0\" applyFont=\"1\" applyFill=\"1\" "
        "applyBorder=\"1\" applyAlignment=\"1\"><alignment vertical=\"top\" wrapText=\"1\"/></xf>"
        "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"1\" xfId=\"0\" applyBorder=\"1\" "
        "applyAlignment=\"1\"><alignment vertical=\"top\" wrapText=\"1\"/></xf>"
        "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"1\" xfId=\"0\" applyBorder=\"1\" "
        "applyAlignment=\"1\"><alignment horizontal=\"left\" vertical=\"top\"/></xf></cellXfs>"
        "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
        "</styleSheet>",
        kExportXmlDeclaration, kSpreadsheetMainNamespace);
}

}  // namespace

// Letters have no zero digit, so each round works on n - 1. Position 0 gives A and 25 gives Z; for
// 26, n starts at 27, yields A, becomes 1 and yields A again, making AA. Digits come out last
// first, hence the insert at the front.
std::string column_letters(std::size_t position) {
    std::string letters;
    for (std::size_t n = position + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), char('A' + (n - 1) % 26));
    return letters;
}

Result<std::string> issue_table_xlsx(const IssueTable& table) {
    const std::vector<TableColumn> columns = visible_columns(table, true);
    // With no visible columns the range falls back to column A; size() - 1 would otherwise wrap
    // round to a huge position.
    const std::string last_column = column_letters(columns.empty() ? 0 : columns.size() - 1);
    // Row 1 is the header, so three issues end at row 4.
    const std::size_t last_row = table.rows.size() + 1;
    const std::string range = fmt::format("A1:{}{}", last_column, last_row);
    // Passed through xml_text once here, because the workbook part below puts it both in an
    // attribute and in element text.
    const std::string sheet_name = xml_text(layout_title(table.layout));

    // The worksheet schema fixes the order of these elements: dimension, sheetViews,
    // sheetFormatPr, cols, sheetData, autoFilter, pageMargins, pageSetup. A new element has to go
    // in at its own place, not just at the end.
    std::string sheet = fmt::format(
        "{}<worksheet xmlns=\"{}\" xmlns:r=\"{}\"><dimension ref=\"{}\"/>"
        "<sheetViews><sheetView workbookViewId=\"0\"><pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" "
        "state=\"frozen\"/></sheetView></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/><cols>",
        kExportXmlDeclaration, kSpreadsheetMainNamespace, kDocumentRelationshipsNamespace, range);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // The width is looked up by the kind of column, not by its position, so leaving out a
        // column does not shift the widths of those after it. The min and max attributes count
        // from 1.
        fmt::format_to(std::back_inserter(sheet), "<col min=\"{0}\" max=\"{0}\" width=\"{1}\" customWidth=\"1\"/>",
                       i + 1, kSheetWidths[static_cast<std::size_t>(columns[i])]);
    }
    sheet += "</cols><sheetData><row r=\"1\">";
    for (std::size_t i = 0; i < columns.size(); ++i)
        sheet += inline_string_cell(i, 1, kHeaderStyle, column_heading(columns[i], table.layout));
    sheet += "</row>";
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const IssueRow& row = table.rows[r];
        // Issue 0 sits in sheet row 2, below the header.
        const std::size_t number = r + 2;
        fmt::format_to(std::back_inserter(sheet), "<row r=\"{}\">", number);
        for (std::size_t i = 0; i < columns.size(); ++i) {
            // A nonzero id is written as a real number, so the sheet sorts and filters it by
            // value: 9 comes before 10. An id of 0 falls through to the text path.
            if (columns[i] == TableColumn::Number && row.id != 0) {
                fmt::format_to(std::back_inserter(sheet), "<c r=\"{}{}\" s=\"{}\"><v>{}</v></c>", column_letters(i),
                               number, kNumberStyle, row.id);
                continue;
            }
            const std::string& text = row.text(columns[i]);
            // An empty text writes no cell at all. The others still land correctly because each
            // cell carries its own reference.
            if (!text.empty()) sheet += inline_string_cell(i, number, kTextStyle, text);
        }
        sheet += "</row>";
    }
    fmt::format_to(std::back_inserter(sheet),
                   "</sheetData><autoFilter ref=\"{}\"/>"
                   "<pageMargins left=\"0.5\" right=\"0.5\" top=\"0.6\" bottom=\"0.6\" header=\"0.3\" footer=\"0.3\"/>"
                   "<pageSetup paperSize=\"9\" orientation=\"landscape\"/></worksheet>",
                   range);

    std::vector<Part> parts;
    // Each part of the package needs a content type, either by extension or by an override for its
    // path. A part added below needs its entry here, with a leading slash in the name.
    parts.push_back(
        {"[Content_Types].xml",
         fmt::format(
             "{}<Types xmlns=\"{}\">"
             "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
             "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
             "<Override PartName=\"/xl/workbook.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
             "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
             "<Override PartName=\"/xl/styles.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
             "<Override PartName=\"/docProps/core.xml\" ContentType=\"{}\"/></Types>",
             kExportXmlDeclaration, kContentTypesNamespace, kCorePropertiesContentType)});
    // Readers start from this part: it leads from the package to the workbook and the core
    // properties.
    parts.push_back({"_rels/.rels", fmt::format("{}<Relationships xmlns=\"{}\">"
                                                "<Relationship Id=\"rId1\" Type=\"{}\" Target=\"xl/workbook.xml\"/>"
                                                "<Relationship Id=\"rId2\" Type=\"{}\" Target=\"docProps/core.xml\"/>"
                                                "</Relationships>",
                                                kExportXmlDeclaration, kPackageRelationshipsNamespace,
                                                kOfficeDocumentRelationship, kCorePropertiesRelationship)});
    // The sheet's r:id has to match rId1 in the workbook's relationships below. The localSheetId
    // counts sheets from 0 although sheetId is 1. In the format string the dollar signs are
    // literal, so column N and row 4 give $A$1:$N$4, the same area as the autoFilter range. Excel
    // keeps the hidden _FilterDatabase name alongside a filter.
    parts.push_back(
        {"xl/workbook.xml",
         fmt::format("{0}<workbook xmlns=\"{1}\" xmlns:r=\"{2}\"><bookViews><workbookView/></bookViews>"
                     "<sheets><sheet name=\"{3}\" sheetId=\"1\" r:id=\"rId1\"/></sheets><definedNames>"
                     "<definedName name=\"_xlnm._FilterDatabase\" localSheetId=\"0\" hidden=\"1\">'{3}'!$A$1:${4}${5}"
                     "</definedName><definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">'{3}'!$1:$1"
                     "</definedName></definedNames></workbook>",
                     kExportXmlDeclaration, kSpreadsheetMainNamespace, kDocumentRelationshipsNamespace, sheet_name,
                     last_column, last_row)});
    // Targets here are relative to the xl folder, unlike those in _rels/.rels, which start from
    // the package root.
    parts.push_back({"xl/_rels/workbook.xml.rels",
                     fmt::format("{}<Relationships xmlns=\"{}\">"
                                 "<Relationship Id=\"rId1\" Type=\"{}\" Target=\"worksheets/sheet1.xml\"/>"
                                 "<Relationship Id=\"rId2\" Type=\"{}\" Target=\"styles.xml\"/>"
                                 "</Relationships>",
                                 kExportXmlDeclaration, kPackageRelationshipsNamespace, kWorksheetRelationship,
                                 kStylesRelationship)});
    // The sheet text is moved out here, so it must not be used after this point.
    parts.push_back({"xl/worksheets/sheet1.xml", std::move(sheet)});
    parts.push_back({"xl/styles.xml", styles_part()});
    parts.push_back({"docProps/core.xml", core_properties_part(table.title)});
    return package_bytes(Package{std::move(parts)});
}

}  // namespace vantorel
