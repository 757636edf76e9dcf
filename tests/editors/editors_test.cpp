// The other side opens the redline in their own editor, which resolves it
// its own way. Small pairs of our own, each a note, a field's result or a
// paragraph mark written one way: accepting every change must give the
// revised document and rejecting every change the original, in our own
// resolution, as an editor that pairs notes by their order reads it, and in
// LibreOffice, but for the readings listed as LibreOffice's own.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/compare/build.h"
#include "engine/compare/context.h"
#include "office/package/package.h"
#include "office/revisions/revisions.h"
#include "support/libreoffice.h"
#include "support/temp_dir.h"
#include "support/xml/xml.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kDeclaration = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
// The leading space lets xml_part put this straight after the root's name, as in "<w:document
// xmlns:w=...". Both prefixes are declared on the root, so the inner XML may use w: and r: without
// declaring them again.
constexpr std::string_view kNamespaces =
    R"( xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
    R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";
// A prefix that ends in a slash: document_of adds the last word, such as "styles", to get the
// whole relationship type.
constexpr std::string_view kRelationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
// A prefix that ends in a dot: document_of adds the rest, so "styles+xml" completes the content
// type of word/styles.xml.
constexpr std::string_view kTypes = "application/vnd.openxmlformats-officedocument.wordprocessingml.";

// ---- The documents ----

// One side of a pair: the inner XML of w:body and of the notes parts (no
// part when empty).
struct Side {
    std::string body;
    // The default lets a case without notes give the body alone. Footnotes come first, so a case
    // that has endnotes only must write "" in this place, or its notes would land in the wrong
    // part.
    std::string footnotes = {};
    std::string endnotes = {};
};

// The inner XML is pasted in unescaped and unchecked, so it must be well formed, with w: and r: as
// its only undeclared prefixes.
std::string xml_part(std::string_view root, const std::string& inner) {
    return std::string(kDeclaration) + "<" + std::string(root) + std::string(kNamespaces) + ">" + inner + "</" +
           std::string(root) + ">";
}

// The kind is the singular, from which the part's root is made: "footnote" gives w:footnotes. The
// two separator notes take the ids -1 and 0, so the notes of a case must start at 1. They carry a
// w:type, by which note_texts tells them from ordinary notes when it counts.
std::string notes_part(std::string_view kind, const std::string& notes) {
    const std::string k(kind);
    return xml_part("w:" + k + "s", "<w:" + k + " w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r>" +
                                        "</w:p></w:" + k + "><w:" + k +
                                        " w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:r>"
                                        "<w:continuationSeparator/></w:r></w:p></w:" +
                                        k + ">" + notes);
}

// A package as Word 2010 saves one: numbered chapter headings (style
// Heading1) and the compatibility mode in its settings, in which LibreOffice
// reads white space that ends a paragraph of a table cell as none.
Package document_of(const Side& side) {
    // Both strings stay open while the parts are added, since each part appends its own entry.
    // Their closing tags are written only when the two strings become parts themselves, so a part
    // added after that point would be missing from them.
    std::string types =
        std::string(kDeclaration) +
        R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Default Extension="xml" ContentType="application/xml"/>)";
    std::string relationships =
        std::string(kDeclaration) +
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    Package package;
    // Adds a part under word/ and declares it: its content type in one string and, if it has a
    // relationship type, its link from the main document in the other. The data is moved into the
    // package, so a caller must not need it afterwards.
    const auto add = [&](std::string_view name, std::string_view type, std::string_view relationship,
                         std::string data) {
        types += "<Override PartName=\"/word/" + std::string(name) + "\" ContentType=\"" + std::string(kTypes) +
                 std::string(type) + "\"/>";
        // The id is the count of parts before this one is pushed, so no two are alike:
        // document.xml goes in at 0 with no relationship, then the styles get rId1, the numbering
        // rId2, the settings rId3. Pushing the part first would shift the numbers but keep them
        // distinct. The main document has no entry here because _rels/.rels points to it.
        if (!relationship.empty())
            relationships += "<Relationship Id=\"rId" + std::to_string(package.parts.size()) + "\" Type=\"" +
                             std::string(kRelationships) + std::string(relationship) + "\" Target=\"" +
                             std::string(name) + "\"/>";
        package.parts.push_back({"word/" + std::string(name), std::move(data)});
    };
    add("document.xml", "document.main+xml", "", xml_part("w:document", "<w:body>" + side.body + "</w:body>"));
    // Heading1 and the numbering name each other: the style points to w:numId 1, and level 0 of
    // that list names Heading1 in its w:pStyle. A change to the style id or the number must be
    // made in both parts, and in heading(), or the chapters lose the numbers that the captions'
    // STYLEREF fields repeat.
    add("styles.xml", "styles+xml", "styles",
        xml_part("w:styles",
                 R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)"
                 R"(<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/>)"
                 R"(<w:basedOn w:val="Normal"/><w:pPr><w:numPr><w:numId w:val="1"/></w:numPr>)"
                 R"(<w:outlineLvl w:val="0"/></w:pPr></w:style>)"));
    add("numbering.xml", "numbering+xml", "numbering",
        xml_part("w:numbering",
                 R"(<w:abstractNum w:abstractNumId="0"><w:multiLevelType w:val="multilevel"/><w:lvl w:ilvl="0">)"
                 R"(<w:start w:val="1"/><w:numFmt w:val="decimal"/><w:pStyle w:val="Heading1"/>)"
                 R"(<w:lvlText w:val="%1"/><w:lvlJc w:val="left"/></w:lvl></w:abstractNum>)"
                 R"(<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)"));
    add("settings.xml", "settings+xml", "settings",
        xml_part(
            "w:settings",
            R"(<w:compat><w:compatSetting w:name="compatibilityMode" w:uri="http://schemas.microsoft.com/office/word")"
            R"( w:val="14"/></w:compat>)"));
    // A side without notes gets neither the part nor its entries. With endnotes alone,
    // endnotes.xml takes rId4, which footnotes.xml would otherwise have.
    if (!side.footnotes.empty())
        add("footnotes.xml", "footnotes+xml", "footnotes", notes_part("footnote", side.footnotes));
    if (!side.endnotes.empty()) add("endnotes.xml", "endnotes+xml", "endnotes", notes_part("endnote", side.endnotes));
    package.parts.push_back({"[Content_Types].xml", types + "</Types>"});
    package.parts.push_back(
        {"_rels/.rels",
         std::string(kDeclaration) +
             R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
             R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
             R"(</Relationships>)"});
    package.parts.push_back({"word/_rels/document.xml.rels", relationships + "</Relationships>"});
    return package;
}

