#pragma once
// Formatting that differs as written but reads the same: compared as the
// properties in force through each document's style chain (styles/effective.h),
// so that bold written directly where the style gives it, a style renamed
// with its properties unchanged or a size equal to the document default
// is no formatting change.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "document/model/document_model.h"
#include "engine/redline/state.h"

namespace vantorel {

// The key (run_props_key) of each reading of run formatting through a
// document's styles (effective_run_properties, what the text's drawing does not
// read left out) made in one comparison, by the side, the table style, the
// paragraph style, the hint, the text's scripts and the run's own properties: a
// document has few of them, and its runs ask for the same ones again and again.
// Made anew for every pair of runs instead, they cost about 11% of the
// instructions (bench/NOTES.md, "Run formatting keys kept").
struct EffectiveFormatMemo {
    struct Reading {
        std::optional<XmlElement> run_properties;
        std::string key;
    };
    // By side (original, revised), then by the table style, the paragraph
    // style, the hint, the scripts and the run's format key; the properties
    // tell apart the runs of one key that are written otherwise.
    std::unordered_map<std::string, std::vector<Reading>> sides[2];
};

// Which kinds of characters a text holds, which decides the properties its
// drawing reads.
struct TextScripts {
    bool beyond_ascii = false;
    bool complex = false;     // right-to-left and other complex scripts
    bool east_asian = false;  // CJK and the full-width forms
};

TextScripts text_scripts(std::string_view text);

// Two formats of equal text, in the paragraphs the writer is writing, read
// the same. `font_hint_matters`: whether the w:rFonts hint changes how the
// text shows; `scripts`: what the text holds. False when the writer knows no
// styles, or inside a table whose style formats rows or cells on their own.
bool same_effective_run_format(const RedlineWriter& writer, const RunFormat& revised, const RunFormat& original,
                               bool font_hint_matters, const TextScripts& scripts);

// Two paragraphs' properties read the same, and so does the formatting
// their styles give their runs. False where same_effective_run_format is.
bool same_effective_paragraph_format(const RedlineWriter& writer, const Paragraph& original, const Paragraph& revised);

// Sets the writer's paragraph pair for as long as it lives, then puts back
// the one before (a text box's paragraphs are written inside another's).
class ParagraphPairScope {
public:
    ParagraphPairScope(RedlineWriter& writer, const Paragraph& original, const Paragraph& revised);
    ParagraphPairScope(const ParagraphPairScope&) = delete;
    ParagraphPairScope& operator=(const ParagraphPairScope&) = delete;
    ~ParagraphPairScope();

private:
    RedlineWriter& writer_;
    const XmlElement* original_;
    const XmlElement* revised_;
};

// Sets the writer's pair of tables for as long as it lives, then puts back
// the pair before (a table in a cell of another): the table styles their
// paragraphs sit on, and whether one of them formats rows or cells on their
// own, in which case formatting inside is compared as written.
class TableStyleScope {
public:
    TableStyleScope(RedlineWriter& writer, const Table& original, const Table& revised);
    TableStyleScope(const TableStyleScope&) = delete;
    TableStyleScope& operator=(const TableStyleScope&) = delete;
    ~TableStyleScope();

private:
    RedlineWriter& writer_;
    std::optional<std::string_view> original_;
    std::optional<std::string_view> revised_;
    bool conditional_ = false;
};

}  // namespace vantorel
