#pragma once
// The key-changes memo of the open comparison, for the client: the points
// that need the client's decision, the changes grouped by theme with their
// reasons, and the issues this round raised or resolved; composed from the
// comparison the window shows and its review (and, for two versions of a
// project document, the project's issues), written as PDF or Word. Also the
// document menu's "Key changes memo" submenu and the choice of the status
// whose issues need a decision. The save dialog, the refusal and the notice
// are the export flow's.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/window/compare_window/menu_model.h"
#include "ui/window/exports/export_flow.h"
#include "use_cases/memo_case/memo_case.h"

namespace vantorel {

struct WindowState;
struct Services;

inline constexpr std::string_view kNothingForMemoMessage =
    "Nothing for the memo yet: tag the changes that matter (Pricing, Liability, \u2026), group them with a "
    "rationale, or tag For client what the client has to decide. Changes tagged only Technical are left out.";

// What the memo submenu shows of the project's issues: the statuses of its
// list and its decision status, when the comparison is of two versions of
// one project document and the issues are loaded; else nothing.
struct MemoMenuInfo {
    std::vector<std::string> statuses;
    std::optional<std::string> decision_status;

    bool operator==(const MemoMenuInfo&) const = default;
};

MemoMenuInfo memo_menu_info(const WindowState& view);

// The memo of the finished comparison (nothing without it and its preview),
// an information notice when it holds nothing that matters, else the save
// dialog for "{stem}-key-changes.{pdf|docx}" beside the revised document.
void start_memo_export(WindowState& view, const Services& services, MemoFormat format);

// Writes the memo as the target's extension says, atomically.
ExportOutcome memo_export_job(const KeyChangesMemo& memo, const std::filesystem::path& target);

// The project's issues file read again, its decision status set to the name
// ("" for none), written, and the pane's list replaced; an error notice
// when that fails. Nothing without an issues list.
void choose_decision_status(WindowState& view, const Services& services, const std::string& status);

// The document menu's "Key changes memo": "Export PDF…" and "Export Word…"
// (disabled when told), then with statuses "Decisions needed: issues that
// are", one check item per status and "(none: only changes tagged For client)".
void memo_menu(std::vector<MenuEntryModel>& menu, bool disabled, const std::vector<std::string>& statuses,
               const std::optional<std::string>& decision_status);

// The submenu for the window's comparison: disabled until one is finished,
// with the statuses memo_menu_info gives.
void memo_menu(std::vector<MenuEntryModel>& menu, const WindowState& view);

}  // namespace vantorel
