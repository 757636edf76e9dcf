/*
 * Gathers issues from the window's state into a table and passes it on to be saved as a Word or
 * Excel file. One route starts from the pane's menu and takes the rows the list shows; the other
 * starts from the document menu and takes what belongs to the finished comparison. Both build the
 * table first, work out a folder and a name, and meet in the function that fills the export plan.
 * That plan carries the table along with it, so the writing step needs nothing more than a target
 * path.
 */
#include "ui/features/issues_pane/issues_export.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "records/issues/issue_edits.h"
#include "records/issues/issue_json.h"
#include "records/project/versions.h"
#include "records/review/review.h"
#include "ui/window/compare_window/services.h"
#include "ui/window/compare_window/window_state.h"
#include "ui/window/project_issues/project_issues.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

std::string_view format_word(TableFormat format) { return format == TableFormat::Docx ? "Word" : "Excel"; }
std::string_view format_extension(TableFormat format) { return format == TableFormat::Docx ? "docx" : "xlsx"; }

// The kind alone is not enough: callers go on to dereference both `done` and `preview`, so all
// three are tested here before either is touched.
bool comparison_with_view(const WindowState& view) {
    return view.comparison.kind == ComparisonState::Kind::Done && view.comparison.done && view.preview;
}

// The finished comparison's review with the document's name, and whether
// the revised version is the other side's, from the comparison's place in
// the open project when it has one; nothing without a comparison's view.
ShownGroups shown_groups(const WindowState& view) {
    if (!comparison_with_view(view)) return {};
    const CompareRequest& request = view.comparison.done->request;
    const std::optional<Project>& project = view.project_pane.project;
    const std::optional<ComparisonLinkContext> context = comparison_link_context(view);
    // The first two fields are addresses inside the view, so the result has to be used before the
    // preview or the review is replaced. The file's stem and `false` stand until the project gives
    // better values.
    ShownGroups groups{&*view.preview, &view.review_state.review, export_stem(request.revised), false};
    if (context && project) {
        const Document& found = project->documents[context->document_index];
        groups.document = found.name;
        // The version is found by its file path, because its position `v` is what
        // is_from_other_side asks for. When no version has that path, the side stays `false` while
        // the document's name is already the project's.
        for (std::size_t v = 0; v < found.versions.size(); ++v)
            if (found.versions[v].file == context->revised) {
                groups.from_other_side = is_from_other_side(*project, context->document_index, v);
                break;
            }
    }
    return groups;
}

}  // namespace

// The pointers own nothing: use them before the issues list is edited or reloaded.
std::vector<const Issue*> visible_issues(const IssuesPane& pane) {
    if (!pane.issues) return {};
    std::vector<const Issue*> shown = filtered_issues(*pane.issues, {});
    // A closed issue whose clause drifted stays: the drift warning points to it.
    if (pane.hide_closed)
        std::erase_if(shown, [&](const Issue* issue) {
            return status_closes(*pane.issues, issue->status) && !issue->drift.has_value();
        });
    return shown;
}

// The pair is made from the same three fields that export_comparison_issues uses, so both mean the
// same comparison when they speak of a link.
bool issue_linked_to_comparison(const Issue& issue, const ComparisonLinkContext& context) {
    return linked_to_pair(issue, ComparedPair{context.document, context.original, context.revised});
}

std::vector<MenuEntryModel> issues_export_menu() {
    std::vector<MenuEntryModel> entries;
    for (const TableLayoutTitle& kind : issue_table_layouts()) {
        // The separator goes in front of a layout unless it is the first, so none trails at the
        // end: two layouts give 2 + 1 + 2 = 5 entries.
        if (!entries.empty()) entries.push_back(menu_separator_entry());
        // Layout and format are captured by value, since the entry is run long after these loops
        // have ended.
        for (TableFormat format : {TableFormat::Docx, TableFormat::Xlsx})
            entries.push_back(
                menu_item_entry(fmt::format("{} ({})\u2026", kind.title, format_word(format)), "", true,
                                [layout = kind.layout, format](WindowState& view, const Services& services) {
                                    export_matter_issues(view, services, layout, format);
                                }));
    }
    return entries;
}

