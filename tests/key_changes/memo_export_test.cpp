// The key-changes memo written as a Word document and as a PDF, checked as
// users' tools read them: python-docx and LibreOffice for the .docx, qpdf
// and poppler for the PDF.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "key_changes/round.h"
#include "office/package/package.h"
#include "outputs/key_changes/memo.h"
#include "outputs/key_changes/memo_docx.h"
#include "outputs/key_changes/memo_pdf.h"
#include "outputs/key_changes/word_package.h"
#include "outputs/report/fonts.h"
#include "support/base/file.h"
#include "support/libreoffice.h"
#include "support/temp_dir.h"
#include "support/tools.h"
#include "support/xml/xml.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using test::Round;

// Extends the shared round with a memo that fills each section, so that the Word and PDF tests
// check the same content.
class MemoExport : public Round {
protected:
    KeyChangesMemo full_memo() {
        // The review has to be stored before opened_versions() runs, since the comparison carries
        // the review from which themes and groups are built.
        matter_.write_review(0, 1, review_text());
        IssueList list = issues();
        // Its status makes this issue a decision, and its link ties it to the term change. That
        // change then stands under the issue's heading and does not become a second decision.
        Issue term = issue(4, "Length of term", "for client", {change_link_to(2, LinkRole::Resolved)});
        term.clause = "Term";
        term.their_position = "Ten years.";
        term.our_position = "Five years, with an option to renew.";
        term.note = "The client wanted five.\n\nAsk before conceding.";
        list.issues.push_back(term);
        // An open issue is no decision, but its link to a change of this round puts it among the
        // points raised.
        list.issues.push_back(issue(5, "Notices", "open", {change_link_to(6, LinkRole::Raised)}));
        // This issue has no link at all. Its status alone is enough to list it as the second
        // decision.
        Issue repairs = issue(8, "Repairs", "for client", {});
        repairs.clause = "Notices";
        list.issues.push_back(repairs);
        auto memo = build_key_changes_memo(matter_.project(), opened_versions(), list, std::nullopt);
        EXPECT_TRUE(memo) << memo.error().to_string();
        return *memo;
    }
    fs::path out(const std::string& name) const { return matter_.root() / name; }
};

// Reads the package back from its bytes, so the tests look at what was really written. A package
// without the part gives an empty string, on which a search for expected text fails.
std::string document_part(const std::string& bytes) {
    auto package = read_package(bytes);
    EXPECT_TRUE(package) << package.error().to_string();
    const Part* part = find_part(*package, "word/document.xml");
    return part ? part->data : std::string();
}

TEST_F(MemoExport, TheWordFormIsOneSkeletonOfSixPartsEachStartingWithTheDeclarationLine) {
    const KeyChangesMemo memo = full_memo();
    auto bytes = memo_docx(memo);
    ASSERT_TRUE(bytes) << bytes.error().to_string();
    auto package = read_package(*bytes);
    ASSERT_TRUE(package);
    std::vector<std::string> names;
    for (const Part& part : package->parts) {
        names.push_back(part.name);
        // The added "<" checks that the root element follows the declaration directly, with no
        // blank or byte between them.
        EXPECT_TRUE(part.data.starts_with(std::string(kExportXmlDeclaration) + "<")) << part.name;
        // The first line break in a part must be the last character of the declaration, which is
        // why the expected position is its size less one.
        EXPECT_EQ(part.data.find('\n'), kExportXmlDeclaration.size() - 1) << part.name;
    }
    // Comparing vectors checks the order of the parts as well as their names.
    EXPECT_EQ(names, (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "word/_rels/document.xml.rels",
                                               "word/document.xml", "word/styles.xml", "docProps/core.xml"}));
    const std::string document = document_part(*bytes);
    // The change label stands in the hanging indent, the tab takes the excerpt to 4 cm.
    EXPECT_NE(document.find("<w:p><w:pPr><w:pStyle w:val=\"Change\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr>"
                            "<w:t xml:space=\"preserve\">Rent\t</w:t></w:r>"),
              std::string::npos);
    // The run is matched as one string, so the order of its properties is checked too.
    // WordprocessingML lays down a sequence in which strike comes before colour and colour before
    // underline.
    EXPECT_NE(document.find("<w:r><w:rPr><w:strike/><w:color w:val=\"B3261E\"/></w:rPr>"
                            "<w:t xml:space=\"preserve\">100</w:t></w:r>"),
              std::string::npos);
    EXPECT_NE(document.find("<w:r><w:rPr><w:color w:val=\"1F4FBF\"/><w:u w:val=\"single\"/></w:rPr>"
                            "<w:t xml:space=\"preserve\">120</w:t></w:r>"),
              std::string::npos);
    // These measures are in twentieths of a point: 11906 by 16838 is an A4 page, and a margin of
    // 1417 is about 2.5 cm. The section properties must be the last element of the body, so the
    // test looks at the end of the document.
    EXPECT_TRUE(
        document.ends_with("<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1417\" "
                           "w:right=\"1417\" w:bottom=\"1417\" w:left=\"1417\" w:header=\"708\" "
                           "w:footer=\"708\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>"));
}

