#include "ui/kit/toolkit/flow_layout.h"

#include <QByteArray>
#include <QList>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <vector>

namespace vantorel::kit {

namespace {

// The layout's properties are dynamic ones, declared by no class: read only
// from a widget that holds them. Asked for by name alone, each first walks
// all the properties the widget's classes declare, a widget's sixty and more
// (the comparison drawn about 1.7 ms sooner; bench/NOTES.md, "Flow
// properties read where set").
QVariant flow_property(const QWidget& widget, const QList<QByteArray>& names, const char* name) {
    const bool held = std::any_of(names.begin(), names.end(), [name](const QByteArray& held) { return held == name; });
    return held ? widget.property(name) : QVariant();
}

}  // namespace

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent), spacing_(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

int FlowLayout::count() const { return static_cast<int>(items_.size()); }

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_[index] : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const { return {}; }

bool FlowLayout::hasHeightForWidth() const { return true; }

int FlowLayout::heightForWidth(int width) const {
    if (width != memo_width_) {
        memo_height_ = arrange(QRect(0, 0, width, 0), false);
        memo_width_ = width;
    }
    return memo_height_;
}

void FlowLayout::invalidate() {
    memo_width_ = -1;
    QLayout::invalidate();
}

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
    // What the choice of lines needs of each item, read once: the layout
    // asks for heights many times a pass, and each property is looked up by
    // name.
    struct Item {
        QLayoutItem* item;
        bool takes_room;
        bool reserved;
        bool line_start;
        int group;
        // Its width in the choice of lines: a hidden widget's item says it is
        // empty, so a reserve's widget itself tells its width, as its item
        // would when shown.
        int width;
        QSize hint;
    };
    std::vector<Item> items;
    items.reserve(static_cast<std::size_t>(items_.size()));
    for (QLayoutItem* item : items_) {
        const QWidget* widget = item->widget();
        Item info{item, !widget || !widget->isHidden(), false, false, 0, 0, {}};
        if (widget) {
            const QList<QByteArray> names = widget->dynamicPropertyNames();
            info.group = flow_property(*widget, names, kFlowGroup).toInt();
            info.reserved = !info.takes_room && flow_property(*widget, names, kFlowReserve).toBool();
            info.line_start = info.takes_room && flow_property(*widget, names, kFlowLineStart).toBool();
        }
        if (info.takes_room) {
            info.hint = item->sizeHint();
            info.width = info.hint.width();
        } else if (info.reserved) {
            info.width = std::clamp(widget->sizeHint().width(), widget->minimumWidth(), widget->maximumWidth());
        }
        items.push_back(info);
    }
    // Lines first, so that each item can be centred in its line's height.
    struct Placed {
        QLayoutItem* item;
        QSize size;
        int x;
    };
    std::vector<std::vector<Placed>> lines(1);
    int x = area.x();
    // The room the reserves of the groups before on this line will take:
    // a later group starts a new line when it would not fit beside them
    // grown, so that their growing never pushes it down.
    int reserve = 0;
    const auto new_line = [&] {
        lines.emplace_back();
        x = area.x();
        reserve = 0;
    };
    std::optional<int> group;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        if (!item.takes_room) {
            if (item.reserved && group == item.group) reserve += item.width + spacing_;
            continue;
        }
        if (x > area.x() && item.line_start) new_line();
        // A new group: whole on this line, or from the start of the next.
        if (group != item.group) {
            group = item.group;
            int width = 0;
            for (std::size_t j = i; j < items.size() && items[j].group == item.group; ++j)
                if (items[j].takes_room || items[j].reserved) width += (width > 0 ? spacing_ : 0) + items[j].width;
            if (x > area.x() && x + reserve + width > area.right() + 1) new_line();
        }
        if (x > area.x() && x + item.width > area.right() + 1) new_line();
        lines.back().push_back({item.item, item.hint, x});
        x += item.width + spacing_;
    }
    int y = area.y();
    bool first = true;
    for (const std::vector<Placed>& line : lines) {
        if (line.empty()) continue;
        if (!first) y += spacing_;
        first = false;
        int height = 0;
        for (const Placed& placed : line) height = std::max(height, placed.size.height());
        if (place)
            for (const Placed& placed : line)
                placed.item->setGeometry(QRect(QPoint(placed.x, y + (height - placed.size.height()) / 2), placed.size));
        y += height;
    }
    return y - rect.y() + contentsMargins().bottom();
}

}  // namespace vantorel::kit