// The text is not escaped, so it must hold no "&" or "<". xml:space="preserve" keeps the spaces at
// its ends, which matter here: "Figure " stands right before a field, and without its space the
// caption would read "Figure1".
std::string r(std::string_view text) {
    return "<w:r><w:t xml:space=\"preserve\">" + std::string(text) + "</w:t></w:r>";
}
// Takes the XML of runs, where pt takes plain text: a bare string passed here would leave text
// outside a run.
std::string p(std::string_view content) { return "<w:p>" + std::string(content) + "</w:p>"; }
std::string pt(std::string_view text) { return p(r(text)); }
std::string heading(std::string_view text) {
    return "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr>" + r(text) + "</w:p>";
}
std::string field_char(std::string_view type) {
    return "<w:r><w:fldChar w:fldCharType=\"" + std::string(type) + "\"/></w:r>";
}
// A field in its long form, with each mark in a run of its own: begin, instruction, separate,
// stored result, end. The result is plain text that nobody computes here, so a case must give the
// value an editor would reach.
std::string field(std::string_view instruction, std::string_view result) {
    return field_char("begin") + "<w:r><w:instrText xml:space=\"preserve\">" + std::string(instruction) +
           "</w:instrText></w:r>" + field_char("separate") + r(result) + field_char("end");
}
// The same kind of field in its short form, one element around its result. The instruction goes
// into an attribute, so it must hold no double quote.
std::string simple_field(std::string_view instruction, std::string_view result) {
    return "<w:fldSimple w:instr=\"" + std::string(instruction) + "\">" + r(result) + "</w:fldSimple>";
}
// Figure CHAPTER.NUMBER: TEXT, numbered within its chapter as Word's captions are.
std::string caption(std::string_view chapter, std::string_view number, std::string_view text) {
    // With "1", "2" and "a plan." this reads "Figure 1.2: a plan.". The dot between the two fields
    // is a run of its own, which lets half_tracked_fields see one number made of two fields and a
    // separator, while the run that starts with ": " ends that number.
    return p(r("Figure ") + field(" STYLEREF 1 \\s ", chapter) + r(".") +
             field(" SEQ Figure \\* ARABIC \\s 1 ", number) + r(": " + std::string(text)));
}
// The id must be that of a note in the same side's part, as note_texts looks the note up by it.
std::string reference(std::string_view kind, int id) {
    return "<w:r><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr><w:" + std::string(kind) + "Reference w:id=\"" +
           std::to_string(id) + "\"/></w:r>";
}
// One paragraph that opens with the note's own mark, followed by a space and the text.
std::string note(std::string_view kind, int id, std::string_view text) {
    const std::string k(kind);
    return "<w:" + k + " w:id=\"" + std::to_string(id) + "\"><w:p><w:r><w:rPr><w:vertAlign w:val=\"superscript\"/>" +
           "</w:rPr><w:" + k + "Ref/></w:r>" + r(" " + std::string(text)) + "</w:p></w:" + k + ">";
}
// The bookmark's id is always 1, so a document can hold one such paragraph. The name must be the
// one the PAGEREF field or the link's anchor gives.
std::string bookmarked(std::string_view name, std::string_view text) {
    return p("<w:bookmarkStart w:id=\"1\" w:name=\"" + std::string(name) + "\"/>" + r(text) +
             "<w:bookmarkEnd w:id=\"1\"/>");
}
std::string page_break() { return p("<w:r><w:br w:type=\"page\"/></w:r>"); }
// An entry of a table of contents: its link, and the page number's field inside it.
std::string contents_entry(std::string_view page) {
    return p("<w:hyperlink w:anchor=\"_Toc1\" w:history=\"1\">" + r("Results") + "<w:r><w:tab/></w:r>" +
             field(" PAGEREF _Toc1 \\h ", page) + "</w:hyperlink>");
}
std::string cell(std::string_view paragraphs) {
    return "<w:tc><w:tcPr><w:tcW w:w=\"4000\" w:type=\"dxa\"/></w:tcPr>" + std::string(paragraphs) + "</w:tc>";
}
// The grid has two columns of 4000, so the cells passed in must be two, each as cell() writes it.
std::string table(std::string_view cells) {
    return "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"4000\"/>"
           "<w:gridCol w:w=\"4000\"/></w:tblGrid><w:tr>" +
           std::string(cells) + "</w:tr></w:tbl>";
}
// The tag and the id are fixed, so a second control in the same document would repeat the id.
std::string block_control(std::string_view paragraphs) {
    return "<w:sdt><w:sdtPr><w:tag w:val=\"terms\"/><w:id w:val=\"7\"/></w:sdtPr><w:sdtContent>" +
           std::string(paragraphs) + "</w:sdtContent></w:sdt>";
}

