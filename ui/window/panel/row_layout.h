#pragma once
// A panel row laid out at a width: its height, where its columns, cells,
// cards and comments lie, and the lines of each of its texts broken by the
// core's line layout measured with the window's fonts. Then the row painted
// from that, and the pointer's position over a row's text turned into a byte
// offset into its paragraph for word selections. Rows are laid out only when
// the row list asks for them. Coordinates in pixels from the row's top left.

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include <QFont>
#include <QPointF>
#include <QRectF>

#include "ui/window/panel/row_model.h"

class QPainter;

namespace vantorel::kit {
class AssetSource;
}

namespace vantorel {

// A stretch of one line in one style and one direction: display bytes
// [start, end), `x` from the text's left edge.
struct LaidPiece {
    std::size_t start = 0;
    std::size_t end = 0;
    float x = 0;
    float width = 0;
    std::optional<std::size_t> piece;  // into the text's pieces; none: the row's style
    bool right_to_left = false;        // shaped right to left: its start at its right end

    bool operator==(const LaidPiece&) const = default;
};

struct LaidTextLine {
    std::size_t start = 0;  // display bytes the line shows; blanks where it wraps are left out
    std::size_t end = 0;
    float top = 0;  // from the text's top
    // From left to right, in the order the bidirectional algorithm gives the
    // line on the text's direction (text order for a left-to-right line).
    std::vector<LaidPiece> pieces;

    bool operator==(const LaidTextLine&) const = default;
};

struct LaidText {
    QRectF box;  // the text's box in the row; as tall as its lines, one at least
    TextType type;
    std::vector<LaidTextLine> lines;
};

// The lines of a text wrapped at `width` in the font's family at the type's
// size and weight; a right-to-left text's lines end at the right edge.
LaidText lay_out_text(const TextElement& text, const TextType& type, float width, const QFont& font);

struct LaidOutRow {
    float width = 0;
    float height = 0;
    QRectF marker;  // empty for gap and title rows
    // The text or table column of a redline row; the original and the
    // revised column of a side-by-side row.
    std::vector<QRectF> columns;
    std::optional<QRectF> divider;
    // Table cells in order; side by side the original's, then the revised's.
    std::vector<QRectF> cells;
    // Every text in order: the title, the paragraph, or the cells'
    // paragraphs cell by cell; side by side the original's, then the revised's.
    std::vector<LaidText> texts;
    // The box that takes word selections: the paragraph text of a redline row
    // with a handler, full width.
    std::optional<QRectF> selection_box;
    std::optional<QRectF> cards;
    // What `cards` lays out: the row's cards, or those left under the row
    // when its chips alone stand beside its first line in `chips` (the
    // model of those, each chip cut to the room).
    std::shared_ptr<const RowCardsModel> cards_model;
    std::optional<QRectF> chips;
    std::shared_ptr<const RowCardsModel> chips_model;
    // The Word comment column; side by side one per side (by Side).
    std::array<std::optional<QRectF>, 2> comments;
};

LaidOutRow lay_out_row(const PanelRow& row, float width, const QFont& font);

// Paints the row into `rect` (its top left the row's origin, its width the
// one it was laid out at); the cards take their icons from `icons`.
void paint_row(QPainter& painter, const PanelRow& row, const LaidOutRow& laid, const QRectF& rect, const QFont& font,
               const kit::AssetSource* icons = nullptr);

// The paragraph and the byte offset in its text under a point of the row
// (or the nearest position on the line under it); none outside the text of
// a row that takes word selections.
struct TextHit {
    std::size_t part = 0;
    std::size_t offset = 0;

    bool operator==(const TextHit&) const = default;
};

std::optional<TextHit> hit_test_row(const PanelRow& row, const LaidOutRow& laid, QPointF point, const QFont& font);

// Hands a press, drag or release over the row's text to the row's word
// selection handler; false when the point is not over such a text.
bool select_words(const PanelRow& row, const LaidOutRow& laid, QPointF point, SelectPhase phase, const QFont& font);

// What lies under a point of the row's cards or of its chips beside its first
// line (a point from the row's top left), with the model it lies in; none
// elsewhere.
struct RowCardsPoint {
    const RowCardsModel* model = nullptr;
    RowCardsHit hit;
};

std::optional<RowCardsPoint> hit_row_cards_at(const LaidOutRow& laid, QPointF point, const QFont& font);

}  // namespace vantorel
