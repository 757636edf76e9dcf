#include "app/compare_view.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include "app/keys.h"
#include "kit/app_context.h"
#include "kit/root.h"
#include "kit/window.h"

namespace vantorel {

CompareView::CompareView(kit::AppContext& cx, kit::Window& window, AppView state)
    : cx_(cx), window_(window), state_(std::move(state)), keys_(cx, *this, kCompareWindowContext) {
    setObjectName("compare-window");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* slot_bar = new QFrame(this);
    slot_bar->setObjectName("slot-rows");
    slot_bar->setProperty("kitRole", "bar");
    auto* slot_layout = new QVBoxLayout(slot_bar);
    slot_layout->setContentsMargins(16, 12, 16, 12);
    slot_layout->setSpacing(8);
    for (SlotRow& row : rows_) {
        auto* line = new QHBoxLayout();
        line->setSpacing(12);
        row.label = new QLabel(slot_bar);
        row.label->setProperty("kitRole", "muted");
        row.label->setFixedWidth(72);
        row.name = new QLabel(slot_bar);
        row.name->setTextInteractionFlags(Qt::TextSelectableByMouse);
        line->addWidget(row.label);
        line->addWidget(row.name, 1);
        slot_layout->addLayout(line);
    }
    layout->addWidget(slot_bar);
    layout->addStretch(1);
    setFocusPolicy(Qt::StrongFocus);
    refresh();
}

WindowServices CompareView::services() {
    return {[this](kit::Notification notification) {
                if (kit::Root* root = window_.root()) root->push_notification(std::move(notification));
            },
            [this] { refresh(); }};
}

void CompareView::refresh() {
    for (Slot slot : {Slot::Original, Slot::Revised}) {
        const SlotRowModel model = slot_row_model(state_, slot);
        SlotRow& row = rows_[slot == Slot::Original ? 0 : 1];
        row.label->setText(QString::fromStdString(model.label));
        row.name->setObjectName(QString::fromStdString(model.id));
        row.name->setText(QString::fromStdString(model.name));
        row.name->setToolTip(QString::fromStdString(model.tooltip));
        // An empty slot reads in the label's colour.
        const QVariant role = model.empty ? QVariant("muted") : QVariant();
        if (row.name->property("kitRole") != role) {
            row.name->setProperty("kitRole", role);
            row.name->style()->unpolish(row.name);
            row.name->style()->polish(row.name);
        }
    }
    update();
}

}  // namespace vantorel
