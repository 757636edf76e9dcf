#pragma once
// The runner of the `project` subcommands: a negotiation's matter folder
// kept from the command line. Every branch reads the project file afresh;
// every edit re-reads it just before its one change and writes it back at
// once, so nothing is kept between runs but the files.
//
// The branches live in project_runner.cpp (set-up and listing),
// project_rounds_runner.cpp (compare, report, check, turn) and
// project_issues_runner.cpp (the issues).

#include <cstdint>
#include <filesystem>

#include "front_ends/cli/records.h"
#include "front_ends/runners/console.h"
#include "records/issues/issue_edits.h"
#include "support/base/result.h"
#include "use_cases/project_case/project_case.h"

namespace vantorel {

// Status 0 (or the status of the file runner a branch hands over to); a
// failure is returned unprinted.
Result<std::uint32_t> run_project_command(ProjectCommand command, Console& console);

// The issue fields as given; the priority, then the response, read into
// their values. The first that cannot be read is the error.
Result<IssueUpdate> issue_update_from_args(const IssueFieldArgs& fields);

// open_project, then each file its pick-up step took up as a version told
// on standard error ("Found {path} as {version}"), in text and JSON runs
// alike, so that standard output keeps its one JSON value.
Result<OpenedProject> open_told_project(const std::filesystem::path& path, bool check_issues, Console& console);

// The branches, one overload each.
Result<std::uint32_t> run_project(ProjectCommand::New& args, Console& console);
Result<std::uint32_t> run_project(ProjectCommand::Set& args, Console& console);
Result<std::uint32_t> run_project(ProjectCommand::AddDocument& args, Console& console);
Result<std::uint32_t> run_project(ProjectCommand::AddVersion& args, Console& console);
Result<std::uint32_t> run_project(ProjectCommand::List& args, Console& console);
Result<std::uint32_t> run_project(ProjectCompareArgs& args, Console& console);
Result<std::uint32_t> run_project(ProjectReportArgs& args, Console& console);
Result<std::uint32_t> run_project(ProjectCheckArgs& args, Console& console);
Result<std::uint32_t> run_project(ProjectTurnArgs& args, Console& console);
Result<std::uint32_t> run_project(IssuesArgs& args, Console& console);
Result<std::uint32_t> run_project(AddIssueArgs& args, Console& console);
Result<std::uint32_t> run_project(UpdateIssueArgs& args, Console& console);
Result<std::uint32_t> run_project(ProjectCommand::CheckIssues& args, Console& console);
Result<std::uint32_t> run_project(ProjectCommand::RemoveIssue& args, Console& console);
Result<std::uint32_t> run_project(ProjectCommand::IssueStatuses& args, Console& console);
Result<std::uint32_t> run_project(KeyChangesArgs& args, Console& console);

}  // namespace vantorel
