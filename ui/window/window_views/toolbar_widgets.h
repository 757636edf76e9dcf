#pragma once
// The toolbar row drawn: one widget per control of the model, made once and
// brought up to date from each frame's model; the two slot rows, which the
// window makes, stand in their places. Wide, the slots sit side by side
// with the swap button between them; narrower, one above the other with the
// swap button beside both. Clicks run the control's task of the frame last
// applied; a dropdown builds its menu as it opens.

#include <QFrame>
#include <QString>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ui/kit/toolkit/assets.h"
#include "ui/kit/toolkit/theme.h"
#include "ui/window/window_views/toolbar.h"

class QGridLayout;
class QHBoxLayout;
class QMenu;
class QPushButton;
class QTimer;

namespace vantorel {

namespace kit {
struct Keymap;
}

class ToolbarRow final : public QFrame {
public:
    // `original` and `revised` are the slot rows the window made.
    ToolbarRow(QWidget* parent, QWidget* original, QWidget* revised);

    // `keymap` gives the keys menu entries show; `wide` puts the slots side by side.
    void apply(const ToolbarModel& model, const kit::Theme& theme, const kit::AssetSource& icons,
               const kit::Keymap* keymap, bool wide);

    std::function<void(const ViewTask&)> run;

    QPushButton* button(const std::string& id) const;
    // The menu of a dropdown, while it exists.
    QMenu* menu(const std::string& id) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place_slots(bool wide);
    // The buttons after the slots on the slots' line, or under them.
    void place_actions(bool below);
    void fit_actions();
    void draw_icons();
    // The width the compare button keeps, its label shown or not.
    int compare_room(QPushButton& compare, const QString& text);

    QGridLayout* grid_ = nullptr;
    QWidget* slots_ = nullptr;
    QWidget* actions_ = nullptr;
    std::optional<bool> actions_below_;
    QGridLayout* slot_grid_ = nullptr;
    QWidget* rows_[2] = {};
    std::optional<bool> wide_;
    std::map<std::string, QPushButton*> buttons_;
    std::map<std::string, QMenu*> menus_;
    std::map<std::string, std::string> drawn_;  // what each button's icon shows
    std::vector<ToolbarControl> controls_;      // the frame last applied
    const kit::AssetSource* icons_ = nullptr;
    const kit::Keymap* keymap_ = nullptr;
    kit::Rgba foreground_;
    kit::Rgba on_primary_;
    bool dark_ = false;
    QTimer* spinner_ = nullptr;
    int spin_ = 0;  // the busy buttons' turn, in steps of 30 degrees
    int compare_room_ = 0;
};

}  // namespace vantorel
