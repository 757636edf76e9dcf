#pragma once
// The window's sixteen actions and their key bindings: in the key context
// "CompareWindow" for the whole window, and "escape" on the preferences page.

#include <string>
#include <string_view>
#include <vector>

#include "support/base/result.h"
#include "ui/kit/toolkit/actions.h"

namespace vantorel {

inline constexpr const char* kCompareWindowContext = "CompareWindow";
inline constexpr const char* kSettingsPageContext = "SettingsPage";

// One action of the window, under its full name.
struct WindowAction {
    std::string_view name;           // "compare_window::NextChange"
    std::string_view documentation;  // empty for all but ToggleTag
};

// The sixteen, in the order the root binds their handlers.
const std::vector<WindowAction>& compare_actions();

// A unit action by its name from a key map file (whatever value came with it
// is ignored). ToggleTag always fails: its bindings are made in code only.
Result<kit::Action> compare_action_from_json(std::string_view name);

// The key map in the order it is installed: the fourteen rows from
// "alt-down" to "ctrl-shift-n" (every ctrl binding twinned with cmd, the
// plain Alt ones not), then "escape", then ctrl and cmd of each digit from 1
// to 9 for ToggleTag with the digit's index.
std::vector<kit::KeyBinding> compare_key_bindings();

// Installs the key map once, after the themes and before the main window.
void bind_compare_keys(kit::AppContext& app_context);

}  // namespace vantorel
