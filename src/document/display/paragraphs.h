#pragma once
// Reading one w:p into a preview paragraph: effective formatting, list
// label, and the text of its runs with every position the rest of the
// system needs (change marks, formatting changes, comments, breaks,
// pictures, page-number fields). Deleted and moved text stays in the text,
// told apart by the runs' marks, so one paragraph serves every side.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "document/display/display_document.h"
#include "document/display/side_list_labels.h"
#include "office/numbering/numbering.h"
#include "office/styles/format.h"
#include "office/styles/styles.h"
#include "support/xml/xml.h"

namespace vantorel {

// Tables and content controls nested deeper than this are not read, so that
// a hostile document cannot exhaust the stack.
inline constexpr std::uint32_t max_block_depth = 128;

// A list label set aside while its story's counters are not known yet:
// the second half of a long body is read beside the first, and numbered
// after it.
struct DeferredLabel {
    std::size_t paragraph = 0;  // the paragraph's place in the order of reading
    ListRef ref;
    const NumberingLevel* level = nullptr;  // of the context's numbering
    bool on_original = false;
    bool on_revised = false;
    std::shared_ptr<const RunStyle> base;  // the paragraph's base run formatting
};

struct DeferredLabels {
    std::size_t paragraphs = 0;  // read so far, labelled or not
    std::vector<DeferredLabel> labels;
};

// What the block and paragraph readers need besides the XML. Copies share
// the list numbering, part name, style sheet and numbering.
struct StoryContext {
    std::optional<std::string> note_id;              // w:id of the note being read
    bool endnote = false;                            // the note being read is an endnote
    std::optional<std::string> current_table_style;  // w:tblStyle of the innermost table
    std::shared_ptr<ListNumbering> list_numbering;   // the story's counters
    // Set: labels are left here in the order of reading, not counted.
    std::shared_ptr<DeferredLabels> deferred_labels;
    std::shared_ptr<const std::string> part;        // the story's part name
    std::shared_ptr<const StyleSheet> style_sheet;  // null: the empty sheet
    std::shared_ptr<const Numbering> numbering;     // null: no list labels
    std::uint32_t depth = 0;                        // enclosing tables and content controls
    // False: paragraphs and runs are read without their formatting (every
    // style span and format the default), for their changes alone.
    bool formatted = true;
};

// No note, no table style, fresh counters, nothing else.
StoryContext new_story_context();

// The context's style sheet, or the process-wide empty one.
const StyleSheet& context_style_sheet(const StoryContext& context);

// What the run walk carries down the element tree.
struct RunState {
    std::shared_ptr<const RunStyle> base;                            // the paragraph's base run formatting
    std::shared_ptr<const RunStyle> style;                           // the formatting of the text being read
    RevisionMark mark = RevisionMark::None;                          // innermost tracked-change wrapper
    bool formatting_changed = false;                                 // some enclosing w:r has a w:rPrChange
    std::shared_ptr<const std::vector<std::string>> format_words{};  // what that change did
    bool in_text_box = false;                                        // read from a text box's paragraphs
};

// A complex field begun and not yet ended.
struct OpenField {
    RevisionMark mark = RevisionMark::None;  // the state's mark at its "begin"
    bool separated = false;
    std::size_t result_start = 0;
    std::string instruction;
};

struct ByteRange {
    std::size_t start = 0;
    std::size_t end = 0;

    bool operator==(const ByteRange&) const = default;
};

// Element identity -> the bytes it added to the paragraph's text.
using ElementRanges = std::unordered_map<const XmlElement*, ByteRange>;

// What the walk accumulates for one paragraph, unmerged.
struct ParagraphContent {
    std::vector<DisplayRun> runs;
    std::vector<StyleSpan> spans;  // parallel to runs, when kept
    bool spans_kept = true;        // false: no span is made (nothing reads them)
    std::vector<CommentAnchor> comment_anchors;
    std::vector<BreakMark> breaks;
    std::vector<ImageRef> images;
    std::vector<OpenField> open_fields;  // innermost last
    std::vector<PageFieldMark> page_fields;
    std::vector<NoteReference> note_references;
    std::optional<ElementRanges> element_ranges;  // only when asked for
    std::size_t length = 0;                       // total bytes pushed so far: the current offset
};

// One w:p; never fails.
DisplayParagraph read_paragraph_block(const StoryContext& context, const XmlElement& paragraph);

// Numbers the labels that a reading set aside, with the context's counters,
// as that reading would have; `paragraphs` are the paragraphs it read, in
// the order of reading.
void apply_deferred_labels(const StoryContext& context, const DeferredLabels& deferred,
                           const std::vector<DisplayParagraph*>& paragraphs);

// Walks the element's children (without recursion) and appends their text
// and marks to the content.
void read_paragraph_runs(const StoryContext& context, const XmlElement& element, const RunState& state,
                         ParagraphContent& content);

// Appends one piece of text with the state's formatting and marks.
void push_run(ParagraphContent& content, const RunState& state, std::string_view text);

// Drops empty runs and joins neighbours with equal mark and formatting flag.
std::vector<DisplayRun> merge_runs(std::vector<DisplayRun> runs);

// Drops empty spans and joins neighbours with equal formatting.
std::vector<StyleSpan> merge_style_spans(std::vector<StyleSpan> spans);

struct PageField {
    PageFieldKind kind = PageFieldKind::Page;
    PageNumberFormat format = PageNumberFormat::Decimal;

    bool operator==(const PageField&) const = default;
};

// PAGE, NUMPAGES or SECTIONPAGES with its number format; none for any other field.
std::optional<PageField> read_field_instruction(std::string_view instruction);

// The mark of the element's first w:ins, w:del, w:moveFrom or w:moveTo child.
RevisionMark revision_mark_of(const XmlElement* element);

// The w:id of every w:ins, w:del, w:moveTo, w:moveFrom, w:rPrChange and
// w:pPrChange in the subtree, in document order; non-decimal ids left out.
std::vector<std::uint32_t> collect_revision_ids(const XmlElement& element);

// A length from a VML style ("width:1in;height:36pt"), in EMU.
std::optional<std::int64_t> vml_style_length(std::string_view style, std::string_view name);

}  // namespace vantorel