constexpr std::string_view kFootnote = "footnote";
constexpr std::string_view kEndnote = "endnote";
// The split and join cases put a single space between these two sentences. Splitting there changes
// two things at once, the space that goes and the paragraph mark that comes, and the place where
// the redline keeps the deleted space decides how other readers join the halves again.
const std::string kFirst = "The board approves the financing.";
const std::string kSecond = "The investors named below subscribe for the shares.";

struct Case {
    // Shown when a check fails, and also the first part of a key in kLibreOfficeOwn: renaming a
    // case listed there means renaming its entries too, and two cases must not share a name.
    const char* name;
    Side original;
    Side revised;
};

const std::vector<Case>& cases() {
    // Built at the first call and then shared, so the references the tests hold stay valid. A
    // case's position also names its files in the LibreOffice test.
    static const std::vector<Case> all = {
        {"a note changed among unchanged ones",
         {pt("Intro.") + p(r("First claim") + reference(kFootnote, 1) + r(".")) +
              p(r("Second claim") + reference(kFootnote, 2) + r(".")) +
              p(r("Third claim") + reference(kFootnote, 3) + r(".")),
          note(kFootnote, 1, "Source one.") + note(kFootnote, 2, "Source two, page 4.") +
              note(kFootnote, 3, "Source three.")},
         {pt("Intro.") + p(r("First claim") + reference(kFootnote, 1) + r(".")) +
              p(r("Second claim") + reference(kFootnote, 2) + r(".")) +
              p(r("Third claim") + reference(kFootnote, 3) + r(".")),
          note(kFootnote, 1, "Source one.") + note(kFootnote, 2, "Source two, page 9.") +
              note(kFootnote, 3, "Source three.")}},
        // The deleted note's reference comes before the next one's, which
        // the revised document numbers as the deleted one was.
        {"a note deleted before another",
         {p(r("First claim") + reference(kFootnote, 1) + r(".")) +
              p(r("A claim that goes") + reference(kFootnote, 2) + r(".")) +
              p(r("Last claim") + reference(kFootnote, 3) + r(".")),
          note(kFootnote, 1, "Source one.") + note(kFootnote, 2, "The source that goes.") +
              note(kFootnote, 3, "Source three.")},
         {p(r("First claim") + reference(kFootnote, 1) + r(".")) +
              p(r("Last claim") + reference(kFootnote, 2) + r(".")),
          note(kFootnote, 1, "Source one.") + note(kFootnote, 2, "Source three.")}},
        {"an endnote deleted before a new one",
         {p(r("Body text") + reference(kEndnote, 1) + r(".")) +
              p(r("A paragraph that goes") + reference(kEndnote, 2) + r(".")) + pt("Last paragraph."),
          "", note(kEndnote, 1, "Endnote one.") + note(kEndnote, 2, "An endnote that goes.")},
         {p(r("Body text") + reference(kEndnote, 1) + r(".")) +
              p(r("Last paragraph") + reference(kEndnote, 2) + r(".")),
          "", note(kEndnote, 1, "Endnote one.") + note(kEndnote, 2, "A new endnote.")}},
        // A part that lists its notes out of the order of their ids (as a
        // template edited over the years does) keeps its order.
        {"notes listed out of the order of their ids, one deleted",
         {p(r("First claim") + reference(kFootnote, 1) + r(".")) +
              p(r("A claim that goes") + reference(kFootnote, 2) + r(".")) +
              p(r("Last claim") + reference(kFootnote, 3) + r(".")),
          note(kFootnote, 3, "Source three.") + note(kFootnote, 1, "Source one.") +
              note(kFootnote, 2, "The source that goes.")},
         {p(r("First claim") + reference(kFootnote, 1) + r(".")) +
              p(r("Last claim") + reference(kFootnote, 2) + r(".")),
          note(kFootnote, 2, "Source three.") + note(kFootnote, 1, "Source one.")}},
        // Each field's stored result is the one an editor computes.
        {"a page reference whose page changed",
         {p(r("The results are on page ") + field(" PAGEREF _Ref1 \\h ", "1") + r(".")) +
          bookmarked("_Ref1", "Results")},
         {p(r("The results are on page ") + field(" PAGEREF _Ref1 \\h ", "2") + r(".")) + page_break() +
          bookmarked("_Ref1", "Results")}},
        {"sequence numbers that changed",
         {p(r("Figure ") + field(" SEQ Figure \\* ARABIC ", "1") + r(": a map of the site with its roads.")) +
          p(r("Table ") + simple_field(" SEQ Table \\* ARABIC ", "1") + r(": the costs of the works by year."))},
         {p(r("Figure ") + field(" SEQ Figure \\* ARABIC ", "1") + r(": a chart.")) + pt("The chart comes first.") +
          p(r("Figure ") + field(" SEQ Figure \\* ARABIC ", "2") + r(": a map of the site with its roads.")) +
          p(r("Table ") + simple_field(" SEQ Table \\* ARABIC ", "1") + r(": the prices.")) +
          pt("The prices come first.") +
          p(r("Table ") + simple_field(" SEQ Table \\* ARABIC ", "2") + r(": the costs of the works by year."))}},
        // Only the number within the chapter changed, not the chapter's.
        {"a caption number",
         {heading("Methods") + caption("1", "1", "a map of the site with its roads.")},
         {heading("Methods") + caption("1", "1", "a plan.") + pt("The plan comes first.") +
          caption("1", "2", "a map of the site with its roads.")}},
        {"a page number in a table of contents",
         {contents_entry("1") + pt("Introduction.") + bookmarked("_Toc1", "Results")},
         {contents_entry("2") + pt("Introduction.") + page_break() + bookmarked("_Toc1", "Results")}},
        {"a paragraph split in a table cell",
         {pt("Before.") + table(cell(pt(kFirst + " " + kSecond)) + cell(pt("Terms"))) + pt("After.")},
         {pt("Before.") + table(cell(pt(kFirst) + pt(kSecond)) + cell(pt("Terms"))) + pt("After.")}},
        {"two paragraphs joined in a table cell",
         {pt("Before.") + table(cell(pt(kFirst) + pt(kSecond)) + cell(pt("Terms"))) + pt("After.")},
         {pt("Before.") + table(cell(pt(kFirst + " " + kSecond)) + cell(pt("Terms"))) + pt("After.")}},
        {"a paragraph split next to a table",
         {pt(kFirst + " " + kSecond) + table(cell(pt("Name")) + cell(pt("Terms"))) + pt("After.")},
         {pt(kFirst) + pt(kSecond) + table(cell(pt("Name")) + cell(pt("Terms"))) + pt("After.")}},
        // LibreOffice's own readings (below).
        {"a paragraph split at its page break",
         {p(r("Approval of the financing") + "<w:r><w:br w:type=\"page\"/></w:r>" +
            r("WHEREAS, the board wishes to sell shares.")) +
          pt("After.")},
         {pt("Approval of the financing") + pt("WHEREAS, the board wishes to sell shares.") + pt("After.")}},
        {"a paragraph split in a block content control",
         {pt("Before.") + block_control(pt(kFirst + " " + kSecond)) + pt("After.")},
         {pt("Before.") + block_control(pt(kFirst) + pt(kSecond)) + pt("After.")}},
        {"captions numbered by chapter beside a deleted word",
         {heading("Aims") + caption("1", "1", "a plan.") + heading("Methods") + caption("2", "1", "a map.") +
          pt("The old words.")},
         {heading("Aims") + caption("1", "1", "a plan.") + heading("Methods") + caption("2", "1", "a map.") +
          pt("The words.")}},
    };
    return all;
}