// The memo is filled in by hand, which reaches combinations of empty fields without a project or a
// review behind them.
TEST(MemoDocx, HeadingsDetailsNotesAndLabelsFollowWhatEachEntryHolds) {
    KeyChangesMemo memo;
    memo.title = "Key changes";
    memo.compared = "B compared with A";
    memo.lead = "Lead.";
    MemoDecision by_clause;
    by_clause.clause = "4.2";
    // Blank lines divide a note into blocks, and here the middle block is only spaces. The checks
    // below want each of the two real blocks in a detail paragraph of its own.
    by_clause.note = "First.\n\n   \n\nSecond.";
    // With no issue, topic or clause there is nothing to head this decision with, so its heading
    // falls back to "2. Change".
    MemoDecision bare;
    bare.this_round = LinkRole::Raised;
    memo.decisions = {by_clause, bare};
    MemoTheme theme{"Other changes", {}, {}};
    // The clause is empty, so the label is made from the number, "Change 3". The note has spaces
    // around it to show that it is trimmed, and the closing true asks for the remark on
    // formatting.
    theme.changes.push_back(MemoChange{"", {}, " Why not. ", 3, true});
    memo.themes.push_back(theme);
    auto bytes = memo_docx(memo);
    ASSERT_TRUE(bytes);
    const std::string document = document_part(*bytes);
    EXPECT_EQ(document.find("<w:pStyle w:val=\"Subtitle\"/>"), std::string::npos);  // an empty subtitle
    // The "1." is the decision's place in the list and "4.2" is its clause, which serves as the
    // heading when there is no topic.
    EXPECT_NE(document.find("1. 4.2</w:t>"), std::string::npos);
    EXPECT_EQ(document.find(">Clause: <"), std::string::npos);  // the clause already heads it
    EXPECT_NE(document.find("2. Change</w:t>"), std::string::npos);
    EXPECT_NE(document.find("Detail\"/></w:pPr><w:r><w:t xml:space=\"preserve\">First.</w:t>"), std::string::npos);
    EXPECT_NE(document.find("Detail\"/></w:pPr><w:r><w:t xml:space=\"preserve\">Second.</w:t>"), std::string::npos);
    EXPECT_NE(document.find("Raised in this round."), std::string::npos);
    // The theme's heading only: no group stands before its changes.
    EXPECT_EQ(document.find("Heading3\"/></w:pPr><w:r><w:t xml:space=\"preserve\">Other changes"), std::string::npos);
    EXPECT_NE(document.find("Change 3\t</w:t>"), std::string::npos);
    // The remark is a run of its own, in italics and grey, and brings its own leading space to
    // part it from whatever stands before it.
    EXPECT_NE(document.find("<w:rPr><w:i/><w:color w:val=\"5F5F5F\"/></w:rPr><w:t xml:space=\"preserve\"> "
                            "(formatting changed)</w:t>"),
              std::string::npos);
    EXPECT_NE(document.find("Note\"/></w:pPr><w:r><w:t xml:space=\"preserve\">Why not.</w:t>"), std::string::npos);

    // A carriage return with its line feed counts as one break. The break element opens the second
    // run, ahead of that run's text.
    EXPECT_EQ(
        memo_runs("one\r\ntwo", ""),
        "<w:r><w:t xml:space=\"preserve\">one</w:t></w:r><w:r><w:br/><w:t xml:space=\"preserve\">two</w:t></w:r>");
    // Empty text still gives one run, and that run keeps its properties.
    EXPECT_EQ(memo_runs("", "<w:b/>"), "<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\"></w:t></w:r>");
}

