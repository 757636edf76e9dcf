/*
 * Draws a row's marks, gap label, tag chips and comment cards from ready view models, and reports
 * the sizes that layout needs beforehand. Cards are measured and painted by the same code: a null
 * painter takes the same steps without drawing, so the heights agree as long as width and font do.
 * Chips take their painted box from the size function. Marks, gap rows, chips and cards each save
 * and restore the painter, so no pen, font or opacity carries over to the next piece.
 */
#include "ui/window/panel/paint.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "ui/kit/toolkit/theme_qt.h"
#include "ui/window/panel/comment_cards.h"
#include "ui/window/panel/paint_text.h"

namespace vantorel {

namespace {

using panel_paint::baseline_in;
using panel_paint::draw_tabular;
using panel_paint::fill_box;
using panel_paint::sized;
using panel_paint::tabular_width;
using panel_paint::text_of;
using panel_paint::wrapped_text;

// One item of a card's header line.
struct HeaderItem {
    QString text;
    QFont font;
    kit::Rgba colour;
    bool tabular = false;
    // When set, the chip is drawn instead of the text, at its own size. It points into the card,
    // so the items must not outlive it.
    const TagChip* chip = nullptr;
};

// The header's items flow left to right and wrap, each line as tall as its
// tallest item; gives the header's height.
qreal card_header(QPainter* painter, const CommentCard& card, const QFont& font, qreal left, qreal top, qreal width) {
    std::vector<HeaderItem> items;
    const QFont small = sized(font, CommentCard::kSmallFontSize);
    items.push_back({text_of(card.author), sized(font, CommentCard::kSmallFontSize, CommentCard::kAuthorWeight),
                     card.author_colour});
    items.push_back({text_of(card.version), small, card.header_colour});
    if (card.date) items.push_back({text_of(*card.date), small, card.header_colour, true});
    if (card.resolved) items.push_back({QString(), small, card.header_colour, false, &*card.resolved});
    // Line breaking and painting both ask this for an item's size, so they agree. Text is capped
    // at the full width and a long name fills one line at most; a chip keeps its natural width.
    const auto size_of = [&](const HeaderItem& item) {
        if (item.chip) return tag_chip_size(*item.chip, font);
        const QFontMetricsF metrics(item.font);
        const qreal advance = item.tabular ? tabular_width(item.text, metrics) : metrics.horizontalAdvance(item.text);
        return QSizeF(std::min(advance, width), CommentCard::kSmallLineHeight);
    };
    // Lines of items: (first item, end item, height).
    std::vector<std::tuple<std::size_t, std::size_t, qreal>> lines;
    qreal x = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const QSizeF size = size_of(items[i]);
        // An item wraps only when something with width already stands on the line, so an oversized
        // one leaves no empty line before it. At a width of 100, supposing a gap of 8, items of 60
        // and 40 need 108 and take two lines.
        if (lines.empty() || (x > 0 && x + CommentCard::kHeaderGap + size.width() > width)) {
            lines.emplace_back(i, i, 0);
            x = 0;
        } else {
            x += CommentCard::kHeaderGap;
        }
        x += size.width();
        std::get<1>(lines.back()) = i + 1;
        std::get<2>(lines.back()) = std::max(std::get<2>(lines.back()), size.height());
    }
    qreal y = top;
    for (const auto& [first, end, height] : lines) {
        qreal at = left;
        for (std::size_t i = first; i < end; ++i) {
            const HeaderItem& item = items[i];
            const QSizeF size = size_of(item);
            const qreal item_top = y + (height - size.height()) / 2;  // centred on the line
            if (painter && item.chip) {
                paint_tag_chip(*painter, *item.chip, QPointF(at, item_top), font);
            } else if (painter) {
                const QFontMetricsF metrics(item.font);
                painter->setFont(item.font);
                painter->setPen(kit::qt_colour(item.colour));
                const QPointF baseline(at, baseline_in(item_top, size.height(), metrics));
                if (item.tabular)
                    draw_tabular(*painter, baseline, item.text, metrics);
                else
                    painter->drawText(baseline, metrics.elidedText(item.text, Qt::ElideRight, size.width()));
            }
            at += size.width() + CommentCard::kHeaderGap;
        }
        y += height;
    }
    return y - top;
}

// The card laid out at a width, painted when given a painter; its height.
qreal comment_card(QPainter* painter, const CommentCard& card, const QFont& font, const QPointF& at, qreal width) {
    // The indent moves the left edge and is taken off the width, so the right edge stays put: at
    // width 300 an indent of 20 gives a box 280 wide that still ends at 300.
    const qreal left = at.x() + card.indent;
    const qreal box_width = std::max<qreal>(0, width - card.indent);
    const qreal inner_left = left + CommentCard::kBorder + CommentCard::kPaddingX;
    const qreal inner_width = std::max<qreal>(1, box_width - 2 * (CommentCard::kBorder + CommentCard::kPaddingX));
    const qreal inner_top = at.y() + CommentCard::kBorder + CommentCard::kPaddingY;
    // Measured first, so that the box is painted below the text.
    const auto contents = [&](QPainter* p) {
        // Here y is in the painter's coordinates, not counted from the card's top. The quote and
        // the body each bring their own gap, so an absent one takes no room. The pen is set before
        // each block because wrapped_text draws with the pen it finds.
        qreal y = inner_top + card_header(p, card, font, inner_left, inner_top, inner_width);
        if (card.quote) {
            if (p) p->setPen(kit::qt_colour(card.quote_colour));
            y += CommentCard::kGap;
            y += wrapped_text(p, text_of(*card.quote), sized(font, CommentCard::kSmallFontSize), inner_left, y,
                              inner_width, CommentCard::kSmallLineHeight);
        }
        if (!card.body.empty()) {
            if (p) p->setPen(kit::qt_colour(card.body_colour));
            y += CommentCard::kGap;
            for (const std::string& line : card.body)
                y += wrapped_text(p, text_of(line), sized(font, CommentCard::kBodyFontSize), inner_left, y, inner_width,
                                  CommentCard::kBodyLineHeight);
        }
        return y;
    };
    // This pass draws nothing and returns where the text ends; the lower padding and border then
    // give the foot of the box.
    const qreal bottom = contents(nullptr) + CommentCard::kPaddingY + CommentCard::kBorder;
    const qreal height = bottom - at.y();
    if (painter) {
        painter->save();
        // Holds for the box, the text and a chip in the header alike, until the restore below.
        painter->setOpacity(card.opacity);
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF outer(left, at.y(), box_width, height);
        QPainterPath ring;
        ring.addRoundedRect(outer, CommentCard::kRadius, CommentCard::kRadius);
        QPainterPath hole;
        const QRectF inner =
            outer.adjusted(CommentCard::kBorder, CommentCard::kBorder, -CommentCard::kBorder, -CommentCard::kBorder);
        hole.addRoundedRect(inner, CommentCard::kRadius - CommentCard::kBorder,
                            CommentCard::kRadius - CommentCard::kBorder);
        // Ring and fill cover separate areas, so a translucent background does not let the
        // border's colour show through.
        painter->fillPath(ring.subtracted(hole), kit::qt_colour(card.border));
        painter->fillPath(hole, kit::qt_colour(card.background));
        contents(painter);
        painter->restore();
    }
    return height;
}

}  // namespace

