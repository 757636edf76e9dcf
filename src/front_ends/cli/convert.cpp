/*
 * Turns the matches of a parsed command line into typed records, one per subcommand, and wraps the
 * chosen one in a Cli. cli_from_matches takes the subcommand and picks a converter by its name;
 * the converter reads its fields through a FieldReader and gives the record out through finish, so
 * a usage error can take the record's place. Option groups have converters of their own, which the
 * outer ones run through group. Fields are found by text names, so a misspelt one is not caught
 * when compiling.
 */
#include "front_ends/cli/convert.h"

#include "front_ends/cli/field_reader.h"

namespace vantorel {

using cli_detail::FieldReader;
using cli_detail::Path;

UsageResult<CompareOutput> compare_output_from_matches(ArgMatches& matches) {
    FieldReader r(matches);
    // The initializers run in the order written, which must also be the order the members are
    // declared in. In all the records here, one gives a plain value, maybe an optional, all a list
    // and flag a bool.
    CompareOutput record{
        .output = r.maybe<Path>("output"),
        .pdf = r.maybe<Path>("pdf"),
        .pdf_changes_only = r.flag("pdf_changes_only"),
        .pdf_no_comments = r.flag("pdf_no_comments"),
        .against = r.all<std::string>("against"),
        .author = r.one<std::string>("author"),
        .date = r.maybe<std::string>("date"),
        .ignore_formatting = r.flag("ignore_formatting"),
        .json = r.flag("json"),
    };
    // The record must leave through finish rather than be returned directly, since the reads above
    // hand back bare values and only this result can carry a usage error.
    return r.finish(std::move(record));
}

UsageResult<UntrackedOutput> untracked_output_from_matches(ArgMatches& matches) {
    FieldReader r(matches);
    UntrackedOutput record{
        .output = r.maybe<Path>("output"),
        .pdf = r.maybe<Path>("pdf"),
        .author = r.one<std::string>("author"),
        .ignore_formatting = r.flag("ignore_formatting"),
        .json = r.flag("json"),
    };
    return r.finish(std::move(record));
}

UsageResult<TurnDecisions> turn_decisions_from_matches(ArgMatches& matches) {
    FieldReader r(matches);
    TurnDecisions record{
        .decline = r.all<std::string>("decline"),
        .decline_all = r.flag("decline_all"),
        .accept = r.all<std::string>("accept"),
        .list = r.flag("list"),
        .json = r.flag("json"),
    };
    return r.finish(std::move(record));
}

// Uses no reader and returns the bare record, so unlike the other group converters it has no error
// to report through its return type.
CommentsStore comments_store_from_matches(ArgMatches& matches) {
    return {.comments_dir = take_one<Path>(matches, "comments_dir")};
}

namespace {

// Gives the bare converter the UsageResult return type of the other converters passed to group.
UsageResult<CommentsStore> comments_store_result(ArgMatches& matches) { return comments_store_from_matches(matches); }

UsageResult<CompareArgs> compare_args(ArgMatches& m) {
    FieldReader r(m);
    CompareArgs record{
        .original = r.one<Path>("original"),
        .revised = r.one<Path>("revised"),
        .compare_output = r.group(compare_output_from_matches),
    };
    return r.finish(std::move(record));
}

UsageResult<SanitizeArgs> sanitize_args(ArgMatches& m) {
    FieldReader r(m);
    SanitizeArgs record{
        .input = r.one<Path>("input"),
        .output = r.maybe<Path>("output"),
        .author = r.one<std::string>("author"),
        .accept_changes = r.flag("accept_changes"),
        .remove_comments = r.flag("remove_comments"),
        .json = r.flag("json"),
    };
    return r.finish(std::move(record));
}

UsageResult<UntrackedArgs> untracked_args(ArgMatches& m) {
    FieldReader r(m);
    UntrackedArgs record{
        .sent = r.one<Path>("sent"),
        .received = r.one<Path>("received"),
        .untracked_output = r.group(untracked_output_from_matches),
    };
    return r.finish(std::move(record));
}

UsageResult<TurnArgs> turn_args(ArgMatches& m) {
    FieldReader r(m);
    TurnArgs record{
        .sent = r.one<Path>("sent"),
        .received = r.one<Path>("received"),
        .output = r.maybe<Path>("output"),
        .turn_decisions = r.group(turn_decisions_from_matches),
        .ignore_formatting = r.flag("ignore_formatting"),
    };
    return r.finish(std::move(record));
}

UsageResult<CommentsCommand> comments_command(ArgMatches& matches) {
    std::optional<SubcommandMatches> chosen = take_subcommand(matches);
    if (!chosen) return std::unexpected(missing_subcommand());
    // Refers into chosen, as the reader does, so chosen must stay alive and in place until the
    // function returns.
    const std::string& name = chosen->name;
    FieldReader r(chosen->matches);
    // Shared ending of every branch below. The argument is built before the body runs, so all
    // fields have been read by the time finish is called. The record type differs by branch, hence
    // the generic parameter; an error is passed on and a good record becomes the matching
    // alternative of CommentsCommand.
    const auto wrap = [&](auto record) -> UsageResult<CommentsCommand> {
        UsageResult<decltype(record)> done = r.finish(std::move(record));
        if (!done) return std::unexpected(std::move(done.error()));
        return CommentsCommand{std::move(*done)};
    };
    if (name == "list") {
        return wrap(CommentsCommand::List{
            .document = r.one<Path>("document"),
            .all = r.flag("all"),
            .json = r.flag("json"),
            .comments_store = r.group(comments_store_result),
        });
    }
    if (name == "add") {
        return wrap(CommentsCommand::Add{
            .document = r.one<Path>("document"),
            .quote = r.one<std::string>("quote"),
            .near = r.maybe<std::string>("near"),
            .tags = r.all<std::string>("tags"),
            .author = r.maybe<std::string>("author"),
            .text = r.one<std::string>("text"),
            .comments_store = r.group(comments_store_result),
        });
    }
    if (name == "reply") {
        // The id is read as a 32-bit unsigned number, not as text, here and in the resolve and
        // remove branches.
        return wrap(CommentsCommand::Reply{
            .document = r.one<Path>("document"),
            .id = r.one<std::uint32_t>("id"),
            .text = r.one<std::string>("text"),
            .author = r.maybe<std::string>("author"),
            .resolve = r.flag("resolve"),
            .comments_store = r.group(comments_store_result),
        });
    }
    if (name == "resolve") {
        return wrap(CommentsCommand::Resolve{
            .document = r.one<Path>("document"),
            .id = r.one<std::uint32_t>("id"),
            .reopen = r.flag("reopen"),
            .author = r.maybe<std::string>("author"),
            .comments_store = r.group(comments_store_result),
        });
    }
    if (name == "remove") {
        return wrap(CommentsCommand::Remove{
            .document = r.one<Path>("document"),
            .id = r.one<std::uint32_t>("id"),
            .comments_store = r.group(comments_store_result),
        });
    }
    if (name == "export") {
        // Both output and markdown are optional, and this branch does not refuse a command that
        // gives neither.
        return wrap(CommentsCommand::Export{
            .document = r.one<Path>("document"),
            .output = r.maybe<Path>("output"),
            .markdown = r.maybe<Path>("markdown"),
            .all = r.flag("all"),
            .author = r.maybe<std::string>("author"),
            .comments_store = r.group(comments_store_result),
        });
    }
    if (name == "carry") {
        return wrap(CommentsCommand::Carry{
            .earlier = r.one<Path>("earlier"),
            .later = r.one<Path>("later"),
            .comments_store = r.group(comments_store_result),
        });
    }
    // Reached only when no name above matched, so a new subcommand needs its own branch before
    // this line.
    return std::unexpected(invalid_subcommand(name));
}

// Lets converters with different record types share one return type: an error moves across
// unchanged, and a record is moved into the Cli. For "compare", a UsageResult of CompareArgs
// becomes a UsageResult of Cli.
template <typename Record>
UsageResult<Cli> as_cli(UsageResult<Record> record) {
    if (!record) return std::unexpected(std::move(record.error()));
    return Cli{std::move(*record)};
}

}  // namespace

UsageResult<Cli> cli_from_matches(ArgMatches matches) {
    std::optional<SubcommandMatches> chosen = take_subcommand(matches);
    if (!chosen) return std::unexpected(missing_subcommand());
    const std::string& name = chosen->name;
    // A reference, so the converters work on the matches held in chosen. For "comments reply" the
    // name here is "comments", and comments_command takes "reply" from these inner matches.
    ArgMatches& m = chosen->matches;
    if (name == "compare") return as_cli(compare_args(m));
    if (name == "sanitize") return as_cli(sanitize_args(m));
    if (name == "untracked") return as_cli(untracked_args(m));
    if (name == "turn") return as_cli(turn_args(m));
    // This converter takes its matches as an rvalue, so m must not be read afterwards; name is a
    // separate member and is not touched by the move.
    if (name == "project") return as_cli(project_command_from_matches(std::move(m)));
    if (name == "comments") return as_cli(comments_command(m));
    // No fields are read for this one, so it needs neither a reader nor as_cli.
    if (name == "mcp") return Cli{Mcp{}};
    return std::unexpected(invalid_subcommand(name));
}

}  // namespace vantorel
