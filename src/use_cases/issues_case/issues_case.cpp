/*
 * Edits a project's issues and their statuses, and exports a filtered list as a table. The edits
 * are passed as functions to edit_issues, which runs them on a freshly read list, so they look
 * things up in `fresh` and not in the caller's `list`. An error returned from such a function
 * abandons that edit. The export changes no issue; it guards its target and then writes the table.
 */
#include "use_cases/issues_case/issues_case.h"

#include <utility>

#include <fmt/format.h>

#include "support/base/text_rules.h"
#include "use_cases/output_guard/output_guard.h"

namespace vantorel {
namespace {

// Makes " Agreed" and "agreed" the same status. Every status match in edit_statuses goes through
// this, so that the closing names, the new names and the issues' own statuses are compared by one
// rule.
bool same_status_name(std::string_view a, std::string_view b) {
    return equal_ignoring_ascii_case(trim_whitespace(a), trim_whitespace(b));
}

}  // namespace

Result<bool> update_issue(IssueList& list, const IssueEdit& edit) {
    // The drift acknowledged and the fields changed in one write, so that a
    // later failure saves neither.
    return edit_issues(list, [&](IssueList& fresh) -> Result<bool> {
        if (edit.acknowledge_drift) {
            auto issue = find_issue(fresh, edit.number);
            // The issue is looked up in the fresh list, where it may be gone even if the caller's
            // list still shows it.
            if (!issue) return fail(std::move(issue.error()));
            if (!accept_drift(**issue))
                return fail(fmt::format("issue #{}'s clause has not changed since it was agreed", edit.number));
        }
        return edit_issue(fresh, edit.number, edit.update, edit.link, edit.unlink);
    });
}

Result<IssuesExport> export_issues(const IssueList& list, const Project& project, const IssueFilter& filter,
                                   TableLayout layout, const std::filesystem::path& output) {
    // The issues file is listed as an input so that the export cannot be written over it. The
    // guard runs before the table is exported, as the export writes to `output`.
    auto kept = guard_outputs(
        OperationFiles{{{issues_path(project.path), "the issues file"}},
                       {{output, "the issues list", {OutputKind::WordDocument, OutputKind::Spreadsheet}}}},
        &project);
    if (!kept) return fail(std::move(kept.error()));
    VANTOREL_ASSIGN_OR_RETURN(auto table,
                              export_issue_table(list, project, filtered_issues(list, filter), layout, output));
    return IssuesExport{output, layout, table.rows.size()};
}

Status edit_statuses(IssueList& list, const StatusesEdit& edit) {
    // Both lists empty is allowed and leaves the statuses alone, so that the decisions status can
    // be changed by itself.
    if (edit.names.empty() && !edit.closed.empty())
        return fail(ErrorKind::ClosedWithoutStatuses, "the closing statuses are named without the statuses");
    if (!edit.names.empty()) {
        std::vector<std::pair<std::string, bool>> flags;
        // Each closing name must match one of the statuses; this is settled before any write, so a
        // misspelt name changes nothing.
        for (const std::string& entry : edit.closed) {
            bool found = false;
            for (const std::string& name : edit.names) found = found || same_status_name(entry, name);
            if (!found) {
                const std::string quoted = quoted_text(entry, true);
                return fail(ErrorKind::ClosedNotAStatus,
                            fmt::format("{} is marked as closing but is not one of the statuses", quoted), quoted);
            }
        }
        // The names "Open" and "Agreed" with " agreed" as closing give the flags Open false and
        // Agreed true. The name is kept as given in `names`, not as spelt in `closed`.
        for (const std::string& name : edit.names) {
            bool closes = false;
            for (const std::string& entry : edit.closed) closes = closes || same_status_name(entry, name);
            flags.emplace_back(name, closes);
        }
        // An issue left on a status the list no longer has would count as
        // neither open nor closed: refused, naming the issues.
        const auto set = [&](IssueList& fresh) -> Status {
            for (const Issue& issue : fresh.issues) {
                // An issue without a status is on none that could be dropped, so it passes.
                bool kept = issue.status.empty();
                for (const std::string& name : edit.names) kept = kept || same_status_name(issue.status, name);
                if (kept) continue;
                // The message gathers every issue on the same dropped status: #2 and #5 give
                // "issues #2, #5 have the status". An issue on another dropped status is not named
                // until this one is resolved.
                std::vector<std::string> numbers;
                for (const Issue& other : fresh.issues)
                    if (same_status_name(other.status, issue.status)) numbers.push_back(fmt::format("#{}", other.id));
                return fail(
                    fmt::format("{} {} {} the status {}, which is not one of the statuses; name it too, or change "
                                "{} status first",
                                numbers.size() == 1 ? "issue" : "issues", fmt::join(numbers, ", "),
                                numbers.size() == 1 ? "has" : "have", quoted_text(issue.status, true),
                                numbers.size() == 1 ? "its" : "their"));
            }
            return set_statuses(fresh, flags);
        };
        VANTOREL_TRY(edit_issues(list, set));
    }
    // This is a second edit, made after the statuses so that it works on the list that has them.
    // An error here returns with the new statuses already saved.
    if (edit.decisions) {
        const std::string_view text = *edit.decisions;
        if (Status saved = edit_issues(list, [&](IssueList& fresh) { return set_decision_status(fresh, text); });
            !saved)
            return fail(std::move(saved.error()));
    }
    return {};
}

}  // namespace vantorel
