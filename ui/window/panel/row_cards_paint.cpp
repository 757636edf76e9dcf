// The cards column laid out at a width once, for its height, its painting
// and its hit test alike, so that what is painted is what is hit.

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <functional>
#include <vector>

#include "ui/kit/toolkit/icons.h"
#include "ui/kit/toolkit/theme_qt.h"
#include "ui/window/panel/paint.h"
#include "ui/window/panel/paint_text.h"
#include "ui/window/panel/row_cards.h"

namespace vantorel {

namespace cards_layout {
namespace {

using panel_paint::baseline_in;
using panel_paint::draw_tabular;
using panel_paint::sized;
using panel_paint::tabular_width;
using panel_paint::text_of;
using panel_paint::wrapped_text;

using PaintStep = std::function<void(QPainter&, const kit::AssetSource*, const QRectF&)>;

// One item of a flowing line: its natural size, and for text that wraps the
// means to measure it at a narrower width.
struct Item {
    // The natural size, with wrapping text taken as a single line. flow() narrows its own copy of
    // it, while comment_card_block caps the width here before laying out its header.
    QSizeF size;
    // Gets the rectangle the layout settled on, which may be narrower or taller than `size`, so a
    // step has to work from that rectangle. The asset source may be null.
    PaintStep paint;
    // Being empty is what marks an item as not wrapping: flow() tests this before it narrows
    // anything.
    std::function<qreal(qreal width)> height_at = {};  // wrapping text only
    // Points into the model, not at a copy. change_line_block reads it to give a badge with an id
    // its own hit region.
    const CardBadge* badge = nullptr;
};

// A painting step with its place, measured from the column's top left corner; paint_row_cards
// moves the painter there first.
struct Drawn {
    QRectF rect;
    PaintStep paint;
};

// An area that answers the pointer. Its hit is complete in itself, because hit_row_cards returns
// one region's hit and merges nothing from the regions around it.
struct Region {
    QRectF rect;
    RowCardsHit hit;
};

// One change line or comment card, placed in the column.
struct Block {
    // Includes the padding or margin at the block's bottom, but not the gap to the next block,
    // which layout() adds.
    qreal height = 0;
    float opacity = 1;
    std::vector<Drawn> drawn;     // in painting order
    std::vector<Region> regions;  // outer first
};

// The whole column. A model without lines or cards gives height 0 and no blocks.
struct Layout {
    qreal height = 0;
    std::vector<Block> blocks;
};

void paint_icon(QPainter& painter, const kit::AssetSource* icons, const std::string& path, kit::Rgba colour,
                const QRectF& rect) {
    // The layout has already set the icon's room aside, so leaving here shifts nothing else.
    if (!icons) return;
    // The pixel ratio comes from the device being painted on, with 1.0 standing in when the
    // painter has none.
    const QPixmap pixmap = kit::render_icon(*icons, path, colour, static_cast<int>(rect.width()),
                                            painter.device() ? painter.device()->devicePixelRatioF() : 1.0);
    if (!pixmap.isNull()) painter.drawPixmap(rect.topLeft(), pixmap);
}

// A line of text that never wraps, cut with an ellipsis where its box is narrower.
Item text_item(const std::string& text, const QFont& font, kit::Rgba colour, qreal line_height, bool tabular = false) {
    const QString shown = text_of(text);
    const QFontMetricsF metrics(font);
    // Tabular and ordinary figures differ in width, so the text is measured in the way the step
    // below will draw it.
    const qreal width = tabular ? tabular_width(shown, metrics) : metrics.horizontalAdvance(shown);
    return Item{QSizeF(width, line_height),
                [shown, font, colour, tabular, width](QPainter& painter, const kit::AssetSource*, const QRectF& rect) {
                    const QFontMetricsF metrics(font);
                    painter.setFont(font);
                    painter.setPen(kit::qt_colour(colour));
                    const QPointF baseline(rect.left(), baseline_in(rect.top(), rect.height(), metrics));
                    // The half pixel absorbs rounding between measuring and placing: text 60 wide
                    // in a box of 59.6 still gets tabular figures. In a box of 50 it goes to the
                    // other branch, where the cut text is drawn in the font's ordinary figures.
                    if (tabular && width <= rect.width() + 0.5)
                        draw_tabular(painter, baseline, shown, metrics);
                    else
                        painter.drawText(baseline, metrics.elidedText(shown, Qt::ElideRight, rect.width()));
                }};
}

// Text that wraps within its box once the box is narrower than the text.
Item wrapping_item(const std::string& text, const QFont& font, kit::Rgba colour, qreal line_height) {
    const QString shown = text_of(text);
    const QFontMetricsF metrics(font);
    // One line is only the starting height. Whoever places the item in a narrower box must take
    // the height from the second function below, or the wrapped lines overrun what follows.
    return Item{QSizeF(metrics.horizontalAdvance(shown), line_height),
                [shown, font, colour, line_height](QPainter& painter, const kit::AssetSource*, const QRectF& rect) {
                    painter.setPen(kit::qt_colour(colour));
                    wrapped_text(&painter, shown, font, rect.left(), rect.top(), rect.width(), line_height);
                },
                [shown, font, line_height](qreal width) {
                    // With no painter the call only measures. It shares text, font and line height
                    // with the painting step, so the height reserved at a width is the height
                    // painted at it.
                    return wrapped_text(nullptr, shown, font, 0, 0, width, line_height);
                }};
}

// Square, and paint_icon takes the pixel size from the rectangle's width, so the placed rectangle
// has to keep this size for the icon to come out as asked.
Item icon_item(const std::string& path, kit::Rgba colour, qreal size) {
    return Item{QSizeF(size, size),
                [path, colour](QPainter& painter, const kit::AssetSource* icons, const QRectF& rect) {
                    paint_icon(painter, icons, path, colour, rect);
                }};
}

Item chip_item(const TagChip& chip, const QFont& font) {
    // The step keeps a reference to the chip, so callers pass a chip that lives in the model and
    // not a temporary.
    return Item{tag_chip_size(chip, font),
                [&chip, font](QPainter& painter, const kit::AssetSource*, const QRectF& rect) {
                    paint_tag_chip(painter, chip, rect.topLeft(), font);
                }};
}

// A 1 px ring inside the rectangle, so that nothing behind it shows through twice.
void paint_ring(QPainter& painter, const QRectF& outer, qreal border, qreal radius, kit::Rgba colour) {
    // Saved and restored so that antialiasing does not stay on for the icon and label drawn next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath ring;
    ring.addRoundedRect(outer, radius, radius);
    QPainterPath hole;
    // The hole's corners are rounded less by the border's width, 2 - 1 = 1 for a badge, which
    // keeps the ring equally thick around the corners.
    hole.addRoundedRect(outer.adjusted(border, border, -border, -border), radius - border, radius - border);
    painter.fillPath(ring.subtracted(hole), kit::qt_colour(colour));
    painter.restore();
}

Item badge_item(const CardBadge& badge, const QFont& base, qreal line_height) {
    const QFont font = sized(base, ChangeLine::kFontSize, badge.weight);
    const QString label = text_of(badge.label);
    // Padding and border together, 6 + 1 = 7 on each side of a boxed badge. With a label 50 wide
    // the badge is 14 + 12 + 4 + 50 = 80 wide, against 66 without the box.
    const qreal inset = badge.boxed ? CardBadge::kPaddingX + CardBadge::kBorder : 0;
    const qreal width =
        2 * inset + CardBadge::kIconSize + CardBadge::kGap + QFontMetricsF(font).horizontalAdvance(label);
    // The border is added outside the text's line: a line of 16 gives a boxed badge of 18, and
    // flow() centres the two kinds on one another.
    const qreal height = line_height + (badge.boxed ? 2 * CardBadge::kBorder : 0);
    Item item{QSizeF(width, height),
              [&badge, font, label, inset](QPainter& painter, const kit::AssetSource* icons, const QRectF& rect) {
                  if (badge.boxed) paint_ring(painter, rect, CardBadge::kBorder, CardBadge::kRadius, badge.colour);
                  // The icon is centred on the rectangle's middle, so it sits right with or
                  // without the box: 3 px from the top in a height of 18, 2 px in a height of 16.
                  const qreal middle = rect.top() + rect.height() / 2;
                  const QRectF icon(rect.left() + inset, middle - CardBadge::kIconSize / 2, CardBadge::kIconSize,
                                    CardBadge::kIconSize);
                  paint_icon(painter, icons, badge.icon, badge.colour, icon);
                  const QFontMetricsF metrics(font);
                  painter.setFont(font);
                  painter.setPen(kit::qt_colour(badge.colour));
                  painter.drawText(
                      QPointF(icon.right() + CardBadge::kGap, baseline_in(rect.top(), rect.height(), metrics)), label);
              }};
    // The item carries the badge along so that its id and tooltip can be matched with the
    // rectangle once flow() has chosen it.
    item.badge = &badge;
    return item;
}

// The excerpt's width, its pieces measured one by one as they are drawn.
qreal excerpt_width(const ChangeLineHeader& header, const QFontMetricsF& metrics) {
    qreal total = 0;
    // Underline and strike-out do not alter a text's advance, so the plain font's metrics serve
    // for the decorated pieces too.
    for (const HeaderPiece& piece : header.excerpt) total += metrics.horizontalAdvance(text_of(piece.text));
    return total;
}

// The excerpt from the baseline's start, its pieces each in their colour
// and lines, cut with an ellipsis where `room` ends.
void draw_excerpt(QPainter& painter, const ChangeLineHeader& header, const QFont& font, const QPointF& baseline,
                  qreal room) {
    const QFontMetricsF metrics(font);
    // Decided once for the whole excerpt, before anything is drawn: a piece in the middle has to
    // know whether text after it will be lost. The half pixel keeps rounding from cutting an
    // excerpt that fits exactly.
    const bool cut = excerpt_width(header, metrics) > room + 0.5;
    const qreal ellipsis = metrics.horizontalAdvance(QChar(0x2026));
    const qreal end = baseline.x() + room;
    qreal x = baseline.x();
    for (const HeaderPiece& piece : header.excerpt) {
        const QString text = text_of(piece.text);
        QFont lined = font;
        lined.setStrikeOut(piece.strike_out);
        lined.setUnderline(piece.underline);
        painter.setFont(lined);
        painter.setPen(kit::qt_colour(piece.colour));
        const qreal width = metrics.horizontalAdvance(text);
        // While cutting, a piece is drawn whole only if an ellipsis would still fit behind it.
        // With a room of 100, an ellipsis of 10 and pieces of 60, 30 and 40, the first ends at 60
        // and the second at 90, both passing; the third would need 140 and goes on to be cut to
        // the 10 left.
        if (!cut || x + width + ellipsis <= end) {
            painter.drawText(QPointF(x, baseline.y()), text);
            x += width;
            continue;
        }
        // The last piece in sight, cut to what is left with its ellipsis.
        QString shown = metrics.elidedText(text, Qt::ElideRight, end - x);
        // Covers the case where the room left is too small for elidedText to give anything. The
        // ellipsis then stands alone, unless the room is narrower than even that.
        if (shown.isEmpty() && x + ellipsis <= end) shown = QString(QChar(0x2026));
        painter.drawText(QPointF(x, baseline.y()), shown);
        break;
    }
}

// "Change {}" never gives way; the excerpt takes what is left of the
// header's 360 px, or of the line when that is narrower.
Item change_header_item(const ChangeLineHeader& header, const QFont& base, qreal line_width) {
    const QFont label_font = sized(base, ChangeLine::kFontSize, ChangeLineHeader::kLabelWeight);
    const QFont excerpt_font = sized(base, ChangeLine::kFontSize);
    const QString label = text_of(header.label);
    // Measured with tabular figures because draw_tabular paints it so; the step below reuses this
    // number to find where the excerpt starts.
    const qreal label_width = tabular_width(label, QFontMetricsF(label_font));
    const qreal natural = label_width + ChangeLineHeader::kGap + excerpt_width(header, QFontMetricsF(excerpt_font));
    // The outer max puts the label above both limits. With a label of 60 and an excerpt of 400,
    // the natural 466 is capped to 360; on a line of 300 it becomes 300, and on a line of 40 it
    // stays at the label's 60.
    const qreal width =
        std::max(label_width, std::min({natural, static_cast<qreal>(ChangeLineHeader::kMaxWidth), line_width}));
    return Item{QSizeF(width, ChangeLine::kLineHeight),
                [&header, label_font, excerpt_font, label, label_width](QPainter& painter, const kit::AssetSource*,
                                                                        const QRectF& rect) {
                    const QFontMetricsF label_metrics(label_font);
                    painter.setFont(label_font);
                    painter.setPen(kit::qt_colour(header.label_colour));
                    draw_tabular(painter, QPointF(rect.left(), baseline_in(rect.top(), rect.height(), label_metrics)),
                                 label, label_metrics);
                    // Worked out from the placed width, not the natural one: 300 - 60 - 6 leaves
                    // 234 for the excerpt. At zero or less the label stands alone.
                    const qreal room = rect.width() - label_width - ChangeLineHeader::kGap;
                    if (room <= 0) return;
                    const QFontMetricsF metrics(excerpt_font);
                    draw_excerpt(painter, header, excerpt_font,
                                 QPointF(rect.right() - room, baseline_in(rect.top(), rect.height(), metrics)), room);
                }};
}

// Items left to right from `origin`, a new line where the next one does not
// fit, each line as tall as its tallest item (and at least `least`) with the
// items centred on it; gives the height of the lines.
qreal flow(const std::vector<Item>& items, const QPointF& origin, qreal width, qreal gap, qreal line_gap,
           std::vector<std::pair<QRectF, const Item*>>& placed, qreal least = 0) {
    // An index and not an iterator, since `placed` may reallocate as it grows. Starting at its
    // present size leaves entries already in it untouched.
    std::size_t line_start = placed.size();
    qreal x = 0;
    qreal line_top = 0;
    qreal line_height = least;
    // An item's vertical place depends on the tallest item of its line, known only when the line
    // is full. Until then the rectangles have a top of 0, and this sets the real one: an item of
    // 16 in a line of 18 goes 1 px down.
    const auto close_line = [&] {
        for (std::size_t i = line_start; i < placed.size(); ++i) {
            QRectF& rect = placed[i].first;
            rect.moveTop(origin.y() + line_top + (line_height - rect.height()) / 2);
        }
    };
    bool first = true;
    for (const Item& item : items) {
        // The first item is placed even if it is too wide, so no empty line comes before it. In a
        // width of 200 with a gap of 6, items of 120 and 90 need 216, so the second starts a new
        // line. Wrapping text is judged by its natural width as well: a long note moves to its own
        // line instead of filling the rest of this one.
        if (!first && x + gap + item.size.width() > width) {
            close_line();
            line_start = placed.size();
            line_top += line_height + line_gap;
            line_height = least;
            x = 0;
        } else if (!first) {
            x += gap;
        }
        first = false;
        QSizeF size = item.size;
        // By the test above, an item that still does not fit stands at the start of a line, so the
        // text wraps over the full width. The floor of 1 keeps a zero or negative width from
        // reaching the measuring function.
        if (item.height_at && size.width() > width - x) {
            size.setWidth(std::max<qreal>(1, width - x));
            size.setHeight(item.height_at(size.width()));
        }
        // The address of the item is stored, so the caller must not grow or drop `items` while it
        // still uses `placed`.
        placed.emplace_back(QRectF(QPointF(origin.x() + x, 0), size), &item);
        x += size.width();
        line_height = std::max(line_height, size.height());
    }
    // The loop closes a line only when another follows, so the last one is closed here. Without
    // items the result is just `least`.
    close_line();
    return line_top + line_height;
}

Block change_line_block(const ChangeLine& line, const QFont& font, qreal top, qreal width) {
    const QFont text_font = sized(font, ChangeLine::kFontSize);
    std::vector<Item> items;
    // The header is given the line's full width as a limit, so it cuts its excerpt instead of
    // running past the edge.
    if (line.header) items.push_back(change_header_item(*line.header, font, width));
    // The loop goes over pointers so that each badge is the model's own. Copies made for the loop
    // would be gone by the time the painting steps and the hit regions use the badge.
    for (const std::optional<CardBadge>* badge : {&line.untracked, &line.reviewed, &line.decision})
        if (*badge) items.push_back(badge_item(**badge, font, ChangeLine::kLineHeight));
    if (line.group) items.push_back(chip_item(*line.group, font));
    for (const TagChip& tag : line.tags) items.push_back(chip_item(tag, font));
    // Last in the line, so that a note wrapping over several lines has no badges or chips after
    // it.
    if (line.note) items.push_back(wrapping_item(*line.note, text_font, line.colour, ChangeLine::kLineHeight));

    Block block;
    block.opacity = line.opacity;
    std::vector<std::pair<QRectF, const Item*>> placed;
    // Every line with more than chips as tall as a chip, so that a tag or a
    // boxed badge joining it makes it no taller and moves nothing below it.
    const qreal least = chips_alone(line) ? 0 : TagChip::kLineHeight + 2 * TagChip::kBorder;
    block.height = flow(items, QPointF(0, top), width, ChangeLine::kGap, ChangeLine::kLineGap, placed, least) +
                   ChangeLine::kPaddingBottom;
    // Takes in the bottom padding, so the pointer also finds the line there; the gap after the
    // block stays outside.
    const QRectF whole(0, top, width, block.height);
    if (line.id) {
        RowCardsHit hit;
        hit.element = line.id;
        if (line.clickable) hit.change_click = line.change_index;
        block.regions.push_back({whole, hit});
    }
    for (const auto& [rect, item] : placed) {
        // The step is copied out because `items` ends with this function while the block is used
        // after it.
        block.drawn.push_back({rect, item->paint});
        if (item->badge && item->badge->id) {
            // Pushed after the line's own region, so the hit test finds the badge first. The hit
            // repeats the line's click, since otherwise a click on the badge would do nothing on a
            // clickable line. On any other line the badge still gives its tooltip.
            RowCardsHit hit;
            hit.element = item->badge->id;
            if (line.clickable) hit.change_click = line.change_index;
            hit.tooltip = item->badge->tooltip;
            block.regions.push_back({rect, hit});
        }
    }
    return block;
}

Block comment_card_block(const TextCommentCardModel& card, const QFont& font, qreal top, qreal width) {
    using Card = TextCommentCardModel;
    const QFont small = sized(font, Card::kSmallFontSize);
    const QFont semibold = sized(font, Card::kSmallFontSize, Card::kTitleWeight);
    const qreal left = Card::kBorderLeft + Card::kPaddingLeft;
    // The border and padding take 2 + 8 = 10 on the left and nothing is kept free on the right: a
    // card of 300 has 290 for its content.
    const qreal inner = std::max<qreal>(1, width - left);

    std::vector<Item> header;
    header.push_back(icon_item(card.icon, card.accent, Card::kIconSize));
    header.push_back(text_item(card.title, semibold, card.title_colour, Card::kSmallLineHeight));
    if (card.author) header.push_back(text_item(*card.author, small, card.header_colour, Card::kSmallLineHeight));
    if (card.date) header.push_back(text_item(*card.date, small, card.header_colour, Card::kSmallLineHeight, true));
    if (card.carried) header.push_back(chip_item(*card.carried, font));
    if (card.words_not_found) header.push_back(chip_item(*card.words_not_found, font));
    if (card.resolved) header.push_back(badge_item(*card.resolved, font, Card::kSmallLineHeight));
    for (const TagChip& tag : card.tags) header.push_back(chip_item(tag, font));
    // Items wider than the card are cut to it.
    for (Item& item : header) item.size.setWidth(std::min(item.size.width(), inner));

    Block block;
    block.opacity = card.opacity;
    // Put in first so that the background is painted beneath the text. The code below fills this
    // slot through front(), so nothing may be pushed ahead of it.
    block.drawn.push_back({});  // the box, once its height is known
    std::vector<std::pair<QRectF, const Item*>> placed;
    qreal y = top + Card::kPaddingY;
    y += flow(header, QPointF(left, y), inner, Card::kHeaderGap, 0, placed);
    std::vector<Item> lines;  // kept alive with `placed`
    // `placed` keeps addresses of elements of `lines`, and a reallocation would leave them
    // dangling. The room is for one quote, one text and two items for each reply, 8 with three
    // replies; a further kind of line must be counted here too.
    lines.reserve(1 + 1 + 2 * card.replies.size());
    if (card.quote) {
        QFont italic = small;
        italic.setItalic(true);
        lines.push_back(text_item(*card.quote, italic, card.quote_colour, Card::kSmallLineHeight));
        y += Card::kGap;
        // The box has the full inner width whatever the quote's length, and text_item cuts the
        // quote with an ellipsis to that.
        placed.emplace_back(QRectF(left, y, inner, Card::kSmallLineHeight), &lines.back());
        y += Card::kSmallLineHeight;
    }
    if (card.text) {
        lines.push_back(
            wrapping_item(*card.text, sized(font, Card::kTextFontSize), card.text_colour, Card::kTextLineHeight));
        y += Card::kGap;
        // Calling this unchecked is fine because wrapping_item always supplies the function; items
        // from the other makers leave it empty.
        const qreal height = lines.back().height_at(inner);
        placed.emplace_back(QRectF(left, y, inner, height), &lines.back());
        y += height;
    }
    for (const CommentReplyLine& reply : card.replies) {
        y += Card::kGap;
        const qreal reply_left = left + Card::kReplyIndent;
        const qreal room = std::max<qreal>(0, inner - Card::kReplyIndent);
        lines.push_back(text_item(reply.author, semibold, reply.author_colour, Card::kSmallLineHeight));
        // The author keeps its natural width up to the whole room, and the text gets what remains:
        // with 290 inside, the room is 278, and an author of 50 leaves 278 - 50 - 4 = 224.
        const qreal author_width = std::min(lines.back().size.width(), room);
        const Item* author = &lines.back();
        lines.push_back(wrapping_item(reply.text, small, reply.text_colour, Card::kSmallLineHeight));
        // With a very long author nothing may be left, so the width given to wrapping stays at 1
        // or more.
        const qreal text_width = std::max<qreal>(1, room - author_width - Card::kReplyGap);
        const qreal text_height = lines.back().height_at(text_width);
        const qreal height = std::max<qreal>(Card::kSmallLineHeight, text_height);
        // Author and text are both centred in the reply's height: beside three lines of text, 48
        // tall, the author's line of 16 starts 16 px down.
        placed.emplace_back(
            QRectF(reply_left, y + (height - Card::kSmallLineHeight) / 2, author_width, Card::kSmallLineHeight),
            author);
        placed.emplace_back(QRectF(reply_left + author_width + Card::kReplyGap, y + (height - text_height) / 2,
                                   text_width, text_height),
                            &lines.back());
        y += height;
    }
    y += Card::kPaddingY;
    // Closed before the margin is added, so the space below the card is neither tinted nor part of
    // its hit region.
    const QRectF box(0, top, width, y - top);
    block.height = box.height() + Card::kMarginBottom;
    const kit::Rgba accent = card.accent;
    const kit::Rgba background = card.background;
    block.drawn.front() = {box, [accent, background](QPainter& painter, const kit::AssetSource*, const QRectF& rect) {
                               // The clip set below would otherwise stay in force for the texts
                               // drawn after the box.
                               painter.save();
                               painter.setRenderHint(QPainter::Antialiasing);
                               QPainterPath shape;
                               shape.addRoundedRect(rect, Card::kRadius, Card::kRadius);
                               painter.fillPath(shape, kit::qt_colour(background));
                               // The left border follows the rounded corners.
                               painter.setClipPath(shape);
                               painter.fillRect(QRectF(rect.left(), rect.top(), Card::kBorderLeft, rect.height()),
                                                kit::qt_colour(accent));
                               painter.restore();
                           }};
    for (const auto& [rect, item] : placed) block.drawn.push_back({rect, item->paint});
    // The id is set whether or not the card can be clicked, so hovering finds the card either way;
    // only the click depends on `clickable`.
    RowCardsHit hit;
    hit.element = card.id;
    if (card.clickable) hit.comment_click = card.comment;
    block.regions.push_back({box, hit});
    return block;
}

// The drawing steps hold on to the items' texts by value and to the model by
// reference: a layout lives no longer than the model it was made from.
Layout layout(const RowCardsModel& cards, const QFont& font, qreal width) {
    Layout out;
    qreal y = 0;
    // The top of the next block, past the gap after the one before.
    const auto top = [&] { return out.blocks.empty() ? y : y + RowCardsModel::kGap; };
    const auto add = [&](Block block) {
        // This has to come before the push: top() leaves out the gap only while there are no
        // blocks, so the other order would add 4 px above the first one.
        y = top() + block.height;
        out.blocks.push_back(std::move(block));
    };
    for (const ChangeLine& line : cards.changes) add(change_line_block(line, font, top(), width));
    for (const TextCommentCardModel& card : cards.comments) add(comment_card_block(card, font, top(), width));
    out.height = y;
    return out;
}

}  // namespace
}  // namespace cards_layout

float row_cards_height(const RowCardsModel& cards, float width, const QFont& font) {
    // Holds only for this width and font, since both decide where lines wrap; painting at another
    // width may need a different height.
    return static_cast<float>(cards_layout::layout(cards, font, width).height);
}

void paint_row_cards(QPainter& painter, const RowCardsModel& cards, const QRectF& rect, const QFont& font,
                     const kit::AssetSource* icons) {
    // Laid out afresh from the rectangle's width. Its height is not consulted, so the caller must
    // have made room with row_cards_height.
    const cards_layout::Layout laid = cards_layout::layout(cards, font, rect.width());
    painter.save();
    painter.translate(rect.topLeft());
    const qreal opacity = painter.opacity();  // a dimmed row dims its cards too
    for (const cards_layout::Block& block : laid.blocks) {
        // setOpacity replaces the painter's value instead of multiplying it, hence the product
        // with the opacity found on entry: a resolved card at 0.6 in a row painted at 0.5 comes
        // out at 0.3.
        painter.setOpacity(opacity * block.opacity);
        for (const cards_layout::Drawn& drawn : block.drawn) drawn.paint(painter, icons, drawn.rect);
    }
    // Besides the move and the opacity, this takes back the fonts and pens the steps have set on
    // the painter.
    painter.restore();
}

RowCardsHit hit_row_cards(const RowCardsModel& cards, float width, const QFont& font, const QPointF& point) {
    const cards_layout::Layout laid = cards_layout::layout(cards, font, width);
    // Regions are searched last to first, so a badge wins over the line that contains it. Blocks
    // do not overlap, so their own order does not matter.
    for (const cards_layout::Block& block : laid.blocks)
        for (auto region = block.regions.rbegin(); region != block.regions.rend(); ++region)
            if (region->rect.contains(point)) return region->hit;
    // Reached in the gaps between blocks, below a card in its margin, and on parts of a line that
    // has no id: nothing to hover, click or explain.
    return {};
}

}  // namespace vantorel
