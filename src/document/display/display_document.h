#pragma once
// The read-only preview model of one document: stories of paragraphs and
// tables with resolved formatting, list labels, change marks, breaks,
// pictures and page fields. Everything except the redline writer sees a
// document through it. Text positions are byte offsets into the UTF-8 text
// of one paragraph (its runs' texts concatenated).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "document/display/section_layouts.h"
#include "office/numbering/numbering.h"
#include "office/styles/format.h"
#include "support/base/image_format.h"

namespace vantorel {

// The tracked change of a run, paragraph mark, row or cell.
enum class RevisionMark : std::uint8_t { None, Inserted, Deleted, MovedFrom, MovedTo };

// The text exists in the original document.
constexpr bool on_original_side(RevisionMark mark) {
    return mark == RevisionMark::None || mark == RevisionMark::Deleted || mark == RevisionMark::MovedFrom;
}
// The text exists in the revised document.
constexpr bool on_revised_side(RevisionMark mark) {
    return mark == RevisionMark::None || mark == RevisionMark::Inserted || mark == RevisionMark::MovedTo;
}
constexpr bool is_removed(RevisionMark mark) {
    return mark == RevisionMark::Deleted || mark == RevisionMark::MovedFrom;
}

// Kinds up to Footer are the flows of a Word document; callers rely on the order.
enum class StoryKind : std::uint8_t { Body, Footnotes, Endnotes, Header, Footer, Slide, SlideNotes };

// A stretch of text with one change state; text is never empty once read.
struct DisplayRun {
    std::string text;
    bool formatting_changed = false;         // inside a w:r whose w:rPr holds a w:rPrChange
    RevisionMark mark = RevisionMark::None;  // innermost tracked-change wrapper
    // What its formatting change did ("Bold added"), when it is read with its formatting.
    std::vector<std::string> format_words{};

    bool operator==(const DisplayRun&) const = default;
};

// A stretch of text with one run formatting.
struct StyleSpan {
    RunStyle style;
    std::size_t length = 0;  // bytes

    bool operator==(const StyleSpan&) const = default;
};

enum class CommentAnchorKind : std::uint8_t { Start, End, Reference };

struct CommentAnchor {
    std::string comment_id;  // w:id as written
    std::size_t offset = 0;
    CommentAnchorKind kind = CommentAnchorKind::Start;

    bool operator==(const CommentAnchor&) const = default;
};

enum class BreakKind : std::uint8_t { Line, Page, Column, RenderedPage };

// A line, page or column break is followed by its "\n" in the text; a
// last-rendered page break takes no text.
struct BreakMark {
    std::size_t offset = 0;
    BreakKind kind = BreakKind::Line;
    bool revised = true;  // false inside deleted or moved-from text

    bool operator==(const BreakMark&) const = default;
};

// The part of a picture a document shows: the fractions of its width cut off
// the left and right and of its height cut off the top and bottom (DrawingML
// a:srcRect, VML crop attributes); the rest fills the picture's box.
struct ImageCrop {
    float left = 0, top = 0, right = 0, bottom = 0;

    bool operator==(const ImageCrop&) const = default;
    bool crops() const { return left > 0 || top > 0 || right > 0 || bottom > 0; }
};

// A picture; its placeholder text "[image]" starts at `offset`.
// How a picture stands among the text: in its line, or anchored apart with
// the text wrapped beside it (square, tight, through), above and below it,
// or not at all (in front of or behind the text).
enum class PictureWrap : std::uint8_t { Inline, Beside, AboveAndBelow, Over };

struct ImageRef {
    std::string relationship_id;              // r:embed (DrawingML) or r:id (VML)
    std::shared_ptr<const std::string> part;  // part whose relationships resolve the id
    std::size_t offset = 0;
    std::int64_t width = 1;   // EMU, at least 1
    std::int64_t height = 1;  // EMU, at least 1
    // The picture part's bytes, shared by every reference to the same
    // (part, relationship id); null when unresolved or unrecognised.
    std::shared_ptr<const std::string> data;
    std::optional<ImageFormat> format;  // present exactly when data is
    ImageCrop crop;
    // Where the document places it (no part of its comparison).
    PictureWrap wrap = PictureWrap::Inline;
    bool at_right = false;  // an anchored picture aligned to the right (or outside)

    bool operator==(const ImageRef& other) const {
        return relationship_id == other.relationship_id &&
               (part == other.part || (part && other.part && *part == *other.part)) && offset == other.offset &&
               width == other.width && height == other.height &&
               (data == other.data || (data && other.data && *data == *other.data)) && format == other.format &&
               crop == other.crop;
    }
};

enum class PageFieldKind : std::uint8_t { Page, NumPages, SectionPages };

enum class PageNumberFormat : std::uint8_t { Decimal, LowerRoman, UpperRoman, LowerLetter, UpperLetter };

// The result text of a PAGE, NUMPAGES or SECTIONPAGES field.
struct PageFieldMark {
    std::size_t start = 0;
    std::size_t length = 0;
    PageFieldKind kind = PageFieldKind::Page;
    PageNumberFormat format = PageNumberFormat::Decimal;
    // The field's own change, where the field begins: a filled-in number
    // shows it, whatever change the stored result text carries.
    RevisionMark mark = RevisionMark::None;

