#pragma once
// issues: a project's issues listed, added, updated, removed, checked
// against the newest versions and exported as a table; the statuses of the
// list. Every change goes through the issues list's save steps, which
// re-read the file just before their one change and write it whole.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "issue_table/table.h"
#include "issues/drift.h"
#include "issues/issue_json.h"
#include "issues/issues_file.h"
#include "issues/links.h"
#include "issues/operations.h"
#include "operations/front_end.h"
#include "project/project.h"

namespace vantorel {

// "! #{id} [{status}] {topic or clause}: clause {drift}" and a line feed, for
// an issue with a drift; nothing otherwise.
std::string drift_line(const Issue& issue);

// What the carry-over of the issues to new versions flagged (drift lines),
// and its errors as warnings; a failed carry-over is the warning "could not
// check the issues: {error}".
Printout issue_check_text(const Result<CheckedIssues>& checked);

// The issue in a few lines: number, status, topic, place, priority, owner
// and response; when raised and closed; a drift; the positions and note;
// every link.
std::string issue_text(const Project& project, const IssueList& list, const Issue& issue);

// The check's account: the versions checked against, the issues in each
// outcome, the agreed issues whose clause changed, its errors as warnings.
Printout check_report_text(const Project& project, const IssueList& list, const CheckReport& report);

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

// The issue as JSON. Error: there is no such issue.
Result<nlohmann::ordered_json> issue_result_json(const Project& project, const IssueList& list, std::uint32_t number);

// The issues kept by the filter written as a table.
struct IssuesExport {
    std::filesystem::path output{};
    TableLayout layout = TableLayout::Issues;
    std::size_t rows = 0;
};
Result<IssuesExport> export_issues(const IssueList& list, const Project& project, const IssueFilter& filter,
                                   TableLayout layout, const std::filesystem::path& output);

// {"output", "layout", "rows"}.
nlohmann::ordered_json issues_export_json(const IssuesExport& exported);
// "Wrote {layout title} ({n} issues) to {path}".
std::string issues_export_text(const IssuesExport& exported);

// The statuses to keep, each with whether it closes an issue (named among
// the closing ones, both trimmed, ASCII case ignored); and the status whose
// decisions the key-changes memo lists. Errors: "name the statuses too:
// --closed marks which of them close an issue", "{name} is given with
// --closed but is not one of the statuses".
struct StatusesEdit {
    std::vector<std::string> names{};
    std::vector<std::string> closed{};
    std::optional<std::string> decisions{};
};
Status edit_statuses(IssueList& list, const StatusesEdit& edit);

// One line a status, with what it does.
std::string statuses_text(const IssueList& list);

}  // namespace vantorel
