/*
 * Turns the matches of a `project` subcommand into its ProjectCommand record. Control enters at
 * project_command_from_matches, which takes out the chosen subcommand and picks a conversion by
 * its name; that conversion reads the fields through a FieldReader, and as_project wraps the
 * outcome in the variant. A usage error comes back along the same path in place of a record. No
 * state outlives a call, but within a conversion the reads must come before finish. Argument ids
 * use underscores (`our_party`), subcommand names hyphens (`add-version`).
 */
#include "front_ends/cli/convert.h"
#include "front_ends/cli/field_reader.h"

namespace vantorel {

using cli_detail::FieldReader;
using cli_detail::Path;

// Every field is read with maybe, so an argument that was not given stays none instead of turning
// into empty text. For an update this keeps "not given" apart from a given value.
UsageResult<IssueFieldArgs> issue_field_args_from_matches(ArgMatches& matches) {
    FieldReader r(matches);
    IssueFieldArgs record{
        .topic = r.maybe<std::string>("topic"),
        .clause = r.maybe<std::string>("clause"),
        .our_position = r.maybe<std::string>("our_position"),
        .their_position = r.maybe<std::string>("their_position"),
        .priority = r.maybe<std::string>("priority"),
        .owner = r.maybe<std::string>("owner"),
        .status = r.maybe<std::string>("status"),
        .note = r.maybe<std::string>("note"),
        .response = r.maybe<std::string>("response"),
        .raised = r.maybe<std::string>("raised"),
    };
    // The reads give plain field values and finish gives the UsageResult, so a conversion has to
    // end here; returning the record directly would bypass what finish reports.
    return r.finish(std::move(record));
}

// Only `role` must hold a value; even `from` and `to`, which key-changes demands, may be absent
// here. A filled `role` therefore does not show that a link was asked for.
UsageResult<IssueLinkArgs> issue_link_args_from_matches(ArgMatches& matches) {
    FieldReader r(matches);
    IssueLinkArgs record{
        .change = r.maybe<std::string>("change"),
        .group = r.maybe<std::string>("group"),
        .from = r.maybe<std::string>("from"),
        .to = r.maybe<std::string>("to"),
        .role = r.one<std::string>("role"),
    };
    return r.finish(std::move(record));
}

// group is handed the conversion function itself, so the issue and link fields are read by the
// same code as for update-issue. A new issue field added there reaches both commands.
UsageResult<AddIssueArgs> add_issue_args_from_matches(ArgMatches& matches) {
    FieldReader r(matches);
    AddIssueArgs record{
        .project = r.one<Path>("project"),
        .document = r.maybe<std::string>("document"),
        .issue_fields = r.group(issue_field_args_from_matches),
        .issue_link = r.group(issue_link_args_from_matches),
        .json = r.flag("json"),
    };
    return r.finish(std::move(record));
}

// Designated initializers must follow the declaration order of the record, and braces evaluate
// them left to right. Moving a field in UpdateIssueArgs means moving its read here too.
UsageResult<UpdateIssueArgs> update_issue_args_from_matches(ArgMatches& matches) {
    FieldReader r(matches);
    UpdateIssueArgs record{
        .project = r.one<Path>("project"),
        .id = r.one<std::uint32_t>("id"),
        .document = r.maybe<std::string>("document"),
        .issue_fields = r.group(issue_field_args_from_matches),
        .issue_link = r.group(issue_link_args_from_matches),
        .unlink = r.flag("unlink"),
        .acknowledge_drift = r.flag("acknowledge_drift"),
        .json = r.flag("json"),
    };
    return r.finish(std::move(record));
}

UsageResult<KeyChangesArgs> key_changes_args_from_matches(ArgMatches& matches) {
    FieldReader r(matches);
    KeyChangesArgs record{
        .project = r.one<Path>("project"),
        .document = r.one<std::string>("document"),
        .from = r.one<std::string>("from"),
        .to = r.one<std::string>("to"),
        .output = r.one<Path>("output"),
        .status = r.maybe<std::string>("status"),
        .json = r.flag("json"),
    };
    return r.finish(std::move(record));
}

namespace {

using Project = ProjectCommand;

// The variant picks its alternative from the type of Record: an UpdateIssueArgs gives a Project
// whose command holds UpdateIssueArgs. Each subcommand thus needs a record type of its own.
template <typename Record>
UsageResult<Project> as_project(UsageResult<Record> record) {
    // Has to precede the dereference below, which is undefined when the result holds an error.
    if (!record) return std::unexpected(std::move(record.error()));
    return Project{std::move(*record)};
}

// The records of the subcommands whose conversion the public interface does
// not name on its own.
UsageResult<Project> other_record(const std::string& name, ArgMatches& m) {
    FieldReader r(m);
    // The argument is built in full before this body runs, so all reads of a branch are done when
    // finish is called. Capturing by reference makes finish act on the same reader that did them.
    const auto done = [&](auto record) { return as_project(r.finish(std::move(record))); };
    if (name == "new") {
        return done(Project::New{
            .dir = r.one<Path>("dir"),
            .name = r.maybe<std::string>("name"),
            .our_party = r.maybe<std::string>("our_party"),
            .json = r.flag("json"),
        });
    }
    if (name == "set") {
        return done(Project::Set{
            .project = r.one<Path>("project"),
            .our_party = r.maybe<std::string>("our_party"),
        });
    }
    if (name == "add-document") {
        return done(Project::AddDocument{
            .project = r.one<Path>("project"),
            .name = r.maybe<std::string>("name"),
            .folder = r.maybe<Path>("folder"),
        });
    }
    if (name == "add-version") {
        // `party` and `ours` are read independently; this branch does not compare them.
        return done(Project::AddVersion{
            .project = r.one<Path>("project"),
            .document = r.one<std::string>("document"),
            .file = r.one<Path>("file"),
            .label = r.maybe<std::string>("label"),
            .party = r.maybe<std::string>("party"),
            .ours = r.flag("ours"),
            .date = r.maybe<std::string>("date"),
            .note = r.maybe<std::string>("note"),
        });
    }
    if (name == "list") {
        return done(Project::List{
            .project = r.one<Path>("project"),
            .json = r.flag("json"),
        });
    }
    if (name == "compare") {
        return done(ProjectCompareArgs{
            .project = r.one<Path>("project"),
            .document = r.one<std::string>("document"),
            .from = r.one<std::string>("from"),
            .to = r.one<std::string>("to"),
            .compare_output = r.group(compare_output_from_matches),
        });
    }
    if (name == "report") {
        // The output fields are read one by one, not through compare_output_from_matches, because
        // a report requires `pdf`, which is optional in CompareOutput, and has no `output` or
        // `against`.
        return done(ProjectReportArgs{
            .project = r.one<Path>("project"),
            .pdf = r.one<Path>("pdf"),
            .documents = r.all<std::string>("documents"),
            .title = r.maybe<std::string>("title"),
            .pdf_changes_only = r.flag("pdf_changes_only"),
            .pdf_no_comments = r.flag("pdf_no_comments"),
            .author = r.one<std::string>("author"),
            .date = r.maybe<std::string>("date"),
            .ignore_formatting = r.flag("ignore_formatting"),
            .json = r.flag("json"),
        });
    }
    if (name == "check") {
        // `against` is a single optional text here, while CompareOutput holds a list under the
        // same name.
        return done(ProjectCheckArgs{
            .project = r.one<Path>("project"),
            .document = r.one<std::string>("document"),
            .version = r.one<std::string>("version"),
            .against = r.maybe<std::string>("against"),
            .untracked_output = r.group(untracked_output_from_matches),
        });
    }
    if (name == "turn") {
        // Unlike in compare, `to` may be absent; it is passed on as none, with no default filled
        // in.
        return done(ProjectTurnArgs{
            .project = r.one<Path>("project"),
            .document = r.one<std::string>("document"),
            .from = r.one<std::string>("from"),
            .to = r.maybe<std::string>("to"),
            .turn_decisions = r.group(turn_decisions_from_matches),
            .no_review = r.flag("no_review"),
        });
    }
    if (name == "issues") {
        return done(IssuesArgs{
            .project = r.one<Path>("project"),
            .document = r.maybe<std::string>("document"),
            .status = r.maybe<std::string>("status"),
            .open = r.flag("open"),
            .closed = r.flag("closed"),
            .drifted = r.flag("drifted"),
            .json = r.flag("json"),
            .export_ = r.maybe<Path>("export"),
            .layout = r.one<std::string>("layout"),
        });
    }
    if (name == "check-issues") {
        return done(Project::CheckIssues{
            .project = r.one<Path>("project"),
            .json = r.flag("json"),
        });
    }
    if (name == "remove-issue") {
        return done(Project::RemoveIssue{
            .project = r.one<Path>("project"),
            .id = r.one<std::uint32_t>("id"),
        });
    }
    if (name == "issue-statuses") {
        // `closed` is a list of texts here but a flag for `issues`, so the kind of read depends on
        // the subcommand, not on the id alone.
        return done(Project::IssueStatuses{
            .project = r.one<Path>("project"),
            .names = r.all<std::string>("names"),
            .closed = r.all<std::string>("closed"),
            .decisions = r.maybe<std::string>("decisions"),
        });
    }
    // Reached when no branch above matched, so a new subcommand needs a branch here or in
    // project_command_from_matches, besides its place in the variant.
    return std::unexpected(invalid_subcommand(name));
}

}  // namespace

UsageResult<ProjectCommand> project_command_from_matches(ArgMatches matches) {
    std::optional<SubcommandMatches> chosen = take_subcommand(matches);
    if (!chosen) return std::unexpected(missing_subcommand());
    // Refers into `chosen`, which lives until the function returns, so the name stays valid while
    // the conversions work on chosen->matches.
    const std::string& name = chosen->name;
    // These three names must be caught before the fallback: other_record has no branch for them
    // and would answer `add-issue` with invalid_subcommand.
    if (name == "add-issue") return as_project(add_issue_args_from_matches(chosen->matches));
    if (name == "update-issue") return as_project(update_issue_args_from_matches(chosen->matches));
    if (name == "key-changes") return as_project(key_changes_args_from_matches(chosen->matches));
    return other_record(name, chosen->matches);
}

}  // namespace vantorel
