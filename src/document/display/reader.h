#pragma once
// Reading a Word package into the preview model: the stories (body,
// footnotes, endnotes, one per header or footer part), their blocks, the
// sections with their header and footer stories, pictures, fonts and the
// page on which Word last laid out each body paragraph.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "document/display/display_document.h"
#include "document/display/paragraphs.h"
#include "document/display/section_layouts.h"
#include "office/package/package.h"
#include "support/base/result.h"
#include "support/xml/xml.h"

namespace vantorel {

// How a story's blocks are found in its part.
enum class StoryContainer : std::uint8_t {
    FootnoteList,  // every w:footnote child of the root is a note
    EndnoteList,   // every w:endnote child
    Root,          // the body's w:body, or the w:hdr / w:ftr root itself
};

// One section reference that shows a header or footer story.
struct StoryReference {
    std::size_t section = 0;  // from 0, in body order
    bool is_header = false;   // false: footer
    std::string type;         // w:type as written; "default" when absent

    bool operator==(const StoryReference&) const = default;
};

// One story before its part is read.
struct StorySource {
    std::string name;
    std::string part;
    std::vector<StoryReference> references;  // headers and footers only
    StoryContainer container = StoryContainer::Root;
    StoryKind kind = StoryKind::Body;

    bool operator==(const StorySource&) const = default;
};

// (part, relationship id) -> the picture's bytes and format, or none.
using ImageCache = std::map<std::pair<std::string, std::string>,
                            std::optional<std::pair<std::shared_ptr<const std::string>, ImageFormat>>>;

// Where a section other than the first begins: (body paragraph index, start type).
using SectionStarts = std::vector<std::pair<std::size_t, SectionStart>>;

// The preview of a Word package. Errors: those of require_word_document
// ("Reading tracked changes"), of reading word/document.xml and its
// relationships, and "no w:body".
Result<DisplayDocument> read_preview(const Package& package);

// What a preview is read for.
enum class DisplayUse : std::uint8_t {
    Whole,   // all it shows
    Counts,  // the changes and their counts only: no list labels, no formatting, no styles
};

// How the main part's tree (read whole: once the body is read from it) and
// the styles read for it are freed.
enum class TreeFreeing : std::uint8_t {
    Waited,  // the tree beside the rest of the reading, which waits for it before it returns
    Later,   // by free_later: nothing waits for them
};

// The preview of a package built here whose main part was written from
// `main_root`: what read_preview reads, without parsing the part again.
Result<DisplayDocument> read_built_preview(const Package& package, XmlElement main_root,
                                           DisplayUse use = DisplayUse::Whole,
                                           TreeFreeing freeing = TreeFreeing::Waited);

// The body, footnotes and endnotes, then one story per header or footer part
// in section order (a part used by several sections is one story).
Result<std::vector<StorySource>> document_stories(const Package& package);

// Appends the blocks among the nodes (paragraphs, tables, the contents of
// content controls and custom XML); other elements are skipped.
void read_story_blocks(const StoryContext& context, std::span<const XmlNode> nodes, std::vector<DisplayBlock>& blocks);

// Fills data and format of every picture in the blocks, tables included.
void resolve_images(std::vector<DisplayBlock>& blocks, const Package& package, ImageCache& cache);

// Where each section's columns begin: (body paragraph index, number of columns), ascending.
using ColumnStarts = std::vector<std::pair<std::size_t, std::uint8_t>>;

// Sets the page of every body paragraph and returns the page count. Word
// records a rendered break where each column begins: in a section of N
// columns only every Nth begins a page, and a column break of the document
// moves on a column (in one column, a page).
std::uint32_t estimate_pages(const SectionStarts& starts, std::vector<DisplayBlock>& blocks);
std::uint32_t estimate_pages(const SectionStarts& starts, const ColumnStarts& columns,
                             std::vector<DisplayBlock>& blocks);

// The pages docProps/app.xml says the document has; none when it has no such
// part or says no number above 0.
std::optional<std::uint32_t> stated_page_count(const Package& package);

}  // namespace vantorel
