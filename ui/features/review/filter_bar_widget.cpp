#include "ui/features/review/filter_bar_widget.h"

#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "ui/kit/toolkit/flow_layout.h"
#include "ui/kit/toolkit/icons.h"
#include "ui/window/window_views/menus_qt.h"

namespace vantorel {

namespace {

QString qt_text(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

}  // namespace

FilterBar::FilterBar(QWidget* parent) : QWidget(parent) {
    setObjectName("filter-bar");
    row_ = new kit::FlowLayout(this, 6);
}

void FilterBar::apply(const FilterBarModel& model, const kit::Theme& theme, const kit::AssetSource& icons) {
    setVisible(model.visible);
    controls_ = model.controls;
    dark_ = theme.mode == kit::ThemeMode::Dark;
    std::vector<Look> looks;
    for (const std::vector<FilterControl>* list : {&model.controls, &model.reserves})
        for (const FilterControl& control : *list)
            looks.push_back({control.id, control.kind, control.label, control.tooltip, control.icon, control.colour,
                             control.selected, control.enabled, list == &model.reserves, theme.colour("foreground")});
    if (looks == looks_) return;
    looks_ = std::move(looks);
    // A click may be what brought the change: the clicked button goes once its signal is over.
    for (QWidget* widget : widgets_) {
        widget->hide();
        widget->setObjectName(QString());
        row_->removeWidget(widget);
        widget->deleteLater();
    }
    widgets_.clear();
    const kit::Rgba foreground = theme.colour("foreground");
    // The room of the controls that may come, at the end of their group:
    // hidden, they count in the bar's choice of lines and take no room.
    const auto reserve_room = [&](FilterBarGroup of) {
        for (const FilterControl& control : model.reserves) {
            if (control.group != of) continue;
            QWidget* room = nullptr;
            if (control.kind == FilterControlKind::Text) {
                room = new QLabel(qt_text(control.label), this);
            } else {
                auto* button = new QPushButton(qt_text(control.label), this);
                if (control.colour) button->setIcon(colour_dot(*control.colour, dark_));
                if (control.kind == FilterControlKind::MenuButton) button->setProperty("kitMenu", true);
                room = button;
            }
            room->setProperty(kit::kFlowGroup, static_cast<int>(of));
            room->setProperty(kit::kFlowReserve, true);
            room->hide();
            row_->addWidget(room);
            widgets_.push_back(room);
        }
    };
    std::optional<FilterBarGroup> group;
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const FilterControl& control = controls_[i];
        if (group && *group != control.group) reserve_room(*group);
        // A little air between the filter group and the review group.
        if (group && *group != control.group) {
            auto* gap = new QWidget(this);
            gap->setFixedWidth(12);
            gap->setProperty(kit::kFlowGroup, static_cast<int>(*group));
            row_->addWidget(gap);
            widgets_.push_back(gap);
        }
        group = control.group;
        QWidget* widget = nullptr;
        if (control.kind == FilterControlKind::Text) {
            auto* label = new QLabel(qt_text(control.label), this);
            label->setProperty("kitRole", "muted");
            widget = label;
        } else {
            auto* button = new QPushButton(qt_text(control.label), this);
            button->setObjectName(qt_text(control.id));
            button->setToolTip(qt_text(control.tooltip));
            button->setEnabled(control.enabled);
            // Selection is drawn from the model, so a click never flips it by itself.
            button->setProperty("kitSelected", control.selected);
            if (!control.icon.empty())
                button->setIcon(QIcon(kit::render_icon(icons, control.icon, foreground, 14, devicePixelRatioF())));
            else if (control.colour)
                button->setIcon(colour_dot(*control.colour, dark_));
            if (control.kind == FilterControlKind::MenuButton) {
                auto* menu = new QMenu(button);
                menu->setObjectName(qt_text(control.id + "-popup"));
                QObject::connect(menu, &QMenu::aboutToShow, this, [this, menu, i] {
                    menu->clear();
                    if (i < controls_.size() && controls_[i].menu)
                        fill_menu(*menu, controls_[i].menu(), MenuLook{nullptr, {}, dark_, nullptr},
                                  [this](const ViewTask& task) {
                                      if (run) run(task);
                                  });
                });
                button->setMenu(menu);
                button->setProperty("kitMenu", true);
            } else {
                QObject::connect(button, &QPushButton::clicked, this, [this, i] {
                    if (i >= controls_.size() || !controls_[i].click || !run) return;
                    // A copy: the task redraws the bar, whose new controls replace these.
                    const ViewTask task = controls_[i].click;
                    run(task);
                });
            }
            widget = button;
        }
        widget->setProperty(kit::kFlowGroup, static_cast<int>(control.group));
        // The review's controls on a line of their own: the tags and the
        // group that come into the filters with the first tag or group move
        // none of them.
        if (control.group == FilterBarGroup::Review && (i == 0 || controls_[i - 1].group != control.group))
            widget->setProperty(kit::kFlowLineStart, true);
        row_->addWidget(widget);
        widgets_.push_back(widget);
    }
    if (group) reserve_room(*group);
}

}  // namespace vantorel
