/*
 * Builds the key map as a plain list and registers it with the application. Each binding names its
 * action and the context it works in, so the same keys can mean something else on another page.
 */
#include "app/keys.h"

#include <string>

namespace vantorel {

std::vector<kit::KeyBinding> compare_key_bindings() {
    std::vector<kit::KeyBinding> out;
    // Adds two bindings for one action: "b" becomes "ctrl-b" and "cmd-b".
    const auto both = [&](const std::string& keys, const char* action, std::optional<int> argument = std::nullopt) {
        for (const char* modifier : {"ctrl-", "cmd-"})
            out.push_back({modifier + keys, {action, argument}, kCompareWindowContext});
    };
    both("enter", "compare_window::RunCompare");
    both("s", "compare_window::SaveRedline");
    both(",", "compare_window::OpenSettings");
    both("b", "compare_window::ToggleBrowser");
    both("o", "compare_window::OpenProject");
    both("shift-n", "compare_window::NewProject");
    both("r", "compare_window::ToggleReviewed");
    both("shift-a", "compare_window::AcceptChange");
    both("shift-d", "compare_window::DeclineChange");
    both("alt-m", "compare_window::CommentOnSelection");
    both("alt-up", "compare_window::PreviousComment");
    both("alt-down", "compare_window::NextComment");
    // Keys count from 1 and tag positions from 0, so "ctrl-1" toggles tag 0 and "ctrl-9" tag 8.
    for (int position = 0; position < 9; ++position)
        both(std::to_string(position + 1), "compare_window::ToggleTag", position);
    // Alt alone moves between changes; with Ctrl or Cmd added, the same arrows move between
    // comments.
    out.push_back({"alt-up", {"compare_window::PreviousChange", std::nullopt}, kCompareWindowContext});
    out.push_back({"alt-down", {"compare_window::NextChange", std::nullopt}, kCompareWindowContext});
    out.push_back({"escape", {"compare_window::CloseSettings", std::nullopt}, kSettingsPageContext});
    return out;
}

void bind_compare_keys(kit::AppContext& cx) { kit::bind_keys(cx, compare_key_bindings()); }

}  // namespace vantorel