// Where LibreOffice 7.4 reads a redline written as Word writes the change
// otherwise than Word and our resolution do: (pair, story, reading) -> why.
// Every other difference fails, and so does a listed one that is gone.
const std::map<std::tuple<std::string, std::string, std::string>, std::string> kLibreOfficeOwn = {
    {{"a paragraph split at its page break", "body", "reject"},
     "LibreOffice holds no page break inside a paragraph: it reads the original's paragraph as two, but drops the "
     "page break that the split deleted, so Reject All joins the two halves into one."},
    // LibreOffice 7.4 ends a block-level content control with the end of its
    // first paragraph (the "\r" it reads there), and resolves no change in
    // the control (as for pd_form_controls among the redline fixtures).
    {{"a paragraph split in a block content control", "body", "accept"},
     "The space the split deleted at the end of the control's first paragraph stays."},
    {{"a paragraph split in a block content control", "body", "reject"},
     "The two paragraphs are joined around the control's end, which stays inside the joined one."},
    {{"captions numbered by chapter beside a deleted word", "body", "reject"},
     "Rejecting brings deleted text back, after which LibreOffice computes every field again, and it numbers SEQ "
     "fields straight through where their \\s restarts them at each chapter heading: the second chapter's first "
     "figure reads 2.2. No field of the caption is changed."},
};

