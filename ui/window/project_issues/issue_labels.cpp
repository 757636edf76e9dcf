/*
 * Builds the short texts that name an issue in the window and counts the issues still open, from
 * the records alone.
 */
#include "ui/window/project_issues/issue_labels.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "records/issues/issue_edits.h"

namespace vantorel {

std::string issue_label(const Issue& issue) {
    return fmt::format("#{} {}", issue.id, issue.topic.empty() ? issue.clause : issue.topic);
}

std::string issue_row_details(const Issue& issue, const Project& project) {
    std::vector<std::string> parts;
    // Issues refer to a document by its folder, so the name is looked up; without a match that
    // part is left out.
    if (!issue.document.empty())
        for (const Document& document : project.documents)
            if (document.folder == issue.document) {
                parts.push_back(document.name);
                break;
            }
    const std::string priority = issue.priority ? std::string(priority_text(*issue.priority)) : std::string();
    // The clause "4.2" and the owner "Legal" without a priority give "4.2 · Legal".
    for (const std::string& part : {issue.clause, priority, issue.owner})
        if (!part.empty()) parts.push_back(part);
    return fmt::format("{}", fmt::join(parts, " \u00b7 "));
}

std::size_t open_issue_count(const std::optional<IssueList>& list) {
    if (!list) return 0;
    std::size_t open = 0;
    for (const Issue& issue : list->issues) open += status_closes(*list, issue.status) ? 0 : 1;
    return open;
}

}  // namespace vantorel
