/*
 * Builds the toolbar's buttons, menus and grids once in the constructor, then dresses them anew on
 * each apply, the one way new state gets in. The last applied controls stay in controls_, and
 * clicks, opening menus and spinner ticks find their control there by id, so the ids of the model
 * must match the ids the buttons were made with. Where the slots sit is the caller's choice;
 * whether the action buttons share their line is measured here, after each apply and each resize.
 * While a visible control is busy, a timer turns its icon through draw_icons, the same function
 * that ends apply.
 */
#include "ui/window/window_views/toolbar_widgets.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <algorithm>

#include <fmt/format.h>

#include "ui/kit/toolkit/icons.h"
#include "ui/window/window_views/menus_qt.h"

namespace vantorel {

namespace {

// The buttons of the row in their order; the slots stand after "browser-open".
constexpr const char* kLeading = "browser-open";
// Left to right as laid out. An id the model uses but this list lacks gets no button, and apply
// passes over it.
constexpr const char* kTrailing[] = {"review-alone",     "compare",           "save-with-comments",
                                     "single-save-menu", "export-pdf-result", "save-result",
                                     "open-result",      "save-menu",         "settings"};

// Style sheet rules that select on a property are evaluated when a widget is polished, so a
// changed value shows only after unpolish and polish. Equal values return early, which spares
// every button a restyle on each frame. An invalid QVariant removes the property, and compares
// equal to one that was never set.
void set_property(QWidget* widget, const char* name, const QVariant& value) {
    if (widget->property(name) == value) return;
    widget->setProperty(name, value);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

// A three-quarter circle, turned by `step` twelfths: the busy state of a button.
QPixmap spinner_pixmap(kit::Rgba colour, int size, qreal ratio, int step) {
    // Allocated in device pixels, painted in logical ones: size 16 at ratio 1.5 gives 24 by 24
    // pixels, while the drawing below still works in a 16 by 16 square.
    QPixmap pixmap(static_cast<int>(size * ratio), static_cast<int>(size * ratio));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(colour.red, colour.green, colour.blue, colour.alpha), 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, counter-clockwise when positive. The minus makes
    // the circle turn clockwise: step 3 starts at -1440, a quarter turn on from step 0. The inset
    // of 2 keeps the 2 px pen inside the pixmap.
    painter.drawArc(QRectF(2, 2, size - 4, size - 4), -step * 30 * 16, 270 * 16);
    return pixmap;
}

}  // namespace

ToolbarRow::ToolbarRow(QWidget* parent, QWidget* original, QWidget* revised) : QFrame(parent) {
    setObjectName("toolbar");
    setProperty("kitRole", "bar");
    rows_[0] = original;
    rows_[1] = revised;
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(12, 10, 12, 10);
    grid_->setHorizontalSpacing(6);
    grid_->setVerticalSpacing(8);
    const auto make = [this](const char* id) {
        auto* button = new QPushButton(this);
        button->setObjectName(id);
        buttons_[id] = button;
        // Connected once for the button's lifetime. The task is looked up by id at the moment of
        // the click, so nothing needs reconnecting when a frame replaces the controls.
        QObject::connect(button, &QPushButton::clicked, this, [this, name = std::string(id)] {
            for (const ToolbarControl& control : controls_)
                if (control.id == name && control.click && run) {
                    // Copied before it runs: the task may lead to another apply, which replaces
                    // controls_ and would destroy the function while it executes. For the same
                    // reason the loop is left right after the call, its iterators being possibly
                    // stale.
                    const ViewTask task = control.click;
                    run(task);
                    return;
                }
        });
        return button;
    };
    grid_->addWidget(make(kLeading), 0, 0, Qt::AlignTop);
    slots_ = new QWidget(this);
    slots_->setObjectName("toolbar-slots");
    slot_grid_ = new QGridLayout(slots_);
    slot_grid_->setContentsMargins(0, 0, 0, 0);
    slot_grid_->setHorizontalSpacing(8);
    slot_grid_->setVerticalSpacing(6);
    original->setParent(slots_);
    revised->setParent(slots_);
    make("swap")->setParent(slots_);
    grid_->addWidget(slots_, 0, 1);
    grid_->setColumnStretch(1, 1);
    actions_ = new QWidget(this);
    actions_->setObjectName("toolbar-actions");
    auto* actions_row = new QHBoxLayout(actions_);
    actions_row->setContentsMargins(0, 0, 0, 0);
    actions_row->setSpacing(6);
    for (const char* id : kTrailing) {
        QPushButton* button = make(id);
        button->setParent(actions_);
        actions_row->addWidget(button, 0, Qt::AlignTop);
    }
    // Their labels from the start, so that each one's room is known before it shows.
    buttons_.at("save-result")->setText(QString::fromUtf8("Save redline\u2026"));
    buttons_.at("open-result")->setText("Open");
    for (const char* id : {"single-save-menu", "save-menu"}) {
        QPushButton* button = buttons_.at(id);
        auto* menu = new QMenu(button);
        menu->setObjectName(QString(id) + "-popup");
        menus_[id] = menu;
        // Emptied and filled at each opening, so the entries reflect the last applied frame.
        // Before the first apply controls_ is empty and nothing matches, so icons_ is set whenever
        // a look is built from it.
        QObject::connect(menu, &QMenu::aboutToShow, this, [this, menu, name = std::string(id)] {
            menu->clear();
            for (const ToolbarControl& control : controls_)
                if (control.id == name && control.menu) {
                    const MenuLook look{icons_, foreground_, dark_, keymap_};
                    fill_menu(*menu, control.menu(), look, [this](const ViewTask& task) {
                        if (run) run(task);
                    });
                }
        });
        button->setMenu(menu);
        button->setProperty("kitDropdown", true);
        // Lets eventFilter see the menu's Show event and move the menu under its button.
        menu->installEventFilter(this);
    }
    spinner_ = new QTimer(this);
    // Twelve steps of 90 ms make one turn in 1.08 seconds.
    spinner_->setInterval(90);
    QObject::connect(spinner_, &QTimer::timeout, this, [this] {
        spin_ = (spin_ + 1) % 12;
        draw_icons();
    });
    // Both flags are still empty optionals, equal to neither true nor false, so these first calls
    // do lay the widgets out. They come last because place_slots needs the swap button and
    // place_actions the finished actions widget.
    place_slots(true);
    place_actions(false);
}

// Called on every resize, so an unchanged placement returns before the grid is touched. Below, the
// actions span both columns of the second row and leave the third column empty.
void ToolbarRow::place_actions(bool below) {
    if (actions_below_ == below) return;
    actions_below_ = below;
    grid_->removeWidget(actions_);
    if (below)
        grid_->addWidget(actions_, 1, 0, 1, 2, Qt::AlignRight | Qt::AlignTop);
    else
        grid_->addWidget(actions_, 0, 2, Qt::AlignTop);
}

void ToolbarRow::fit_actions() {
    // On the slots' line while all of it fits at its natural widths, on a
    // line of their own under the slots otherwise: the buttons never run
    // off the window, and their labels are not cut.
    const QMargins margins = grid_->contentsMargins();
    const QPushButton* leading = buttons_.at(kLeading);
    // The 6 here and in the sum below is the grid's horizontal spacing, to be changed together
    // with it. A hidden leading button takes neither width nor gap.
    const int leading_width = leading->isHidden() ? 0 : leading->sizeHint().width() + 6;
    // With a leading hint of 30, slots needing 400 and actions needing 300, the sum is 12 + 36 +
    // 400 + 6 + 300 + 12 = 766: at 766 px the actions stay on the line, at 765 they go below. No
    // term depends on where the actions sit now, so the answer does not flip back and forth.
    const int one_line = margins.left() + leading_width + slots_->minimumSizeHint().width() + 6 +
                         actions_->sizeHint().width() + margins.right();
    place_actions(width() < one_line);
}

void ToolbarRow::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    fit_actions();
}

bool ToolbarRow::eventFilter(QObject* watched, QEvent* event) {
    // The dropdowns sit at the row's right end: their menus open under them
    // towards the window, not past its edge.
    if (event->type() == QEvent::Show)
        for (const auto& [id, menu] : menus_)
            if (watched == menu) {
                const QPushButton* owner = buttons_.at(id);
                const QPoint corner = owner->mapToGlobal(QPoint(owner->width(), owner->height()));
                const int left = owner->screen() ? owner->screen()->availableGeometry().left() : corner.x();
                // Right edges are aligned: a button ending at x 1200 with a 260 px menu puts the
                // menu at 940, or at the screen's left edge if that lies further right. Without a
                // screen, left equals the corner and the menu opens rightwards from it.
                menu->move(std::max(left, corner.x() - menu->width()), corner.y());
            }
    return QFrame::eventFilter(watched, event);
}

QPushButton* ToolbarRow::button(const std::string& id) const {
    const auto found = buttons_.find(id);
    return found == buttons_.end() ? nullptr : found->second;
}

QMenu* ToolbarRow::menu(const std::string& id) const {
    const auto found = menus_.find(id);
    return found == menus_.end() ? nullptr : found->second;
}

void ToolbarRow::place_slots(bool wide) {
    if (wide_ == wide) return;
    wide_ = wide;
    QPushButton* swap = buttons_.at("swap");
    for (QWidget* widget : {rows_[0], rows_[1], static_cast<QWidget*>(swap)}) slot_grid_->removeWidget(widget);
    // Stretch belongs to the column and outlasts the widgets taken out of it. Left alone, the
    // third column's share from the wide layout would remain in the narrow one, which uses two
    // columns.
    for (int column = 0; column < 3; ++column) slot_grid_->setColumnStretch(column, 0);
    if (wide) {
        slot_grid_->addWidget(rows_[0], 0, 0);
        slot_grid_->addWidget(swap, 0, 1, Qt::AlignVCenter);
        slot_grid_->addWidget(rows_[1], 0, 2);
        slot_grid_->setColumnStretch(0, 1);
        slot_grid_->setColumnStretch(2, 1);
    } else {
        slot_grid_->addWidget(rows_[0], 0, 0);
        slot_grid_->addWidget(rows_[1], 1, 0);
        // Spans both rows, so it is centred between the two slots.
        slot_grid_->addWidget(swap, 0, 1, 2, 1, Qt::AlignVCenter);
        slot_grid_->setColumnStretch(0, 1);
    }
}

// Order matters here: text, style and size are settled per button first, then controls_ is
// replaced, and only then are the save button's room and the row's fit measured. The icons come
// last, since draw_icons reads controls_ and the colours stored at the top.
void ToolbarRow::apply(const ToolbarModel& model, const kit::Theme& theme, const kit::AssetSource& icons,
                       const kit::Keymap* keymap, bool wide) {
    place_slots(wide);
    // Kept as pointers beyond this call, for menus and spinner ticks that come later: the icon
    // source and the keymap must live until the next apply replaces them, or as long as the row.
    icons_ = &icons;
    keymap_ = keymap;
    dark_ = theme.mode == kit::ThemeMode::Dark;
    foreground_ = theme.colour("foreground");
    on_primary_ = theme.colour("button.primary.foreground");
    // Controls the model leaves out (the outputs of another kind of comparison) are hidden.
    for (auto& [id, button] : buttons_)
        if (std::none_of(model.controls.begin(), model.controls.end(),
                         [&](const ToolbarControl& control) { return control.id == id; }))
            button->hide();
    bool busy = false;
    for (const ToolbarControl& control : model.controls) {
        if (control.kind == ToolbarControl::Kind::Slot) continue;
        QPushButton* b = button(control.id);
        if (!b) continue;
        const QString text = utf8_text(control.label);
        if (b->text() != text) b->setText(text);
        b->setToolTip(utf8_text(control.tooltip));
        b->setEnabled(control.enabled);
        const bool icon_only = control.label.empty();
        // Emphasis wins over the missing label, so an emphasised icon-only button is still
        // primary. A plain labelled button has the property removed.
        set_property(b, "kitStyle",
                     control.emphasised ? QVariant("primary")
                     : icon_only        ? QVariant("ghost")
                                        : QVariant());
        if (control.id == "compare") {
            // Labelled or not, it keeps the room of its label from the
            // start: the slots and their Browse buttons beside it stay put
            // when a first comparison is shown or fails.
            const int room = compare_room(*b, text);
            b->setFixedSize(room, 30);
        } else if (icon_only) {
            b->setFixedSize(control.kind == ToolbarControl::Kind::Dropdown ? QSize(32, 30) : QSize(30, 30));
        } else {
            // Undoes the fixed size of an earlier frame in which the button had no label;
            // otherwise it would stay 30 or 32 px wide and cut its new text.
            b->setMinimumSize(0, 30);
            b->setMaximumSize(QWIDGETSIZE_MAX, 30);
        }
        b->setVisible(control.visible);
        busy = busy || (control.busy && control.visible);
    }
    controls_ = model.controls;
    // "Save redline…" shows a spinner while it saves: it keeps the room of
    // the spinner from the start, so that the slots and the buttons before
    // it stay where they are.
    QPushButton* save = buttons_.at("save-result");
    // A hint of 120 without an icon becomes 140 with a 16 px icon and the 4 px gap QPushButton
    // puts beside it. Once an icon is set the hint already includes both. The loop above resets a
    // labelled button's minimum width to 0, so the room is set again on each such frame.
    const int room = save->sizeHint().width() + (save->icon().isNull() ? save->iconSize().width() + 4 : 0);
    if (save->minimumWidth() < room) save->setMinimumWidth(room);
    fit_actions();
    // Started only when idle: start on a running QTimer begins its interval again, and frames
    // arriving faster than every 90 ms would hold the spinner still.
    if (busy && !spinner_->isActive()) spinner_->start();
    if (!busy) spinner_->stop();
    draw_icons();
}

int ToolbarRow::compare_room(QPushButton& compare, const QString& text) {
    // Measured once on the button itself, polished, with its label; again
    // whenever it shows the label, should its style pad it more.
    const auto labelled_width = [&compare] {
        const int hint = compare.sizeHint().width();
        return compare.icon().isNull() ? hint + compare.iconSize().width() + 4 : hint;
    };
    // Zero means not measured yet. The label is put on just for the measurement and the current
    // text, possibly empty, is restored.
    if (compare_room_ == 0) {
        const QString shown = compare.text();
        compare.setText(QStringLiteral("Compare"));
        compare_room_ = labelled_width();
        compare.setText(shown);
    }
    // The room only grows: 100 measured at first and 104 later, under a wider padded style, keeps
    // 104 from then on, even when the label goes away.
    if (!text.isEmpty()) compare_room_ = std::max(compare_room_, labelled_width());
    return compare_room_;
}

void ToolbarRow::draw_icons() {
    if (!icons_) return;
    for (const ToolbarControl& control : controls_) {
        QPushButton* b = button(control.id);
        if (!b || control.kind == ToolbarControl::Kind::Slot) continue;
        // A disabled button takes the plain foreground even when emphasised.
        const kit::Rgba colour = control.emphasised && control.enabled ? on_primary_ : foreground_;
        // Drawn again only when it looks different.
        const std::string look = fmt::format("{}|{}|{}|{}|{}|{}", control.icon, colour.red, colour.green, colour.blue,
                                             colour.alpha, control.busy ? spin_ : -1);
        std::string& drawn = drawn_[control.id];
        if (drawn == look) continue;
        drawn = look;
        if (control.busy) {
            b->setIcon(QIcon(spinner_pixmap(colour, 16, devicePixelRatioF(), spin_)));
        } else if (!control.icon.empty()) {
            b->setIcon(QIcon(kit::render_icon(*icons_, control.icon, colour, 16, devicePixelRatioF())));
        } else {
            b->setIcon(QIcon());
        }
    }
}

}  // namespace vantorel
