/*
 * Builds display documents bottom up: runs go into paragraphs, paragraphs into cells, rows and
 * tables, and those into stories, so a test can write its input as one nested expression. The
 * builders take their parts by value and move them into the result, so inputs passed as lvalues
 * stay usable. Marks default to no revision, so a test names just the changes it is about. A
 * separate builder wraps body XML in a package.
 */
#pragma once
// Small builders for preview documents and Word packages used by the view tests.

#include <initializer_list>
#include <string>
#include <vector>

#include "document/display/display_document.h"
#include "office/package/package.h"

namespace vantorel::test {

constexpr RevisionMark N = RevisionMark::None;
constexpr RevisionMark I = RevisionMark::Inserted;
constexpr RevisionMark D = RevisionMark::Deleted;
constexpr RevisionMark MF = RevisionMark::MovedFrom;
constexpr RevisionMark MT = RevisionMark::MovedTo;

inline DisplayRun run(std::string text, RevisionMark mark = N, bool formatting = false) {
    return DisplayRun{std::move(text), formatting, mark};
}

// A paragraph whose style spans cover its text in one span.
inline DisplayParagraph para(std::vector<DisplayRun> runs, RevisionMark mark = N, bool properties = false) {
    DisplayParagraph p;
    std::size_t length = 0;
    // Summed before the runs are moved away below. It counts chars, so a character stored as three
    // UTF-8 bytes adds 3.
    for (const DisplayRun& r : runs) length += r.text.size();
    p.runs = std::move(runs);
    // A paragraph without text gets no span at all, rather than one of length 0.
    if (length) p.style_spans.push_back(StyleSpan{RunStyle{}, length});
    p.mark = mark;
    p.properties_changed = properties;
    return p;
}

inline DisplayParagraph plain(std::string text) { return para({run(std::move(text))}); }

inline DisplayCell cell(std::vector<DisplayBlock> blocks, RevisionMark mark = N) {
    DisplayCell c;
    c.blocks = std::move(blocks);
    c.mark = mark;
    return c;
}

inline DisplayRow row(std::vector<DisplayCell> cells, RevisionMark mark = N) {
    DisplayRow r;
    r.cells = std::move(cells);
    r.mark = mark;
    return r;
}

inline DisplayTable table(std::vector<DisplayRow> rows) {
    DisplayTable t;
    t.rows = std::move(rows);
    return t;
}

inline Story story(std::string name, StoryKind kind, std::vector<DisplayBlock> blocks) {
    return Story{std::move(name), kind, std::move(blocks)};
}

inline DisplayDocument document(std::vector<Story> stories) {
    DisplayDocument d;
    d.stories = std::move(stories);
    return d;
}

inline const char* word_namespaces() {
    // Both literals begin with a space, so the joined string can directly follow an element name.
    return R"( xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
           R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";
}

// A Word package from the body's inner XML and further parts (name, data).
inline Package word_package(const std::string& body, std::vector<Part> extra = {}) {
    // The body is pasted in unescaped, so it must be well-formed XML that uses the prefixes
    // declared above.
    Package package;
    package.parts.push_back(
        {"[Content_Types].xml",
         R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)"});
    package.parts.push_back({"word/document.xml", std::string("<w:document") + word_namespaces() + "><w:body>" + body +
                                                      "</w:body></w:document>"});
    // Extra parts follow the two fixed ones, and a repeated name is not replaced but added as a
    // second entry.
    for (Part& part : extra) package.parts.push_back(std::move(part));
    return package;
}

}  // namespace vantorel::test
