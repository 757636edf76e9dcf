// The issues table written as a landscape Word document and as a
// spreadsheet, checked by their parts and as python-docx, openpyxl and
// LibreOffice read them.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "office/package/package.h"
#include "office/package/zip.h"
#include "outputs/issue_table/table.h"
#include "support/base/file.h"
#include "support/libreoffice.h"
#include "support/temp_dir.h"
#include "support/tools.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
// The columns are brought in where they are used: a using-enum here would
// make Status ambiguous in the headers a unity batch includes after this file.

IssueRow row(std::uint32_t id, std::initializer_list<std::pair<TableColumn, std::string>> texts) {
    using enum TableColumn;
    IssueRow r;
    r.id = id;
    // The Number text comes from the id, so id 2 shows as "#2". It is set before the loop, so a
    // Number entry in texts would replace it.
    r.text(Number) = "#" + std::to_string(id);
    for (const auto& [column, text] : texts) r.text(column) = text;
    return r;
}

// Three issues with every column of the issues layout filled somewhere.
IssueTable sample() {
    using enum TableColumn;
    IssueTable table;
    table.title = "Issues list";
    table.subtitle = "Matter \u00B7 4 March 2027";
    // Row 1 carries the hard texts: markup characters in Topic, a lone line feed, a CR LF, and
    // blank lines around and between the two points of Response.
    table.rows.push_back(row(1, {{Document, "Lease"},
                                 {Clause, "4.2"},
                                 {Topic, "Rent <review> & indexation"},
                                 {TheirPosition, "Yearly\nby CPI"},
                                 {OurPosition, "Every\r\nfive years"},
                                 {Response, "\n\nFirst point.\n\nSecond point.\n"},
                                 {Priority, "high"},
                                 {Owner, "Ann"},
                                 {Status, "open"},
                                 {Raised, "2027-03-01"}}));
    // Row 2 alone fills Closed and Changes. Without it, the thirteen-column range checked for the
    // spreadsheet would not be reached.
    table.rows.push_back(row(2, {{Document, "Guarantee"},
                                 {Clause, "7"},
                                 {Topic, "Cap"},
                                 {Status, "closed"},
                                 {Closed, "2027-03-02"},
                                 {Changes, "Raised by change 3 (v1 \u2192 v2)"}}));
    // Row 3 is nearly empty on purpose, so that the sheet has gaps to check.
    table.rows.push_back(row(3, {{Topic, "Insurance"}, {Status, "open"}}));
    return table;
}

// The archive's entries in order (read_package wants a Word or PowerPoint main part).
Package package_of(const Result<std::string>& bytes) {
    // The checks in here are EXPECT with an early return, since gtest allows ASSERT only in
    // functions that return void. On a failure the caller gets the parts gathered so far.
    Package package;
    EXPECT_TRUE(bytes) << bytes.error().to_string();
    if (!bytes) return package;
    MemoryZipSource source(*bytes);
    auto entries = read_zip_directory(source);
    EXPECT_TRUE(entries) << entries.error().to_string();
    if (!entries) return package;
    for (const ZipEntry& entry : *entries) {
        auto data = read_zip_entry(source, entry);
        EXPECT_TRUE(data) << entry.name;
        // An entry that cannot be read is reported and left out, while those after it are still
        // read.
        if (data) package.parts.push_back({entry.name, std::move(*data)});
    }
    return package;
}

std::string part(const Package& package, std::string_view name) {
    const Part* found = find_part(package, name);
    EXPECT_TRUE(found) << name;
    // A missing part gives an empty string, so later searches for a text fail in the ordinary way
    // instead of following a null pointer.
    return found ? found->data : std::string();
}

