/*
 * Builds the document menu in two steps: document_menu_state reduces the window's state to a few
 * plain values, and document_menu turns those into entries without looking at the window again.
 * What an entry does is a task that gets the window and the services when it runs, so it sees the
 * state of that moment and not the one the menu was built from.
 */
#include "ui/window/window_views/document_menu.h"

#include <fmt/format.h>

#include "ui/window/compare_window/project_versions.h"
#include "ui/window/compare_window/services.h"
#include "ui/window/compare_window/shown_rows.h"
#include "ui/window/compare_window/window_state.h"
#include "ui/window/exports/comparison_exports.h"
#include "ui/window/exports/redline_save.h"

namespace vantorel {

namespace {

// Our turn is a feature of its own: the entry starts it through the window's hook.
void start_turn(WindowState& view, const Services& services) {
    // The hook is optional; without it the entry does nothing.
    if (services.start_turn) services.start_turn(view, services);
}

}  // namespace

std::string turn_entry_label(bool revised_in_project, std::uint64_t declined) {
    const char* base = revised_in_project ? "Start our turn" : "Save working copy\u2026";
    // A count of 0 adds nothing, while 2 gives "Start our turn (2 declined)".
    if (declined == 0) return base;
    return fmt::format("{} ({} declined)", base, declined);
}

DocumentMenuState document_menu_state(const WindowState& view, const Services& services) {
    DocumentMenuState state;
    const bool done = view.comparison.kind == ComparisonState::Kind::Done && view.comparison.done;
    // Without a finished comparison these fields keep their defaults. no_redline is then false, so
    // the redline entries are still listed, and the turn's label is the one for a working copy.
    if (done) {
        const AppliedComparison& held = *view.comparison.done;
        state.comparison_held = true;
        state.no_redline = !held.redline;
        state.saving = held.redline_save.kind == RedlineSave::Kind::Saving;
        if (held.redline_save.kind == RedlineSave::Kind::Saved) state.saved_output = held.redline_save.path;
        state.revised_in_project = find_project_version(view, held.request.revised).has_value();
    }
    state.turn_possible = deciding_possible(view) && !view.turn_running;
    const Review& review = view.review_state.review;
    // Counted whether or not a comparison is finished, since "Export review…" depends on the
    // entries alone.
    state.review_entries = review.entries.size();
    for (const auto& [change, entry] : review.entries)
        if (entry.decision == ChangeDecision::Decline) ++state.declined;
    if (services.document_menu_entries) services.document_menu_entries(view, state.added);
    return state;
}

std::vector<MenuEntryModel> document_menu(const DocumentMenuState& state) {
    std::vector<MenuEntryModel> menu;
    if (!state.no_redline) {
        MenuEntryModel save_as = menu_item_entry("Save as\u2026", "", !state.saving, save_redline);
        save_as.shortcut_action = "compare_window::SaveRedline";
        menu.push_back(std::move(save_as));
        // Stays an empty task until a redline has been saved. The path is copied into the task
        // because the state is only borrowed and the task may run after it is gone.
        ViewTask show;
        if (state.saved_output)
            show = [path = *state.saved_output](WindowState&, const Services& services) {
                if (services.show_in_folder) services.show_in_folder(path);
            };
        menu.push_back(menu_item_entry("Show in folder", "icons/folder-open.svg", state.saved_output.has_value(),
                                       std::move(show)));
        menu.push_back(menu_separator_entry());
        menu.push_back(menu_item_entry(turn_entry_label(state.revised_in_project, state.declined),
                                       "icons/file-plus.svg", state.turn_possible, start_turn));
        menu.push_back(menu_separator_entry());
        menu.push_back(
            menu_item_entry("Export PDF\u2026", "icons/file.svg", state.comparison_held, export_comparison_report));
    }
    menu.push_back(
        menu_item_entry("Export review\u2026", "icons/file-text.svg", state.review_entries != 0, export_review));
    menu.insert(menu.end(), state.added.begin(), state.added.end());
    return menu;
}

}  // namespace vantorel
