#include "ui/features/issues_pane/issues_export.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "document/change_sites/change_sites.h"
#include "document/display/model.h"
#include "document/view/changes.h"
#include "outputs/key_changes/memo.h"
#include "records/issues/issue_json.h"
#include "records/issues/operations.h"
#include "records/project/versions.h"
#include "records/review/review.h"
#include "support/base/text_rules.h"
#include "ui/window/compare_window/services.h"
#include "ui/window/compare_window/window_state.h"
#include "ui/window/project_issues/project_issues.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

std::string_view format_word(TableFormat format) { return format == TableFormat::Docx ? "Word" : "Excel"; }
std::string_view format_extension(TableFormat format) { return format == TableFormat::Docx ? "docx" : "xlsx"; }

bool comparison_with_view(const WindowState& view) {
    return view.comparison.kind == ComparisonState::Kind::Done && view.comparison.done && view.preview;
}

// The wording of the changes on one side: each change's paragraph (each
// paragraph of its row) as it reads there, a line apiece.
std::string side_wording(const std::vector<BlockChange>& changes, const std::vector<std::size_t>& indices,
                         TextSide side) {
    std::string out;
    for (std::size_t index : indices) {
        if (index >= changes.size()) continue;
        for (const DisplayParagraph* paragraph : change_paragraphs(changes[index].target)) {
            const std::string text = side_text(*paragraph, side);
            if (text.empty()) continue;
            if (!out.empty()) out += '\n';
            out += text;
        }
    }
    return out;
}

// The clause labels of the changes, each once, in the changes' order.
std::string clause_labels(const DisplayDocument& preview, const std::vector<std::size_t>& indices) {
    std::vector<std::string> labels;
    for (std::size_t index : indices) {
        const std::optional<ChangeSite> site = locate_change(preview, index);
        if (!site || site->clause.empty()) continue;
        if (std::find(labels.begin(), labels.end(), site->clause) == labels.end()) labels.push_back(site->clause);
    }
    std::string out;
    for (const std::string& label : labels) out += (out.empty() ? "" : "; ") + label;
    return out;
}

}  // namespace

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

bool issue_linked_to_comparison(const Issue& issue, const ComparisonLinkContext& context) {
    if (issue.document != context.document) return false;
    return std::any_of(issue.links.begin(), issue.links.end(), [&](const Link& link) {
        return link.original == context.original && link.revised == context.revised;
    });
}

std::vector<MenuEntryModel> issues_export_menu() {
    std::vector<MenuEntryModel> entries;
    for (TableLayout layout : {TableLayout::Issues, TableLayout::Comments}) {
        if (!entries.empty()) entries.push_back(menu_separator_entry());
        for (TableFormat format : {TableFormat::Docx, TableFormat::Xlsx})
            entries.push_back(menu_item_entry(fmt::format("{} ({})\u2026", layout_title(layout), format_word(format)),
                                              "", true, [layout, format](WindowState& view, const Services& services) {
                                                  export_matter_issues(view, services, layout, format);
                                              }));
    }
    return entries;
}

void export_matter_issues(WindowState& view, const Services& services, TableLayout layout, TableFormat format) {
    const ProjectPaneState& pane = view.project_pane;
    if (!pane.project || !pane.issues_pane.issues) return;
    const Project& project = *pane.project;
    IssueTable table = build_issue_table(*pane.issues_pane.issues, &project, visible_issues(pane.issues_pane), layout);
    save_issue_table_as(view, services, std::move(table), project_start_folder(project),
                        fmt::format("{} {}.{}", project.name, layout_title(layout), format_extension(format)), {});
}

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
    const std::optional<ComparisonLinkContext> context = comparison_link_context(view);
    if (context && pane.project && pane.issues_pane.issues) {
        const IssueList& list = *pane.issues_pane.issues;
        std::vector<const Issue*> linked;
        for (const Issue& issue : list.issues)
            if (issue_linked_to_comparison(issue, *context)) linked.push_back(&issue);
        if (!linked.empty()) {
            save_issue_table_as(view, services, build_issue_table(list, &*pane.project, linked, TableLayout::Issues),
                                folder, name, compared);
            return;
        }
    }
    if (groups_with_changes(view.review_state.review).empty()) {
        notify(services, kit::NotificationKind::Info, std::string(kNothingToExportMessage));
        return;
    }
    save_issue_table_as(view, services, group_table(view), folder, name, compared);
}

IssueTable group_table(const WindowState& view) {
    IssueTable table;
    table.title = std::string(layout_title(TableLayout::Issues));
    table.layout = TableLayout::Issues;
    if (!comparison_with_view(view)) return table;
    const CompareRequest& request = view.comparison.done->request;
    const std::optional<Project>& project = view.project_pane.project;
    const std::optional<ComparisonLinkContext> context = comparison_link_context(view);
    std::string document = export_stem(request.revised);
    bool from_other_side = false;
    if (context && project) {
        const Document& found = project->documents[context->document_index];
        document = found.name;
        for (std::size_t v = 0; v < found.versions.size(); ++v)
            if (found.versions[v].file == context->revised) {
                from_other_side = is_from_other_side(*project, context->document_index, v);
                break;
            }
    }
    table.subtitle = dated_subtitle(document, std::nullopt);
    const DisplayDocument& preview = *view.preview;
    const std::vector<BlockChange> changes = changed_blocks(preview.stories);
    std::uint32_t number = 0;
    for (const GroupChanges& group : groups_with_changes(view.review_state.review)) {
        IssueRow row;
        row.id = ++number;
        const std::string original = side_wording(changes, group.changes, TextSide::Original);
        const std::string revised = side_wording(changes, group.changes, TextSide::Revised);
        row.text(TableColumn::Number) = std::to_string(number);
        row.text(TableColumn::Document) = document;
        row.text(TableColumn::Clause) = clause_labels(preview, group.changes);
        row.text(TableColumn::Topic) = group.group.title;
        row.text(TableColumn::TheirPosition) = from_other_side ? revised : original;
        row.text(TableColumn::OurPosition) = from_other_side ? original : revised;
        row.text(TableColumn::Response) = trim_whitespace(group.group.rationale);
        table.rows.push_back(std::move(row));
    }
    return table;
}

void save_issue_table_as(WindowState& view, const Services& services, IssueTable table, fs::path folder,
                         std::string name, std::vector<fs::path> compared) {
    ExportPlan plan;
    // Its notice names the table by its layout's title.
    plan.task = table.layout == TableLayout::Comments ? FileTask::ResponseToComments : FileTask::IssuesList;
    plan.folder = std::move(folder);
    plan.name = suggested_file_name(name);
    plan.compared = std::move(compared);
    plan.project = view.project_pane.project;
    start_export(view, services, std::move(plan),
                 [table = std::move(table)](const fs::path& target) { return issue_table_job(table, target); });
}

ExportOutcome issue_table_job(const IssueTable& table, const fs::path& target) {
    if (Status written = write_issue_table(table, target); !written) return {written.error().to_string(), {}};
    return {};
}

}  // namespace vantorel