// Made of constants alone, so no clock or user name enters the options and every run compares with
// the same ones.
CompareOptions test_options() { return {"Vantorel Test", "2024-06-01T12:00:00Z", true}; }

// Builds the redline from both sides, writes it to bytes and reads it again. A failure at one of
// these steps is recorded and gives an empty package.
Package redline_of(const Case& c) {
    Result<Redline> redline = build_redline(document_of(c.original), document_of(c.revised), test_options(), true);
    // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void. The
    // test goes on after it, so the line below must return before the missing value is used.
    EXPECT_TRUE(redline) << redline.error().to_string();
    if (!redline) return {};
    // Read back from its bytes, as an editor reads the file.
    Result<std::string> bytes = package_bytes(redline->package);
    EXPECT_TRUE(bytes);
    if (!bytes) return {};
    Result<Package> read = read_package(*bytes);
    EXPECT_TRUE(read);
    return read ? std::move(*read) : Package{};
}

// ---- Our readings ----

std::optional<XmlElement> part_root(const Package& package, std::string_view part) {
    // A part that cannot be read gives nothing, without a failure of its own. The readings below
    // then return an empty list, which is what makes a case without endnotes compare equal on both
    // sides.
    Result<XmlElement> root = read_xml_part(package, part);
    if (!root) return std::nullopt;
    return std::move(*root);
}

// The root must have a w:body, as the pointer is followed without a check; document_of writes one
// into each document.
XmlElement& body_of(XmlElement& document) { return *child(document, "w:body"); }

// LibreOffice, reading a document saved in Word 2010's compatibility mode,
// drops the white space that ends a paragraph of a table cell: the same here,
// before the changes are resolved.
void drop_cell_paragraph_end_space(XmlElement& root) {
    std::vector<XmlElement*> cells;
    descendants_named(root, "w:tc", cells);
    for (XmlElement* cell : cells)
        for (XmlNode& node : cell->children) {
            // Only paragraphs that are direct children of the cell are trimmed; one wrapped in
            // another element inside the cell is left as it is.
            XmlElement* paragraph = node.as_element();
            if (!paragraph || paragraph->name != "w:p") continue;
            std::vector<XmlElement*> texts;
            // Deleted text counts as well, since this runs on the redline before its changes are
            // resolved: a space that ends the paragraph is dropped even when it is tracked as
            // deleted.
            walk_elements(*paragraph, [&](XmlElement& e) {
                if (e.name == "w:t" || e.name == "w:delText") texts.push_back(&e);
            });
            // Goes back from the last text, because the space at the end may be spread over
            // several runs. A text of spaces only is emptied and the one before it is looked at
            // next: "shares. " followed by " " ends as "shares." followed by nothing.
            for (auto text = texts.rbegin(); text != texts.rend(); ++text) {
                std::string value = element_text(**text);
                const std::size_t kept = value.find_last_not_of(' ');
                (*text)->children.clear();
                // Something other than a space was found, so the text is cut behind it and the
                // walk stops. In "shares.  " the last such character is at 6, and the first 7
                // characters are kept. Without the break, earlier texts would lose the spaces
                // between words.
                if (kept != std::string::npos) {
                    append_text(**text, value.substr(0, kept + 1));
                    break;
                }
            }
        }
}

enum class Reader { Ours, DroppingCellEndSpace };

std::vector<std::string> body_texts(const Package& package, const RevisionDecider& decider, Reader reader) {
    std::vector<std::string> texts;
    std::optional<XmlElement> root = part_root(package, "word/document.xml");
    if (!root) return texts;
    // Must come before the changes are resolved, as this reader drops the space while loading. Had
    // the redline of a split put the deleted space at the end of the first half, it would be gone
    // by now, and rejecting would join the halves as "financing.The investors".
    if (reader == Reader::DroppingCellEndSpace) drop_cell_paragraph_end_space(*root);
    resolve_revisions(*root, decider);
    paragraph_texts(body_of(*root), texts);
    return texts;
}

enum class Pairing { ById, ByOrder };

// Empty both for an element without a w:id and for an id that unsigned_decimal does not take; the
// sort in note_texts puts such notes last.
std::optional<std::uint64_t> number_of(const XmlElement& element) {
    const std::optional<std::string_view> id = attr(element, "w:id");
    return id ? unsigned_decimal(*id) : std::nullopt;
}

