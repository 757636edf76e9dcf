#pragma once
// A presentation as the slide comparison reads it: the slides in slide-list
// order, each with its shapes (groups flattened), speaker notes, title and
// the token ids, text hashes and formatting keys by which slides, shapes and
// paragraphs are matched. Reading a shape tree never fails; reading a
// presentation fails only on its package parts.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "office/package/package.h"
#include "office/rels/rels.h"
#include "support/base/result.h"
#include "support/xml/xml.h"

namespace vantorel {

enum class SlideTokenKind : std::uint8_t { Word = 0, Space = 1, Punctuation = 2, Tab = 3, LineBreak = 4, Object = 5 };

struct SlideToken {
    std::string text;          // as written and shown
    std::string compare_text;  // as compared, hashed and diffed
    std::uint64_t style = 0;   // run properties key of the token's run; 0 for none
    SlideTokenKind kind = SlideTokenKind::Word;

    bool operator==(const SlideToken&) const = default;
};

// One a:p, or the single paragraph of a picture, chart or other object.
struct SlideParagraph {
    std::vector<SlideToken> tokens;
    std::vector<std::uint64_t> token_ids;  // Word and Object tokens, ascending
    std::uint64_t properties_key = 0;      // 0 without a:pPr
    std::uint64_t text_hash = 0;           // white space collapsed
    std::size_t token_count = 0;
    bool is_title = false;
    bool bulleted = false;

    bool operator==(const SlideParagraph&) const = default;
};

using SlideCell = std::vector<SlideParagraph>;

// One a:tr; merged-away cells are left out.
struct SlideTableRow {
    std::vector<SlideCell> cells;
    std::vector<std::uint64_t> token_ids;  // every cell paragraph's ids, ascending
    std::string text;                      // paragraphs joined by LF, cells by TAB
    std::size_t token_count = 0;

    bool operator==(const SlideTableRow&) const = default;
};

struct ShapeContent {
    std::variant<std::vector<SlideParagraph>, std::vector<SlideTableRow>> value;

    bool is_table() const { return value.index() == 1; }
    const std::vector<SlideParagraph>* paragraphs() const { return std::get_if<0>(&value); }
    const std::vector<SlideTableRow>* table() const { return std::get_if<1>(&value); }

    bool operator==(const ShapeContent&) const = default;
};

struct Placeholder {
    std::string type = "obj";  // p:ph type
    std::string idx = "0";     // p:ph idx

    bool operator==(const Placeholder&) const = default;
};

struct ShapeProperties {
    std::string id;
    std::string name;
    std::optional<Placeholder> placeholder;

    bool operator==(const ShapeProperties&) const = default;
};

struct SlideShape {
    ShapeContent content;
    std::string key;   // group prefix + cNvPr id
    std::string name;  // group prefix + cNvPr name
    std::vector<std::uint64_t> token_ids;
    std::optional<Placeholder> placeholder;
    std::uint64_t text_hash = 0;

    bool operator==(const SlideShape&) const = default;
};

struct Slide {
    std::vector<SlideShape> shapes;  // document order, groups flattened, title first
    std::vector<SlideParagraph> notes;
    std::vector<std::uint64_t> token_ids;
    std::optional<std::string> title;
    std::uint64_t text_hash = 0;
    std::size_t token_count = 0;
    bool hidden = false;

    bool operator==(const Slide&) const = default;
};

// One piece of a paragraph before it is cut into tokens.
struct DrawingRunPiece {
    std::string text;
    std::uint64_t style = 0;
};

// Content key of a picture named by a relationship id, or none.
using ImageKeyFn = std::function<std::optional<std::uint64_t>(std::string_view relationship_id)>;

// Appends the shapes found among the parent's children (a p:spTree, p:grpSp,
// mc:Choice or mc:Fallback) in document order. Walks groups of any depth
// without recursion.
void read_shape_tree(const XmlElement& parent, std::string_view prefix, const ImageKeyFn& image_key,
                     std::vector<SlideShape>& out);

ShapeProperties read_shape_properties(std::span<const XmlNode> children, std::string_view properties_name);

SlideShape build_slide_shape(std::string_view prefix, std::string_view id, std::string_view name,
                             std::optional<Placeholder> placeholder, ShapeContent content);

SlideParagraph read_slide_paragraph(const XmlElement& paragraph, bool is_title, bool is_body);

void collect_run_pieces(const XmlElement& element, std::vector<DrawingRunPiece>& out);

std::string drawing_text(std::span<const XmlNode> run_children);

std::uint64_t run_properties_key(const XmlElement* run_properties);
std::uint64_t paragraph_properties_key(const XmlElement* paragraph_properties);

SlideParagraph object_paragraph(std::string_view label, std::string_view compare_text);

// Fills token_ids, token_count and text_hash from the tokens.
void finish_slide_paragraph(SlideParagraph& paragraph);

// The rows of an a:tbl, from its child nodes.
std::vector<SlideTableRow> read_slide_table_rows(std::span<const XmlNode> table_children);
SlideTableRow read_slide_table_row(const XmlElement& row);

// Every a:p child of the a:txBody, neither title nor body; none without one.
std::vector<SlideParagraph> cell_paragraphs(const XmlElement* text_body);

// Fills token_ids, token_count and text from the cells.
void finish_table_row(SlideTableRow& row);

// The content key of the picture the relationship names in the slide part.
std::optional<std::uint64_t> image_key(std::span<const Relationship> relationships, const Package& package,
                                       std::string_view part_name, std::string_view relationship_id);

// A paragraph's tokens' texts joined: its text as written, LF per a:br.
std::string paragraph_display_text(const SlideParagraph& paragraph);

// Relationship id -> slide part name, from the relationships of the main part.
using SlidePartMap = std::unordered_map<std::string, std::string>;
SlidePartMap slide_part_names(const PackageInfo& info);

template <class T>
Result<T> reading_context(Result<T> result, std::string_view slide_part) {
    return with_context(std::move(result), "reading " + std::string(slide_part));
}

// The slides of a presentation in p:sldIdLst order. Errors: "not a PowerPoint
// presentation: missing ppt/presentation.xml" (also for a package that holds
// word/document.xml), the part readers' errors, "reading {slide part}" above
// a slide's own error.
Result<std::vector<Slide>> read_presentation(const Package& package);

// The display text of every paragraph of every slide, slide by slide.
Result<std::vector<std::vector<std::string>>> presentation_text(const Package& package);

}  // namespace vantorel