TEST_F(MemoExport, PythonDocxReadsTheStylesAndTheMarkedChangesInTheirColours) {
    // The module is an outside tool, so a machine without it skips the test and does not fail it.
    if (!test::have_python_module("docx")) GTEST_SKIP() << "python3-docx is not installed";
    const KeyChangesMemo memo = full_memo();
    const fs::path path = out("memo.docx");
    ASSERT_TRUE(write_key_changes_memo(memo, path));
    // The script comes from the source tree and prints what it read as JSON. Both paths are quoted
    // for the shell.
    const auto read = test::run_command("/usr/bin/python3 " +
                                        test::shell_quoted(fs::path(VANTOREL_SOURCE_DIR) / "tests/tools/read_docx.py") +
                                        " " + test::shell_quoted(path));
    ASSERT_EQ(read.status, 0) << read.out;
    const nlohmann::json json = nlohmann::json::parse(read.out);
    const auto& paragraphs = json.at("paragraphs");
    // The next lines index paragraphs 0 to 3, so a shorter document must stop the test here.
    ASSERT_GE(paragraphs.size(), 4u);
    EXPECT_EQ(paragraphs[0]["style"], "Title");
    EXPECT_EQ(paragraphs[0]["text"], "Key changes");
    EXPECT_EQ(paragraphs[1]["style"], "Subtitle");
    EXPECT_EQ(paragraphs[2]["style"], "Memo Lead");
    // The line saying which versions were compared comes before the lead, and the two take the
    // third and fourth paragraphs.
    EXPECT_EQ(paragraphs[2]["text"], memo.compared);
    EXPECT_EQ(paragraphs[3]["text"], memo.lead);

    std::vector<std::string> headings;
    // Each flag is set only by a run whose text is exactly the changed word and which has both the
    // colour and the decoration of its mark. A run that also took in neighbouring text would not
    // count.
    bool inserted = false, deleted = false;
    for (const auto& paragraph : paragraphs) {
        const std::string style = paragraph["style"];
        // Headings are gathered in document order with their level in front, so a single
        // comparison covers order, nesting and numbering.
        if (style.starts_with("Heading")) headings.push_back(style + ": " + std::string(paragraph["text"]));
        for (const auto& run : paragraph["runs"]) {
            if (run["text"] == "ten" && run["colour"] == "1F4FBF" && run["underline"] == "single") inserted = true;
            if (run["text"] == "five" && run["colour"] == "B3261E" && run["strike"] == true) deleted = true;
        }
    }
    EXPECT_TRUE(inserted);
    EXPECT_TRUE(deleted);
    // "Other changes" has no third-level heading below it because its change belongs to no group,
    // whereas "Rent review" is a group under "Pricing".
    EXPECT_EQ(headings, (std::vector<std::string>{"Heading 1: Decisions needed", "Heading 3: 1. Length of term (#4)",
                                                  "Heading 3: 2. Repairs (#8)", "Heading 1: Key changes",
                                                  "Heading 2: Pricing", "Heading 3: Rent review",
                                                  "Heading 2: Other changes", "Heading 1: Points raised this round"}));
    const auto& styles = json.at("styles");
    // The styles are looked up in the document's own list, whether or not a paragraph of this memo
    // uses them.
    for (const char* name : {"Memo Change", "Memo Excerpt", "Memo Rationale", "Memo Aside", "Memo Note"})
        EXPECT_NE(std::find(styles.begin(), styles.end(), name), styles.end()) << name;
}

TEST_F(MemoExport, LibreOfficeOpensTheWordForm) {
    const KeyChangesMemo memo = full_memo();
    const fs::path path = out("memo.docx");
    ASSERT_TRUE(write_key_changes_memo(memo, path));
    const test::LibreOfficeConversion text =
        test::libreoffice_convert(path, "txt:Text (encoded):UTF8", matter_.root() / "lo");
    // The conversion goes through this check before its output file is read.
    VANTOREL_LIBREOFFICE_OR_SKIP(text);
    const std::string converted = read_file(text.converted).value();
    // In plain text each paragraph is one line, so the whole lead can be searched for without
    // allowing for wrapped lines.
    EXPECT_NE(converted.find(memo.lead), std::string::npos) << converted;
    EXPECT_NE(converted.find("Why: The rent rises with the market."), std::string::npos) << converted;
    // The second conversion is only asked whether it failed. Its text is not compared.
    const test::LibreOfficeConversion pdf = test::libreoffice_convert(path, "pdf", matter_.root() / "lo");
    EXPECT_TRUE(pdf.failure.empty()) << pdf.failure;
}

