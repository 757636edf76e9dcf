/*
 * Holds the window's action names and default shortcuts and installs them in the toolkit.
 * compare_key_bindings joins three batches (the window's rows, escape, the digits) into the list
 * that bind_compare_keys installs. A key map file goes another way: compare_action_from_json looks
 * its names up in compare_actions. An action added here therefore needs an entry in that list as
 * well as a binding.
 */
#include "ui/window/window_views/keys.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>

namespace vantorel {

namespace {

// Shared by the action list, the digit bindings and the refusal in compare_action_from_json, so
// that the three cannot drift apart.
constexpr std::string_view kToggleTag = "compare_window::ToggleTag";

// The bindings of the first batch, in their rows' order.
std::vector<kit::KeyBinding> window_bindings() {
    // Two plain Alt rows and twelve twinned ones make 26 bindings here; with escape and the 18
    // digit bindings the whole map has 45.
    std::vector<kit::KeyBinding> out;
    const auto alone = [&](const char* keys, const char* action) {
        out.push_back({keys, {action, std::nullopt}, kCompareWindowContext});
    };
    // The ctrl form goes in before its cmd twin, so a search from the front meets ctrl first.
    const auto twinned = [&](const std::string& keys, const char* action) {
        for (const char* modifier : {"ctrl-", "cmd-"})
            out.push_back({modifier + keys, {action, std::nullopt}, kCompareWindowContext});
    };
    alone("alt-down", "compare_window::NextChange");
    alone("alt-up", "compare_window::PreviousChange");
    twinned("alt-down", "compare_window::NextComment");
    twinned("alt-up", "compare_window::PreviousComment");
    twinned("alt-m", "compare_window::CommentOnSelection");
    twinned("enter", "compare_window::RunCompare");
    twinned("s", "compare_window::SaveRedline");
    twinned("r", "compare_window::ToggleReviewed");
    twinned("shift-a", "compare_window::AcceptChange");
    twinned("shift-d", "compare_window::DeclineChange");
    twinned("b", "compare_window::ToggleBrowser");
    twinned(",", "compare_window::OpenSettings");
    twinned("o", "compare_window::OpenProject");
    twinned("shift-n", "compare_window::NewProject");
    return out;
}

std::vector<kit::KeyBinding> settings_bindings() {
    return {{"escape", {"compare_window::CloseSettings", std::nullopt}, kSettingsPageContext}};
}

std::vector<kit::KeyBinding> tag_bindings() {
    std::vector<kit::KeyBinding> out;
    // The key counts from 1 and the argument from 0: ctrl-1 carries index 0 and ctrl-9 index 8.
    for (int digit = 1; digit <= 9; ++digit)
        for (const char* modifier : {"ctrl-", "cmd-"})
            out.push_back(
                {modifier + std::to_string(digit), {std::string(kToggleTag), digit - 1}, kCompareWindowContext});
    return out;
}

}  // namespace

const std::vector<WindowAction>& compare_actions() {
    // Built on the first call and kept for the program's life; the names are views of string
    // literals, so they stay valid too.
    static const std::vector<WindowAction> actions{
        {"compare_window::NextChange", ""},
        {"compare_window::PreviousChange", ""},
        {"compare_window::NextComment", ""},
        {"compare_window::PreviousComment", ""},
        {"compare_window::CommentOnSelection", ""},
        {"compare_window::RunCompare", ""},
        {"compare_window::SaveRedline", ""},
        {"compare_window::ToggleReviewed", ""},
        {"compare_window::AcceptChange", ""},
        {"compare_window::DeclineChange", ""},
        {"compare_window::ToggleBrowser", ""},
        {"compare_window::OpenSettings", ""},
        {"compare_window::CloseSettings", ""},
        {"compare_window::OpenProject", ""},
        {"compare_window::NewProject", ""},
        {kToggleTag,
         "Puts the `index`th tag of the review's catalogue on the current change,\n"
         "or takes it off (Ctrl+1 \u2026 Ctrl+9)."},
    };
    return actions;
}

Result<kit::Action> compare_action_from_json(std::string_view name) {
    // Tested before the search, since the list holds this name as well: found there, it would come
    // back as an action without the index of its tag.
    if (name == kToggleTag) return fail(fmt::format("{} cannot be built from JSON", kToggleTag));
    const std::vector<WindowAction>& actions = compare_actions();
    const auto found =
        std::find_if(actions.begin(), actions.end(), [&](const WindowAction& action) { return action.name == name; });
    if (found == actions.end()) return fail(fmt::format("no action named \"{}\"", name));
    return kit::Action{std::string(found->name), std::nullopt};
}

std::vector<kit::KeyBinding> compare_key_bindings() {
    std::vector<kit::KeyBinding> out = window_bindings();
    for (std::vector<kit::KeyBinding> more : {settings_bindings(), tag_bindings()})
        out.insert(out.end(), more.begin(), more.end());
    return out;
}

void bind_compare_keys(kit::AppContext& app_context) { kit::bind_keys(app_context, compare_key_bindings()); }

}  // namespace vantorel