void export_matter_issues(WindowState& view, const Services& services, TableLayout layout, TableFormat format) {
    const ProjectPaneState& pane = view.project_pane;
    if (!pane.project || !pane.issues_pane.issues) return;
    const Project& project = *pane.project;
    IssueTable table = shown_issues_table(*pane.issues_pane.issues, project, visible_issues(pane.issues_pane), layout);
    // A project "Harbour lease" and a table titled "Issues list" give "Harbour lease Issues
    // list.docx" for Word.
    std::string name = fmt::format("{} {}.{}", project.name, table.title, format_extension(format));
    // The last argument is empty because no pair of compared files belongs to an export of the
    // whole matter.
    save_issue_table_as(view, services, std::move(table), project_start_folder(project), std::move(name), {});
}

// The entry is added in either case and just its enabled flag varies, so the menu keeps its shape.
void comparison_issues_menu(std::vector<MenuEntryModel>& menu, const WindowState& view) {
    const bool held = view.comparison.kind == ComparisonState::Kind::Done && view.comparison.done;
    const std::optional<IssueList>& issues = view.project_pane.issues_pane.issues;
    // Without linked issues it writes the review's groups; without any issue it is off.
    menu.push_back(menu_item_entry("Export issues list\u2026", "icons/file-text.svg",
                                   held && view.project_pane.project && issues && !issues->issues.empty(),
                                   export_comparison_issues));
}

void export_comparison_issues(WindowState& view, const Services& services) {
    if (!comparison_with_view(view)) return;
    const CompareRequest& request = view.comparison.done->request;
    const std::vector<fs::path> compared{request.original, request.revised};
    const fs::path folder = export_start_folder(request.revised);
    const std::string name = export_stem(request.revised) + "-issues.docx";
    const ProjectPaneState& pane = view.project_pane;
    // Stays empty when the comparison has no place in the open project; the table is still asked
    // for, as the review's groups can fill it.
    std::optional<ComparedPair> pair;
    if (const std::optional<ComparisonLinkContext> context = comparison_link_context(view))
        pair = ComparedPair{context->document, context->original, context->revised};
    std::optional<IssueTable> table =
        comparison_issues_table(pane.issues_pane.issues ? &*pane.issues_pane.issues : nullptr,
                                pane.project ? &*pane.project : nullptr, pair, shown_groups(view));
    // Tested before the save dialog, so the user is not asked for a file that would have no rows.
    if (!table) {
        notify(services, kit::NotificationKind::Info, std::string(kNothingToExportMessage));
        return;
    }
    save_issue_table_as(view, services, std::move(*table), folder, name, compared);
}

IssueTable group_table(const WindowState& view) { return review_groups_table(shown_groups(view)); }

void save_issue_table_as(WindowState& view, const Services& services, IssueTable table, fs::path folder,
                         std::string name, std::vector<fs::path> compared) {
    ExportPlan plan;
    // Its notice names the table by its layout's title.
    plan.task = table.layout == TableLayout::Comments ? FileTask::ResponseToComments : FileTask::IssuesList;
    plan.folder = std::move(folder);
    plan.name = suggested_file_name(name);
    plan.compared = std::move(compared);
    plan.project = view.project_pane.project;
    // The table moves into the job, which therefore reads nothing from the view: issues edited
    // while the dialog is open do not change what is written.
    start_export(view, services, std::move(plan),
                 [table = std::move(table)](const fs::path& target) { return issue_table_job(table, target); });
}

// A default outcome means success; a failed write puts the error's text in the first field.
ExportOutcome issue_table_job(const IssueTable& table, const fs::path& target) {
    if (Status written = write_shown_table(table, target); !written) return {written.error().to_string(), {}};
    return {};
}

}  // namespace vantorel
