/*
 * Gathers links in two passes, the change's own and then its group's, so an issue linked both ways
 * keeps the role of its direct link.
 */
#include "use_cases/memo_case/change_links.h"

#include <algorithm>

namespace vantorel {

std::vector<ChangeIssueLink> issues_linked_to_shown_change(const MemoIssues& issues, std::string_view fingerprint,
                                                           std::optional<std::uint32_t> group) {
    std::vector<ChangeIssueLink> found;
    if (!issues.list) return found;
    // The returned pointers lead into this vector, so they are good only while it stands
    // unmodified.
    const std::vector<Issue>& list = issues.list->issues;
    for (const auto& [issue, role] :
         issues_linked_to_change(list, issues.document, issues.original, issues.revised, fingerprint))
        found.push_back({issue, role, false});
    if (!group) return found;
    for (const auto& [issue, role] :
         issues_linked_to_group(list, issues.document, issues.original, issues.revised, *group)) {
        // If issue 7 came from the first pass, its group link is dropped here; repeats within the
        // group pass go the same way.
        const bool listed = std::any_of(found.begin(), found.end(),
                                        [id = issue->id](const ChangeIssueLink& link) { return link.issue->id == id; });
        if (!listed) found.push_back({issue, role, true});
    }
    return found;
}

}  // namespace vantorel