TEST_F(MemoExport, ThePdfFormPassesQpdfWithEmbeddedFontsAndAnOutlineOfTwoLevels) {
    if (!test::have_command("qpdf") || !test::have_command("pdffonts"))
        GTEST_SKIP() << "qpdf or poppler-utils is not installed";
    const KeyChangesMemo memo = full_memo();
    const fs::path path = out("memo.pdf");
    ASSERT_TRUE(write_key_changes_memo(memo, path));
    // The output is thrown away because the exit status tells enough: qpdf returns 0 only when it
    // has neither errors nor warnings.
    EXPECT_EQ(test::run_command("qpdf --check " + test::shell_quoted(path) + " >/dev/null 2>&1").status, 0);

    const auto fonts = test::run_command("pdffonts " + test::shell_quoted(path));
    ASSERT_EQ(fonts.status, 0);
    std::size_t faces = 0;
    std::istringstream lines(fonts.out);
    std::string line;
    // pdffonts prints its column names and a row of dashes first. Skipping those two lines leaves
    // one line for each font.
    for (int skip = 0; skip < 2 && std::getline(lines, line); ++skip) {
    }
    while (std::getline(lines, line)) {
        ++faces;
        // The adjoining columns say whether a font is embedded and whether it is a subset, so both
        // must read "yes".
        EXPECT_NE(line.find(" yes yes "), std::string::npos) << "not embedded as a subset: " << line;
    }
    EXPECT_EQ(faces, 3u) << fonts.out;  // regular, bold and italic

    const auto outline = test::run_command("qpdf --json --json-key=outlines " + test::shell_quoted(path));
    ASSERT_EQ(outline.status, 0);
    std::vector<std::string> entries;
    const nlohmann::json tree = nlohmann::json::parse(outline.out);
    for (const auto& top : tree.at("outlines")) {
        entries.push_back(top.at("title"));
        // The two spaces mark a second-level entry, which keeps the level visible in the flat
        // list. Anything deeper in the outline is not read.
        for (const auto& kid : top.at("kids")) entries.push_back("  " + std::string(kid.at("title")));
    }
    // "Key changes" appears twice at the top level: first as the memo's title, then as the heading
    // of the section with the themes.
    EXPECT_EQ(entries, (std::vector<std::string>{"Key changes", "Decisions needed", "  1. Length of term (#4)",
                                                 "  2. Repairs (#8)", "Key changes", "  Pricing", "  Other changes",
                                                 "Points raised this round"}));

    // The text check is an extra at the end, so a missing pdftotext leaves the checks above in
    // force and does not skip the test.
    if (test::have_command("pdftotext")) {
        const auto text = test::run_command("pdftotext -layout " + test::shell_quoted(path) + " -");
        EXPECT_NE(text.out.find("This round makes eight changes."), std::string::npos) << text.out;
        // The total is left out of the search, so the footer check holds for any number of pages.
        EXPECT_NE(text.out.find("Page 1 of"), std::string::npos) << text.out;
    }
}

TEST(MemoPdf, AMemoWithNothingToListIsOnePageWithTheTitleInTheOutline) {
    if (!test::have_command("pdfinfo")) GTEST_SKIP() << "poppler-utils is not installed";
    KeyChangesMemo memo;
    memo.title = "Key changes";
    memo.subtitle = "Matter";
    memo.lead = "The two versions have no changes.";
    auto bytes = memo_pdf(memo);
    ASSERT_TRUE(bytes) << bytes.error().to_string();
    test::TempDir dir;
    const fs::path path = dir.path / "empty.pdf";
    ASSERT_TRUE(write_file(path, *bytes));
    const std::string info = test::run_command("pdfinfo " + test::shell_quoted(path)).out;
    // The position is asserted before use, since npos plus 6 would wrap round to a small index.
    // The label "Pages:" has 6 characters, and stoi then passes over the spaces and stops after
    // the digits.
    const std::size_t pages = info.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info;
    EXPECT_EQ(std::stoi(info.substr(pages + 6)), 1) << info;
}

