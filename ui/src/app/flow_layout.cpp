/*
 * Lays items out in lines that wrap at the available width. Measuring and placing go through the
 * same arrange(), so the height promised for a width is the height the items then take. The layout
 * owns its items.
 */
#include "app/flow_layout.h"

#include <QWidget>

#include <algorithm>
#include <vector>

namespace vantorel {

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent), spacing_(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

// takeAt() returns null once the list is empty, which ends the loop. Deleting an item does not
// delete the widget it stands for.
FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

int FlowLayout::count() const { return static_cast<int>(items_.size()); }

// Null past the end is part of Qt's contract, as callers walk a layout until they get it.
QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_[index] : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const { return {}; }

bool FlowLayout::hasHeightForWidth() const { return true; }

int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

// Wide enough for the widest single item, since the others can wrap below it. The height covers
// one line only; heightForWidth() gives the real one.
QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const { return minimumSize(); }

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool place) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    // Lines first, so that each item can be centred in its line's height.
    struct Placed {
        QLayoutItem* item;
        QSize size;
        int x;
    };
    std::vector<std::vector<Placed>> lines(1);
    int x = area.x();
    for (QLayoutItem* item : items_) {
        // A hidden widget takes neither width nor spacing.
        if (item->widget() && item->widget()->isHidden()) continue;
        const QSize hint = item->sizeHint();
        // right() is the last column inside the area, hence the + 1. In a width of 100 with
        // spacing 10, a 40 wide item puts the next at 50: one 50 wide still fits, one 51 wide
        // wraps. The first item of a line stays there even when it is too wide.
        if (x > area.x() && x + hint.width() > area.right() + 1) {
            lines.emplace_back();
            x = area.x();
        }
        lines.back().push_back({item, hint, x});
        x += hint.width() + spacing_;
    }
    int y = area.y();
    bool first = true;
    for (const std::vector<Placed>& line : lines) {
        // The first line is empty when there is nothing visible to place.
        if (line.empty()) continue;
        if (!first) y += spacing_;
        first = false;
        int height = 0;
        for (const Placed& placed : line) height = std::max(height, placed.size.height());
        // A 20 high item in a 30 high line moves down by 5.
        if (place)
            for (const Placed& placed : line)
                placed.item->setGeometry(QRect(QPoint(placed.x, y + (height - placed.size.height()) / 2), placed.size));
        y += height;
    }
    // Counted from the top of `rect`, so the top margin is already in `y` and only the bottom one
    // is added.
    return y - rect.y() + contentsMargins().bottom();
}

}  // namespace vantorel
