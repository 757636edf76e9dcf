#pragma once
// The parser's matches turned into the records of the chosen subcommand.
// Fields are taken in record order; the first that finds no value ends the
// conversion with its error and no record. With the definition these records
// are built from, none of the errors can be reached by any command line: the
// parser refuses first. They guard the agreement of the two.

#include "front_ends/cli/matches.h"
#include "front_ends/cli/records.h"

namespace vantorel {

UsageResult<Cli> cli_from_matches(ArgMatches matches);

// Group records, filled from the matches of the subcommand that includes them.
UsageResult<CompareOutput> compare_output_from_matches(ArgMatches& matches);
UsageResult<UntrackedOutput> untracked_output_from_matches(ArgMatches& matches);
UsageResult<TurnDecisions> turn_decisions_from_matches(ArgMatches& matches);
CommentsStore comments_store_from_matches(ArgMatches& matches);

// Takes the matches of `project` itself (its chosen subcommand inside).
UsageResult<ProjectCommand> project_command_from_matches(ArgMatches matches);
UsageResult<AddIssueArgs> add_issue_args_from_matches(ArgMatches& matches);
UsageResult<UpdateIssueArgs> update_issue_args_from_matches(ArgMatches& matches);
UsageResult<KeyChangesArgs> key_changes_args_from_matches(ArgMatches& matches);
UsageResult<IssueFieldArgs> issue_field_args_from_matches(ArgMatches& matches);
UsageResult<IssueLinkArgs> issue_link_args_from_matches(ArgMatches& matches);

}  // namespace vantorel