std::size_t count(const std::string& text, std::string_view what) {
    std::size_t n = 0;
    // The search moves on by one character, so overlapping matches would count too. The patterns
    // used below begin with "<" or an attribute name and cannot overlap themselves.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(IssueTableDocx, OneLandscapeTableWhoseHeaderRowRepeats) {
    using enum TableColumn;
    const Package package = package_of(issue_table_docx(sample()));
    const std::string document = part(package, "word/document.xml");
    // The closing bracket belongs to the pattern: without it, "<w:tblHeader/>" would be counted as
    // a table as well.
    EXPECT_EQ(count(document, "<w:tbl>"), 1u);
    EXPECT_EQ(count(document, "<w:tblHeader/>"), 1u);
    // Four rows: the header and three issues, none of which may break across a page.
    EXPECT_EQ(count(document, "<w:tr><w:trPr><w:cantSplit/>"), 4u);
    EXPECT_NE(document.find("<w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\"/>"), std::string::npos);
    // Raised, Closed and Changes never stand in the Word table.
    for (const char* heading : {">Raised<", ">Closed<", ">Changes<", "2027-03-02", "v1 \u2192 v2"})
        EXPECT_EQ(document.find(heading), std::string::npos) << heading;
    // Owner is filled in the first issue only, and that is enough to keep its column. It also
    // shows that the columns missing above are left out by choice.
    EXPECT_NE(document.find(">Owner<"), std::string::npos);
    // The grid may fall a few twips short of the table's width.
    std::uint32_t sum = 0;
    // The searched text is 16 characters long, so at + 16 is the first digit of the width.
    // std::stoul stops by itself at the closing quote.
    for (std::size_t at = document.find("<w:gridCol w:w=\""); at != std::string::npos;
         at = document.find("<w:gridCol w:w=\"", at + 1))
        sum += static_cast<std::uint32_t>(std::stoul(document.substr(at + 16)));
    // The two bounds allow a sum from 15121 to 15138: never wider than the table, and at most 17
    // twips short.
    EXPECT_LE(sum, 15138u);
    EXPECT_GT(sum, 15120u);
    // The table states its full width even where the grid columns add up to slightly less.
    EXPECT_NE(document.find("<w:tblW w:w=\"15138\" w:type=\"dxa\"/>"), std::string::npos);

    // Header cells are bold and shaded, body cells neither.
    EXPECT_NE(document.find("<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"D9E2F3\"/></w:tcPr><w:p><w:pPr>"
                            "<w:pStyle w:val=\"TableText\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr>"
                            "<w:t xml:space=\"preserve\">No.</w:t>"),
              std::string::npos);
    // The four rows have the same number of cells, so the header holds a quarter of them. With ten
    // columns in the Word table that is 10 shaded cells out of 40.
    EXPECT_EQ(count(document, "w:fill=\"D9E2F3\""), count(document, "<w:tc>") / 4);
    EXPECT_NE(document.find("Rent &lt;review&gt; &amp; indexation"), std::string::npos);
    // One line feed: a break; two: a new paragraph; CR LF as LF; outer blank lines go.
    const std::string lines =
        "<w:r><w:t xml:space=\"preserve\">Yearly</w:t></w:r><w:r><w:br/>"
        "<w:t xml:space=\"preserve\">by CPI</w:t></w:r></w:p>";
    // The text ends with the paragraph's closing tag, so both lines must stand in one paragraph
    // with nothing after them.
    EXPECT_NE(document.find(lines), std::string::npos);
    // A CR LF must give one break and leave no carriage return in either run.
    EXPECT_NE(document.find("<w:r><w:t xml:space=\"preserve\">Every</w:t></w:r><w:r><w:br/>"
                            "<w:t xml:space=\"preserve\">five years</w:t></w:r></w:p>"),
              std::string::npos);
    // The cell closes right after the second point, so the trailing line feed of the sample has
    // left no empty paragraph behind.
    EXPECT_NE(document.find("<w:p><w:pPr><w:pStyle w:val=\"TableText\"/></w:pPr><w:r>"
                            "<w:t xml:space=\"preserve\">First point.</w:t></w:r></w:p><w:p><w:pPr>"
                            "<w:pStyle w:val=\"TableText\"/></w:pPr><w:r><w:t xml:space=\"preserve\">Second point."
                            "</w:t></w:r></w:p></w:tc>"),
              std::string::npos);
    // An empty paragraph parts the table from the section settings. In the empty table below, the
    // "No issues." paragraph takes that place.
    EXPECT_NE(document.find("</w:tbl><w:p/><w:sectPr>"), std::string::npos);

    IssueTable empty;
    empty.title = "Issues list";
    const std::string none = part(package_of(issue_table_docx(empty)), "word/document.xml");
    // The header row stays even when there are no issues. The pattern "<w:tr>" does not match
    // "<w:trPr>", so only rows are counted.
    EXPECT_EQ(count(none, "<w:tr>"), 1u);
    EXPECT_NE(none.find("</w:tbl><w:p><w:pPr><w:pStyle w:val=\"Normal\"/></w:pPr><w:r>"
                        "<w:t xml:space=\"preserve\">No issues.</w:t></w:r></w:p><w:sectPr>"),
              std::string::npos);
    // A table without a subtitle gets no empty paragraph in that style: the style's name is absent
    // from the document part.
    EXPECT_EQ(none.find("Subtitle"), std::string::npos);
}

