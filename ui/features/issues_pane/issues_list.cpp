/*
 * Translates between the project's state and the issues tab: one function copies the state into a
 * plain model to draw, the other two turn ids coming back from the tab into operations or menu
 * entries. The ids are the object names of the tab's widgets, so a name changed on one side must
 * change on the other. The number beside an id is an issue's id or a link's index, depending on
 * the id.
 */
#include "ui/features/issues_pane/issues_list.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <utility>

#include "records/issues/issue_edits.h"
#include "ui/features/issues_pane/issues_export.h"
#include "ui/window/compare_window/window_state.h"
#include "ui/window/project_issues/issue_operations.h"
#include "ui/window/project_issues/project_issues.h"

namespace vantorel {

IssuesTabModel issues_tab_model(const ProjectPaneState& pane) {
    IssuesTabModel model;
    const IssuesPane& issues = pane.issues_pane;
    // Returning here leaves `readable` false, which hides the toolbar and the editor and leaves
    // just the message.
    if (!issues.issues || !pane.project) {
        model.message = "The project's issues could not be read.";
        return model;
    }
    model.readable = true;
    const IssueList& list = *issues.issues;
    const std::vector<const Issue*> shown = visible_issues(issues);
    // The whole list is tested before the shown one, since an empty list would leave both empty
    // and deserves the first message.
    if (list.issues.empty())
        model.message =
            "No issues yet. Raise one from a change with the Issue button under the comparison, or add one "
            "here.";
    else if (shown.empty())
        model.message = "Every issue is closed.";
    for (const Issue* issue : shown) {
        IssueRowModel row;
        row.id = fmt::format("issue-row-{}", issue->id);
        row.issue = issue->id;
        row.label = issue_label(*issue);
        row.details = issue_row_details(*issue, *pane.project);
        row.status = issue->status;
        row.high = issue->priority == IssuePriority::High;
        // With no issue open the optional is empty and equals no id, so no row is marked.
        row.open = issues.open_issue_id == issue->id;
        row.changed = issue->drift.has_value();
        // `changed` has to be set first: a closed issue whose clause drifted keeps its full colour
        // beside its tag.
        row.faded = status_closes(list, issue->status) && !row.changed;
        if (row.changed) row.changed_tooltip = "The clause changed since the issue was agreed";
        model.rows.push_back(std::move(row));
    }
    model.toolbar.hide_closed = issues.hide_closed;
    // Judged by the whole list, so hiding closed issues does not turn the button off.
    model.toolbar.export_enabled = !list.issues.empty();
    model.toolbar.export_tooltip =
        "Write the issues listed here as a table to send: one row per issue, with the clause, both positions and "
        "the response";
    model.details = issue_details_model(issues, pane.project->documents);
    return model;
}

void issues_tab_button(WindowState& view, const Services& services, const std::string& id, std::uint32_t number) {
    if (id == "issues-hide-closed") toggle_hide_closed(view, services);
    if (id == "issues-new") new_issue(view, services);
    if (id == "issue-row") toggle_open_issue(view, services, number);
    if (id == "issue-details-close") close_issue_details(view, services);
    if (id == "issue-drift-reopen") reopen_issue(view, services, number);
    if (id == "issue-drift-accept") accept_issue_drift(view, services, number);
    // Here the number is a link's index, so the issue it belongs to is read from the pane; with
    // none open the click does nothing.
    if (id == "issue-link")
        if (const std::optional<std::uint32_t> open = view.project_pane.issues_pane.open_issue_id)
            open_issue_link(view, services, *open, number);
}

std::vector<MenuEntryModel> issues_tab_menu(const WindowState& view, const std::string& id, std::uint32_t number) {
    // Answered before the lookup, because this menu concerns no single issue and is asked for with
    // number 0.
    if (id == "issues-export") return issues_export_menu();
    const ProjectPaneState& pane = view.project_pane;
    const std::optional<IssueList>& list = pane.issues_pane.issues;
    if (!list || !pane.project) return {};
    const auto found = std::find_if(list->issues.begin(), list->issues.end(),
                                    [number](const Issue& issue) { return issue.id == number; });
    // An issue that has left the list since the tab was drawn gives no entries, and the tab then
    // opens no popup.
    if (found == list->issues.end()) return {};
    if (id == "issue-status") return issue_status_menu(*list, *found);
    if (id == "issue-priority") return issue_priority_menu(*found);
    if (id == "issue-response") return issue_response_menu(*found);
    if (id == "issue-document") return issue_document_menu(issue_document_choices(pane.project->documents), *found);
    if (id == "issue-actions") return issue_actions_menu(*found);
    return {};
}

}  // namespace vantorel
