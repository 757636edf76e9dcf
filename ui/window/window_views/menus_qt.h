#pragma once
// The menus the window builds as they open, drawn: each entry of the model
// becomes an action (or a separator, a line of text, a submenu) with its
// icon, its check mark and the keys of the window action it names, and a
// chosen entry's task runs on the window's state.

#include <QMenu>
#include <QPushButton>

#include <functional>
#include <optional>
#include <vector>

#include "ui/kit/toolkit/assets.h"
#include "ui/kit/toolkit/theme.h"
#include "ui/window/compare_window/menu_model.h"

namespace vantorel {

namespace kit {
struct Keymap;
}

struct MenuLook {
    const kit::AssetSource* icons = nullptr;
    kit::Rgba icon_colour;
    bool dark = false;                    // the tag colours' column
    const kit::Keymap* keymap = nullptr;  // where the shown keys come from
};

QString utf8_text(std::string_view text);

// A 28 px button that shows only its icon (set by the caller), with its
// element id and tooltip.
QPushButton* ghost_icon_button(QWidget* parent, const char* id, const char* tooltip);

// A round dot in the tag's or the group's colour.
QIcon colour_dot(TagColour colour, bool dark);

// The keys bound to the window action (with that argument) in the window's
// key context, as the toolkit writes them ("Ctrl+S"); empty when none is.
QString action_keys(const kit::Keymap* keymap, const std::string& action, std::optional<int> argument = std::nullopt);

void fill_menu(QMenu& menu, const std::vector<MenuEntryModel>& entries, const MenuLook& look,
               const std::function<void(const ViewTask&)>& run);

}  // namespace vantorel
