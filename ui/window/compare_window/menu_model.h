#pragma once
// One entry of a menu that the window builds each time the menu opens: a
// plain item, a check item, a label line, a separator or a submenu, with
// what its click runs captured by value. The widgets only draw the entries
// (window_views/menus_qt.h) and run the click's task on the window's state.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "records/review/review.h"
#include "ui/window/compare_window/services.h"

namespace vantorel {

struct MenuEntryModel {
    std::string label;
    bool checked = false;
    bool enabled = true;
    std::optional<TagColour> colour;  // a dot before the label
    bool separator = false;           // a line, nothing else
    ViewTask action;                  // with what the entry captured
    // An element id, for the entries that have one.
    std::string id;
    // An icon from the asset source ("icons/file.svg"), or none.
    std::string icon;
    // The window action whose key binding the entry shows beside its label
    // ("compare_window::SaveRedline"); the key map gives the keys.
    std::string shortcut_action;
    std::optional<int> shortcut_argument;  // the action's argument (ToggleTag's tag position)
    // A check item shows its mark's place even while not checked.
    bool checkable = false;
    // A line of text that cannot be chosen.
    bool label_only = false;
    // A submenu holds these entries (its own action is not run).
    std::vector<MenuEntryModel> submenu;
    bool is_submenu = false;
};

inline MenuEntryModel menu_separator_entry() {
    MenuEntryModel entry;
    entry.separator = true;
    return entry;
}

inline MenuEntryModel menu_label_entry(std::string text) {
    MenuEntryModel entry;
    entry.label = std::move(text);
    entry.label_only = true;
    entry.enabled = false;
    return entry;
}

inline MenuEntryModel menu_item_entry(std::string label, std::string icon, bool enabled, ViewTask action) {
    MenuEntryModel entry;
    entry.label = std::move(label);
    entry.icon = std::move(icon);
    entry.enabled = enabled;
    entry.action = std::move(action);
    return entry;
}

inline MenuEntryModel menu_check_entry(std::string label, bool checked, ViewTask action) {
    MenuEntryModel entry;
    entry.label = std::move(label);
    entry.checked = checked;
    entry.checkable = true;
    entry.action = std::move(action);
    return entry;
}

inline MenuEntryModel menu_submenu_entry(std::string label, std::string icon, std::vector<MenuEntryModel> entries) {
    MenuEntryModel entry;
    entry.label = std::move(label);
    entry.icon = std::move(icon);
    entry.submenu = std::move(entries);
    entry.is_submenu = true;
    return entry;
}

// One choice of a report of several comparisons: its check item and what
// ticking it runs.
struct ReportChoiceEntry {
    std::string label;
    bool checked = false;
    ViewTask toggle;
};

// The submenu of such a report: the label line, the choices, then "Export
// PDF…", which only a checked choice enables.
inline MenuEntryModel report_choices_submenu(std::string title, std::string label,
                                             const std::vector<ReportChoiceEntry>& choices, ViewTask export_report) {
    std::vector<MenuEntryModel> entries{menu_label_entry(std::move(label))};
    bool checked = false;
    for (const ReportChoiceEntry& choice : choices) {
        entries.push_back(menu_check_entry(choice.label, choice.checked, choice.toggle));
        checked = checked || choice.checked;
    }
    entries.push_back(menu_separator_entry());
    entries.push_back(menu_item_entry("Export PDF\u2026", "", checked, std::move(export_report)));
    return menu_submenu_entry(std::move(title), "icons/file.svg", std::move(entries));
}

}  // namespace vantorel
