#pragma once
// The few boxes a page row is built of, and their layout: columns that stack
// their children (the spare height to the children that grow, or below
// them), rows that put theirs side by side (fixed widths, the rest shared by
// the children that grow, optionally centred) and stretch them to the row's
// height, each with paddings, a least height, a ground, an opacity and cell
// borders; and the leaves: a page text, a centred label, the row's cards,
// Word comment cards and the row marker. Lengths in pixels; a box is laid
// out again only at another width.

#include <QFont>
#include <QPointF>
#include <QRectF>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/kit/toolkit/theme.h"
#include "ui/window/page_text/page_text.h"
#include "ui/window/panel/comment_cards.h"
#include "ui/window/panel/row_cards.h"
#include "ui/window/panel/row_marker.h"

class QPainter;

namespace vantorel::kit {
class AssetSource;
}

namespace vantorel {

struct PageBorders {
    bool left = false;
    bool right = false;
    bool top = false;
    bool bottom = false;
    kit::Rgba colour;
};

struct PageBox {
    enum class Kind : std::uint8_t { Column, Row, Text, Label, Cards, Comments, Marker };

    static constexpr float kLabelSize = 12;
    static constexpr float kLabelLineHeight = 16;

    Kind kind = Kind::Column;
    float pad_top = 0;
    float pad_right = 0;
    float pad_bottom = 0;
    float pad_left = 0;
    float margin_left = 0;       // moves the box right (left when negative) within its column
    std::optional<float> width;  // a fixed width that never shrinks; none: the column's, or a share of the row's
    bool grow = false;           // in a row: shares the width left; in a column: takes the spare height
    bool centre = false;         // a row: its children centred along it
    bool end = false;            // a column: its children pushed to its foot
    // In a column: takes none of its height; stands at its top, in its right
    // padding `margin_left` px from its inner width, `width` wide (a mark
    // beside the text that moves none of it).
    bool overlay = false;
    float min_height = 0;
    std::optional<kit::Rgba> background;
    float opacity = 1;
    std::optional<PageBorders> borders;
    std::vector<PageBox> children;
    // A page's header or footer: the index of the story it draws.
    std::optional<std::size_t> story;
    // In a box that draws several shown rows (the columns of a page): the
    // shown row this box draws, and on its cards the cards their clicks reach.
    std::optional<std::size_t> shown_row;
    std::shared_ptr<const RowCards> click_cards;

    // Leaves.
    std::shared_ptr<PageText> text;
    std::string label;
    kit::Rgba label_colour;
    std::shared_ptr<const RowCardsModel> cards;
    std::vector<CommentCard> comments;
    RowMarker marker;

    // Set by lay_out_page_box: the box in the root's coordinates.
    QRectF rect;

    // Measured at `measured_width` (below 0: not yet).
    float measured_width = -1;
    float measured_height = 0;

    static PageBox column() { return PageBox{}; }
    static PageBox row() {
        PageBox box;
        box.kind = Kind::Row;
        return box;
    }
    // An empty box of a fixed width (a spacer, a divider when filled).
    static PageBox spacer(float width, std::optional<kit::Rgba> background = std::nullopt) {
        PageBox box;
        box.width = width;
        box.background = background;
        return box;
    }
};

// A box of cards or comments 4 px (0.25 rem) below what stands above it.
PageBox padded_above(PageBox content);
PageBox cards_box(std::shared_ptr<const RowCardsModel> cards);
PageBox comments_box(std::vector<CommentCard> comments);

// The box's height at a width.
float page_box_height(PageBox& box, float width, const QFont& font);

// Measures the box at the width and places it and everything in it with
// its top left at the origin; gives its height, rounded up to a whole pixel.
float lay_out_page_box(PageBox& box, float width, const QFont& font);

// Paints a laid-out box; the cards take their icons from `icons`.
void paint_page_box(QPainter& painter, const PageBox& box, const QFont& font, const kit::AssetSource* icons);

// The laid-out leaves of a kind, in painting order.
std::vector<const PageBox*> page_box_leaves(const PageBox& box, PageBox::Kind kind);

}  // namespace vantorel