TEST(MemoPdf, ExcerptRunsCarryTheColoursAndDecorationsOfTheirMarks) {
    using enum RevisionMark;
    const auto runs =
        excerpt_runs({{"a", None}, {"b", Inserted}, {"c", Deleted}, {"d", MovedFrom}, {"e", MovedTo}}, true);
    // Five pieces and the formatting remark make six runs. The count is asserted because the loop
    // uses the same index on the six wanted pairs.
    ASSERT_EQ(runs.size(), 6u);
    // The wanted pairs follow the order of the runs. Both ends of a move share one colour, so only
    // the decoration tells them apart: struck through where the text left, double underline where
    // it arrived.
    const std::pair<Rgb, Decoration> wanted[] = {{rgb(0x1B1B1B), Decoration::None},
                                                 {rgb(0x1F4FBF), Decoration::Underline},
                                                 {rgb(0xB3261E), Decoration::StrikeThrough},
                                                 {rgb(0x2E7D32), Decoration::StrikeThrough},
                                                 {rgb(0x2E7D32), Decoration::DoubleUnderline},
                                                 {rgb(0x5F5F5F), Decoration::None}};
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].colour, wanted[i].first) << i;
        EXPECT_EQ(runs[i].decoration, wanted[i].second) << i;
        EXPECT_EQ(runs[i].size, 9.5f);
    }
    EXPECT_EQ(runs[5].text, " (formatting changed)");
    EXPECT_EQ(runs[5].font, kBuiltinItalic);
    // No pieces still gives one run, so a change to an empty paragraph shows some words and not a
    // blank.
    const auto empty = excerpt_runs({}, false);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].text, "(empty paragraph)");
}

TEST(WordPackage, EscapedTextAndCoreProperties) {
    // Double quotes are escaped as well, so the text can also stand in an attribute in double
    // quotes. The apostrophe stays as it is.
    EXPECT_EQ(xml_text("a & b < c > \"d\" 'e'"), "a &amp; b &lt; c &gt; &quot;d&quot; 'e'");
    using namespace std::literals;
    // The sv suffix keeps the full length of the literal, which a plain C string would end at the
    // embedded zero. The form feed, the zero and U+FFFE are not allowed in XML 1.0 and vanish,
    // while tab, line feed and carriage return stay.
    EXPECT_EQ(xml_text("x\fy\0z\t\n\r\uFFFE"sv), "xyz\t\n\r");
    const std::string core = core_properties_part("Fish & \"Chips\" <Ltd>");
    EXPECT_NE(core.find("<dc:title>Fish &amp; &quot;Chips&quot; &lt;Ltd&gt;</dc:title>"), std::string::npos);
    const auto created = core.find("<dcterms:created xsi:type=\"dcterms:W3CDTF\">");
    const auto modified = core.find("<dcterms:modified xsi:type=\"dcterms:W3CDTF\">");
    ASSERT_NE(created, std::string::npos);
    ASSERT_NE(modified, std::string::npos);
    // The opening tags are 43 and 44 characters long, "modified" having one letter more than
    // "created". The 20 characters after each are a time such as 2027-03-04T10:20:30Z, and both
    // must be the same.
    EXPECT_EQ(core.substr(created + 43, 20), core.substr(modified + 44, 20));
    // The properties name no author.
    EXPECT_EQ(core.find("creator"), std::string::npos);

    KeyChangesMemo memo;
    // The format is taken from the path's extension, and an unknown one comes back as an error
    // that repeats the path.
    EXPECT_EQ(write_key_changes_memo(memo, "memo.txt").error().to_string(),
              "write the key-changes memo to a .pdf or .docx file, not memo.txt");
}

}  // namespace
}  // namespace vantorel