TEST(IssueTableXlsx, AFrozenFilteredSheetWithNumbersAndInlineStrings) {
    using enum TableColumn;
    const Package package = package_of(issue_table_xlsx(sample()));
    std::vector<std::string> names;
    for (const Part& p : package.parts) names.push_back(p.name);
    // package_of keeps the order of the archive, so this comparison fixes the order of the parts
    // as well as their names.
    EXPECT_EQ(names, (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml",
                                               "xl/_rels/workbook.xml.rels", "xl/worksheets/sheet1.xml",
                                               "xl/styles.xml", "docProps/core.xml"}));
    const std::string sheet = part(package, "xl/worksheets/sheet1.xml");
    // All thirteen columns of the issues layout: A to M, rows 1 to 4.
    EXPECT_NE(sheet.find("<dimension ref=\"A1:M4\"/>"), std::string::npos);
    EXPECT_NE(sheet.find("<autoFilter ref=\"A1:M4\"/>"), std::string::npos);
    // One row is frozen, and the scrolling part starts at A2, just below the header.
    EXPECT_NE(sheet.find("<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>"),
              std::string::npos);
    // The first column holds the bare id as a number, not the text "#1", so that a spreadsheet
    // sorts 10 after 9.
    EXPECT_NE(sheet.find("<c r=\"A2\" s=\"3\"><v>1</v></c>"), std::string::npos);
    // M3 is the last column, Changes, of the second issue. Its text stands in the cell itself, in
    // keeping with the part list above, which has no part for shared strings.
    EXPECT_NE(sheet.find("<c r=\"M3\" s=\"2\" t=\"inlineStr\"><is><t xml:space=\"preserve\">Raised by change 3"),
              std::string::npos);
    // Empty texts leave gaps: row 4 has No., Topic and Status only.
    const std::string row4 = sheet.substr(sheet.find("<row r=\"4\">"));
    // row4 runs on to the end of the sheet, so it is cut at its closing tag before counting. The
    // space in "<c " keeps longer tag names out of the count.
    EXPECT_EQ(count(row4.substr(0, row4.find("</row>")), "<c "), 3u);
    const std::string workbook = part(package, "xl/workbook.xml");
    EXPECT_NE(workbook.find("<sheet name=\"Issues list\" sheetId=\"1\" r:id=\"rId1\"/>"), std::string::npos);
    // The sheet's name contains a space, so references to it need the single quotes. This name
    // covers the whole table, the next one row 1 alone.
    EXPECT_NE(workbook.find(">'Issues list'!$A$1:$M$4</definedName>"), std::string::npos);
    EXPECT_NE(workbook.find(">'Issues list'!$1:$1</definedName>"), std::string::npos);

    IssueTable comments = sample();
    // The same three issues give ten columns, A to J, in the comments layout, against thirteen in
    // the issues layout.
    comments.layout = TableLayout::Comments;
    comments.rows[0].text(OurResponse) = "Accepted";
    EXPECT_NE(
        part(package_of(issue_table_xlsx(comments)), "xl/worksheets/sheet1.xml").find("<dimension ref=\"A1:J4\"/>"),
        std::string::npos);

    IssueTable empty;
    const Package none = package_of(issue_table_xlsx(empty));
    // Without rows only the seven columns that show in an empty table remain, A to G. The filter
    // and the defined name then cover just the header row.
    EXPECT_NE(part(none, "xl/worksheets/sheet1.xml").find("<autoFilter ref=\"A1:G1\"/>"), std::string::npos);
    EXPECT_NE(part(none, "xl/workbook.xml").find("!$A$1:$G$1<"), std::string::npos);

    IssueTable long_text;
    long_text.rows.push_back(row(0, {{Topic, std::string(40000, 'x')}}));
    const std::string cut = part(package_of(issue_table_xlsx(long_text)), "xl/worksheets/sheet1.xml");
    // The two checks together pin the cut: a run of 32000 characters ends the text, and no longer
    // run exists. That stays below the 32767 characters Excel accepts in a cell.
    EXPECT_NE(cut.find(std::string(32000, 'x') + "</t>"), std::string::npos);
    EXPECT_EQ(cut.find(std::string(32001, 'x')), std::string::npos);
    // Id 0 is not written as a number: its cell falls back to the Number text, "#0".
    EXPECT_NE(cut.find("<c r=\"A2\" s=\"2\" t=\"inlineStr\"><is><t xml:space=\"preserve\">#0</t>"), std::string::npos);

    // Positions count from 0 and the letters have no zero digit. One letter covers 0 to 25, two
    // letters the next 676 positions, 26 to 701, so 702 is the first with three.
    const std::pair<std::size_t, const char*> letters[] = {{0, "A"},   {25, "Z"},   {26, "AA"},
                                                           {27, "AB"}, {701, "ZZ"}, {702, "AAA"}};
    for (const auto& [position, text] : letters) EXPECT_EQ(column_letters(position), text) << position;
}