void paint_row_marker(QPainter& painter, const RowMarker& marker, const QRectF& column) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Boxes are placed for the column's height, with positions counted from its top left corner,
    // hence the offsets added here.
    const auto paint = [&](const MarkerBox& box) {
        const MarkerRect at = place_marker_box(box, static_cast<float>(column.height()));
        fill_box(painter, QRectF(column.left() + at.x, column.top() + at.y, at.width, at.height), box.radius,
                 box.colour);
    };
    // Later marks cover earlier ones: the dots lie lowest, then the bar, then the current mark,
    // with the signs on top.
    for (const MarkerBox& dot : marker.dots) paint(dot);
    if (marker.bar) paint(*marker.bar);
    if (marker.current) paint(*marker.current);
    for (const MarkerSign& sign : marker.signs) {
        const QRectF at(column.left() + sign.left, column.top() + sign.top, sign.size, sign.size);
        if (sign.kind == MarkerSign::Kind::Untracked) {
            QPainterPath triangle;
            triangle.moveTo(at.center().x(), at.top());
            triangle.lineTo(at.right(), at.bottom());
            triangle.lineTo(at.left(), at.bottom());
            triangle.closeSubpath();
            painter.fillPath(triangle, kit::qt_colour(sign.colour));
            continue;
        }
        QPen pen(kit::qt_colour(sign.colour), 1.8);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        if (sign.kind == MarkerSign::Kind::Declined) {
            painter.drawLine(at.topLeft(), at.bottomRight());
            painter.drawLine(at.topRight(), at.bottomLeft());
        } else {
            // The tick starts halfway down the left edge, dips to the foot at 38% of the width and
            // ends at the top right. In a 10 px square at the origin that is (0, 5), (3.8, 10),
            // (10, 0).
            const QPointF tick[] = {
                {at.left(), at.center().y()}, {at.left() + at.width() * 0.38, at.bottom()}, {at.right(), at.top()}};
            painter.drawPolyline(tick, 3);
        }
    }
    painter.restore();
}

// 8 + 16 + 8 = 32 px at any width, since the label stays on one line.
float gap_row_height() { return GapRow::kPaddingTop + GapRow::kLineHeight + GapRow::kPaddingBottom; }

