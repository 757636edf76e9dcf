#pragma once
// What the command line and the MCP server show of a project's issues: an
// issue, the carry-over's and the check's accounts, an export and the
// statuses.

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "front_ends/results/printout.h"
#include "records/issues/drift.h"
#include "records/issues/issues_file.h"
#include "records/project/project.h"
#include "support/base/result.h"
#include "use_cases/issues_case/issues_case.h"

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

// The issue as JSON. Error: there is no such issue.
Result<nlohmann::ordered_json> issue_result_json(const Project& project, const IssueList& list, std::uint32_t number);

// {"output", "layout", "rows"}.
nlohmann::ordered_json issues_export_json(const IssuesExport& exported);
// "Wrote {layout title} ({n} issues) to {path}".
std::string issues_export_text(const IssuesExport& exported);

// One line a status, with what it does.
std::string statuses_text(const IssueList& list);

}  // namespace vantorel
