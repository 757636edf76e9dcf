#pragma once
// The issues written from the window as a table in Word or Excel: the
// issues the pane's list shows, for the whole matter, as an issues list or
// a response-to-comments schedule; or the issues linked to the open
// comparison, and when none is, one row per group of its review, so that
// each group's rationale can be sent as the response. The table is built at
// once; the save dialog, the refusal of a target that is a compared
// document or a version, and the notice are the export flow's.

#include <filesystem>
#include <vector>

#include "records/issues/issues_file.h"
#include "ui/window/compare_window/menu_model.h"
#include "ui/window/exports/export_flow.h"
#include "use_cases/issues_case/shown_tables.h"

namespace vantorel {

struct WindowState;
struct Services;
struct IssuesPane;
struct ComparisonLinkContext;

inline constexpr std::string_view kNothingToExportMessage =
    "Nothing to export: no issues are linked to this comparison and none of its changes are in a group.";

// The issues the list shows, in the list's order: every one, or with "Hide
// closed" those whose status does not close them and those with a drift;
// none without a list.
std::vector<const Issue*> visible_issues(const IssuesPane& pane);

// The issue is about the comparison's document and one of its links, of
// either role, names the comparison's two versions.
bool issue_linked_to_comparison(const Issue& issue, const ComparisonLinkContext& context);

// The pane's "Export" menu: "Issues list (Word)…", "Issues list (Excel)…",
// a separator, "Response to comments (Word)…", "Response to comments
// (Excel)…"; each runs export_matter_issues.
std::vector<MenuEntryModel> issues_export_menu();

// The issues the pane shows, for the whole matter, in the layout; the format
// only shapes the suggested name ("{project} {title}.{docx|xlsx}"), the
// chosen path's extension decides what is written. Nothing without a
// project or an issues list.
void export_matter_issues(WindowState& view, const Services& services, TableLayout layout, TableFormat format);

// The document menu's "Export issues list…": the issues linked to the
// finished comparison, else its review's groups, else an information
// notice; "{stem}-issues.docx" suggested beside the revised document.
void export_comparison_issues(WindowState& view, const Services& services);

// The document menu's entry for it: on while a comparison is finished and
// the open project's issues list holds an issue.
void comparison_issues_menu(std::vector<MenuEntryModel>& menu, const WindowState& view);

// The table of the comparison's review groups that hold changes, one row per
// group; the document's name, and which side the revised version is, from
// the comparison's place in the open project when it has one.
IssueTable group_table(const WindowState& view);

// The save dialog for the table, then the table written by the background
// job; the target may not be one of `compared` nor a version of the project.
void save_issue_table_as(WindowState& view, const Services& services, IssueTable table, std::filesystem::path folder,
                         std::string name, std::vector<std::filesystem::path> compared);

// Writes the table as the path's extension says (.docx or .xlsx), atomically.
ExportOutcome issue_table_job(const IssueTable& table, const std::filesystem::path& target);

}  // namespace vantorel
