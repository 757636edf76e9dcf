/*
 * Builds small presentations from strings and turns comparison results back into strings, so tests
 * can state input and expectation as plain text. Shape builders return XML fragments without
 * namespace declarations; a slide or tree wrapper adds those, and finished slides go into an
 * in-memory package with its relationships. Other helpers parse a fragment and hand it straight to
 * the slide reader. On the output side, paragraphs and table rows become one line each, built from
 * single-character revision marks. Builders insert text as it is, so characters special to XML
 * must already be escaped by the caller.
 */
#pragma once
// Builders and printers shared by the presentation tests.

#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "document/display/display_document.h"
#include "engine/pptx/slides.h"
#include "engine/redline/state.h"
#include "office/package/package.h"
#include "support/xml/xml.h"

namespace vantorel::testing {

// Declares the prefixes the fragments use. It belongs on the outermost element of whatever gets
// parsed, since the shape builders don't declare them.
inline constexpr const char* k_ns =
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" "
    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";

// Bad XML fails the test but doesn't stop it: the caller goes on with an element named "none".
inline XmlElement parse(const std::string& text) {
    auto element = parse_xml(text);
    EXPECT_TRUE(element.has_value()) << (element ? "" : element.error().to_string());
    return element ? std::move(*element) : XmlElement("none");
}

// A text shape with one run per paragraph; ph is the p:ph attribute text or empty.
inline std::string sp(int id, const std::string& name, const std::vector<std::string>& paragraphs,
                      const std::string& ph = "") {
    // An empty string becomes a paragraph with no run at all, so {"A", ""} gives one paragraph
    // with text and one bare a:p.
    std::string body;
    for (const std::string& text : paragraphs)
        body += text.empty() ? "<a:p/>" : fmt::format("<a:p><a:r><a:t>{}</a:t></a:r></a:p>", text);
    // With ph empty, p:nvPr stays empty and the shape is no placeholder.
    return fmt::format(
        "<p:sp><p:nvSpPr><p:cNvPr id=\"{}\" name=\"{}\"/><p:cNvSpPr/><p:nvPr>{}</p:nvPr></p:nvSpPr>"
        "<p:txBody><a:bodyPr/>{}</p:txBody></p:sp>",
        id, name, ph.empty() ? "" : "<p:ph " + ph + "/>", body);
}

// Takes id 2 because slide_xml gives id 1 to the root group; other shapes on the slide should
// start at 3 to keep ids distinct.
inline std::string title_sp(const std::string& text) { return sp(2, "Title 1", {text}, "type=\"title\""); }

// The inner text is finished shape XML, so groups can be nested by passing the result of one call
// to another.
inline std::string grp(int id, const std::string& name, const std::string& inner) {
    return fmt::format(
        "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"{}\" name=\"{}\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
        "<p:grpSpPr/>{}</p:grpSp>",
        id, name, inner);
}

// Each inner vector is one row. Unlike in sp, an empty string still produces a run, with empty
// text.
inline std::string table_frame(int id, const std::vector<std::vector<std::string>>& rows) {
    std::string xml;
    for (const auto& row : rows) {
        xml += "<a:tr>";
        for (const std::string& cell : row)
            xml +=
                fmt::format("<a:tc><a:txBody><a:bodyPr/><a:p><a:r><a:t>{}</a:t></a:r></a:p></a:txBody></a:tc>", cell);
        xml += "</a:tr>";
    }
    return fmt::format(
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"{}\" name=\"Table {}\"/><p:cNvGraphicFramePr/><p:nvPr/>"
        "</p:nvGraphicFramePr><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/"
        "table\"><a:tbl><a:tblGrid/>{}</a:tbl></a:graphicData></a:graphic></p:graphicFrame>",
        id, id, xml);
}

// Root attributes are written into the p:sld tag itself; show="0" there, for example, marks the
// slide as hidden.
inline std::string slide_xml(const std::string& shapes, const std::string& root_attributes = "") {
    return fmt::format(
        "<p:sld {} {}><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/>"
        "<p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>{}</p:spTree></p:cSld></p:sld>",
        k_ns, root_attributes, shapes);
}

// Only the shape tree, without the slide around it, for tests that call the tree reader directly.
inline std::string tree_xml(const std::string& shapes) {
    return fmt::format("<p:spTree {}>{}</p:spTree>", k_ns, shapes);
}

inline std::vector<SlideShape> read_tree(const std::string& shapes, const ImageKeyFn& key_of = {}) {
    std::vector<SlideShape> out;
    read_shape_tree(parse(tree_xml(shapes)), "", key_of, out);
    return out;
}

inline std::string relationships_xml(const std::string& inner) {
    return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + inner +
           "</Relationships>";
}

// The type is just the last segment of the relationship type, such as "slide"; the common prefix
// is added here.
inline std::string relationship(const std::string& id, const std::string& type, const std::string& target,
                                bool external = false) {
    return fmt::format(
        "<Relationship Id=\"{}\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/{}\" Target=\"{}\"{}/>",
        id, type, target, external ? " TargetMode=\"External\"" : "");
}

// A package whose slide list names every given slide in order (slide n is
// ppt/slides/slide{n}.xml, relationship rId{n}).
inline Package deck(const std::vector<std::string>& slides) {
    Package package;
    std::string ids, rels;
    for (std::size_t n = 1; n <= slides.size(); ++n) {
        // Slide ids start at 255 + 1 = 256, the lowest value the format allows.
        ids += fmt::format("<p:sldId id=\"{}\" r:id=\"rId{}\"/>", 255 + n, n);
        // Targets are relative to the folder of presentation.xml, so slides/slide1.xml means the
        // part ppt/slides/slide1.xml added below.
        rels += relationship(fmt::format("rId{}", n), "slide", fmt::format("slides/slide{}.xml", n));
    }
    package.parts.push_back(
        {"ppt/presentation.xml",
         fmt::format("<p:presentation {}><p:sldIdLst>{}</p:sldIdLst></p:presentation>", k_ns, ids)});
    package.parts.push_back({"ppt/_rels/presentation.xml.rels", relationships_xml(rels)});
    for (std::size_t n = 1; n <= slides.size(); ++n)
        package.parts.push_back({fmt::format("ppt/slides/slide{}.xml", n), slides[n - 1]});
    return package;
}

inline void put(Package& package, const std::string& name, std::string data) {
    put_part(package, name, std::move(data));
}

// Takes the content of a paragraph, not the a:p element, which is added here together with the
// namespaces.
inline SlideParagraph paragraph_of(const std::string& a_p) {
    return read_slide_paragraph(parse(fmt::format("<a:p {}>{}</a:p>", k_ns, a_p.empty() ? "" : a_p)), false, false);
}

// A plain paragraph of one run.
inline SlideParagraph text_paragraph(const std::string& text) {
    // xml:space="preserve" marks leading and trailing spaces as significant, which matters when
    // the text under test begins or ends with one.
    return paragraph_of(fmt::format("<a:r><a:t xml:space=\"preserve\">{}</a:t></a:r>", text));
}

inline char mark_char(RevisionMark mark) {
    switch (mark) {
    case RevisionMark::None: return '=';
    case RevisionMark::Inserted: return '+';
    case RevisionMark::Deleted: return '-';
    case RevisionMark::MovedFrom: return '<';
    case RevisionMark::MovedTo: return '>';
    }
    // Reached only by a value outside the listed marks, so an unknown mark shows up as "?" in the
    // output.
    return '?';
}

// "[=The ][+dog][-cat][= sat]"; a formatting-changed run gets "*" after its mark.
inline std::string runs_text(const DisplayParagraph& paragraph) {
    std::string out;
    // The star follows the mark, so an inserted run "dog" with changed formatting reads "[+*dog]".
    for (const DisplayRun& run : paragraph.runs)
        out += fmt::format("[{}{}{}]", mark_char(run.mark), run.formatting_changed ? "*" : "", run.text);
    return out;
}

// One line per block: "P{mark} runs" or "T" and per row "  R{mark} | cell runs | ...".
inline std::vector<std::string> block_lines(const std::vector<DisplayBlock>& blocks) {
    std::vector<std::string> lines;
    for (const DisplayBlock& block : blocks) {
        // A block without a paragraph is taken to be a table.
        if (const DisplayParagraph* paragraph = block.paragraph()) {
            lines.push_back(fmt::format("P{} {}", mark_char(paragraph->mark), runs_text(*paragraph)));
        } else {
            lines.push_back("T");
            for (const DisplayRow& row : block.table()->rows) {
                std::string line = fmt::format("  R{}", mark_char(row.mark));
                for (const DisplayCell& cell : row.cells) {
                    line += fmt::format(" |{}", mark_char(cell.mark));
                    // Only paragraphs directly in the cell are printed; a table nested in it is
                    // skipped. An unmarked row whose second cell went from 100 to 120 could read "
                    // R= |= [=North] |= [+120][-100]".
                    for (const DisplayBlock& inner : cell.blocks)
                        if (const DisplayParagraph* p = inner.paragraph()) line += " " + runs_text(*p);
                }
                lines.push_back(line);
            }
        }
    }
    return lines;
}

inline std::vector<std::string> story_names(const std::vector<Story>& stories) {
    std::vector<std::string> names;
    for (const Story& story : stories) names.push_back(story.name);
    return names;
}

inline std::vector<std::string> change_lines(const RedlineSummary& summary) {
    std::vector<std::string> lines;
    // Indexed by the numeric value of the change kind, so the names must stay in the order of that
    // enum, and a new kind needs an entry here.
    static constexpr const char* k_kinds[] = {"insertion", "deletion", "formatting", "move"};
    for (const RedlineChange& change : summary.changes)
        lines.push_back(fmt::format("{}: {}", k_kinds[static_cast<int>(change.kind)], change.text));
    return lines;
}

}  // namespace vantorel::testing