namespace vantorel {
namespace {

// A memo of several pages: long excerpts, notes and many entries.
KeyChangesMemo long_memo() {
    using enum RevisionMark;
    KeyChangesMemo memo;
    memo.title = "Key changes";
    memo.subtitle = "Matter \u00B7 Lease \u00B7 4 March 2027";
    memo.compared = "Lease \u00B7 v3 compared with Lease \u00B7 v2";
    memo.lead = "This round makes 40 changes.";
    // The filler is 410 characters long, ten words of 6 and fifty of 7 with their spaces, so any
    // field that holds it wraps over several lines.
    std::string words;
    for (int i = 0; i < 60; ++i) words += "word" + std::to_string(i) + " ";
    for (std::uint32_t d = 1; d <= 9; ++d) {
        MemoDecision decision;
        decision.issue = "#" + std::to_string(d);
        decision.topic = "Decision topic " + std::to_string(d);
        decision.clause = "Clause " + std::to_string(d);
        decision.their_position = "Their long position: " + words;
        decision.note = "A note.\n\nA second block of the note.";
        decision.excerpt = {{"\u2026unchanged words ", None}, {"deleted words", Deleted}, {"inserted words", Inserted}};
        // Odd decisions carry a role and even ones none, so five of the nine have the extra line
        // about this round.
        decision.this_round = d % 2 ? std::optional(LinkRole::Raised) : std::nullopt;
        memo.decisions.push_back(decision);
    }
    // Three themes with two groups of four changes, and one ungrouped change each, make 27
    // entries. The lead above is fixed text and is not counted from them.
    for (const char* name : {"Pricing", "Liability", "Other changes"}) {
        MemoTheme theme{name, {}, {}};
        for (int g = 0; g < 2; ++g) {
            MemoGroup group{"Group " + std::to_string(g), "Why it matters.\nSecond line of the reason.", {}};
            // Even c gives a long clause label and odd c an empty one, which falls back to the
            // number, so c = 1 is shown as "Change 2". The last change of each group also has the
            // formatting remark.
            for (std::uint64_t c = 0; c < 4; ++c)
                group.changes.push_back(MemoChange{c % 2 ? "" : "12.3 A clause label long enough to wrap twice",
                                                   {{"The text ", None}, {words, MovedTo}, {"old text", MovedFrom}},
                                                   "",
                                                   c + 1,
                                                   c == 3});
            theme.groups.push_back(group);
        }
        theme.changes.push_back(MemoChange{"", {}, "Note of an ungrouped change.", 40, false});
        memo.themes.push_back(theme);
    }
    for (std::uint32_t i = 0; i < 12; ++i)
        memo.raised_or_resolved.push_back(RaisedOrResolved{"#" + std::to_string(20 + i), "Topic", "4.1", "open",
                                                           i % 2 ? LinkRole::Raised : LinkRole::Resolved});
    return memo;
}

TEST(MemoPdf, LongMemosBreakPagesWithoutTextBelowTheBottomOrAHeadingEndingAPage) {
    if (!test::have_command("pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
    auto bytes = memo_pdf(long_memo());
    ASSERT_TRUE(bytes) << bytes.error().to_string();
    test::TempDir dir;
    const fs::path path = dir.path / "long.pdf";
    ASSERT_TRUE(write_file(path, *bytes));
    // With -bbox, pdftotext writes one line for each word with its box in points, measured from
    // the top of the page.
    const auto boxes = test::run_command("pdftotext -bbox " + test::shell_quoted(path) + " -");
    ASSERT_EQ(boxes.status, 0);

    // Per page, the body's lines by their top (the running header stands
    // above 60 points, the footer below 790).
    std::vector<std::map<int, std::string>> pages;
    const std::regex word(R"re(<word xMin="[^"]*" yMin="([^"]*)" xMax="[^"]*" yMax="([^"]*)">([^<]*)</word>)re");
    std::istringstream lines(boxes.out);
    for (std::string line; std::getline(lines, line);) {
        // A page tag opens a new entry, and the words that follow belong to it. Lines before the
        // first page are passed over by the next check.
        if (line.find("<page ") != std::string::npos) pages.emplace_back();
        std::smatch m;
        if (pages.empty() || !std::regex_search(line, m, word)) continue;
        const double top = std::stod(m[1]), bottom = std::stod(m[2]);
        if (top < 60 || top > 790) continue;
        EXPECT_LE(bottom, 777.0) << "below the bottom limit on page " << pages.size() << ": " << m[3];
        // Words whose tops share the same whole point make up one line, so 100.2 and 100.9 both go
        // under 100. The map sorts by top, which makes its last entry the lowest line of the page.
        std::string& text = pages.back()[static_cast<int>(top)];
        text += (text.empty() ? "" : " ") + m[3].str();
    }
    // The checks on page breaks mean little unless the memo really runs over several pages.
    ASSERT_GE(pages.size(), 5u);
    // Whole lines are compared with this set, so a body line that merely contains one of these
    // words does not count as a heading.
    const std::set<std::string> headings = {"Decisions needed", "Key changes", "Pricing", "Liability",
                                            "Other changes",    "Group 0",     "Group 1"};
    // The last page is left out because no break follows it. Writing i + 1 < size() also avoids
    // taking 1 from an unsigned size of zero.
    for (std::size_t i = 0; i + 1 < pages.size(); ++i) {
        // rbegin() below needs at least one line, so an empty page has to stop the test first.
        ASSERT_FALSE(pages[i].empty()) << "page " << i + 1 << " is empty";
        EXPECT_FALSE(headings.contains(pages[i].rbegin()->second))
            << "page " << i + 1 << " ends with the heading " << pages[i].rbegin()->second;
    }
}

}  // namespace
}  // namespace vantorel