    bool operator==(const PageFieldMark&) const = default;
};

struct ListLabel {
    std::string text;                          // as numbered in the revised document (or the original, when only there)
    std::optional<std::string> original_text;  // the original's label when it differs
    RunStyle style;                            // the paragraph's base run formatting with the level's w:rPr applied
    LevelSuffix suffix = LevelSuffix::Tab;
    std::uint8_t level = 0;  // 0 to 8

    bool operator==(const ListLabel&) const = default;
};

// One w:p.
// A footnote or endnote reference in a paragraph's text.
struct NoteReference {
    std::size_t offset = 0;  // where its marker ("[1]") begins
    std::string id;          // the note's w:id as written
    bool endnote = false;

    bool operator==(const NoteReference&) const = default;
};

struct DisplayParagraph {
    std::vector<DisplayRun> runs;         // split where mark or formatting_changed changes
    std::vector<StyleSpan> style_spans;   // the same bytes, split where the formatting changes
    std::optional<std::string> style_id;  // w:pPr/w:pStyle/@w:val as written
    ParagraphFormat format;
    RunStyle mark_style;  // formatting of the paragraph mark
    std::optional<ListLabel> list_label;
    std::vector<CommentAnchor> comment_anchors;
    std::vector<BreakMark> breaks;
    std::vector<ImageRef> images;
    std::vector<PageFieldMark> page_fields;  // in the order the fields end
    std::vector<NoteReference> note_references;
    std::optional<std::string> note_id;  // in a notes story: the w:id of the note the paragraph belongs to
    std::vector<std::uint32_t> revision_ids;
    std::uint32_t page = 0;                   // body paragraphs: 1-based page as last laid out; 0 elsewhere
    std::uint8_t column = 0;                  // body paragraphs: the column of that page it starts in, from 0
    bool properties_changed = false;          // w:pPr holds a w:pPrChange
    std::vector<std::string> property_words;  // what that change did ("Style Heading 2 → Heading 3")
    bool has_numbering = false;               // w:pPr holds a w:numPr
    bool ends_section = false;                // w:pPr holds a w:sectPr
    RevisionMark mark = RevisionMark::None;   // the paragraph mark's tracked change

    bool operator==(const DisplayParagraph&) const = default;
};

struct DisplayBlock;

enum class TableWidthKind : std::uint8_t { None, Twips, Pct };

// Preferred width of a table: none, twips, or fiftieths of a percent (5000 = full width).
struct TableWidth {
    TableWidthKind kind = TableWidthKind::None;
    std::int32_t value = 0;

    bool operator==(const TableWidth&) const = default;
};

struct RowHeight {
    std::int32_t value = 0;  // twips
    bool exact = false;      // false: at least

    bool operator==(const RowHeight&) const = default;
};

enum class VerticalMerge : std::uint8_t { None, Restart, Continue };

struct CellMargins {
    std::int32_t top = 0;
    std::int32_t right = 108;
    std::int32_t bottom = 0;
    std::int32_t left = 108;

    bool operator==(const CellMargins&) const = default;
};

struct DisplayCell {
    std::vector<DisplayBlock> blocks;      // paragraphs and nested tables
    std::optional<std::int32_t> width;     // w:tcW in twips
    std::optional<std::uint32_t> shading;  // w:shd fill, 0xRRGGBB
    std::uint16_t grid_span = 1;           // at least 1
    VerticalMerge vertical_merge = VerticalMerge::None;
    RevisionMark mark = RevisionMark::None;  // None, Inserted (w:cellIns) or Deleted (w:cellDel)

    bool operator==(const DisplayCell&) const;
};

struct DisplayRow {
    std::vector<DisplayCell> cells;
    // Copies of the table's values, so that a row can be laid out alone.
    std::vector<std::int32_t> grid;
    TableWidth width;
    CellMargins cell_margins;
    std::int32_t indent = 0;
    bool right_to_left = false;  // the table's w:bidiVisual
    std::optional<RowHeight> height;
    bool header = false;      // w:tblHeader
    bool cant_split = false;  // w:cantSplit
    RevisionMark mark = RevisionMark::None;

    bool operator==(const DisplayRow&) const;
};

struct DisplayTable {
    std::vector<DisplayRow> rows;
    std::vector<std::int32_t> grid;  // twips, one per w:gridCol of the table's own grid
    TableWidth width;
    CellMargins cell_margins;
    std::int32_t indent = 0;           // w:tblInd, twips
    std::optional<std::string> style;  // w:tblStyle the table itself names
    bool fixed_layout = false;         // w:tblLayout w:type="fixed"
    bool right_to_left = false;        // w:bidiVisual: the first column at the right, the indent from the right

