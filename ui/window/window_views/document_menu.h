#pragma once
// The document menu of the toolbar's "save-menu": what can be done with the
// open comparison as a whole. The toolbar takes its state when it draws,
// with the entries the features add (Services::document_menu_entries); the
// entries are built from that state each time the menu opens.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "ui/window/compare_window/menu_model.h"

namespace vantorel {

struct WindowState;
struct Services;

struct DocumentMenuState {
    std::optional<std::filesystem::path> saved_output;  // where the redline was last saved
    std::uint64_t declined = 0;                         // review entries declining their change
    std::uint64_t review_entries = 0;
    bool no_redline = false;  // a finished comparison of two presentations
    bool saving = false;      // the redline is being written
    bool revised_in_project = false;
    bool turn_possible = false;  // a finished Word comparison with its view, no turn being written
    bool comparison_held = false;
    // What the features add after the window's own entries (the issues
    // list, the report with earlier versions, the key changes memo).
    std::vector<MenuEntryModel> added;
};

DocumentMenuState document_menu_state(const WindowState& view, const Services& services);

// The entries in order: without a redline only from "Export review…" on;
// the features' entries last.
std::vector<MenuEntryModel> document_menu(const DocumentMenuState& state);

// "Start our turn" or "Save working copy…", with "({} declined)" when the
// review declines changes.
std::string turn_entry_label(bool revised_in_project, std::uint64_t declined);

}  // namespace vantorel
