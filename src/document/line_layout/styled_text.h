#pragma once
// From a preview paragraph to the styled text line layout is fed with, and the
// small measures a paginating caller takes from paragraphs and table rows.
//
// A preview paragraph keeps its text in runs split by change state and its
// formatting in style spans split by formatting; a layout needs one text with
// spans carrying both. Positions are UTF-8 byte offsets.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/display/display_document.h"
#include "document/line_layout/line_layout.h"
#include "office/styles/format.h"

namespace vantorel {

struct StyledSpan {
    RunStyle style;
    // A background colour (RGBA) set by highlight_run_range (highlight.h);
    // never by the operations below.
    std::optional<std::uint32_t> overlay;
    std::size_t length = 0;  // bytes of the text covered
    bool formatting_changed = false;
    bool overlay_flag = false;  // marked, by mark_run_range (highlight.h); never by the operations below
    RevisionMark change = RevisionMark::None;

    bool operator==(const StyledSpan&) const = default;
};

// A picture whose U+FFFC stands at `position` of the styled text.
struct TextPicture {
    std::size_t position = 0;
    ImageRef picture;  // the bytes stay shared with the paragraph

    bool operator==(const TextPicture&) const = default;
};

// One replacement made while the styled text was built: at `offset` of the
// paragraph's own text the length changed by `change` bytes.
struct TextShift {
    std::size_t offset = 0;
    std::ptrdiff_t change = 0;

    bool operator==(const TextShift&) const = default;
};

struct StyledText {
    // Where the replacement of the paragraph's first tab stands in `text`.
    std::optional<std::pair<std::size_t, std::size_t>> first_tab;
    std::string text;
    std::vector<StyledSpan> spans;  // lengths add up to text.size()
    std::vector<TextShift> shifts;  // in text order
    std::vector<TextPicture> pictures;

    bool operator==(const StyledText&) const = default;
};

struct StyledPiece {
    std::string text;
    std::vector<StyledSpan> spans;

    bool operator==(const StyledPiece&) const = default;
};

// The paragraph's display text: tabs replaced by `tab_text`, "[image]"
// placeholders of readable pictures turned into U+FFFC when asked, a "¶" in
// the mark's change when the mark carries a change not all runs share, and a
// no-break space when nothing else is there.
StyledText layout_paragraph_runs(const DisplayParagraph& paragraph, std::string_view tab_text, bool replace_pictures);

// Appends text, merging into the last span when its change, formatting flag
// and style are the same and it carries no overlay.
void append_styled_piece(StyledText& styled, std::string_view text, RunStyle style, RevisionMark change,
                         bool formatting_changed);

// Puts `prefix` in front of the text in a span of its own (never merged).
void prepend_run_text(std::string& text, std::vector<StyledSpan>& spans, std::string_view prefix, RunStyle style);

// The bytes [start, end) of the text, both limited to its length, with the
// spans cut to that range.
StyledPiece runs_in_range(const StyledText& styled, std::size_t start, std::size_t end);

// One width in twips per cell of the row, in cell order.
std::vector<std::int32_t> table_cell_widths(const DisplayRow& row, std::int32_t available);

// Height of a single line of automatic spacing as a multiple of the font size.
float line_height_factor(std::string_view family);

// The size (half-points) and the family that carry the most bytes of the
// paragraph's text; ties go to the value met first; the mark's without text.
std::uint16_t dominant_font_size(const DisplayParagraph& paragraph);
std::string dominant_font(const DisplayParagraph& paragraph);

// A quick estimate for a label of 1 to 12 characters: whether it fits `space`.
bool short_text_fits(std::string_view text, float size, float space);

struct ContextualSpacing {
    bool join_previous = false;  // drop the space between it and the previous paragraph
    bool join_next = false;      // drop the space between it and the next paragraph
    bool operator==(const ContextualSpacing&) const = default;
};

// Contextual spacing joins two neighbours of the same paragraph style when
// either of them asks for it. A null neighbour joins nothing.
ContextualSpacing same_paragraph_style(const DisplayParagraph& paragraph, const DisplayParagraph* previous,
                                       const DisplayParagraph* next);

// The paragraph's tab stops for line layout, lengths in the unit `length`
// turns twips into: bar tabs left out, a left stop at the left indent added
// under a hanging indent (unless one is there), sorted by position. A
// document counts its stops, and its default stops (720 twips when it names
// none), from the margin: the origin lies at −`indent_left`, the paragraph's
// left indent in the same unit.
LayoutTabs paragraph_tab_stops(const std::vector<TabStop>& tabs, std::int32_t default_tab, bool hanging,
                               float indent_left, const std::function<float(std::int32_t)>& length);

// The 0xRRGGBB colour of a w:highlight name (case matters), or none.
std::optional<std::uint32_t> highlight_colour_rgb(std::string_view name);

}  // namespace vantorel
