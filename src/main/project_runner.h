#pragma once
// The runner of the `project` subcommands: a negotiation's matter folder
// kept from the command line. Every branch reads the project file afresh;
// every edit re-reads it just before its one change and writes it back at
// once, so nothing is kept between runs but the files.
//
// What the branches share is declared here; the branches themselves live
// in project_runner.cpp (set-up and listing), project_rounds_runner.cpp
// (compare, report, check, turn) and project_issues_runner.cpp (the issues).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "cli/records.h"
#include "issues/issues_file.h"
#include "issues/operations.h"
#include "main/console.h"
#include "project/documents.h"
#include "project/project.h"

namespace vantorel {

// Status 0 (or the status of the file runner a branch hands over to); a
// failure is returned unprinted.
Result<std::uint32_t> run_project_command(ProjectCommand command, Console& console);

// Carries the project's issues over to the newest versions and prints the
// issues this check flagged; a failure is only a warning.
void check_issues_and_warn(const Project& project, Console& console);

// The same carry-over, for the JSON roads: its outcome, error included, is dropped.
void check_issues_silently(const Project& project);

// "! #{id} [{status}] {topic or clause}: clause {drift}" for an issue with a drift.
void print_drift_line(const Issue& issue, Console& console);

// The project's documents and versions, one line each.
void print_project(const Project& project, Console& console);

// The issue fields as given; the priority, then the response, read into
// their values. The first that cannot be read is the error.
Result<IssueUpdate> issue_update_from_args(const IssueFieldArgs& fields);

// The branches of the other two files.
Result<std::uint32_t> run_project_compare(ProjectCompareArgs args, Console& console);
Result<std::uint32_t> run_project_report(ProjectReportArgs args, Console& console);
Result<std::uint32_t> run_project_check(ProjectCheckArgs args, Console& console);
Result<std::uint32_t> run_project_turn(ProjectTurnArgs args, Console& console);
Result<std::uint32_t> run_project_issues(IssuesArgs args, Console& console);
Result<std::uint32_t> run_add_issue(AddIssueArgs args, Console& console);
Result<std::uint32_t> run_update_issue(UpdateIssueArgs args, Console& console);
Result<std::uint32_t> run_check_issues(ProjectCommand::CheckIssues args, Console& console);
Result<std::uint32_t> run_remove_issue(ProjectCommand::RemoveIssue args, Console& console);
Result<std::uint32_t> run_issue_statuses(ProjectCommand::IssueStatuses args, Console& console);
Result<std::uint32_t> run_key_changes(KeyChangesArgs args, Console& console);

}  // namespace vantorel
