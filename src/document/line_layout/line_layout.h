#pragma once
// The one line-breaking algorithm: styled runs in, lines of measured pieces
// out. Its users (the report, the desktop page view) differ only in how a
// text is measured, so the measurer is its one varying part.
//
// All lengths are in single precision, in the user's unit (points in the
// report, pixels in the window): the fit tolerances below are compared in
// float on purpose, so that every user breaks lines identically.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantorel {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// Builds a colour from six hexadecimal digits written as 0xRRGGBB.
constexpr Rgb rgb(std::uint32_t value) {
    return Rgb{static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
               static_cast<std::uint8_t>(value)};
}

enum class Decoration : std::uint8_t { None = 0, Underline = 1, DoubleUnderline = 2, StrikeThrough = 3 };

enum class TabAlignment : std::uint8_t { Left = 0, Centre = 1, Right = 2, Decimal = 3 };

// A piece of fixed measure, not measured from a font: a picture, whose
// character (U+FFFC) is `width` wide and `height` tall.
struct InlineImage {
    float width = 0;
    std::uint16_t index = 0;  // place in the user's picture list
    float height = 0;
    bool operator==(const InlineImage&) const = default;
};

// The width of a text of fixed measure: its characters times the width of one.
float fixed_measure_width(const InlineImage& image, std::string_view text);

// The picture narrowed to `available` when it is wider, its proportions kept.
InlineImage fitted_to_width(InlineImage image, float available);

// Everything of a run but its text. Equality is field by field; floats compare
// by value, so a NaN never equals anything.
struct LayoutStyle {
    std::optional<InlineImage> image;
    std::optional<Rgb> highlight;
    float size = 0;
    float rise = 0;  // baseline shift, positive upwards
    std::uint16_t font = 0;
    Decoration decoration = Decoration::None;
    Rgb colour;
    // An outline drawn around the run: how a report marks reformatted text,
    // so that the mark is never taken for the document's own highlight.
    std::optional<Rgb> frame;
    bool operator==(const LayoutStyle&) const = default;
};

struct LayoutRun : LayoutStyle {
    std::string text;
};

// A measured piece of a line: a stretch of text in one style, or a tab.
struct LaidRun : LayoutStyle {
    std::string text;
    std::optional<char32_t> leader;  // only on tab pieces wider than 0
    float width = 0;
    bool is_tab = false;
};

struct LaidLine {
    std::vector<LaidRun> runs;
    float width = 0;
    bool hard_break = false;  // ends at a forced break or ends the text
};

struct LineWidths {
    float first_width = 0;
    float other_width = 0;
    float first_indent = 0;  // only places tab positions
    float other_indent = 0;
    // The first `narrowed_lines` lines are `narrowing` narrower (beside a
    // picture the text wraps round).
    std::size_t narrowed_lines = 0;
    float narrowing = 0;
};

struct LayoutTabStop {
    std::optional<char32_t> leader;
    float position = 0;
    TabAlignment alignment = TabAlignment::Left;
};

struct LayoutTabs {
    std::vector<LayoutTabStop> stops;  // ascending by position
    float default_interval = 0;        // 0 or less: no default stops
    // Where the stops' 0 lies in the line's own x (the paragraph's left
    // indent is the line's 0): a document measures its stops, and the default
    // ones, from the margin, so an indented paragraph has it at −indent.
    float origin = 0;
};

// A line still fits when its pieces pass the available width by no more than this.
inline constexpr float kLineFitTolerance = 0.05f;
// A tab stop no further than this past the pen counts as already passed.
inline constexpr float kTabStopTolerance = 0.01f;

// Appends a piece to the line and adds its width to the line's; the piece
// merges into the line's last one when neither is a tab and their styles
// are equal.
void push_laid_run(LaidLine& line, LaidRun piece);

// Measures a text in a style.
using LayoutMeasure = std::function<float(const LayoutStyle&, std::string_view)>;

// Breaks the runs into lines. Lines break at blanks, which vanish at a
// line's ends, and where no blank stands: in Chinese and Japanese text
// between characters, by the line breaking rules of Unicode (no line begins
// with closing punctuation), after a zero-width space, and after a soft
// hyphen, which shows as a hyphen there. An ideographic space is no blank:
// it is kept, at a line's start too, as the indent it is. Neighbouring
// pieces of equal style merge, a tab never does. Without tab stops a tab is
// four spaces.
std::vector<LaidLine> layout_lines(const LayoutMeasure& measure, const std::vector<LayoutRun>& runs,
                                   const LineWidths& widths, const std::optional<LayoutTabs>& tabs = std::nullopt);

// Where a justified line's blanks widen: from the first run after its last
// tab, each U+0020 there.
struct LineSpaces {
    std::size_t first_run = 0;  // first run after the last tab (0 without tabs)
    std::size_t spaces = 0;     // U+0020 characters from that run on
};
LineSpaces count_line_spaces(const std::vector<LaidRun>& runs);

}  // namespace vantorel