class IssueTableFiles : public ::testing::Test {
protected:
    // No format is passed, so the file name alone must tell write_issue_table which kind to write.
    // The path comes back even after a failed write, which has then been recorded as a test
    // failure.
    fs::path write(const std::string& name, const IssueTable& table) {
        const fs::path path = dir_.path / name;
        const auto written = write_issue_table(table, path);
        EXPECT_TRUE(written) << written.error().to_string();
        return path;
    }
    // gtest builds a new fixture for each test, so two tests can both write issues.xlsx, each
    // through its own dir_.
    test::TempDir dir_;
};

TEST_F(IssueTableFiles, PythonDocxSeesOneTableWithARepeatedHeaderOnALandscapePage) {
    // A machine without the module skips the test instead of failing it, and nothing after this
    // line runs.
    if (!test::have_python_module("docx")) GTEST_SKIP() << "python3-docx is not installed";
    const fs::path path = write("issues.docx", sample());
    // The command is one string for a shell, so both paths are quoted in case they contain spaces.
    const auto read = test::run_command("/usr/bin/python3 " +
                                        test::shell_quoted(fs::path(VANTOREL_SOURCE_DIR) / "tests/tools/read_docx.py") +
                                        " " + test::shell_quoted(path));
    // This must be an ASSERT: after a failed script the output need not be JSON, and parsing it
    // would throw and hide the script's own message.
    ASSERT_EQ(read.status, 0) << read.out;
    const nlohmann::json json = nlohmann::json::parse(read.out);
    ASSERT_EQ(json["tables"].size(), 1u);
    const auto& rows = json["tables"][0];
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_TRUE(rows[0]["header"]);
    EXPECT_FALSE(rows[1]["header"]);
    EXPECT_EQ(rows[0]["cells"][0], "No.");
    // Row 0 is the header, so index 2 is the second issue. In Word it shows as "#2", where the
    // spreadsheet holds a number.
    EXPECT_EQ(rows[2]["cells"][0], "#2");
    EXPECT_EQ(json["sections"][0]["orientation"], "LANDSCAPE");
    // Both the orientation and the real proportions are checked, since a page can be marked
    // landscape and still be taller than wide.
    EXPECT_GT(json["sections"][0]["width"].get<long>(), json["sections"][0]["height"].get<long>());
    EXPECT_EQ(json["paragraphs"][0]["style"], "Title");
    EXPECT_EQ(json["paragraphs"][1]["style"], "Subtitle");
}