// The text of each note the body's references name once the changes are
// resolved, in the order of the references. ById gives a reference the note
// of its id, as Word does; ByOrder gives the document's k-th reference, as
// it is loaded, the k-th note in the order of the notes' ids, as LibreOffice
// does.
std::vector<std::string> note_texts(const Package& package, std::string_view kind, const RevisionDecider& decider,
                                    Pairing pairing) {
    std::vector<std::string> texts;
    std::optional<XmlElement> document = part_root(package, "word/document.xml");
    std::optional<XmlElement> notes = part_root(package, "word/" + std::string(kind) + "s.xml");
    if (!document || !notes) return texts;
    const std::string reference_name = "w:" + std::string(kind) + "Reference";
    const std::string note_name = "w:" + std::string(kind);
    const auto reference_ids = [&](const XmlElement& root) {
        std::vector<const XmlElement*> references;
        descendants_named(root, reference_name, references);
        std::vector<std::string> ids;
        for (const XmlElement* reference : references) ids.emplace_back(attr(*reference, "w:id").value_or(""));
        return ids;
    };
    // Taken before the changes are resolved, since an editor that pairs by order does so while
    // loading, when deleted references still count. Taken afterwards, each reference behind a
    // deleted one would move up a place.
    const std::vector<std::string> loaded = reference_ids(*document);
    std::vector<const XmlElement*> ordinary;
    // Notes with a w:type are the separators, which no reference names; counting them would shift
    // each pair by two.
    for (const XmlNode& node : notes->children)
        if (const XmlElement* e = node.as_element(); e && e->name == note_name && !attr(*e, "w:type"))
            ordinary.push_back(e);
    // Sorting by the number makes the part's own order irrelevant here: notes listed as 3, 1, 2
    // are counted as 1, 2, 3. The sort is stable, so notes without a usable number stay in the
    // part's order behind the others.
    std::ranges::stable_sort(ordinary, {}, [](const XmlElement* e) {
        return number_of(*e).value_or(std::numeric_limits<std::uint64_t>::max());
    });
    std::vector<std::string> by_order;
    for (const XmlElement* e : ordinary) by_order.emplace_back(attr(*e, "w:id").value_or(""));

    // From here on the body and the notes show the chosen side; only loaded and by_order still
    // describe the redline as it was read.
    resolve_revisions(*document, decider);
    resolve_revisions(*notes, decider);
    for (const std::string& id : reference_ids(*document)) {
        std::string named = id;
        if (pairing == Pairing::ByOrder) {
            // The place of the reference in the loaded document picks the note. Say the references
            // load as 1, 3, 2 with 3 deleted: after accepting, reference 2 is still at k = 2, and
            // by_order[2] is note 3, the wrong one. The two pairings agree only if the ids rise in
            // the order of the references, deleted ones included.
            const std::size_t k = static_cast<std::size_t>(std::ranges::find(loaded, id) - loaded.begin());
            // More references than ordinary notes leave this one with no note to name.
            named = k < by_order.size() ? by_order[k] : "";
        }
        // Stays empty if no note has the wanted id. It is still pushed, so the list keeps one
        // entry for each reference and the mismatch shows in its place.
        std::string text;
        for (const XmlNode& node : notes->children)
            if (const XmlElement* e = node.as_element(); e && e->name == note_name && attr(*e, "w:id") == named) {
                std::vector<std::string> paragraphs;
                paragraph_texts(*e, paragraphs);
                // Paragraphs are joined by line breaks, so a note split in two differs from the
                // same words in one. Empty paragraphs at the start add nothing, as the break is
                // written only once there is text.
                for (const std::string& paragraph : paragraphs) text += (text.empty() ? "" : "\n") + paragraph;
            }
        texts.push_back(text);
    }
    return texts;
}

// The text of each note the resolved body refers to, in the order the part
// lists them, as a reader that walks the part reads them.
std::vector<std::string> listed_note_texts(const Package& package, std::string_view kind,
                                           const RevisionDecider& decider) {
    std::vector<std::string> texts;
    std::optional<XmlElement> document = part_root(package, "word/document.xml");
    std::optional<XmlElement> notes = part_root(package, "word/" + std::string(kind) + "s.xml");
    if (!document || !notes) return texts;
    resolve_revisions(*document, decider);
    resolve_revisions(*notes, decider);
    std::vector<const XmlElement*> references;
    descendants_named(*document, "w:" + std::string(kind) + "Reference", references);
    // The set only says which notes are wanted; their order comes from the loop over the part. A
    // note whose reference was resolved away is left out, as are the separators, and one referred
    // to twice is listed once. In the case with notes out of order, the revised side lists "Source
    // three." before "Source one.".
    std::set<std::string> referred;
    for (const XmlElement* reference : references) referred.emplace(attr(*reference, "w:id").value_or(""));
    for (const XmlNode& node : notes->children)
        if (const XmlElement* e = node.as_element();
            e && e->name == "w:" + std::string(kind) && referred.contains(std::string(attr(*e, "w:id").value_or("")))) {
            std::vector<std::string> paragraphs;
            paragraph_texts(*e, paragraphs);
            std::string text;
            for (const std::string& paragraph : paragraphs) text += (text.empty() ? "" : "\n") + paragraph;
            texts.push_back(text);
        }
    return texts;
}

