#pragma once
// issues: a project's issues updated, exported as a table and given their
// statuses. Every change goes through the issues list's save steps, which
// re-read the file just before their one change and write it whole.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "outputs/issue_table/table.h"
#include "records/issues/issue_edits.h"
#include "records/issues/issue_json.h"
#include "records/issues/issues_file.h"
#include "records/issues/links.h"
#include "records/project/project.h"
#include "support/base/result.h"

namespace vantorel {

// A change to an issue: its fields, the link to add or remove, and the
// drift to acknowledge. The program acknowledges the drift in the same write
// as the fields; the MCP server saves it on its own first.
struct IssueEdit {
    std::uint32_t number = 0;
    IssueUpdate update{};
    std::optional<LinkTarget> link{};
    bool unlink = false;
    bool acknowledge_drift = false;
};

// Whether a link changed. Errors: "issue #{n}'s clause has not changed since
// it was agreed" (acknowledging in the same write), those of the list.
Result<bool> update_issue(IssueList& list, const IssueEdit& edit);

// The issues kept by the filter written as a table.
struct IssuesExport {
    std::filesystem::path output{};
    TableLayout layout = TableLayout::Issues;
    std::size_t rows = 0;
};
Result<IssuesExport> export_issues(const IssueList& list, const Project& project, const IssueFilter& filter,
                                   TableLayout layout, const std::filesystem::path& output);

// The statuses to keep, each with whether it closes an issue (named among
// the closing ones, both trimmed, ASCII case ignored); and the status whose
// decisions the key-changes memo lists. Errors: ErrorKind::ClosedWithoutStatuses,
// ErrorKind::ClosedNotAStatus, an issue left on a status no longer named,
// those of the list.
struct StatusesEdit {
    std::vector<std::string> names{};
    std::vector<std::string> closed{};
    std::optional<std::string> decisions{};
};
Status edit_statuses(IssueList& list, const StatusesEdit& edit);

}  // namespace vantorel
