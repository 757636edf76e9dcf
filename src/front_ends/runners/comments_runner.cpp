/*
 * Runs the comments subcommands, one overload of run for each, chosen by the type held in the
 * parsed command. Except for carry, each first opens the document's comment store through
 * store_of, then makes one call on it and prints a line or a listing. Carry works on two documents
 * and finds a folder for each instead. Failures are returned for the caller to print; warnings and
 * notes go to the error stream, so standard output holds only the result.
 */
#include "front_ends/runners/comments_runner.h"

#include <fmt/format.h>

#include <utility>

#include "front_ends/results/comment_results.h"
#include "records/comment_store/comment_edits.h"
#include "support/base/file.h"
#include "use_cases/comments_case/comments_case.h"
#include "use_cases/compare_case/compare_case.h"

namespace vantorel {
namespace {

// The document's comments, the lookup's warnings told first: a project
// not believed leaves them in another folder than the user may expect.
template <typename Subcommand>
Result<DocumentComments> store_of(const Subcommand& subcommand, Console& console) {
    // Works for any subcommand that has a document and a comments_store. The warnings are printed
    // only when the store opened; otherwise the error alone is passed on.
    auto store = open_comment_store(subcommand.document, subcommand.comments_store.comments_dir);
    if (store)
        for (const std::string& warning : store->warnings) write_err(console, warning + "\n");
    return store;
}

Result<std::uint32_t> run(CommentsCommand::List& list, Console& console) {
    VANTOREL_ASSIGN_OR_RETURN(auto store, store_of(list, console));
    if (list.json)
        print_pretty_json(console, comments_json(store, list.all));
    else
        write_out(console, format_comment_list(store.file, path_file_name(list.document), list.all));
    return 0;
}

Result<std::uint32_t> run(CommentsCommand::Add& add, Console& console) {
    VANTOREL_ASSIGN_OR_RETURN(auto store, store_of(add, console));
    // The view points into the subcommand's own string, which outlives the call below, so nothing
    // is copied.
    std::optional<std::string_view> near;
    if (add.near) near = *add.near;
    // The anchor has to exist before the comment can be built, so when none is found the run ends
    // before add_comment is reached.
    VANTOREL_ASSIGN_OR_RETURN(auto anchor, add_text_comment(store, add.quote, near));
    auto id = add_comment(store, NewComment{std::move(anchor), add.text, add.tags, comment_author(add.author)});
    if (!id) return fail(std::move(id.error()));
    write_out(console, fmt::format("Comment {} added.\n", *id));
    return 0;
}

Result<std::uint32_t> run(CommentsCommand::Reply& reply, Console& console) {
    VANTOREL_ASSIGN_OR_RETURN(auto store, store_of(reply, console));
    const std::string author = comment_author(reply.author);
    // The id is looked up before replying so that this error passes through command_line_error,
    // which words refusals for the command line. An error of the reply itself is returned as it
    // came.
    if (auto found = require_comment(store.file, reply.id); !found)
        return fail(command_line_error(std::move(found.error())));
    if (Status replied = reply_to_comment(store, CommentReply{reply.id, reply.text, author, reply.resolve}); !replied)
        return fail(std::move(replied.error()));
    write_out(console, fmt::format("Replied to comment {}.\n", reply.id));
    return 0;
}

Result<std::uint32_t> run(CommentsCommand::Resolve& resolve, Console& console) {
    VANTOREL_ASSIGN_OR_RETURN(auto store, store_of(resolve, console));
    // One call serves both directions: the reopen flag decides whether the comment is closed or
    // opened again, and the printed line follows the same flag.
    VANTOREL_TRY(resolve_comment(store, resolve.id, resolve.reopen, comment_author(resolve.author)));
    write_out(console, fmt::format("Comment {} {}.\n", resolve.id, resolve.reopen ? "is open again" : "resolved"));
    return 0;
}

Result<std::uint32_t> run(CommentsCommand::Remove& remove, Console& console) {
    VANTOREL_ASSIGN_OR_RETURN(auto store, store_of(remove, console));
    VANTOREL_TRY(remove_comment(store, remove.id));
    write_out(console, fmt::format("Comment {} removed.\n", remove.id));
    return 0;
}

Result<std::uint32_t> run(CommentsCommand::Export& exported, Console& console) {
    VANTOREL_ASSIGN_OR_RETURN(auto store, store_of(exported, console));
    // The same request drives the export and the text about it, so the line printed describes the
    // options actually used.
    const CommentsExport request{exported.output, exported.markdown, comment_author(exported.author), exported.all};
    VANTOREL_ASSIGN_OR_RETURN(auto written, export_comments(store, request));
    write_out(console, comments_export_text(request, written));
    return 0;
}

Result<std::uint32_t> run(CommentsCommand::Carry& carry, Console& console) {
    // Both folder lookups add to one list, which is printed once both have succeeded. If either
    // lookup fails, its error is returned and the warnings gathered so far are not shown.
    std::vector<std::string> warnings;
    auto earlier_folder = carry_folder(carry.earlier, carry.comments_store.comments_dir, &warnings);
    if (!earlier_folder) return fail(command_line_error(std::move(earlier_folder.error())));
    auto later_folder = carry_folder(carry.later, carry.comments_store.comments_dir, &warnings);
    if (!later_folder) return fail(command_line_error(std::move(later_folder.error())));
    for (const std::string& warning : warnings) write_err(console, warning + "\n");
    VANTOREL_ASSIGN_OR_RETURN(auto report, carry_comments(carry.earlier, carry.later, *earlier_folder, *later_folder));
    // The report may be empty, and carry_text is given it either way; only a report that is there
    // can lead to the note below.
    write_out(console, carry_text(carry.earlier, report));
    if (report)
        if (std::optional<std::string> note =
                carried_elsewhere_note(*report, carry.earlier, carry.later, *earlier_folder, *later_folder))
            write_err(console, *note + "\n");
    return 0;
}

}  // namespace

// The command is taken by value because the overloads take their subcommand by mutable reference.
// A new alternative without an overload of run does not compile.
Result<std::uint32_t> run_comments(CommentsCommand command, Console& console) {
    return std::visit([&](auto& subcommand) { return run(subcommand, console); }, command.command);
}

}  // namespace vantorel
