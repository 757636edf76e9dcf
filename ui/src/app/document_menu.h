#pragma once
// The document menu of the toolbar's "save-menu": what can be done with the
// open comparison as a whole. The toolbar takes its state when it draws;
// the entries are built from that state each time the menu opens.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "compare_window/menu_model.h"
#include "earlier/earlier_report.h"
#include "memo/memo_export.h"

namespace vantorel {

struct AppView;

struct DocumentMenuState {
    MemoMenuInfo memo_info;
    std::vector<EarlierVersionChoice> earlier_versions;
    std::optional<std::filesystem::path> saved_output;  // where the redline was last saved
    std::uint64_t declined = 0;                         // review entries declining their change
    std::uint64_t review_entries = 0;
    bool no_redline = false;  // a finished comparison of two presentations
    bool saving = false;      // the redline is being written
    bool revised_in_project = false;
    bool turn_possible = false;  // a finished Word comparison with its view, no turn being written
    bool comparison_held = false;
    bool issues_present = false;  // the open project's issues are read and there is one at least

    bool operator==(const DocumentMenuState&) const = default;
};

DocumentMenuState document_menu_state(const AppView& view);

// The entries in order: without a redline only from "Export review…" on.
std::vector<MenuEntryModel> document_menu(const DocumentMenuState& state);

// "Start our turn" or "Save working copy…", with "({} declined)" when the
// review declines changes.
std::string turn_entry_label(bool revised_in_project, std::uint64_t declined);

}  // namespace vantorel
