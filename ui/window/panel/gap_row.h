#pragma once
// The gap row, which stands where the shown rows leave out unchanged
// paragraphs and counts them, and the header strip above the two columns of
// the side-by-side layout. Sizes in pixels.

#include <cstddef>
#include <optional>
#include <string>

#include "ui/window/panel/palette.h"

namespace vantorel {

// The label centred between two hairlines that fill the rest of the width.
struct GapRow {
    static constexpr float kPaddingLeft = 22;  // lines up with the rows' marker column
    static constexpr float kPaddingRight = 16;
    static constexpr float kPaddingTop = 8;
    static constexpr float kPaddingBottom = 8;
    static constexpr float kGap = 12;  // between each rule and the label
    static constexpr float kFontSize = 12;
    static constexpr float kLineHeight = 16;
    static constexpr float kRuleHeight = 1;

    std::size_t hidden = 0;
    std::string label;  // "{} unchanged paragraph(s)", in tabular lining figures
    kit::Rgba text_colour;
    kit::Rgba rule_colour;

    bool operator==(const GapRow&) const = default;
};

GapRow render_gap_row(std::size_t hidden, const PanelPalette& palette);

// One titled cell of a header strip; the cells of a strip share its width equally.
struct HeaderCell {
    static constexpr float kGap = 8;
    static constexpr float kPaddingX = 12;
    static constexpr float kPaddingY = 6;
    static constexpr int kTitleWeight = 600;

    std::string title;
    std::optional<std::string> name;  // on one line, cut with an ellipsis to fit
    kit::Rgba title_colour;
    kit::Rgba name_colour;

    bool operator==(const HeaderCell&) const = default;
};

HeaderCell column_header_cell(const PanelPalette& palette, std::string title, std::optional<std::string> name);

// Left to right: a 22 px spacer above the markers, "Original", a 1 px
// divider above the rows' column divider, "Revised", a 12 px spacer.
struct ColumnHeaders {
    static constexpr float kLeadingSpace = 22;
    static constexpr float kDividerWidth = 1;
    static constexpr float kTrailingSpace = 12;
    static constexpr float kFontSize = 12;
    static constexpr float kLineHeight = 16;
    static constexpr float kBorderBottom = 1;

    HeaderCell original;
    HeaderCell revised;
    kit::Rgba divider;

    bool operator==(const ColumnHeaders&) const = default;
};

// The names are the final components of the slots' paths as shown to a
// user; a slot without a path gives none.
ColumnHeaders column_headers(std::optional<std::string> original_name, std::optional<std::string> revised_name,
                             const PanelPalette& palette);

}  // namespace vantorel
