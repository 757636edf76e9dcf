#pragma once
// The key bindings of the main window and of the preferences page.

#include <vector>

#include "kit/actions.h"

namespace vantorel {

inline constexpr const char* kCompareWindowContext = "CompareWindow";
inline constexpr const char* kSettingsPageContext = "SettingsPage";

// Every binding of the key map, in the key context "CompareWindow" with both
// "ctrl-" and "cmd-" except the Alt bindings, and "escape" on the
// preferences page.
std::vector<kit::KeyBinding> compare_key_bindings();

// Registers the bindings once, after the themes and before the main window.
void bind_compare_keys(kit::AppContext& cx);

}  // namespace vantorel
