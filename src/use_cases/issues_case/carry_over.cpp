/*
 * Follows the clauses of a project's issues from the version each is anchored to into the newest
 * version of its document. Outcomes are gathered from all the comparisons first and then applied
 * to the list in a single call. A comparison that fails leaves a message in the report and its
 * issues are passed over, while a failure to load or apply is returned as an error.
 */
#include "use_cases/issues_case/carry_over.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "records/issues/issue_edits.h"
#include "records/project/versions.h"
#include "use_cases/version_comparison_case/version_comparison_case.h"

namespace vantorel {

Result<CheckReport> refresh_issues(const Project& project, IssueList& list) {
    CheckReport report;
    std::vector<ClauseCheck> checks;
    // One check covers a group of issues with the same document and anchored version, so its
    // comparison is opened once for all of them.
    for (const IssueCheck& check : issue_checks(project, list)) {
        auto comparison = open_comparison(project, check.document, check.anchored, check.newest);
        if (!comparison) {
            report.errors.push_back(fmt::format(
                "could not compare {} with {}: {}", version_display_name(project, check.document, check.anchored),
                version_display_name(project, check.document, check.newest), comparison.error().to_string()));
            continue;
        }
        const CheckedVersion checked{project.documents[check.document].folder,
                                     project.documents[check.document].versions[check.newest].file};
        // Checks can share a newest version: issues anchored to versions 1 and 2 of a document
        // whose newest is 3 need two comparisons but give one entry here.
        if (std::find(report.checked_against.begin(), report.checked_against.end(), checked) ==
            report.checked_against.end())
            report.checked_against.push_back(checked);
        for (std::uint32_t number : check.issues) {
            // The list is not edited until all checks are gathered, so the numbers still name
            // issues in it; `value()` would throw otherwise.
            const Issue& issue = *find_issue(std::as_const(list), number).value();
            checks.push_back(
                {number, check.document, check.newest, follow_clause(*comparison, issue.context, issue.clause)});
        }
    }
    // With nothing followed there is nothing to apply, but the report may still carry comparison
    // errors.
    if (checks.empty()) return report;
    if (Status applied = apply_clause_checks(project, list, checks, report); !applied)
        return std::unexpected(std::move(applied.error()));
    return report;
}

Result<CheckedIssues> load_checked_issues(const Project& project) {
    auto list = load_issues(issues_path(project.path));
    if (!list) return std::unexpected(std::move(list.error()));
    CheckedIssues out{std::move(*list), {}};
    if (out.list.issues.empty()) return out;
    auto report = refresh_issues(project, out.list);
    if (!report) return std::unexpected(std::move(report.error()));
    out.report = std::move(*report);
    return out;
}

}  // namespace vantorel
