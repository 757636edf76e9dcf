#pragma once
// The report with earlier versions: when the open comparison compares two
// versions of one document of the open project, one PDF of that comparison
// followed by the revised document's comparison with each of the older
// versions the user ticked, newest first, each change of an older
// comparison marked with the newer version after which it was made. The
// versions offered and ticked, the tick's toggle, the document menu's
// submenu, the start (what it copies of the window) and the background job;
// the save dialog, the refusal and the notice are the export flow's.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/comments/word_comments.h"
#include "document/display/display_document.h"
#include "engine/redline/options.h"
#include "records/review/review.h"
#include "ui/window/compare_window/menu_model.h"
#include "ui/window/exports/export_flow.h"
#include "use_cases/compare_case/compare_case.h"

namespace vantorel {

struct WindowState;
struct Services;

// One earlier version offered.
struct EarlierVersionChoice {
    std::string caption;  // "v2 · Their comments", with " (sent)" for the last version we sent
    std::filesystem::path path;
    bool ticked = false;

    bool operator==(const EarlierVersionChoice&) const = default;
};

// The versions of the compared document before the comparison's original,
// newest first, whose files are there, when both compared documents are
// versions of one document of the open project and the original is the
// older; empty otherwise. Until the user ticks or unticks one, only the
// newest is ticked; from then on the ticked paths the window keeps.
std::vector<EarlierVersionChoice> earlier_versions_of_comparison(const WindowState& view);

// The ticked choices, in their order.
std::vector<EarlierVersionChoice> keep_chosen_versions(const std::vector<EarlierVersionChoice>& versions);
// The paths of the ticked choices, in their order.
std::vector<std::filesystem::path> collect_earlier_versions(const std::vector<EarlierVersionChoice>& versions);

// Ticks the offered version, or unticks it when it is ticked; from the first
// toggle on, the window keeps the ticked paths (for later comparisons too).
void toggle_earlier_version(WindowState& view, const Services& services, const std::filesystem::path& path);

// One ticked version as the job compares it.
struct EarlierReportEntry {
    std::filesystem::path path;
    std::optional<std::string> caption;  // its version caption, without " (sent)"
    // The revised version came from the other side and this is the last one
    // we sent before it: its changes made without tracking are marked.
    bool mark_untracked = false;
    // The project's reviews folder, when both files are versions of it.
    std::optional<std::filesystem::path> reviews;

    bool operator==(const EarlierReportEntry&) const = default;
};

std::vector<EarlierReportEntry> earlier_report_entries(const WindowState& view,
                                                       const std::vector<EarlierVersionChoice>& kept);

// What the job owns, copied when the export starts.
struct EarlierReportInputs {
    std::filesystem::path revised;
    std::vector<EarlierReportEntry> earlier;
    CompareOptions options;  // the open comparison's, for every earlier comparison too
    // The open comparison: its report entry (without its preview), its
    // preview shared with the window, its Word comments and its review.
    ReportComparison open;
    std::shared_ptr<const DisplayDocument> preview;
    std::vector<PlacedComment> comments;
    std::optional<Review> review;
    std::string timestamp;  // when the export started
    ReportOptions report;
};

// Does nothing without a finished comparison with its preview, or with no
// version ticked; otherwise the save dialog for "{stem}-comparison.pdf"
// beside the revised document.
void start_earlier_report(WindowState& view, const Services& services);

// Opens the revised document once, compares it with each earlier version,
// marks the rounds and writes the report. A comparison whose Word comments
// or marks of changes made without tracking fail goes without them, which
// the outcome says. Errors: of opening, comparing, rendering and writing.
ExportOutcome earlier_report_job(const EarlierReportInputs& inputs, const std::filesystem::path& target);

// The document menu's "Export PDF with earlier versions": "Also compare
// with", a check item per version, a separator and "Export PDF…" (disabled
// with none ticked); nothing when no version is offered.
void earlier_versions_menu(std::vector<MenuEntryModel>& menu, const std::vector<EarlierVersionChoice>& versions);

}  // namespace vantorel
