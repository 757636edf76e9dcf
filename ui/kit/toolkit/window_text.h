#pragma once
// The core's line layout measured with the window's fonts: a paragraph's
// items (pieces of text in a font of the paragraph's font list, or pieces of
// fixed measure such as pictures) broken into lines exactly as the report
// breaks them, only measured by Qt's text system instead of the report's
// font files. Lengths are pixels.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QFont>
#include <QPointF>
#include <QString>
#include <QTextLayout>

#include "document/line_layout/bidi.h"
#include "document/line_layout/line_layout.h"

class QPainter;

namespace vantorel::kit {

// One entry of a paragraph's font list: the family, the families that draw
// the characters it lacks (in order), OpenType features and the face.
struct WindowFont {
    std::string family;
    std::vector<std::string> fallbacks;
    // Tags such as "tnum". Qt 6.4 cannot set features on a font, so they are
    // kept for the text system's later versions and not applied yet.
    std::vector<std::string> features;
    int weight = 400;  // 100 to 900
    bool italic = false;

    bool operator==(const WindowFont&) const = default;
};

// One input piece of a paragraph.
struct WindowTextItem {
    std::string text;  // UTF-8
    // Present for a piece whose extent is known beforehand (a picture): the
    // advance of each of its characters and its height.
    std::optional<InlineImage> fixed_measure;
    std::uint16_t font = 0;  // into the paragraph's font list
    float font_size = 0;     // pixels
    float shift = 0;         // baseline shift; only compared here, never measured

    bool operator==(const WindowTextItem&) const = default;
};

// A text shaped as one line.
struct ShapedPiece {
    float width = 0;
    float ascent = 0;
    float descent = 0;
};

// Qt's fonts take whole pixel sizes only, so every piece is shaped at this
// size and its measures scaled to the piece's own size (design metrics scale
// in proportion). Paint the same way: the font at this size under a painter
// scaled by size / kShapingPixels.
inline constexpr int kShapingPixels = 128;

// The font of a font-list entry at kShapingPixels, with design metrics off
// the hinting grid.
QFont window_font(const WindowFont& font);

// The text as the window's text system is given it: a soft hyphen, which it
// would show as a hyphen at the end of a text, as a zero-width space, so
// that it shows nothing (the line layout puts a hyphen where a line breaks
// at it). Each character stays one character.
QString window_string(std::string_view text);

// Shapes the text as one line in the font, measured at the size in pixels
// (fractions kept); the line is not kept, its measures are (per font and
// text, for the program's run). An empty text is 0 wide and has the font's
// ascent and descent.
ShapedPiece shape_piece(const WindowFont& font, float size, std::string_view text);
// The same in a font that window_font made, for callers that keep theirs.
ShapedPiece shape_piece(const QFont& shaping_font, float size, std::string_view text);

// The core's line layout over the items, each piece measured as its
// characters times its fixed advance, or shaped in its font (an index past
// the font list takes the default font). A laid run carries the item's fixed
// measure as its `image`, its font, size and shift (as `rise`) and its
// measured width; `is_tab` keeps a tab apart from its neighbours.
std::vector<LaidLine> layout_lines(const std::vector<WindowFont>& fonts, const std::vector<WindowTextItem>& items,
                                   const LineWidths& widths, const std::optional<LayoutTabs>& tabs = std::nullopt);

// The items with each picture wider than `available` narrowed to it, its
// height scaled by the same factor.
std::vector<WindowTextItem> fit_pictures_to_width(std::vector<WindowTextItem> items, float available);

// A piece of a laid-out line, in the order the pieces stand from left to
// right (visual_pieces, line_layout/bidi.h): a stretch of one laid run at
// one level, and the width it takes.
struct WindowVisualPiece {
    std::size_t item = 0;   // into the line's runs
    std::size_t start = 0;  // bytes of the run's text
    std::size_t end = 0;
    bool right_to_left = false;  // shaped right to left
    float width = 0;             // unstretched

    bool operator==(const WindowVisualPiece&) const = default;
};

// The line's runs (as layout_lines lays them) from left to right on a line
// of the base direction; a stretch that is not its whole run is shaped again
// in its run's font (a tab or a picture keeps its laid width).
std::vector<WindowVisualPiece> visual_line(const std::vector<WindowFont>& fonts, const std::vector<LaidRun>& runs,
                                           BaseDirection base);

// A text shaped as one line in a font that window_font made, in the
// direction of its place on a line, measured at `size` pixels: the piece
// that is painted and hit-tested.
class OneLineText {
public:
    OneLineText(const QFont& shaping_font, float size, std::string_view text, bool right_to_left);
    OneLineText(const OneLineText&) = delete;
    OneLineText& operator=(const OneLineText&) = delete;

    float width() const;
    float ascent() const;
    float descent() const;
    // Paints it in the painter's pen, its baseline's left end at `origin`.
    void paint(QPainter& painter, QPointF origin) const;
    // The characters before the cursor position nearest to `x` from its left
    // end (its start is at the right when it is shaped right to left).
    std::size_t characters_before(float x) const;

private:
    QTextLayout layout_;
    float scale_ = 1;
};

}  // namespace vantorel::kit
