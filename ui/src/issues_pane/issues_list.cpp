/*
 * Turns the project's issues into the plain values the issues tab draws. issues_tab_model filters
 * the list with visible_issues, then builds a row for each issue left, using the label and details
 * helpers. Whether an issue counts as closed is settled in one place, closes, which the filter,
 * the open count and the fading share, so the three cannot disagree.
 */
#include "issues_pane/issues_list.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "issues/operations.h"

namespace vantorel {

namespace {

// A status that is not in the project's list counts as not closing, so such an issue stays visible
// and is counted as open.
bool closes(const IssueList& list, const Issue& issue) {
    const IssueStatus* status = find_status(list, issue.status);
    return status && status->closed;
}

// No priority gives an empty word, which issue_row_details then leaves out.
const char* priority_word(const std::optional<IssuePriority>& priority) {
    if (!priority) return "";
    switch (*priority) {
    case IssuePriority::High: return "high";
    case IssuePriority::Medium: return "medium";
    case IssuePriority::Low: return "low";
    }
    return "";
}

}  // namespace

std::string issue_label(const Issue& issue) {
    return fmt::format("#{} {}", issue.id, issue.topic.empty() ? issue.clause : issue.topic);
}

// The pointers point into list.issues, so they hold only as long as that list lives and is not
// changed.
std::vector<const Issue*> visible_issues(const IssueList& list, bool hide_closed) {
    std::vector<const Issue*> shown;
    for (const Issue& issue : list.issues)
        if (!hide_closed || !closes(list, issue)) shown.push_back(&issue);
    return shown;
}

std::string issue_row_details(const Issue& issue, const Project& project) {
    std::vector<std::string> parts;
    // The issue names its document by folder; when no document of the project has that folder, the
    // name is simply missing from the line.
    if (!issue.document.empty())
        for (const Document& document : project.documents)
            if (document.folder == issue.document) {
                parts.push_back(document.name);
                break;
            }
    // An issue with clause "7.2", high priority and neither document nor owner gives "7.2 · high".
    for (const std::string& part : {issue.clause, std::string(priority_word(issue.priority)), issue.owner})
        if (!part.empty()) parts.push_back(part);
    return fmt::format("{}", fmt::join(parts, " \u00b7 "));
}

// Counts over the whole list, whatever hide_closed says, so the number can differ from the rows
// shown.
std::size_t open_issue_count(const std::optional<IssueList>& list) {
    if (!list) return 0;
    std::size_t open = 0;
    for (const Issue& issue : list->issues) open += closes(*list, issue) ? 0 : 1;
    return open;
}

IssuesTabModel issues_tab_model(const ProjectPaneState& pane) {
    IssuesTabModel model;
    const IssuesPane& issues = pane.issues_pane;
    // Both are dereferenced below, so either one missing ends here with readable still false.
    if (!issues.issues || !pane.project) {
        model.message = "The project's issues could not be read.";
        return model;
    }
    model.readable = true;
    const IssueList& list = *issues.issues;
    const std::vector<const Issue*> shown = visible_issues(list, issues.hide_closed);
    // A list with issues can come out empty only when hide_closed is on and each issue is closed,
    // hence the two separate messages.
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
        row.open = issues.open_issue_id == issue->id;
        row.changed = issue->drift.has_value();
        // A closed issue whose clause has drifted is not faded, so the change still stands out.
        row.faded = closes(list, *issue) && !row.changed;
        if (row.changed) row.changed_tooltip = "The clause changed since the issue was agreed";
        model.rows.push_back(std::move(row));
    }
    return model;
}

}  // namespace vantorel