TEST_F(IssueTableFiles, OpenpyxlReadsTheFrozenPaneTheFilterAndTheSheetTitle) {
    if (!test::have_python_module("openpyxl")) GTEST_SKIP() << "python3-openpyxl is not installed";
    IssueTable table = sample();
    table.layout = TableLayout::Comments;
    // The sheet takes its name from the table's title. This one has 20 characters, within the 31
    // that Excel allows for a sheet name.
    table.title = "Response to comments";
    const fs::path path = write("issues.xlsx", table);
    const auto read = test::run_command("/usr/bin/python3 " +
                                        test::shell_quoted(fs::path(VANTOREL_SOURCE_DIR) / "tests/tools/read_xlsx.py") +
                                        " " + test::shell_quoted(path));
    ASSERT_EQ(read.status, 0) << read.out;
    const nlohmann::json sheets = nlohmann::json::parse(read.out);
    ASSERT_EQ(sheets.size(), 1u);
    const auto& sheet = sheets[0];
    EXPECT_EQ(sheet["title"], "Response to comments");
    EXPECT_EQ(sheet["freeze_panes"], "A2");
    EXPECT_EQ(sheet["auto_filter"], "A1:J4");
    EXPECT_EQ(sheet["orientation"], "landscape");
    EXPECT_EQ(sheet["rows"].size(), 4u);
    // Index 4 is column E. The heading follows the layout: the same column is headed "Their
    // position" in the issues layout.
    EXPECT_EQ(sheet["rows"][0][4], "Their comment");
    EXPECT_EQ(sheet["rows"][1][0], 1);  // a number, sortable
    EXPECT_EQ(sheet["rows"][1][4], "Yearly\nby CPI");
    EXPECT_EQ(sheet["header_bold"][0], true);
    EXPECT_EQ(sheet["widths"]["E"], 42);
}

TEST_F(IssueTableFiles, LibreOfficeCalcGivesOneCsvRowPerIssue) {
    using enum TableColumn;
    const fs::path path = write("issues.xlsx", sample());
    const test::LibreOfficeConversion csv = test::libreoffice_convert(path, "csv", dir_.path / "lo");
    // This has to come before the file is read, because value() below needs a converted file.
    VANTOREL_LIBREOFFICE_OR_SKIP(csv);
    const std::string text = read_file(csv.converted).value();
    // Line feeds inside quoted cells do not end a record.
    std::size_t records = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A quote inside a quoted cell is doubled in CSV, so it flips the flag twice and leaves it
        // as it was.
        if (text[i] == '"') quoted = !quoted;
        if (text[i] == '\n' && !quoted) ++records;
    }
    // The last record counts even if the file does not end with a line feed.
    if (!text.empty() && text.back() != '\n') ++records;
    // The header and three issues make four records, although cells of the first issue hold line
    // feeds of their own.
    EXPECT_EQ(records, 4u) << text;
    EXPECT_TRUE(text.starts_with("No.,Document,Clause,Topic,Their position")) << text;
}

}  // namespace
}  // namespace vantorel
