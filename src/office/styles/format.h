#pragma once
// The effective character and paragraph formatting that preview paragraphs
// carry, and the readers that apply one w:rPr or w:pPr element on top of
// formatting inherited from earlier layers (defaults, styles, numbering).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/xml/xml.h"

namespace vantorel {

struct StyleSheet;  // styles/styles.h

enum class VerticalAlign : std::uint8_t { Baseline, Superscript, Subscript };

// Character formatting of a stretch of preview text. The default value is
// the built-in formatting every resolution starts from.
struct RunStyle {
    std::string font = "Times New Roman";
    std::uint16_t size = 20;               // half-points
    bool bold = false;                     // w:b
    bool italic = false;                   // w:i
    std::optional<std::string> underline;  // w:u value as written; none: not underlined
    bool strike = false;                   // w:strike
    bool double_strike = false;            // w:dstrike
    bool caps = false;                     // w:caps
    bool small_caps = false;               // w:smallCaps
    bool hidden = false;                   // w:vanish
    VerticalAlign vertical_align = VerticalAlign::Baseline;
    std::optional<std::uint32_t> colour;         // 0xRRGGBB; none: automatic
    std::optional<std::string> highlight;        // w:highlight name as written ("yellow")
    std::optional<std::uint32_t> shading;        // w:shd fill, 0xRRGGBB
    std::optional<std::string> character_style;  // the run's own w:rStyle id
    // What else a reader sees of a run's characters.
    std::int32_t spacing = 0;   // w:spacing, twips added between characters
    std::uint16_t scale = 100;  // w:w, percent of the characters' width
    std::int32_t position = 0;  // w:position, half-points raised (lowered when negative)
    bool border = false;        // w:bdr
    bool shadow = false;        // w:shadow
    bool outline = false;       // w:outline
    bool emboss = false;        // w:emboss
    bool imprint = false;       // w:imprint
    bool emphasis = false;      // w:em other than none

    bool operator==(const RunStyle&) const = default;
};

enum class ParagraphAlignment : std::uint8_t { Left, Center, Right, Justify, Distribute };

enum class LineRule : std::uint8_t { Auto, Exact, AtLeast };

enum class TabKind : std::uint8_t { Left, Center, Right, Decimal, Bar };

struct TabStop {
    std::int32_t position = 0;  // twips (w:pos)
    TabKind kind = TabKind::Left;
    // Fill drawn up to the stop: '.', '-', '_' or U+00B7; none for no leader.
    std::optional<char32_t> leader;

    bool operator==(const TabStop&) const = default;
};

// Paragraph formatting; lengths in twips. The default value is the built-in
// formatting every resolution starts from.
struct ParagraphFormat {
    ParagraphAlignment alignment = ParagraphAlignment::Left;
    std::int32_t indent_left = 0;
    std::int32_t indent_right = 0;
    std::int32_t first_line = 0;  // negative for a hanging indent
    std::int32_t space_before = 0;
    std::int32_t space_after = 0;
    std::int32_t line = 240;  // 240ths of a line when Auto, twips otherwise
    LineRule line_rule = LineRule::Auto;
    bool before_autospacing = false;
    bool after_autospacing = false;
    bool contextual_spacing = false;
    bool keep_next = false;
    bool keep_lines = false;
    bool widow_control = false;
    bool page_break_before = false;
    bool snap_to_grid = true;  // the lines take whole rows of the section's line grid
    // w:framePr: the paragraph stands in a frame of its own, placed apart
    // from the text it is anchored in (a page number at a header's side, a
    // drop capital), and takes no room of that text's lines; the frame's
    // side (w:xAlign), left when it is placed by a distance instead.
    std::optional<ParagraphAlignment> frame;
    std::optional<std::uint8_t> outline_level;  // 0 to 8
    bool bidi = false;
    std::vector<TabStop> tab_stops;         // sorted by position, positions distinct
    std::optional<std::string> style_name;  // display name of the paragraph style

    bool operator==(const ParagraphFormat&) const = default;
};

// A paragraph's formatting together with the run formatting its runs start from.
struct ResolvedParagraphStyle {
    ParagraphFormat format;
    RunStyle run_style;

    bool operator==(const ResolvedParagraphStyle&) const = default;
};

// Applies the direct children of one w:rPr to the style, in document order.
// Only the sheet's theme fonts are read (for w:rFonts theme references).
void read_run_properties(const StyleSheet& sheet, RunStyle& style, const XmlElement& rpr);

// Applies the direct children of one w:pPr to the format, in document order.
void read_paragraph_properties(ParagraphFormat& format, const XmlElement& ppr);

}  // namespace vantorel
