#pragma once
// Thin painters of the panel's view models: they only place what the models
// hold, in the font the panel draws with (its size set per piece here).
// Qt 6.4 offers no OpenType features, so the figures that must line up are
// set in cells as wide as the widest digit instead of with "tnum".

#include <QFont>
#include <QRectF>

#include <span>

#include "ui/window/panel/gap_row.h"
#include "ui/window/panel/row_marker.h"

class QPainter;

namespace vantorel {

struct CommentCard;
struct TagChip;

// The marks within the row's marker column.
void paint_row_marker(QPainter& painter, const RowMarker& marker, const QRectF& column);

float gap_row_height();
void paint_gap_row(QPainter& painter, const GapRow& row, const QRectF& rect, const QFont& font);

// The chip's width and height in the font.
QSizeF tag_chip_size(const TagChip& chip, const QFont& font);
// The chip with its top left corner at `at`.
void paint_tag_chip(QPainter& painter, const TagChip& chip, const QPointF& at, const QFont& font);

// A card's height at a width (lines wrap).
float comment_card_height(const CommentCard& card, float width, const QFont& font);

// The stacked cards of a row, with their gaps and bottom padding; no
// height at all without cards.
float comment_column_height(std::span<const CommentCard> cards, float width, const QFont& font);
void paint_comment_column(QPainter& painter, std::span<const CommentCard> cards, const QRectF& rect, const QFont& font);

}  // namespace vantorel
