#include "ui/kit/toolkit/flow_layout.h"

#include <QWidget>

#include <algorithm>
#include <optional>
#include <vector>

namespace vantorel::kit {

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

int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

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
    const auto takes_room = [](const QLayoutItem* item) { return !item->widget() || !item->widget()->isHidden(); };
    const auto reserved = [](const QLayoutItem* item) {
        return item->widget() && item->widget()->property(kFlowReserve).toBool();
    };
    const auto group_of = [](const QLayoutItem* item) {
        return item->widget() ? item->widget()->property(kFlowGroup).toInt() : 0;
    };
    // A hidden widget's item says it is empty: the widget itself tells its
    // width, as its item would when shown.
    const auto reserved_width = [](const QLayoutItem* item) {
        const QWidget* widget = item->widget();
        return std::clamp(widget->sizeHint().width(), widget->minimumWidth(), widget->maximumWidth());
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
    for (qsizetype i = 0; i < items_.size(); ++i) {
        QLayoutItem* item = items_[i];
        if (!takes_room(item)) {
            if (reserved(item) && group == group_of(item)) reserve += reserved_width(item) + spacing_;
            continue;
        }
        const QSize hint = item->sizeHint();
        if (x > area.x() && item->widget() && item->widget()->property(kFlowLineStart).toBool()) new_line();
        // A new group: whole on this line, or from the start of the next.
        if (const int current = group_of(item); group != current) {
            group = current;
            int width = 0;
            for (qsizetype j = i; j < items_.size() && group_of(items_[j]) == current; ++j)
                if (takes_room(items_[j]) || reserved(items_[j]))
                    width += (width > 0 ? spacing_ : 0) +
                             (takes_room(items_[j]) ? items_[j]->sizeHint().width() : reserved_width(items_[j]));
            if (x > area.x() && x + reserve + width > area.right() + 1) new_line();
        }
        if (x > area.x() && x + hint.width() > area.right() + 1) new_line();
        lines.back().push_back({item, hint, x});
        x += hint.width() + spacing_;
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