// Our resolution gives each side back, also as an editor that pairs notes
// by their order reads the notes, as a reader that walks the notes part
// lists them (accepted), and as one that drops the white space ending a cell's
// paragraph reads the body.
TEST(OtherEditors, OurResolutionGivesEachSideBack) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const Package redline = redline_of(c);
        // Built anew from the case and not taken from the redline, so the expected texts do not
        // depend on the comparison.
        const Package original = document_of(c.original);
        const Package revised = document_of(c.revised);
        for (const Reader reader : {Reader::Ours, Reader::DroppingCellEndSpace}) {
            SCOPED_TRACE(reader == Reader::Ours ? "our reading" : "white space ending a cell's paragraph dropped");
            EXPECT_EQ(body_texts(redline, accept_all, reader), body_texts(revised, accept_all, reader));
            // The original holds no tracked changes, so accept_all only sends it through the same
            // steps as the redline. It is the redline on the left that is rejected.
            EXPECT_EQ(body_texts(redline, reject_all, reader), body_texts(original, accept_all, reader));
        }
        for (const std::string_view kind : {kFootnote, kEndnote}) {
            for (const Pairing pairing : {Pairing::ById, Pairing::ByOrder}) {
                SCOPED_TRACE(std::string(kind) + (pairing == Pairing::ById ? "s by id" : "s by order"));
                // The expected side is read by id in both rounds, since that is what the document
                // means. The round by order thus asks whether the other pairing reaches the same
                // notes in the redline.
                EXPECT_EQ(note_texts(redline, kind, accept_all, pairing),
                          note_texts(revised, kind, accept_all, Pairing::ById));
                EXPECT_EQ(note_texts(redline, kind, reject_all, pairing),
                          note_texts(original, kind, accept_all, Pairing::ById));
            }
            // The part is the revised's, the notes deleted after its own:
            // accepted, it lists them as the revised does.
            SCOPED_TRACE(std::string(kind) + "s in the part's order");
            EXPECT_EQ(listed_note_texts(redline, kind, accept_all), listed_note_texts(revised, kind, accept_all));
        }
    }
}

// ---- Fields ----

// Where a field is tracked in part: its marks or its result in another state
// than its begin (an editor keeps the result between a field's marks as it
// stands), or a number ("2.4": fields joined by separators only) with some
// of its fields or separators changed and others not.
std::vector<std::string> half_tracked_fields(const XmlElement& root) {
    std::vector<std::string> found;
    std::vector<const XmlElement*> paragraphs;
    descendants_named(root, "w:p", paragraphs);
    for (const XmlElement* paragraph : paragraphs) {
        const std::string where = " in \"" + element_text(*paragraph) + "\"";
        // The run content of the paragraph itself, in order, with its state.
        struct Piece {
            const XmlElement* element;
            // Empty for unchanged content, else "w:ins" or "w:del". It is a view of the element's
            // own name, so the tree must outlive the pieces.
            std::string_view state;
        };
        std::vector<Piece> pieces;
        // Takes itself as its first parameter because a lambda cannot call itself by name.
        const auto gather = [&](const auto& self, const XmlElement& element, std::string_view state) -> void {
            for (const XmlNode& node : element.children) {
                const XmlElement* inner = node.as_element();
                // A paragraph nested in this one, as in a text box, is checked in its own turn.
                // The properties are skipped because a w:ins or w:del in them marks the paragraph
                // mark or the formatting, not run content.
                if (!inner || inner->name == "w:p" || inner->name == "w:pPr" || inner->name == "w:rPr") continue;
                if (element.name == "w:r") {
                    pieces.push_back({inner, state});
                    continue;
                }
                // The innermost change gives the state. Other wrappers, such as a hyperlink, are
                // entered with the state that surrounds them, so the page number's field in a
                // contents entry is found as well.
                const bool change = inner->name == "w:ins" || inner->name == "w:del";
                self(self, *inner, change ? std::string_view(inner->name) : state);
            }
        };
        gather(gather, *paragraph, "");
        // Fields can be nested, so this counts the open ones; the outermost field's begin sets the
        // state that everything up to its end must share.
        std::size_t depth = 0;
        std::string_view field_state;
        std::vector<std::string_view> number;      // the states of a number's fields and separators so far
        std::vector<std::string_view> separators;  // since its last field
        const auto end_number = [&] {
            // Mixed means that some of the states are unchanged and others are not. If "2.4" keeps
            // its chapter and dot but has its last field deleted and inserted again, the states
            // are "", "", "w:del", "w:ins": two unchanged of four, so it is reported. Three
            // deleted and three inserted give none, an untouched number gives all, and both pass.
            if (std::ranges::count(number, "") != 0 && std::ranges::count(number, "") != std::ssize(number))
                found.push_back("a number tracked in part" + where);
            number.clear();
            separators.clear();
        };
        for (const Piece& piece : pieces) {
            const std::string_view type = attr(*piece.element, "w:fldCharType").value_or("");
            const bool mark = piece.element->name == "w:fldChar";
            // The depth goes up at every begin, but only the outermost one enters the block. A
            // nested begin falls through to the check below, where its own state is compared too.
            if (mark && type == "begin" && depth++ == 0) {
                field_state = piece.state;
                // Separators join the number only once another field follows them. The full stop
                // after a page reference at the end of a sentence therefore stays out, and a
                // changed page number next to that unchanged stop is not taken for a number
                // tracked in part.
                number.insert(number.end(), separators.begin(), separators.end());
                separators.clear();
                number.push_back(piece.state);
                continue;
            }
            if (depth > 0) {
                // The end mark is compared before the depth goes down, so it is held to the same
                // state as the instruction, the separate mark and the result.
                if (piece.state != field_state) found.push_back("a field tracked in part" + where);
                if (mark && type == "end") --depth;
                continue;
            }
            const bool text = piece.element->name == "w:t" || piece.element->name == "w:delText";
            const std::string value = text ? element_text(*piece.element) : std::string();
            // The whole text of the run must be made of these characters, and a field must come
            // before it. ": a plan." holds other characters, so it ends the number, as does a tab
            // or an empty text.
            if (text && !number.empty() && !value.empty() && value.find_first_not_of(".-:/") == std::string::npos) {
                separators.push_back(piece.state);
                continue;
            }
            end_number();
        }
        // Closes a number that runs to the end of the paragraph, and clears nothing that the next
        // one needs: its state is declared anew in each turn.
        end_number();
    }
    return found;
}

