#pragma once
// The text of one paragraph piece on a page: its runs (text in a style and
// size, or inline pictures), its list label drawn in the hanging indent, its
// tab stops, line spacing and alignment, laid out into lines for the width
// the element gets (by the core's line layout measured with the window's
// fonts), painted, and asked which character lies under the pointer so that
// words can be selected. The layout is cached for the exact width it was
// made for. Lengths are pixels; an element's points are relative to its top
// left corner.

#include <QFont>
#include <QPointF>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/line_layout/line_layout.h"
#include "office/styles/format.h"
#include "ui/kit/toolkit/theme.h"
#include "ui/kit/toolkit/window_text.h"
#include "ui/window/page_text/page_images.h"
#include "ui/window/panel/row_cards.h"

class QPainter;

namespace vantorel {

// A line drawn through or under text: its thickness, and its colour when it
// is not the text's.
struct PageLineStyle {
    float thickness = 1;
    std::optional<kit::Rgba> colour;

    bool operator==(const PageLineStyle&) const = default;
};

// How the window text system draws one run.
struct PageRunStyle {
    kit::WindowFont font;  // family, fallbacks, features, weight and slant
    kit::Rgba colour;
    std::optional<kit::Rgba> background;
    std::optional<PageLineStyle> underline;
    std::optional<PageLineStyle> strikethrough;

    bool operator==(const PageRunStyle&) const = default;
};

// ChangedSpace: white space that is all there is of a change
// (line_layout/changed_space.h), of a fixed width: its mark (one U+FFFC,
// drawn at the width in a shade of the run's colour), then the white space
// itself at no width, so that a line may still break there.
enum class PageRunKind : std::uint8_t { Text = 0, Image = 1, ChangedSpace = 2 };

// The image index the laid items of changed white space carry.
inline constexpr std::uint16_t kChangedSpaceImage = 0xFFFF;

struct PageRun {
    std::string text;  // UTF-8; a picture's is its one U+FFFC
    PageRunKind kind = PageRunKind::Text;
    float image_width = 0;
    float image_height = 0;
    std::uint16_t image = 0;  // into the input's images
    std::uint16_t style = 0;  // into the input's styles
    float size = 0;
    float shift = 0;  // positive raises the run above the baseline

    bool operator==(const PageRun&) const = default;
};

// Tab stops with the origin where the document counts them from.
using PageTabs = LayoutTabs;
using PageTabStop = LayoutTabStop;

// Called with the phase and the positions entry under the pointer.
using PageSelectionCallback = std::function<void(SelectPhase phase, std::size_t position)>;

struct PageTextSelection {
    // One entry per character of the runs' text, and one for the end.
    std::vector<std::size_t> positions;
    PageSelectionCallback callback;
};

struct PageTextInput {
    std::vector<PageRun> runs;
    std::vector<PageRunStyle> styles;
    PageTabs tabs;
    std::vector<PageImage> images;
    std::optional<std::vector<PageRun>> label_runs;
    std::optional<PageTextSelection> selection;
    bool hanging = false;
    float hang = 0;
    float line_value = 240;  // 240ths of a line under the auto rule, else px
    float line_factor = 1.17f;
    LineRule line_rule = LineRule::Auto;
    float first_line_indent = 0;  // never negative
    float left_room = 0;          // how far the first line may reach left of the element
    float base_size = 16;
    ParagraphAlignment alignment = ParagraphAlignment::Left;
    // A right-to-left paragraph (w:bidi): laid out from the right edge, its
    // alignment, label and first-line indent mirrored, its words in the
    // paragraph's direction.
    bool right_to_left = false;
};

// The ascent and descent of a laid item, as the line's metrics took them.
struct PageItemMetrics {
    float ascent = 0;
    float descent = 0;

    bool operator==(const PageItemMetrics&) const = default;
};

// A stretch of one laid item as it stands on its line, the line's pieces
// from left to right (the bidirectional order of the line).
using PageVisualPiece = kit::WindowVisualPiece;

struct PageLine {
    std::vector<LaidRun> items;  // a run's `font` is its style index, `rise` its shift
    std::vector<PageItemMetrics> metrics;
    std::vector<PageVisualPiece> visual;  // left to right
    float natural_width = 0;
    bool closing = false;  // ends at a forced break or ends the text
    std::size_t stretch_start = 0;
    float x = 0;
    float baseline = 0;
    float top = 0;
    float height = 0;
    float extra_per_blank = 0;
};

struct PageLabelLine {
    std::vector<LaidRun> items;
    std::vector<PageItemMetrics> metrics;
    std::vector<PageVisualPiece> visual;
    float natural_width = 0;
};

struct PageTextLayout {
    std::vector<PageLine> lines;
    // For every line, for every item, the character where its text begins.
    std::vector<std::vector<std::size_t>> item_starts;
    std::optional<PageLabelLine> label_line;
    float label_x = 0;
    float width = 0;  // laid out for, 12 px at least: the cache key
    float height = 0;
};

// The narrowest width a text is laid out for.
inline constexpr float kNarrowestPageText = 12;
// What a measurement without a definite width lays out at.
inline constexpr float kUnboundedPageText = 10000;

PageTextLayout layout_page_text(const PageTextInput& input, float width);

// How many leader characters of that width fill a tab: as many whole ones
// as fit after half a character of space (so none in a tab narrower than
// one and a half), drawn flush with the tab's right end.
int page_leader_count(float tab_width, float leader_width);

// The character under a point of the laid text (clamped into its lines).
std::size_t page_text_line_hit(const PageTextInput& input, const PageTextLayout& layout, QPointF point);

// The element: its input, and the layout of the last width it was measured at.
class PageText {
public:
    explicit PageText(std::shared_ptr<const PageTextInput> input);

    // (width, height) for the width the layout gives (`known`), else for
    // the available width (none: a content measurement, laid out at
    // kUnboundedPageText). The same width twice lays nothing out again.
    std::pair<float, float> measure(std::optional<float> known, std::optional<float> available);

    // Paints the cached layout with its top left at `origin`; nothing before
    // the first measurement.
    void paint(QPainter& painter, QPointF origin) const;

    // The positions entry under a point relative to the element, clamped
    // into its lines; none without a selection or a layout.
    std::optional<std::size_t> index_at(QPointF point) const;

    // Whether a press or release at the point (relative to the element,
    // which is `height` tall) reaches the selection: within the element
    // widened by 48 px on the left and 4 px on the right.
    bool in_active_area(QPointF point, float height) const;

    // Hands the phase and the entry under the point to the selection
    // callback: a press or a release only within the active area, a drag
    // anywhere. False when nothing was reported.
    bool select(SelectPhase phase, QPointF point, float height) const;

    const PageTextInput& input() const { return *input_; }
    const std::optional<PageTextLayout>& layout() const { return *cache_; }

private:
    std::shared_ptr<const PageTextInput> input_;
    std::shared_ptr<std::optional<PageTextLayout>> cache_;
};

}  // namespace vantorel
