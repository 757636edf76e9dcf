// The issues table as a landscape A4 Word document: the title, the
// subtitle and one table whose header row repeats on every page.

#include <fmt/format.h>

#include "outputs/issue_table/table.h"
#include "outputs/key_changes/word_package.h"
#include "support/base/text_rules.h"
#include "support/xml/xml.h"

namespace vantorel {

namespace {

// A4 landscape less two margins of 850 twips.
constexpr std::uint32_t kTextWidth = 15138;

// Makes one run per line, each after the first opening with a break: "a\nb" gives a run with "a"
// and a run with a break and "b". Carriage returns at a line's end are dropped, so CRLF text gives
// no stray characters. Empty text still gives one empty run.
std::string text_runs(std::string_view text, bool bold) {
    std::string out;
    bool first = true;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        while (line.ends_with('\r')) line.remove_suffix(1);
        out += "<w:r>";
        // Run properties must be the first child of the run, so they go in before the break.
        if (bold) out += "<w:rPr><w:b/></w:rPr>";
        if (!first) out += "<w:br/>";
        fmt::format_to(std::back_inserter(out), "<w:t xml:space=\"preserve\">{}</w:t></w:r>", xml_text(line));
        first = false;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return out;
}

// The style id is written unescaped and must be one defined in table_styles_part; the text is
// escaped in text_runs.
std::string styled_paragraph(std::string_view style, std::string_view text) {
    return fmt::format("<w:p><w:pPr><w:pStyle w:val=\"{}\"/></w:pPr>{}</w:p>", style, text_runs(text, false));
}

// A blank line starts a new paragraph and a single line feed a break within it: "a\n\nb\nc" gives
// two paragraphs, the second with a break. The loop runs at least once, so an empty text still
// yields the paragraph that Word requires in every cell.
std::string table_cell(std::uint32_t width, bool header, std::string_view text) {
    std::string out = fmt::format("<w:tc><w:tcPr><w:tcW w:w=\"{}\" w:type=\"dxa\"/>", width);
    if (header) out += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"D9E2F3\"/>";
    out += "</w:tcPr>";
    const std::string trimmed = trim_whitespace(text);
    for (std::size_t start = 0;;) {
        const std::size_t end = trimmed.find("\n\n", start);
        // Trimming each piece absorbs an odd line feed: in "a\n\n\nb" the second piece is "\nb"
        // and becomes "b".
        const std::string piece = trim_whitespace(
            std::string_view(trimmed).substr(start, end == std::string::npos ? std::string::npos : end - start));
        out += "<w:p><w:pPr><w:pStyle w:val=\"TableText\"/></w:pPr>" + text_runs(piece, header) + "</w:p>";
        if (end == std::string::npos) break;
        start = end + 2;
    }
    out += "</w:tc>";
    return out;
}

// Word measures these in half points, so 20 is 10 points. The second element sets the same size
// for complex scripts, which ignore the first.
std::string size(int half_points) { return fmt::format("<w:sz w:val=\"{0}\"/><w:szCs w:val=\"{0}\"/>", half_points); }

// Defines every style id the document body refers to: Title, Subtitle, Normal, TableText and
// IssuesTable. An id renamed here must be renamed where it is used, or Word falls back to the
// default style.
std::string table_styles_part() {
    std::string out = fmt::format(
        "{}<w:styles xmlns:w=\"{}\"><w:docDefaults><w:rPrDefault><w:rPr>"
        "<w:rFonts w:ascii=\"Calibri\" w:hAnsi=\"Calibri\" w:eastAsia=\"Calibri\" w:cs=\"Calibri\"/>"
        "{}<w:lang w:val=\"en-GB\"/></w:rPr></w:rPrDefault>"
        "<w:pPrDefault><w:pPr><w:spacing w:after=\"120\" w:line=\"259\" w:lineRule=\"auto\"/></w:pPr></w:pPrDefault>"
        "</w:docDefaults>",
        kExportXmlDeclaration, kWordMainNamespace, size(20));
    out +=
        "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/><w:qFormat/>"
        "</w:style>";
    out +=
        "<w:style w:type=\"paragraph\" w:styleId=\"Title\"><w:name w:val=\"Title\"/><w:basedOn w:val=\"Normal\"/>"
        "<w:next w:val=\"Normal\"/><w:qFormat/><w:pPr><w:spacing w:after=\"60\"/></w:pPr><w:rPr><w:b/>" +
        size(32) + "</w:rPr></w:style>";
    out +=
        "<w:style w:type=\"paragraph\" w:styleId=\"Subtitle\"><w:name w:val=\"Subtitle\"/>"
        "<w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:qFormat/><w:pPr><w:spacing w:after=\"240\"/>"
        "</w:pPr><w:rPr><w:color w:val=\"595959\"/></w:rPr></w:style>";
    out +=
        "<w:style w:type=\"paragraph\" w:styleId=\"TableText\"><w:name w:val=\"Table Text\"/>"
        "<w:basedOn w:val=\"Normal\"/><w:qFormat/><w:pPr>"
        "<w:spacing w:before=\"20\" w:after=\"60\" w:line=\"240\" w:lineRule=\"auto\"/></w:pPr><w:rPr>" +
        size(18) + "</w:rPr></w:style>";
    out +=
        "<w:style w:type=\"table\" w:default=\"1\" w:styleId=\"TableNormal\"><w:name w:val=\"Normal Table\"/>"
        "<w:uiPriority w:val=\"99\"/><w:semiHidden/><w:tblPr><w:tblInd w:w=\"0\" w:type=\"dxa\"/><w:tblCellMar>"
        "<w:top w:w=\"0\" w:type=\"dxa\"/><w:left w:w=\"108\" w:type=\"dxa\"/>"
        "<w:bottom w:w=\"0\" w:type=\"dxa\"/><w:right w:w=\"108\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr>"
        "</w:style>";
    // Based on TableNormal but with its own cell margins, 40 twips above and below and 85 at the
    // sides, in place of 0 and 108.
    out +=
        "<w:style w:type=\"table\" w:styleId=\"IssuesTable\"><w:name w:val=\"Issues Table\"/>"
        "<w:basedOn w:val=\"TableNormal\"/><w:tblPr><w:tblBorders>";
    // The schema fixes this order of the border elements. Border sizes are in eighths of a point,
    // so 4 is a half-point line.
    for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"})
        out += fmt::format("<w:{} w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"808080\"/>", side);
    out +=
        "</w:tblBorders><w:tblCellMar><w:top w:w=\"40\" w:type=\"dxa\"/><w:left w:w=\"85\" w:type=\"dxa\"/>"
        "<w:bottom w:w=\"40\" w:type=\"dxa\"/><w:right w:w=\"85\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr>"
        "</w:style></w:styles>";
    return out;
}

}  // namespace

Result<std::string> issue_table_docx(const IssueTable& table) {
    std::string body = styled_paragraph("Title", table.title);
    if (!table.subtitle.empty()) body += styled_paragraph("Subtitle", table.subtitle);

    // Passing false keeps Raised, Closed and Changes out of the Word document. The grid, the
    // header and the rows all walk this one list, which keeps their cell counts equal.
    const std::vector<TableColumn> columns = visible_columns(table, false);
    const std::vector<std::uint32_t> widths = table_column_widths(columns, kTextWidth);
    // The fixed layout makes Word keep the computed widths instead of fitting columns to their
    // content. The stated table width is the full text width, though the columns may add up to a
    // few twips less through rounding.
    body += fmt::format(
        "<w:tbl><w:tblPr><w:tblStyle w:val=\"IssuesTable\"/><w:tblW w:w=\"{}\" w:type=\"dxa\"/>"
        "<w:tblLayout w:type=\"fixed\"/><w:tblLook w:val=\"0420\" w:firstRow=\"1\" w:lastRow=\"0\" "
        "w:firstColumn=\"0\" w:lastColumn=\"0\" w:noHBand=\"1\" w:noVBand=\"1\"/></w:tblPr><w:tblGrid>",
        kTextWidth);
    for (std::uint32_t width : widths) fmt::format_to(std::back_inserter(body), "<w:gridCol w:w=\"{}\"/>", width);
    // The header mark works only on rows at the top of the table, so this row must come first. The
    // other property keeps a row from breaking across pages.
    body += "</w:tblGrid><w:tr><w:trPr><w:cantSplit/><w:tblHeader/></w:trPr>";
    for (std::size_t i = 0; i < columns.size(); ++i)
        body += table_cell(widths[i], true, column_heading(columns[i], table.layout));
    body += "</w:tr>";
    for (const IssueRow& row : table.rows) {
        body += "<w:tr><w:trPr><w:cantSplit/></w:trPr>";
        for (std::size_t i = 0; i < columns.size(); ++i) body += table_cell(widths[i], false, row.text(columns[i]));
        body += "</w:tr>";
    }
    body += "</w:tbl>";
    // With no rows the table still has its header, and this line tells the reader that it is empty
    // on purpose; otherwise an empty paragraph closes the body after the table.
    body += table.rows.empty() ? styled_paragraph("Normal", "No issues.") : "<w:p/>";
    // The section properties must be the last element of the body. The page width less the side
    // margins, 16838 - 2 * 850 = 15138, has to agree with kTextWidth, so a change to either needs
    // the other.
    body +=
        "<w:sectPr><w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\"/>"
        "<w:pgMar w:top=\"850\" w:right=\"850\" w:bottom=\"850\" w:left=\"850\" w:header=\"425\" "
        "w:footer=\"425\" w:gutter=\"0\"/></w:sectPr>";
    return word_package_bytes(body, table_styles_part(), table.title);
}

}  // namespace vantorel
