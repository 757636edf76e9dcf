// Formatting written otherwise that reads the same through the documents'
// styles lists no change; formatting that reads otherwise stays listed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/compare/build.h"
#include "office/package/package.h"
#include "support/docx.h"

namespace vantorel {
namespace effective_formatting_cases {

// Styles come in pairs that test one difference. Heading1 and HeadingOne hold the same properties
// in another order, and Strong and Stress differ only in name. Grid makes the whole table bold,
// while Banded does so only in its first row. The defaults give size 22 and 160 after a paragraph,
// which the cases repeat or change.
constexpr std::string_view kStyles =
    R"(<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
    R"(<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val="22"/><w:lang w:val="en-GB"/></w:rPr></w:rPrDefault>)"
    R"(<w:pPrDefault><w:pPr><w:spacing w:after="160" w:line="259" w:lineRule="auto"/></w:pPr></w:pPrDefault>)"
    R"(</w:docDefaults>)"
    R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/><w:basedOn w:val="Normal"/>)"
    R"(<w:pPr><w:keepNext/><w:outlineLvl w:val="0"/></w:pPr><w:rPr><w:b/><w:sz w:val="32"/></w:rPr></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="HeadingOne"><w:name w:val="Heading One"/><w:basedOn w:val="Normal"/>)"
    R"(<w:pPr><w:outlineLvl w:val="0"/><w:keepNext/></w:pPr><w:rPr><w:sz w:val="32"/><w:b/></w:rPr></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="Quote"><w:name w:val="Quote"/><w:basedOn w:val="Normal"/>)"
    R"(<w:pPr><w:ind w:left="720"/></w:pPr><w:rPr><w:i/></w:rPr></w:style>)"
    R"(<w:style w:type="character" w:styleId="Strong"><w:name w:val="Strong"/><w:rPr><w:b/></w:rPr></w:style>)"
    R"(<w:style w:type="character" w:styleId="Stress"><w:name w:val="Stress"/><w:rPr><w:b/></w:rPr></w:style>)"
    R"(<w:style w:type="character" w:styleId="Emphasis"><w:name w:val="Emphasis"/><w:rPr><w:i/></w:rPr></w:style>)"
    R"(<w:style w:type="table" w:styleId="Grid"><w:name w:val="Grid"/><w:rPr><w:b/></w:rPr></w:style>)"
    R"(<w:style w:type="table" w:styleId="Banded"><w:name w:val="Banded"/><w:tblStylePr w:type="firstRow">)"
    R"(<w:rPr><w:b/></w:rPr></w:tblStylePr></w:style>)"
    R"(</w:styles>)";

// A paragraph "The word" (or another word) whose second run has `rpr`, and
// an unchanged one; with `table`, the first in a table of that style.
Package document(std::string_view ppr, std::string_view rpr, std::string_view table = "",
                 std::string_view word = "word") {
    // The first run "The " never carries `rpr`, so a difference in run formatting touches only the
    // second run and counts as one change.
    std::string paragraph = "<w:p>" + std::string(ppr) + test::r("The ") + "<w:r>" + std::string(rpr) + "<w:t>" +
                            std::string(word) + "</w:t></w:r></w:p>";
    // Only this paragraph goes into the table. The unchanged one is added afterwards and stays
    // outside it.
    if (!table.empty())
        paragraph = "<w:tbl><w:tblPr><w:tblStyle w:val=\"" + std::string(table) +
                    "\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc>" + paragraph +
                    "</w:tc></w:tr></w:tbl>";
    Package package = test::docx(paragraph + test::p("Unchanged text."));
    // Every document gets the same styles part, so two of them can differ only in the properties
    // written in the paragraph.
    put_part(package, "word/styles.xml", std::string(kStyles));
    return package;
}

// This is a complete w:pPr element. A case that needs a style together with another paragraph
// property has to write the element out itself, because a paragraph holds only one.
std::string style(std::string_view id) { return "<w:pPr><w:pStyle w:val=\"" + std::string(id) + "\"/></w:pPr>"; }

// Both documents of a case have the same words, table and styles. Any change listed must therefore
// come from formatting, and its count tells whether the two ways of writing it read the same.
TEST(BuildRedline, FormattingComparesAsItReadsThroughTheStyles) {
    // The defaults of the last two fields let most rows end with the expected count. A row that
    // sets `word` must also give `table`, if only as an empty string, since the fields are filled
    // in order.
    struct Case {
        const char* what;
        std::string original_ppr;
        const char* original_rpr;
        std::string revised_ppr;
        const char* revised_rpr;
        std::size_t changes;  // formatting changes listed
        const char* table = "";
        const char* word = "word";
    };
    const std::string heading = style("Heading1");
    const std::string quote = style("Quote");
    // Direct bold sets the value, but bold from a character style toggles what the paragraph style
    // gives. In Heading1 a direct w:b therefore changes nothing, while Strong turns the bold off
    // and lists 1 change. Likewise w:b with the value 0 changes nothing in plain text but does in
    // a heading or a Grid table. The size 28 in w:szCs counts only for the Arabic word, because
    // Latin text does not use it.
    const Case cases[] = {
        {"bold the paragraph style gives", heading, "", heading, "<w:rPr><w:b/></w:rPr>", 0},
        {"the paragraph style's size", heading, "", heading, "<w:rPr><w:sz w:val=\"32\"/></w:rPr>", 0},
        {"the document default size", "", "", "", "<w:rPr><w:sz w:val=\"22\"/></w:rPr>", 0},
        {"bold switched off where nothing gives it", "", "", "", "<w:rPr><w:b w:val=\"0\"/></w:rPr>", 0},
        {"italic the quote style gives", quote, "", quote, "<w:rPr><w:i/></w:rPr>", 0},
        {"a character style renamed", "", "<w:rPr><w:rStyle w:val=\"Strong\"/></w:rPr>", "",
         "<w:rPr><w:rStyle w:val=\"Stress\"/></w:rPr>", 0},
        {"a character style for direct bold", "", "<w:rPr><w:b/></w:rPr>", "",
         "<w:rPr><w:rStyle w:val=\"Strong\"/></w:rPr>", 0},
        {"properties in another order", "", "<w:rPr><w:b/><w:i/><w:sz w:val=\"24\"/></w:rPr>", "",
         "<w:rPr><w:sz w:val=\"24\"/><w:i/><w:b/></w:rPr>", 0},
        {"a paragraph style renamed", heading, "", style("HeadingOne"), "", 0},
        {"spacing the document default gives", "", "", "<w:pPr><w:spacing w:after=\"160\"/></w:pPr>", "", 0},
        {"indent the quote style gives", quote, "", "<w:pPr><w:pStyle w:val=\"Quote\"/><w:ind w:left=\"720\"/></w:pPr>",
         "", 0},
        // What draws the same whichever way it is written.
        {"black written as a colour", "", "", "", "<w:rPr><w:color w:val=\"000000\"/></w:rPr>", 0},
        {"automatic colour written", "", "<w:rPr><w:color w:val=\"000000\"/></w:rPr>", "",
         "<w:rPr><w:color w:val=\"auto\"/></w:rPr>", 0},
        {"kerning", "", "", "", "<w:rPr><w:kern w:val=\"28\"/></w:rPr>", 0},
        {"the complex-script size of Latin text", "", "", "", "<w:rPr><w:szCs w:val=\"28\"/></w:rPr>", 0},
        {"complex-script bold of Latin text", "", "", "", "<w:rPr><w:bCs/></w:rPr>", 0},
        {"the East Asian font of Latin text", "", "", "", "<w:rPr><w:rFonts w:eastAsia=\"MS Mincho\"/></w:rPr>", 0},
        {"the language", "", "<w:rPr><w:lang w:val=\"en-US\"/></w:rPr>", "", "<w:rPr><w:lang w:val=\"de-DE\"/></w:rPr>",
         0},
        {"white shading", "", "", "", "<w:rPr><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"FFFFFF\"/></w:rPr>", 0},
        {"the layout grid", "", "", "<w:pPr><w:snapToGrid w:val=\"0\"/></w:pPr>", "", 0},
        // What reads otherwise is listed.
        {"the complex-script size of Arabic text", "", "", "", "<w:rPr><w:szCs w:val=\"28\"/></w:rPr>", 1, "",
         "\u0643\u0644\u0645\u0629"},
        {"a colour", "", "", "", "<w:rPr><w:color w:val=\"1F3864\"/></w:rPr>", 1},
        {"character spacing", "", "", "", "<w:rPr><w:spacing w:val=\"20\"/></w:rPr>", 1},
        {"bold added", "", "", "", "<w:rPr><w:b/></w:rPr>", 1},
        {"a size other than the default", "", "", "", "<w:rPr><w:sz w:val=\"24\"/></w:rPr>", 1},
        {"bold of a character style on a bold heading turns it off", heading, "", heading,
         "<w:rPr><w:rStyle w:val=\"Strong\"/></w:rPr>", 1},
        {"bold switched off in a heading", heading, "", heading, "<w:rPr><w:b w:val=\"0\"/></w:rPr>", 1},
        {"another character style", "", "<w:rPr><w:rStyle w:val=\"Strong\"/></w:rPr>", "",
         "<w:rPr><w:rStyle w:val=\"Emphasis\"/></w:rPr>", 1},
        {"another paragraph style", heading, "", quote, "", 1},
        {"spacing other than the default", "", "", "<w:pPr><w:spacing w:after=\"0\"/></w:pPr>", "", 1},
        {"bold the table style gives", "", "", "", "<w:rPr><w:b/></w:rPr>", 0, "Grid"},
        {"bold switched off in a bold table", "", "", "", "<w:rPr><w:b w:val=\"0\"/></w:rPr>", 1, "Grid"},
        // A style that formats the first row on its own: compared as written.
        {"bold in a table whose first row is bold", "", "", "", "<w:rPr><w:b/></w:rPr>", 1, "Banded"},
        {"an indent other than the style's", quote, "",
         "<w:pPr><w:pStyle w:val=\"Quote\"/><w:ind w:left=\"360\"/></w:pPr>", "", 1},
    };
    // The table and the word go to both sides alike, so neither can be the source of a change.
    for (const Case& c : cases) {
        Result<Redline> redline = build_redline(document(c.original_ppr, c.original_rpr, c.table, c.word),
                                                document(c.revised_ppr, c.revised_rpr, c.table, c.word),
                                                {"T", "2024-01-01T00:00:00Z", true}, true);
        // The lines below reach into the result, so a failed comparison has to end the test here,
        // with the name of the case in the message.
        ASSERT_TRUE(redline) << c.what << ": " << redline.error().to_string();
        const auto& changes = redline->summary.changes;
        EXPECT_EQ(changes.size(), c.changes) << c.what;
        // With an expected count of 0 this loop has nothing to check. For the other rows it makes
        // sure that the change was not reported as inserted or deleted text.
        for (const RedlineChange& change : changes) EXPECT_EQ(change.kind, ChangeKind::Formatting) << c.what;
        const std::string& body = find_part(redline->package, "word/document.xml")->data;
        // Run and paragraph changes are recorded under different elements, and a row may test
        // either one, so finding one of them is enough.
        const bool marked =
            body.find("w:rPrChange") != std::string::npos || body.find("w:pPrChange") != std::string::npos;
        // The summary and the document must agree. A difference that is not listed may leave no
        // tracked formatting behind, and one that is listed must appear in the markup.
        EXPECT_EQ(marked, c.changes > 0) << c.what;
    }
}

// One comparison reads a run's formatting through each paragraph's style
// and each table's: the same runs made bold read as no change in a bold
// heading and in a bold table, and as bold added in plain text, wherever
// they come.
TEST(BuildRedline, EachRunReadsThroughItsOwnParagraphAndTable) {
    // Called once with no run properties and once with bold, this gives two documents that differ
    // in every run. Headings, plain paragraphs and a table alternate, so a result carried over
    // from the paragraph before would show up as a wrong entry in the list.
    const auto body = [](std::string_view rpr) {
        const auto paragraph = [&](const std::string& ppr, std::string_view text) {
            return "<w:p>" + ppr + "<w:r>" + std::string(rpr) + "<w:t>" + std::string(text) + "</w:t></w:r></w:p>";
        };
        const std::string heading = style("Heading1");
        // A paragraph with an empty `ppr` names no style and falls to the default one, Normal,
        // which is not bold. The table paragraph has no style of its own either, so its bold can
        // come only from Grid.
        return paragraph(heading, "First heading") + paragraph("", "Plain text") +
               paragraph(heading, "Second heading") +
               "<w:tbl><w:tblPr><w:tblStyle w:val=\"Grid\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid>"
               "<w:tr><w:tc>" +
               paragraph("", "In a table") + "</w:tc></w:tr></w:tbl>" + paragraph("", "Plain again");
    };
    const auto package = [](const std::string& text) {
        Package out = test::docx(text);
        put_part(out, "word/styles.xml", std::string(kStyles));
        return out;
    };
    Result<Redline> redline = build_redline(package(body("")), package(body("<w:rPr><w:b/></w:rPr>")),
                                            {"T", "2024-01-01T00:00:00Z", true}, true);
    ASSERT_TRUE(redline) << redline.error().to_string();
    std::vector<std::string> changed;
    // The text of each change identifies its run, which lets the check below name the paragraphs
    // instead of just counting them.
    for (const RedlineChange& change : redline->summary.changes) changed.push_back(change.text);
    // Bold was added to five runs. Heading1 already gives it to two and Grid to one, which leaves
    // the two plain paragraphs, listed in document order.
    EXPECT_EQ(changed, (std::vector<std::string>{"Plain text", "Plain again"}));
}

}  // namespace effective_formatting_cases
}  // namespace vantorel