    bool operator==(const DisplayTable&) const;
};

// A paragraph or a table.
struct DisplayBlock {
    std::variant<DisplayParagraph, DisplayTable> value;

    DisplayBlock() = default;
    DisplayBlock(DisplayParagraph paragraph) : value(std::move(paragraph)) {}
    DisplayBlock(DisplayTable table) : value(std::move(table)) {}

    // Null when the block holds the other kind.
    DisplayParagraph* paragraph() { return std::get_if<DisplayParagraph>(&value); }
    const DisplayParagraph* paragraph() const { return std::get_if<DisplayParagraph>(&value); }
    DisplayTable* table() { return std::get_if<DisplayTable>(&value); }
    const DisplayTable* table() const { return std::get_if<DisplayTable>(&value); }

    bool operator==(const DisplayBlock&) const = default;
};

inline bool DisplayCell::operator==(const DisplayCell& other) const {
    return blocks == other.blocks && width == other.width && shading == other.shading && grid_span == other.grid_span &&
           vertical_merge == other.vertical_merge && mark == other.mark;
}
inline bool DisplayRow::operator==(const DisplayRow& other) const {
    return cells == other.cells && grid == other.grid && width == other.width && cell_margins == other.cell_margins &&
           indent == other.indent && right_to_left == other.right_to_left && height == other.height &&
           header == other.header && cant_split == other.cant_split && mark == other.mark;
}
inline bool DisplayTable::operator==(const DisplayTable& other) const {
    return rows == other.rows && grid == other.grid && width == other.width && cell_margins == other.cell_margins &&
           indent == other.indent && style == other.style && fixed_layout == other.fixed_layout &&
           right_to_left == other.right_to_left;
}

// The table's own values (grid, width, margins, indent, style, layout, direction) without its rows.
inline DisplayTable table_without_rows(const DisplayTable& table) {
    DisplayTable copy;
    copy.grid = table.grid;
    copy.width = table.width;
    copy.cell_margins = table.cell_margins;
    copy.indent = table.indent;
    copy.style = table.style;
    copy.fixed_layout = table.fixed_layout;
    copy.right_to_left = table.right_to_left;
    return copy;
}

// One text flow.
struct Story {
    // "Document", "Footnotes", "Endnotes", "Header (default pages, section 1)", a slide's name...
    std::string name;
    StoryKind kind = StoryKind::Body;
    std::vector<DisplayBlock> blocks;  // notes stories: every note's blocks, note after note

    bool operator==(const Story&) const = default;
};

struct DisplayDocument {
    std::vector<Story> stories;           // body first, then footnotes, endnotes, headers and footers
    std::vector<std::string> fonts;       // distinct run font families in order of first use
    std::vector<SectionLayout> sections;  // the body's sections in document order
    std::int32_t default_tab_stop = 0;    // twips
    std::uint32_t page_count = 0;         // body pages as Word last laid the document out
    // The pages the document says it has (docProps/app.xml Pages), when it says so.
    std::optional<std::uint32_t> stated_page_count;
    // The body's pages (page_count, its paragraphs' pages and columns) are
    // those of this program's own layout, set where Word's are not known.
    bool own_pages = false;
    // Only the first of those pages are laid out yet: every paragraph after
    // them stands on the page after, and page_count is provisional.
    bool own_pages_partial = false;
    bool even_and_odd_headers = false;
    bool paragraph_spaces_added = false;  // the settings' doNotUseHTMLParagraphAutoSpacing
    bool no_leading = false;              // the settings' noLeading

    bool operator==(const DisplayDocument&) const = default;
};

// Appends every paragraph of the blocks in reading order: tables row by row,
// cell by cell, nested tables at their place. The pointers point into the
// blocks, which must outlive the list. Walks without recursion.
void paragraph_blocks(const std::vector<DisplayBlock>& blocks, std::vector<const DisplayParagraph*>& out);
void paragraph_blocks(std::vector<DisplayBlock>& blocks, std::vector<DisplayParagraph*>& out);

// The page each of the sections begins on: the page of the body paragraph
// (of `body`, in body paragraph order) that follows the section before it,
// 1 where that page is not known; one entry per section.
std::vector<std::uint32_t> section_first_pages(const std::vector<SectionLayout>& sections,
                                               const std::vector<const DisplayParagraph*>& body);

// is_heading_style_id of the paragraph's w:pStyle value.
bool is_heading_style(const DisplayParagraph& paragraph);
// heading_style_level of it: 0 for a title, 1 to 9 for a heading, else none.
std::optional<std::uint8_t> heading_level(const DisplayParagraph& paragraph);

// One side of a comparison.
enum class TextSide : std::uint8_t { Revised, Original };

// The texts of the paragraph's runs that exist on the side, joined as they stand.
std::string side_text(const DisplayParagraph& paragraph, TextSide side);

}  // namespace vantorel
