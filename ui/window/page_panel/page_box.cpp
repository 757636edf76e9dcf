/*
 * Lays out and paints the tree of boxes that makes up a page row. lay_out_page_box comes first:
 * page_box_height measures from the leaves up, by way of content_height, and then place hands
 * rectangles down from the root into each box's rect. paint_page_box only reads the tree and draws
 * by those rectangles. Measuring and placing take child widths from the same two helpers, so a box
 * is placed at the width it was measured for. Each box keeps its last measurement, which spares
 * place from measuring the whole subtree again at every level.
 */
#include "ui/window/page_panel/page_box.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "ui/kit/toolkit/theme_qt.h"
#include "ui/window/panel/paint.h"
#include "ui/window/panel/paint_text.h"

namespace vantorel {

namespace {

float inner_width(const PageBox& box, float width) { return width - box.pad_left - box.pad_right; }

// The widths of a row's children: fixed ones as they are, the others
// sharing what is left equally.
std::vector<float> row_widths(const PageBox& box, float inner) {
    std::vector<float> widths(box.children.size(), 0.0f);
    float fixed = 0;
    std::size_t shares = 0;
    for (std::size_t i = 0; i < box.children.size(); ++i) {
        if (box.children[i].width) {
            widths[i] = *box.children[i].width;
            fixed += widths[i];
        } else {
            ++shares;
        }
    }
    // With 300 px inside and fixed children of 60 and 40, two others get 100 each. When the fixed
    // ones need more than there is, the shares are 0 and the row runs past its inner width. The
    // test on shares avoids dividing by zero.
    const float share = shares > 0 ? std::max(inner - fixed, 0.0f) / static_cast<float>(shares) : 0.0f;
    for (std::size_t i = 0; i < box.children.size(); ++i)
        if (!box.children[i].width) widths[i] = share;
    return widths;
}

// margin_left takes no part here: it shifts a child without narrowing it.
float column_child_width(const PageBox& child, float inner) { return child.width ? *child.width : inner; }

// The height of the contents alone; page_box_height adds the paddings and applies the least
// height.
float content_height(PageBox& box, float inner, const QFont& font) {
    switch (box.kind) {
    case PageBox::Kind::Text: return box.text ? box.text->measure(inner, inner).second : 0.0f;
    case PageBox::Kind::Label: return PageBox::kLabelLineHeight;
    case PageBox::Kind::Cards: return box.cards ? row_cards_height(*box.cards, inner, font) : 0.0f;
    case PageBox::Kind::Comments: return comment_column_height(box.comments, inner, font);
    // A marker asks for no height of its own and is drawn over whatever height its box is given.
    case PageBox::Kind::Marker: return 0;
    case PageBox::Kind::Column: {
        float sum = 0;
        // Overlays are left out, as in the sum that place makes; the two must agree, or the spare
        // height would come out wrong.
        for (PageBox& child : box.children)
            if (!child.overlay) sum += page_box_height(child, column_child_width(child, inner), font);
        return sum;
    }
    case PageBox::Kind::Row: {
        const std::vector<float> widths = row_widths(box, inner);
        float tallest = 0;
        // Each child is measured at its own share of the width, since a narrower text may wrap
        // into more lines.
        for (std::size_t i = 0; i < box.children.size(); ++i)
            tallest = std::max(tallest, page_box_height(box.children[i], widths[i], font));
        return tallest;
    }
    }
    return 0;
}

// Sets the rectangle of this box, then those of its children within the paddings. The height may
// be more than the box measured, as a row stretches its children and a column enlarges those that
// grow.
void place(PageBox& box, float x, float y, float width, float height, const QFont& font) {
    box.rect = QRectF(x, y, width, height);
    const float inner = inner_width(box, width);
    const float left = x + box.pad_left;
    const float top = y + box.pad_top;
    const float inner_height = height - box.pad_top - box.pad_bottom;
    // page_box_height may have answered from its stored value without touching the text, so the
    // text is measured at its final width here.
    if (box.kind == PageBox::Kind::Text && box.text) box.text->measure(inner, inner);
    if (box.kind == PageBox::Kind::Column) {
        float natural = 0;
        std::size_t growing = 0;
        for (PageBox& child : box.children) {
            if (child.overlay) continue;
            natural += page_box_height(child, column_child_width(child, inner), font);
            if (child.grow) ++growing;
        }
        // With 100 px inside and children of 30 and 40, 30 are spare: two growing children get 15
        // each and become 45 and 55 tall.
        const float spare = std::max(inner_height - natural, 0.0f);
        // Pushing to the foot applies only when no child grows, since growing children use up the
        // spare height themselves.
        float at = top + (growing == 0 && box.end ? spare : 0.0f);
        for (PageBox& child : box.children) {
            const float child_width = column_child_width(child, inner);
            if (child.overlay) {
                // With left at 10, an inner width of 500 and a margin of 4, the overlay starts at
                // x = 514. The running position does not move, so the next child stands where it
                // would without the overlay.
                place(child, left + inner + child.margin_left, top, child_width,
                      page_box_height(child, child_width, font), font);
                continue;
            }
            float child_height = page_box_height(child, child_width, font);
            // growing cannot be 0 here, because this very child was counted in the first pass.
            if (child.grow) child_height += spare / static_cast<float>(growing);
            place(child, left + child.margin_left, at, child_width, child_height, font);
            at += child_height;
        }
    } else if (box.kind == PageBox::Kind::Row) {
        const std::vector<float> widths = row_widths(box, inner);
        float total = 0;
        for (const float w : widths) total += w;
        // Centred, but never pushed out past the row's start.
        float at = left + (box.centre ? std::max((inner - total) / 2, 0.0f) : 0.0f);
        for (std::size_t i = 0; i < box.children.size(); ++i) {
            PageBox& child = box.children[i];
            // Every child gets the row's full inner height, whatever it measured, so grounds and
            // borders of neighbouring cells end level.
            place(child, at + child.margin_left, top, widths[i], inner_height, font);
            // Advances by the width without the margin, so a margin shifts its own child and not
            // those after it.
            at += widths[i];
        }
    }
}

void fill(QPainter& painter, const QRectF& rect, kit::Rgba colour) {
    if (rect.width() <= 0 || rect.height() <= 0) return;
    painter.fillRect(rect, kit::qt_colour(colour));
}

QRectF inner_rect(const PageBox& box) {
    return box.rect.adjusted(box.pad_left, box.pad_top, -box.pad_right, -box.pad_bottom);
}

void paint_label(QPainter& painter, const PageBox& box, const QFont& font) {
    const QRectF inner = inner_rect(box);
    const QFont sized = panel_paint::sized(font, PageBox::kLabelSize);
    const QFontMetricsF metrics(sized);
    // Shortened before it is centred, so the offset below is that of the text really drawn: 60 px
    // of text in 100 px starts 20 px in.
    const QString text = metrics.elidedText(panel_paint::text_of(box.label), Qt::ElideRight, inner.width());
    painter.setFont(sized);
    painter.setPen(kit::qt_colour(box.label_colour));
    const qreal x = inner.left() + (inner.width() - metrics.horizontalAdvance(text)) / 2;
    painter.drawText(QPointF(x, panel_paint::baseline_in(inner.top(), PageBox::kLabelLineHeight, metrics)), text);
}

// The lines lie inside the box's rectangle and take no room in the layout. On a box from 0 to 200
// the right one covers 199 to 200, as right() of a QRectF is its left plus its width.
void paint_borders(QPainter& painter, const PageBox& box) {
    const PageBorders& b = *box.borders;
    const QRectF& r = box.rect;
    if (b.left) fill(painter, QRectF(r.left(), r.top(), 1, r.height()), b.colour);
    if (b.right) fill(painter, QRectF(r.right() - 1, r.top(), 1, r.height()), b.colour);
    if (b.top) fill(painter, QRectF(r.left(), r.top(), r.width(), 1), b.colour);
    if (b.bottom) fill(painter, QRectF(r.left(), r.bottom() - 1, r.width(), 1), b.colour);
}

// Takes a box before its children and the children in order, which is the order paint_page_box
// follows.
void collect(const PageBox& box, PageBox::Kind kind, std::vector<const PageBox*>& out) {
    if (box.kind == kind) out.push_back(&box);
    for (const PageBox& child : box.children) collect(child, kind, out);
}

}  // namespace

PageBox padded_above(PageBox content) {
    constexpr float kPaddingTop = 4;
    PageBox box = PageBox::column();
    box.pad_top = kPaddingTop;
    box.children.push_back(std::move(content));
    return box;
}

PageBox cards_box(std::shared_ptr<const RowCardsModel> cards) {
    PageBox box;
    box.kind = PageBox::Kind::Cards;
    box.cards = std::move(cards);
    return box;
}

PageBox comments_box(std::vector<CommentCard> comments) {
    PageBox box;
    box.kind = PageBox::Kind::Comments;
    box.comments = std::move(comments);
    return box;
}

float page_box_height(PageBox& box, float width, const QFont& font) {
    // The stored height is looked up by width alone. After a change of content, paddings or font,
    // measured_width has to go back below 0, in the box and in those around it, for the height to
    // be worked out anew.
    if (box.measured_width == width) return box.measured_height;
    const float content = content_height(box, inner_width(box, width), font);
    box.measured_width = width;
    // The least height includes the paddings: with a minimum of 40 and paddings of 4 and 4,
    // content of 20 gives 40 and content of 50 gives 58.
    box.measured_height = std::max(box.min_height, content + box.pad_top + box.pad_bottom);
    return box.measured_height;
}

float lay_out_page_box(PageBox& box, float width, const QFont& font) {
    // The panel's rows are whole pixels tall; what the rounding adds goes to
    // the children that grow, so that no strip of the panel shows between rows.
    const float height = std::ceil(page_box_height(box, width, font));
    place(box, 0, 0, width, height, font);
    return height;
}

void paint_page_box(QPainter& painter, const PageBox& box, const QFont& font, const kit::AssetSource* icons) {
    painter.save();
    // Multiplied with the painter's own opacity, so nested boxes add up: 0.5 within 0.5 draws at
    // 0.25. The save and restore around it keep this from the boxes painted next.
    if (box.opacity != 1) painter.setOpacity(painter.opacity() * box.opacity);
    if (box.background) fill(painter, box.rect, *box.background);
    const QRectF inner = inner_rect(box);
    switch (box.kind) {
    case PageBox::Kind::Text:
        if (box.text) box.text->paint(painter, inner.topLeft());
        break;
    case PageBox::Kind::Label: paint_label(painter, box, font); break;
    case PageBox::Kind::Cards:
        if (box.cards) paint_row_cards(painter, *box.cards, inner, font, icons);
        break;
    case PageBox::Kind::Comments: paint_comment_column(painter, box.comments, inner, font); break;
    // Gets the whole rectangle, not the one inside the paddings.
    case PageBox::Kind::Marker: paint_row_marker(painter, box.marker, box.rect); break;
    case PageBox::Kind::Column:
    case PageBox::Kind::Row:
        for (const PageBox& child : box.children) paint_page_box(painter, child, font, icons);
        break;
    }
    // Drawn after the contents, so that no child's ground covers the lines.
    if (box.borders) paint_borders(painter, box);
    painter.restore();
}

// The pointers lead into the tree itself and hold only while the root lives and no list of
// children in it is changed.
std::vector<const PageBox*> page_box_leaves(const PageBox& box, PageBox::Kind kind) {
    std::vector<const PageBox*> out;
    collect(box, kind, out);
    return out;
}

}  // namespace vantorel