TEST(OtherEditors, EveryChangedFieldIsTrackedWhole) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const Package redline = redline_of(c);
        for (const char* part : {"word/document.xml", "word/footnotes.xml", "word/endnotes.xml"}) {
            // A part the redline does not have is passed over, as most cases have no notes.
            if (const std::optional<XmlElement> root = part_root(redline, part)) {
                EXPECT_EQ(half_tracked_fields(*root), std::vector<std::string>{}) << part;
            }
        }
    }
}

// ---- LibreOffice ----

TEST(OtherEditors, LibreOfficeGivesEachSideBackButItsOwnReadings) {
    test::TempDir dir;
    // Files are named by the case's position: check_redlines.py pairs
    // NAME.redline.docx with NAME.original.docx and NAME.revised.docx.
    const std::vector<Case>& all = cases();
    for (std::size_t k = 0; k < all.size(); ++k) {
        const std::string name = "case" + std::to_string(k);
        // Fatal, unlike the checks further down, because the script needs the three files of each
        // case together.
        ASSERT_TRUE(save_package(redline_of(all[k]), dir.path / (name + ".redline.docx")));
        ASSERT_TRUE(save_package(document_of(all[k].original), dir.path / (name + ".original.docx")));
        ASSERT_TRUE(save_package(document_of(all[k].revised), dir.path / (name + ".revised.docx")));
    }
    // One run over the whole directory serves all the cases, so LibreOffice need not be started
    // for each pair. The results come back as a single JSON object keyed by the file names given
    // above.
    const test::LibreOfficeRun run = test::run_libreoffice_script(
        fs::path(VANTOREL_SOURCE_DIR) / "tests/compare/fixtures/check_redlines.py", {dir.path.string()});
    VANTOREL_LIBREOFFICE_OR_SKIP(run);
    const nlohmann::json results = nlohmann::json::parse(run.out);

    std::set<std::tuple<std::string, std::string, std::string>> seen;
    for (std::size_t k = 0; k < all.size(); ++k) {
        const Case& c = all[k];
        SCOPED_TRACE(c.name);
        const nlohmann::json& result = results.at("case" + std::to_string(k));
        // Fatal, because there is nothing to compare if LibreOffice could not read the case.
        ASSERT_EQ(result.at("lo_error"), "");
        EXPECT_EQ(result.at("structure"), nlohmann::json::array());
        for (const char* story : {"body", "footnotes", "endnotes", "tables", "fields"}) {
            // Accepting is held against the revised document and rejecting against the original.
            // All four readings come from the same run, so a habit of LibreOffice that shows in
            // the redline and in the plain document alike is no difference.
            for (const auto& [reading, side] : {std::pair{"accept", "revised"}, std::pair{"reject", "original"}}) {
                SCOPED_TRACE(std::string(story) + " after " + reading);
                // at() throws on a missing key, so a story or reading the script does not report
                // fails the test instead of passing as equal.
                const bool differs = result.at(reading).at(story) != result.at(side).at(story);
                const auto own = kLibreOfficeOwn.find({c.name, story, reading});
                if (own == kLibreOfficeOwn.end()) {
                    EXPECT_FALSE(differs) << "LibreOffice: " << result.at(reading).at(story).dump() << "\nthe " << side
                                          << ": " << result.at(side).at(story).dump();
                    continue;
                }
                // Noted before the check, so that an entry whose difference has gone is reported
                // once, by the line below, and not again by the count at the end.
                seen.insert(own->first);
                EXPECT_TRUE(differs) << "LibreOffice now reads it as Word does; no longer its own: " << own->second;
            }
        }
    }
    // Both are sets of the same keys, and only keys found in the map are put in seen. A smaller
    // count thus means an entry whose case, story or reading was never met, for instance after a
    // case was renamed.
    EXPECT_EQ(seen.size(), kLibreOfficeOwn.size()) << "an entry of kLibreOfficeOwn names no case";
}

}  // namespace
}  // namespace vantorel
