// The rule the sanitizer decides by: what it does not know to be safe is
// removed where no reader sees it and nothing refers to it, or named in the
// report; what it knows stays. One table per kind of thing it judges:
// relationships and parts, namespaces, fields; each row a small package
// with a marker, and what must become of the marker.

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "helpers.h"
#include "outputs/sanitize/sanitize.h"

namespace vantorel {
namespace {

using testing::content_types_xml;
using testing::document_xml;
using testing::make_package;
using testing::relationship_type;
using testing::relationships_xml;
using testing::xml_part;

// check_row tests these against the names and data of the result's parts and against the report's
// warnings. Named asks for two things, that the marker is still in the package and that a warning
// quotes it. Removed looks only at the package, so a warning may still mention what went. Kept
// fails as soon as a warning quotes the marker.
enum class Fate {
    Removed,  // no part holds the marker
    Named,    // a warning quotes it
    Kept,     // it stays, unsaid: it is what the sanitizer knows
};

// One package to sanitize and what must become of its marker. check_row looks for the marker as a
// plain, case-sensitive substring of the whole result, so a marker that also occurs in some
// unrelated part would make a removal look as if it had failed. An empty marker would be found
// everywhere.
struct KnownRow {
    const char* what;
    Package package;
    std::string marker;
    Fate fate;
    // A row that leaves this out gets an empty string, and check_row then skips the test. It
    // guards against a removal that takes visible text along with the marker.
    std::string shown{};  // a text that stays in the document part whatever happens
};

// Writes one Relationship element by joining text, without escaping, so the arguments must already
// be fit for an XML attribute. TargetMode is written for external targets alone; a relationship
// without it is internal, and its target is then a part of the package.
std::string rel(std::string_view id, std::string_view type, std::string_view target, bool external = false) {
    return "<Relationship Id=\"" + std::string(id) + "\" Type=\"" + std::string(type) + "\" Target=\"" +
           std::string(target) + "\"" + (external ? " TargetMode=\"External\"" : "") + "/>";
}

// A document of this body with the main relationships and these others.
Package package_of(std::string_view body, std::string_view document_rels = "",
                   std::initializer_list<std::pair<std::string_view, std::string>> parts = {},
                   std::string_view package_rels = "") {
    // The row's own parts go in first, then the three fixed ones are put over them. A row that
    // listed word/document.xml or one of the two relationship parts among its parts would
    // therefore lose its version.
    Package package = make_package(parts);
    // Replaces the data of the first part with this name, or appends a new part when there is
    // none. That keeps the name from occurring twice, whether or not make_package has already
    // supplied such a part.
    const auto put = [&](std::string_view name, std::string data) {
        for (Part& part : package.parts)
            if (part.name == name) {
                part.data = std::move(data);
                return;
            }
        package.parts.push_back({std::string(name), std::move(data)});
    };
    put("word/document.xml", document_xml(body));
    // rId1 is taken here for the main document, so relationships passed in package_rels need other
    // ids; the row that uses them takes rId9.
    put("_rels/.rels", relationships_xml(rel("rId1", relationship_type("officeDocument"), "word/document.xml") +
                                         std::string(package_rels)));
    // Written even when document_rels is empty, so a row without relationships of its own still
    // has the relationship part, holding no entries.
    put("word/_rels/document.xml.rels", relationships_xml(document_rels));
    return package;
}

// The smallest visible paragraph: one run without properties. The text goes in unescaped, and the
// AlternateContent and footnote rows rely on runs this plain to compare or find their text.
std::string para(std::string_view text) { return "<w:p><w:r><w:t>" + std::string(text) + "</w:t></w:r></w:p>"; }

// A complex field in a paragraph of its own, with a result when given.
std::string field_paragraph(std::string_view instruction, std::string_view result = "", std::string_view form = "") {
    // A complex field is a sequence of marks in runs: begin, the instruction, then optionally
    // separate and a result, then end. The form data goes inside the begin mark, which is where a
    // form field keeps its w:ffData.
    std::string out = "<w:p><w:r><w:fldChar w:fldCharType=\"begin\">" + std::string(form) +
                      "</w:fldChar></w:r><w:r><w:instrText xml:space=\"preserve\"> " + std::string(instruction) +
                      " </w:instrText></w:r>";
    // The separate mark is written together with the result or not at all. An empty result thus
    // gives a field that runs from its instruction straight to the end mark, which is how the rows
    // without a result differ from those with one.
    if (!result.empty())
        out += "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>" + std::string(result) + "</w:t></w:r>";
    return out + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>";
}

// Joins the warnings so that one search covers them and a failure can print them together. The
// line break after each keeps a marker from matching across the end of one warning and the start
// of the next.
std::string all_warnings_of(const SanitizeReport& report) {
    std::string out;
    for (const std::string& warning : report.warnings) out += warning + "\n";
    return out;
}

// Runs one row through the sanitizer with default options and compares marker, warnings and
// visible text with what the row expects. An ASSERT that fails here returns from this function
// alone, so the calling loop still goes on to the next row, and the trace tells which row failed.
void check_row(const KnownRow& row) {
    SCOPED_TRACE(row.what);
    const auto result = sanitize_package(row.package, {});
    ASSERT_TRUE(result) << result.error().to_string();
    // Part names are searched as well as their data, because a file name can carry words too. The
    // KitNotesFile row depends on it in part: its marker stands in the name of the part and in the
    // target of the relationship.
    const bool held = std::any_of(result->package.parts.begin(), result->package.parts.end(), [&](const Part& part) {
        return part.name.find(row.marker) != std::string::npos || part.data.find(row.marker) != std::string::npos;
    });
    const std::string warnings = all_warnings_of(result->report);
    const bool quoted = warnings.find(row.marker) != std::string::npos;
    switch (row.fate) {
    // Whether a warning quotes the marker is not tested here; the warnings are printed only to
    // help explain a marker that stayed.
    case Fate::Removed: EXPECT_FALSE(held) << "the marker stays; the warnings:\n" << warnings; break;
    case Fate::Named:
        EXPECT_TRUE(held) << "the marker went";
        EXPECT_TRUE(quoted) << "no warning names it:\n" << warnings;
        break;
    case Fate::Kept:
        EXPECT_TRUE(held) << "the marker went; the warnings:\n" << warnings;
        EXPECT_FALSE(quoted) << warnings;
        break;
    }
    // Looks in the main document part alone, unlike the search for the marker. The ASSERT on the
    // pointer comes before its use, so a result that lost its main document fails the row without
    // a null dereference.
    if (!row.shown.empty()) {
        const Part* main = find_part(result->package, "word/document.xml");
        ASSERT_NE(main, nullptr);
        EXPECT_NE(main->data.find(row.shown), std::string::npos) << main->data;
    }
}

TEST(KnownSafe, RelationshipsAndParts) {
    const std::string header = xml_part("w:hdr", para("KitHeader"));
    // Builds a document of two sections. The properties of the first sit in the last paragraph of
    // that section, those of the last stand directly in the body. The arguments go ahead of the
    // page size in one or the other, so a row decides which section holds a header reference and
    // which holds the title page flag.
    const auto sections = [](std::string_view first, std::string_view last) {
        return para("Text.") + "<w:p><w:pPr><w:sectPr>" + std::string(first) +
               "<w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:pPr></w:p>" + para("More.") + "<w:sectPr>" +
               std::string(last) + "<w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr>";
    };
    // Header and footer relationships share the id rId7, so a row may use one of them but not
    // both. Other relationships added beside them need an id of their own, as the settings part
    // does with rId8.
    const std::string header_rel = rel("rId7", relationship_type("header"), "header1.xml");
    const std::string footer_rel = rel("rId7", relationship_type("footer"), "footer1.xml");
    const std::string footer = xml_part("w:ftr", para("KitFooter"));
    // Several rows differ in a single fact. The even page's footer goes without
    // w:evenAndOddHeaders and stays with it. The first page's header goes without a title page,
    // but stays when the first section holds the reference and the second holds w:titlePg, since a
    // section without a reference of its own takes the header of the one before. The KitWords row
    // accepts a renamed id as well as a dropped reference, because it tests only that the words
    // are gone.
    const KnownRow rows[] = {
        {"a part reached from the package by a relationship of unknown type",
         package_of(para("Text."), "", {{"extra/notes.xml", "<notes>KitPackageNotes</notes>"}},
                    rel("rId9", "http://example.com/notes", "extra/notes.xml")),
         "KitPackageNotes", Fate::Removed},
        {"a relationship of unknown type that the document refers to",
         package_of("<w:altChunk r:id=\"rId9\"/>" + para("Text."),
                    rel("rId9", "http://example.com/chunk", "KitChunk.xml"), {{"word/KitChunk.xml", "<chunk/>"}}),
         "KitChunk", Fate::Named},
        {"an external relationship of unknown type",
         package_of(para("Text."), rel("rId9", "http://example.com/contact", "mailto:KitMail@x", true)), "KitMail",
         Fate::Removed},
        {"a header no section refers to", package_of(para("Text."), header_rel, {{"word/header1.xml", header}}),
         "KitHeader", Fate::Removed},
        {"a first page's header without a title page",
         package_of(sections("", "<w:headerReference w:type=\"first\" r:id=\"rId7\"/>"), header_rel,
                    {{"word/header1.xml", header}}),
         "KitHeader", Fate::Removed},
        {"a first page's header a later section with a title page shows",
         package_of(sections("<w:headerReference w:type=\"first\" r:id=\"rId7\"/>", "<w:titlePg/>"), header_rel,
                    {{"word/header1.xml", header}}),
         "KitHeader", Fate::Kept},
        {"an even page's footer without even and odd pages",
         package_of(sections("", "<w:footerReference w:type=\"even\" r:id=\"rId7\"/>"), footer_rel,
                    {{"word/footer1.xml", footer}}),
         "KitFooter", Fate::Removed},
        {"an even page's footer with even and odd pages",
         package_of(
             sections("", "<w:footerReference w:type=\"even\" r:id=\"rId7\"/>"),
             footer_rel + rel("rId8", relationship_type("settings"), "settings.xml"),
             {{"word/footer1.xml", footer}, {"word/settings.xml", xml_part("w:settings", "<w:evenAndOddHeaders/>")}}),
         "KitFooter", Fate::Kept},
        {"a relationship id holding words, which the document refers to",
         package_of("<w:p><w:r><w:object r:id=\"rIdKitWords\"/></w:r></w:p>",
                    rel("rIdKitWords", relationship_type("image"), "media/image1.png"),
                    {{"word/media/image1.png", "not a picture"}}),
         "KitWords", Fate::Removed},
        {"an attribute a relationship does not have",
         package_of(para("Text."), "<Relationship Id=\"rId5\" Type=\"" + relationship_type("styles") +
                                       "\" Target=\"styles.xml\" by=\"KitRelAttr\"/>"),
         "KitRelAttr", Fate::Removed},
        {"the content type of an extension no part has",
         [] {
             // The parts package_of puts in end in .xml or .rels, so a Default for the extension
             // kit describes none of them. The marker sits in the content type, not in the
             // extension, and must go with the whole entry.
             Package p = package_of(para("Text."));
             p.parts.insert(p.parts.begin(),
                            {"[Content_Types].xml",
                             content_types_xml("<Default Extension=\"kit\" ContentType=\"application/x-KitType\"/>")});
             return p;
         }(),
         "KitType", Fate::Removed},
        {"custom XML its relationship makes custom XML, stored elsewhere",
         package_of(para("Text."), rel("rId9", relationship_type("customXml"), "data/item.xml"),
                    {{"word/data/item.xml", "<client>KitClient</client>"}}),
         "KitClient", Fate::Removed},
        {"a part's file name that is not of Word's kind",
         package_of(para("Text."), rel("rId9", relationship_type("footnotes"), "KitNotesFile.xml"),
                    {{"word/KitNotesFile.xml", xml_part("w:footnotes", "")}}),
         "KitNotesFile", Fate::Named},
        {"an extended property of unknown name",
         package_of(para("Text."), "",
                    {{"docProps/app.xml",
                      "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
                      "<Pages>1</Pages><KitOwner>yes</KitOwner></Properties>"}}),
         "KitOwner", Fate::Removed},
    };
    for (const KnownRow& row : rows) check_row(row);
}

TEST(KnownSafe, Namespaces) {
    // Declares the prefix kx and lists it as ignorable, which lets a reader that does not know the
    // namespace skip its elements and attributes. It begins with a space because body inserts it
    // among the attributes of the root's start tag.
    const std::string ignorable = " xmlns:kx=\"urn:example:kx\" mc:Ignorable=\"kx\"";
    // Makes a package whose main document carries extra declarations on its root. It needs its own
    // way in because document_xml takes the body alone and offers no place for root attributes.
    const auto body = [&](std::string_view inner, std::string_view declarations) {
        std::string doc = document_xml(inner);
        // The text searched for is 12 characters long, and adding 11 stops just after the
        // element's name, at the space. The inserted text brings its own leading space, so the old
        // attributes still follow a separating one. This relies on document_xml writing at least
        // one attribute on the root.
        const std::size_t at = doc.find("<w:document ") + 11;
        doc.insert(at, " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"" +
                           std::string(declarations));
        // Starts from an empty body to get the usual relationships, then swaps in the finished
        // document, since package_of would wrap it in document_xml a second time.
        Package p = package_of("");
        for (Part& part : p.parts)
            if (part.name == "word/document.xml") part.data = doc;
        return p;
    };
    // What an unknown element holds decides its fate. kx:note has nothing but its own kind inside
    // and goes whole, while kz:wrap holds a run of the document, so it stays and is named by its
    // namespace. The text Seen. or Inside. in the rows that give it shows that the neighbouring
    // run survives the cut.
    const KnownRow rows[] = {
        {"an element of an unknown namespace holding only its own kind",
         body("<w:p><w:r><w:t>Seen.</w:t></w:r><kx:note><kx:by>KitNote</kx:by></kx:note></w:p>", ignorable), "KitNote",
         Fate::Removed, "Seen."},
        {"an element of an unknown namespace holding the document's runs",
         body("<w:p><kz:wrap xmlns:kz=\"urn:KitWrap\"><w:r><w:t>Inside.</w:t></w:r></kz:wrap></w:p>", ""), "KitWrap",
         Fate::Named, "Inside."},
        {"an attribute of an unknown namespace",
         body("<w:p kx:by=\"KitBy\"><w:r><w:t>Seen.</w:t></w:r></w:p>", ignorable), "KitBy", Fate::Removed, "Seen."},
        {"an attribute without a namespace on WordprocessingML's element",
         body("<w:p note=\"KitNoNs\"><w:r><w:t>Seen.</w:t></w:r></w:p>", ""), "KitNoNs", Fate::Removed, "Seen."},
        {"text outside the text elements", body("<w:p><w:r>KitStray<w:t>Seen.</w:t></w:r></w:p>", ""), "KitStray",
         Fate::Removed, "Seen."},
        {"an element WordprocessingML does not have",
         body("<w:p><w:r><w:t>Seen.</w:t></w:r><w:kitThing w:val=\"KitThing\"/></w:p>", ""), "KitThing", Fate::Removed,
         "Seen."},
        {"the declaration of an unknown namespace nothing uses, in the ignorable list",
         body(para("Seen."), " xmlns:kq=\"urn:KitDeclared\" mc:Ignorable=\"kq\""), "KitDeclared", Fate::Removed,
         "Seen."},
        {"an extension of DrawingML holding an unknown namespace",
         body("<w:p><w:r><w:drawing><wp:inline><wp:docPr id=\"1\" name=\"Picture 1\"><a:extLst "
              "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:ext uri=\"{1}\"><kx:data>KitExt"
              "</kx:data></a:ext></a:extLst></wp:docPr></wp:inline></w:drawing></w:r></w:p>",
              " xmlns:kx=\"urn:example:kx\""),
         "KitExt", Fate::Removed},
        {"a known namespace's declaration stays, unused or not",
         body(para("Seen."), " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""), "drawingml",
         Fate::Kept},
    };
    for (const KnownRow& row : rows) check_row(row);
    // What is left in the ignorable list is what is still declared.
    const auto result = sanitize_package(body(para("Seen."), " xmlns:kq=\"urn:x\" mc:Ignorable=\"w14 kq\""), {});
    ASSERT_TRUE(result) << result.error().to_string();
    EXPECT_NE(find_part(result->package, "word/document.xml")->data.find("mc:Ignorable=\"w14\""), std::string::npos);
}

TEST(KnownSafe, Fields) {
    // A field's instruction is judged by its kind and by whether another field uses it. SET Secret
    // goes when alone but stays, named, once REF Secret reads the same bookmark. For an unknown
    // kind the instruction goes and the result remains as text. In the drop-down row w:result
    // counts from zero, so the value 1 picks the second entry, Chosen, and KitNo at 0 must go. The
    // KitMacro row has the marker in both the macro and the default text, so one search covers
    // both.
    const KnownRow rows[] = {
        {"an index entry with no index", package_of(field_paragraph("XE \"KitEntry\"")), "KitEntry", Fate::Removed},
        {"an index entry an index shows",
         package_of(field_paragraph("XE \"KitIndexed\"") + field_paragraph("INDEX \\e \"\t\"", "KitIndexed 1")),
         "KitIndexed", Fate::Named},
        {"a bookmark's value no reference reads", package_of(field_paragraph("SET Secret \"KitValue\"")), "KitValue",
         Fate::Removed},
        {"a bookmark's value a reference reads",
         package_of(field_paragraph("SET Secret \"KitRead\"") + field_paragraph("REF Secret", "x")), "KitRead",
         Fate::Named},
        {"private data", package_of(field_paragraph("PRIVATE \"KitPrivate\"")), "KitPrivate", Fate::Removed},
        {"a prompt, whose answer stays",
         package_of(field_paragraph("FILLIN \"KitPrompt\" \\d \"KitDefault\"", "the answer")), "KitPrompt",
         Fate::Removed, "the answer"},
        {"a field of unknown kind with a result", package_of(field_paragraph("KITKIND KitUnknown", "shown result")),
         "KitUnknown", Fate::Removed, "shown result"},
        {"a field of unknown kind without a result", package_of(field_paragraph("KITKIND KitNothing")), "KitNothing",
         Fate::Removed},
        {"a simple field of unknown kind",
         package_of("<w:p><w:fldSimple w:instr=\" KITKIND KitSimple \"><w:r><w:t>simple result</w:t></w:r>"
                    "</w:fldSimple></w:p>"),
         "KitSimple", Fate::Removed, "simple result"},
        {"a merge field, which the merge needs",
         package_of(field_paragraph("MERGEFIELD KitMerge",
                                    "\xC2\xAB"
                                    "x\xC2\xBB")),
         "KitMerge", Fate::Named},
        {"a field of unknown kind written in one run",
         package_of("<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/><w:instrText>KITKIND KitOneRun</w:instrText>"
                    "<w:fldChar w:fldCharType=\"end\"/></w:r></w:p>"),
         "KitOneRun", Fate::Named},
        {"a known field stays as it is", package_of(field_paragraph("PAGEREF _Toc1 \\h", "KitPage")), "KitPage",
         Fate::Kept},
        {"a drop-down form field's entries not chosen",
         package_of(field_paragraph("FORMDROPDOWN", "",
                                    "<w:ffData><w:name w:val=\"Dropdown1\"/><w:ddList><w:result w:val=\"1\"/>"
                                    "<w:listEntry w:val=\"KitNo\"/><w:listEntry w:val=\"Chosen\"/></w:ddList>"
                                    "</w:ffData>")),
         "KitNo", Fate::Removed, "Chosen"},
        {"a form field's default text and macros",
         package_of(field_paragraph("FORMTEXT", "typed",
                                    "<w:ffData><w:name w:val=\"Text1\"/><w:entryMacro w:val=\"KitMacro\"/>"
                                    "<w:textInput><w:default w:val=\"KitMacro default\"/></w:textInput>"
                                    "</w:ffData>")),
         "KitMacro", Fate::Removed, "typed"},
        {"a content control's list items it does not show",
         package_of("<w:sdt><w:sdtPr><w:dropDownList><w:listItem w:displayText=\"Shown\" w:value=\"1\"/><w:listItem "
                    "w:displayText=\"KitItem\" w:value=\"2\"/></w:dropDownList></w:sdtPr><w:sdtContent>" +
                    para("Shown") + "</w:sdtContent></w:sdt>"),
         "KitItem", Fate::Removed, "Shown"},
    };
    for (const KnownRow& row : rows) check_row(row);
}

TEST(KnownSafe, WhatNoReaderSees) {
    // Places a text box at x, measured from the left edge of the page in EMU, of which 360000 make
    // a centimetre. With 900000 the box starts 2.5 cm in and, being 1800000 wide, ends at 7.5 cm;
    // with 900000000 it starts 25 m away. The properties land inside the wp:docPr tag and need a
    // leading space.
    const auto anchored = [](std::string_view text, long x, std::string_view properties) {
        return "<w:p><w:r><w:drawing><wp:anchor><wp:positionH relativeFrom=\"page\"><wp:posOffset>" +
               std::to_string(x) +
               "</wp:posOffset></wp:positionH><wp:positionV relativeFrom=\"page\"><wp:posOffset>0</wp:posOffset>"
               "</wp:positionV><wp:extent cx=\"1800000\" cy=\"400000\"/><wp:docPr id=\"4\" name=\"Text Box 4\"" +
               std::string(properties) + "/><w:txbxContent>" + para(text) +
               "</w:txbxContent></wp:anchor></w:drawing></w:r></w:p>";
    };
    // An A4 page in twentieths of a point: 11906 by 16838 is about 595 by 842 points. The rows on
    // placement give the page its size, as being off the page can only be judged against it.
    const std::string page = "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr>";
    // Pairs a body with a footnotes part reached through rId6. The two are joined by the note ids,
    // and a row makes a footnote lonely by leaving out the reference to its id.
    const auto notes = [](std::string_view body, std::string_view inner) {
        return package_of(body, rel("rId6", relationship_type("footnotes"), "footnotes.xml"),
                          {{"word/footnotes.xml", xml_part("w:footnotes", inner)}});
    };
    // A run with formatting of its own, for the rows where the formatting is what hides the text.
    const auto run = [](std::string_view text, std::string_view properties) {
        return "<w:r><w:rPr>" + std::string(properties) + "</w:rPr><w:t>" + std::string(text) + "</w:t></w:r>";
    };
    // Whole objects out of sight, such as a lonely footnote or a hidden text box, are removed;
    // text that only its formatting or frame conceals stays and is named. Sizes and positions
    // count half points, so w:sz 1 is half a point and w:position -2400 lowers the text by 1200
    // points. The reference "01" must find note "1", so ids compare as numbers. Leaf has no hiding
    // of its own and gets it from Base through Mid, so the whole basedOn chain has to be followed.
    const KnownRow rows[] = {
        {"a footnote no reference shows",
         notes("<w:p><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>",
               "<w:footnote w:id=\"1\">" + para("Shown note.") + "</w:footnote><w:footnote w:id=\"2\">" +
                   para("KitLonely") + "</w:footnote>"),
         "KitLonely", Fate::Removed},
        {"a footnote its reference shows",
         notes("<w:p><w:r><w:footnoteReference w:id=\"01\"/></w:r></w:p>",
               "<w:footnote w:id=\"1\">" + para("KitReferred") + "</w:footnote>"),
         "KitReferred", Fate::Kept},
        {"a text box placed far off the page", package_of(anchored("KitAway", 900000000, "") + page), "KitAway",
         Fate::Removed},
        {"a text box on the page", package_of(anchored("KitHere", 900000, "") + page), "KitHere", Fate::Kept},
        {"a text box marked hidden", package_of(anchored("KitHidden", 900000, " hidden=\"1\"") + page), "KitHidden",
         Fate::Removed},
        {"a frame placed off the page",
         package_of("<w:p><w:pPr><w:framePr w:w=\"2000\" w:h=\"400\" w:x=\"90000\" w:y=\"90000\"/></w:pPr><w:r>"
                    "<w:t>KitFramed</w:t></w:r></w:p>" +
                    page),
         "KitFramed", Fate::Named},
        {"text of half a point", package_of("<w:p>" + run("KitTiny", "<w:sz w:val=\"1\"/>") + "</w:p>"), "KitTiny",
         Fate::Named},
        {"text moved a thousand points off its line",
         package_of("<w:p>" + run("KitMoved", "<w:position w:val=\"-2400\"/>") + "</w:p>"), "KitMoved", Fate::Named},
        {"white text on a white page", package_of("<w:p>" + run("KitWhite", "<w:color w:val=\"FFFFFF\"/>") + "</w:p>"),
         "KitWhite", Fate::Named},
        {"white text in a dark cell",
         package_of("<w:tbl><w:tr><w:tc><w:tcPr><w:shd w:val=\"clear\" w:fill=\"1F3864\"/></w:tcPr><w:p>" +
                    run("KitCell", "<w:color w:val=\"FFFFFF\"/>") + "</w:p></w:tc></w:tr></w:tbl>"),
         "KitCell", Fate::Kept},
        {"text a table's style hides, two levels up",
         package_of("<w:tbl><w:tblPr><w:tblStyle w:val=\"Leaf\"/></w:tblPr><w:tr><w:tc>" + para("KitTableHidden") +
                        "</w:tc></w:tr></w:tbl>",
                    rel("rId5", relationship_type("styles"), "styles.xml"),
                    {{"word/styles.xml",
                      xml_part("w:styles",
                               "<w:style w:type=\"table\" w:styleId=\"Base\"><w:rPr><w:vanish/></w:rPr></w:style>"
                               "<w:style w:type=\"table\" w:styleId=\"Mid\"><w:basedOn w:val=\"Base\"/></w:style>"
                               "<w:style w:type=\"table\" w:styleId=\"Leaf\"><w:basedOn w:val=\"Mid\"/></w:style>")}}),
         "KitTableHidden", Fate::Named},
        {"text in the colour of its own shading",
         package_of("<w:p>" + run("KitShaded", "<w:color w:val=\"1F3864\"/><w:shd w:fill=\"1F3864\"/>") + "</w:p>"),
         "KitShaded", Fate::Named},
    };
    for (const KnownRow& row : rows) check_row(row);
}

// Of each alternate content the branches a reader shows stay: the first
// choice Word understands, the fallback readers that understand less
// take; a choice that needs what no reader understands goes, and the
// fallback stands in its place when nothing else is left.
TEST(KnownSafe, AlternateContentKeepsWhatReadersShow) {
    // Requires names prefixes, not namespaces, so kz and wps are declared on the wrapper itself
    // for the choices inside to resolve. The mc prefix is declared there too.
    const auto alternate = [](std::string_view choices, std::string_view fallback) {
        std::string out =
            "<w:p><mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/"
            "markup-compatibility/2006\" xmlns:kz=\"urn:example:kz\" xmlns:wps=\"http://schemas.microsoft."
            "com/office/word/2010/wordprocessingShape\">" +
            std::string(choices);
        // An empty fallback leaves the Fallback element out altogether, which is the case of a
        // choice standing alone.
        if (!fallback.empty()) out += "<mc:Fallback><w:r><w:t>" + std::string(fallback) + "</w:t></w:r></mc:Fallback>";
        return package_of(out + "</mc:AlternateContent></w:p>");
    };
    const auto choice = [](std::string_view requirement, std::string_view text) {
        return "<mc:Choice Requires=\"" + std::string(requirement) + "\"><w:r><w:t>" + std::string(text) +
               "</w:t></w:r></mc:Choice>";
    };
    // The strings in kept and gone are searched for in the main document as written there. A kept
    // string may include closing tags to tell which branch holds the text, as the KitSame case
    // does to prove that both branches remain.
    struct Case {
        const char* what;
        Package package;
        std::vector<std::string> kept, gone;
        bool unwrapped = false;  // no alternate content is left
    };
    // Whether a fallback stays depends on the choice beside it. Next to a wps shape it goes when
    // its text differs and stays when it is the same; next to a w15 choice it stays although it
    // differs, since readers without w15 show it. When kz is the sole choice, the wrapper goes as
    // well, with or without a fallback.
    const Case cases[] = {
        {"a choice no reader understands, and its fallback",
         alternate(choice("kz", "KitChoice"), "KitFallback"),
         {"KitFallback"},
         {"KitChoice"},
         true},
        {"a choice no reader understands, alone", alternate(choice("kz", "KitChoice"), ""), {}, {"KitChoice"}, true},
        {"a shape every reader shows, and a stale fallback",
         alternate(choice("wps", "KitShape"), "KitStale"),
         {"KitShape"},
         {"KitStale"}},
        {"a shape every reader shows, and a fallback of the same text",
         alternate(choice("wps", "KitSame"), "KitSame"),
         {"KitSame</w:t></w:r></mc:Choice>", "KitSame</w:t></w:r></mc:Fallback>"},
         {}},
        {"a choice only Word shows, and the fallback the others take",
         alternate(choice("w15", "KitWord"), "KitOthers"),
         {"KitWord", "KitOthers"},
         {}},
        {"an unknown choice before a shape",
         alternate(choice("kz", "KitFirst") + choice("wps", "KitShape"), "KitShape"),
         {"KitShape"},
         {"KitFirst"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = sanitize_package(c.package, {});
        ASSERT_TRUE(result) << result.error().to_string();
        // This reference points into the package held by result, so result has to live as long as
        // main is used.
        const std::string& main = find_part(result->package, "word/document.xml")->data;
        for (const std::string& text : c.kept) EXPECT_NE(main.find(text), std::string::npos) << text << "\n" << main;
        for (const std::string& text : c.gone) EXPECT_EQ(main.find(text), std::string::npos) << text << "\n" << main;
        // Compares two truth values, so it fails in both directions: when a wrapper is left that
        // should be gone, and when one is gone that should have stayed.
        EXPECT_EQ(main.find("AlternateContent") == std::string::npos, c.unwrapped) << main;
        // The case without a fallback is unwrapped with nothing kept, and front() on an empty
        // vector is undefined, hence the second condition.
        if (c.unwrapped && !c.kept.empty()) {
            // The fallback's run must now be a direct child of the paragraph, with no trace of the
            // wrapper or the Fallback element around it.
            EXPECT_NE(main.find("<w:p><w:r><w:t>" + c.kept.front() + "</w:t></w:r></w:p>"), std::string::npos) << main;
        }
    }
}

}  // namespace
}  // namespace vantorel