void paint_gap_row(QPainter& painter, const GapRow& row, const QRectF& rect, const QFont& font) {
    painter.save();
    const QFont label_font = sized(font, GapRow::kFontSize);
    const QFontMetricsF metrics(label_font);
    const QString label = text_of(row.label);
    const QRectF inner =
        rect.adjusted(GapRow::kPaddingLeft, GapRow::kPaddingTop, -GapRow::kPaddingRight, -GapRow::kPaddingBottom);
    // For a rect 338 wide the paddings leave 300. A label 120 wide gets rules of (300 - 120 - 24)
    // / 2 = 78 on either side and starts 90 from the inner left edge. Once label and gaps need the
    // whole width, the rules are 0 wide and fill_box skips them.
    const qreal label_width = std::min(tabular_width(label, metrics), inner.width());
    // Two rules share what the label and its gaps leave.
    const qreal rule = std::max<qreal>(0, (inner.width() - label_width - 2 * GapRow::kGap) / 2);
    const qreal middle = inner.top() + inner.height() / 2;
    const qreal rule_top = std::round(middle - GapRow::kRuleHeight / 2);  // a crisp hairline
    fill_box(painter, QRectF(inner.left(), rule_top, rule, GapRow::kRuleHeight), 0, row.rule_colour);
    fill_box(painter, QRectF(inner.right() - rule, rule_top, rule, GapRow::kRuleHeight), 0, row.rule_colour);
    painter.setFont(label_font);
    painter.setPen(kit::qt_colour(row.text_colour));
    draw_tabular(painter,
                 QPointF(inner.left() + rule + GapRow::kGap, baseline_in(inner.top(), inner.height(), metrics)), label,
                 metrics);
    painter.restore();
}

namespace {

float chip_padding(const TagChip& chip) { return chip.small ? TagChip::kSmallPaddingX : TagChip::kPaddingX; }
float chip_font_size(const TagChip& chip) { return chip.small ? TagChip::kSmallFontSize : TagChip::kFontSize; }

}  // namespace

QSizeF tag_chip_size(const TagChip& chip, const QFont& font) {
    // Font size and padding must be those paint_tag_chip uses, or the label would not fit its box.
    // The label is neither wrapped nor cut, so the width grows with it.
    const QFontMetricsF metrics(sized(font, chip_font_size(chip)));
    const float line = chip.small ? TagChip::kSmallLineHeight : TagChip::kLineHeight;
    return QSizeF(metrics.horizontalAdvance(text_of(chip.label)) + 2 * (chip_padding(chip) + TagChip::kBorder),
                  line + 2 * TagChip::kBorder);
}

void paint_tag_chip(QPainter& painter, const TagChip& chip, const QPointF& at, const QFont& font) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont label_font = sized(font, chip_font_size(chip));
    const QFontMetricsF metrics(label_font);
    const QRectF outer(at, tag_chip_size(chip, font));
    // The border as a ring around the fill, so a translucent fill never darkens it.
    QPainterPath ring;
    ring.addRoundedRect(outer, TagChip::kRadius, TagChip::kRadius);
    const QRectF inner = outer.adjusted(TagChip::kBorder, TagChip::kBorder, -TagChip::kBorder, -TagChip::kBorder);
    QPainterPath hole;
    hole.addRoundedRect(inner, TagChip::kRadius - TagChip::kBorder, TagChip::kRadius - TagChip::kBorder);
    painter.fillPath(ring.subtracted(hole), kit::qt_colour(chip.border));
    // Without a background the inside is left unpainted and what lies beneath shows.
    if (chip.background) painter.fillPath(hole, kit::qt_colour(*chip.background));
    painter.setFont(label_font);
    painter.setPen(kit::qt_colour(chip.label_colour));
    painter.drawText(QPointF(inner.left() + chip_padding(chip), baseline_in(inner.top(), inner.height(), metrics)),
                     text_of(chip.label));
    painter.restore();
}

float comment_card_height(const CommentCard& card, float width, const QFont& font) {
    return static_cast<float>(comment_card(nullptr, card, font, QPointF(0, 0), width));
}

float comment_column_height(std::span<const CommentCard> cards, float width, const QFont& font) {
    // Has to come first: the size is unsigned, so with no cards the count minus one would wrap to
    // a huge number. Three cards bring two gaps and one bottom padding.
    if (cards.empty()) return 0;
    float height = CommentColumn::kPaddingBottom + CommentColumn::kGap * static_cast<float>(cards.size() - 1);
    for (const CommentCard& card : cards) height += comment_card_height(card, width, font);
    return height;
}

// Each card's returned height places the next one. The rect gives only position and width; its
// height is not consulted, so the cards fit when it was measured at the same width and font.
void paint_comment_column(QPainter& painter, std::span<const CommentCard> cards, const QRectF& rect,
                          const QFont& font) {
    qreal y = rect.top();
    for (const CommentCard& card : cards)
        y += comment_card(&painter, card, font, QPointF(rect.left(), y), rect.width()) + CommentColumn::kGap;
}

}  // namespace vantorel
