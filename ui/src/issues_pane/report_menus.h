#pragma once
// The report submenus of the document menu and their offers: the earlier
// versions of the compared document for the report with earlier versions,
// and the key-changes memo's exports with the issues' decision status; and
// the issues export of the comparison. The reports themselves are the
// report exports' work, which fills in the operations marked so below.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "compare_window/menu_model.h"
#include "issue_table/table.h"

namespace vantorel {

struct AppView;
struct Services;

// One earlier version offered for the report with earlier versions.
struct EarlierVersionChoice {
    std::string caption;  // "v2 · Their comments", with " (sent)" for the last version we sent
    std::filesystem::path path;
    bool ticked = false;

    bool operator==(const EarlierVersionChoice&) const = default;
};

// The versions of the compared document before the comparison's original,
// newest first, when both compared documents are versions of one document
// of the open project and the original is the older; empty otherwise. Until
// the user ticks one, only the newest is ticked.
std::vector<EarlierVersionChoice> earlier_versions_of_comparison(const AppView& view);

// "Also compare with", a check item per version, then "Export PDF…"
// (disabled with none ticked).
std::vector<MenuEntryModel> earlier_versions_menu(const std::vector<EarlierVersionChoice>& versions);

// "Export PDF…" and "Export Word…" (disabled when told), then, with the
// statuses of the project's issues, "Decisions needed: issues that are",
// one check item per status (the current decision status checked) and
// "(none: only changes tagged For client)".
std::vector<MenuEntryModel> memo_menu(bool disabled, const std::vector<std::string>& statuses,
                                      const std::optional<std::string>& decision_status);

// What the memo submenu shows of the project's issues: the statuses of its
// list and its decision status, when the comparison is of two versions of
// one project document and the issues are loaded; else nothing.
struct MemoMenuInfo {
    std::vector<std::string> statuses;
    std::optional<std::string> decision_status;

    bool operator==(const MemoMenuInfo&) const = default;
};

MemoMenuInfo memo_menu_info(const AppView& view);

enum class MemoFormat : std::uint8_t { Pdf, Word };

// To be filled in by the report exports' work: each does nothing yet.
void export_comparison_issues(AppView& view, const Services& services);
// The issues the list shows, for the whole matter, as a table in the
// layout; the format gives the suggested name's extension (the issues
// pane's "Export" menu).
void export_matter_issues(AppView& view, const Services& services, TableLayout layout, TableFormat format);
void toggle_earlier_version(AppView& view, const Services& services, const std::filesystem::path& path);
void start_earlier_report(AppView& view, const Services& services);
void start_memo_export(AppView& view, const Services& services, MemoFormat format);
void choose_decision_status(AppView& view, const Services& services, const std::string& status);

}  // namespace vantorel
