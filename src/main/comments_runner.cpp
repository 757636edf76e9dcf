/*
 * Carries out one comment subcommand on a document: listing, adding, replying, resolving,
 * removing, exporting or carrying comments to a later document. `run_comments` dispatches on the
 * variant, and overload resolution picks the matching `run`. Apart from carry, each `run` opens
 * the document's store into a local, works on it and prints the outcome; those that change
 * comments must call `save_comment_store` before reporting success. Carry instead works out one
 * folder per document and leaves the rest to `carry_comments`. Success yields 0, while failures go
 * back to the caller as errors and are not printed here.
 */
#include "main/comments_runner.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <type_traits>
#include <utility>

#include "base/file.h"
#include "base/text.h"
#include "base/utf8.h"
#include "comment_view/carry.h"
#include "comment_view/export.h"
#include "comment_view/listings.h"
#include "comment_view/operations.h"
#include "comment_view/store.h"
#include "entry/entry.h"
#include "project/storage.h"
#include "text_comments/comment_file.h"

namespace vantorel {
namespace {

// Gives nullopt both for an unset variable and for one that is not valid UTF-8, so the caller
// falls through to its next choice in either case.
std::optional<std::string> environment_text(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !is_valid_utf8(value)) return std::nullopt;
    return std::string(value);
}

// Turns an unknown id into an error that names it, so that callers can stop before they change or
// save anything.
Status require_comment(const CommentFile& file, std::uint32_t id) {
    if (find_comment(file, id) == nullptr) return fail(fmt::format("there is no comment {}", id));
    return {};
}

// For carry, each document on its own: the project's reviews folder above
// it, else the application's.
Result<std::filesystem::path> carry_folder(const std::filesystem::path& document, const CommentsStore& store) {
    // An explicit folder wins for every document, so with it set the earlier and the later
    // document of a carry share one folder.
    if (store.comments_dir) return *store.comments_dir;
    if (std::optional<Project> project = find_enclosing_project(document)) return reviews_dir(*project);
    if (std::optional<std::filesystem::path> reviews = default_reviews_dir()) return *reviews;
    return fail("no folder to keep comments in: pass --comments-dir");
}

Result<std::uint32_t> run(CommentsCommand::List& list, Console& console) {
    auto store = open_comment_store(list.document, list.comments_store.comments_dir);
    if (!store) return fail(std::move(store.error()));
    if (list.json) {
        print_pretty_json(console, comments_json(*store, list.all));
    } else {
        // The heading gets only the file name, not the path. Export builds its Markdown brief with
        // the same call, so a change to that format shows up in both places.
        write_out(console, format_comment_list(store->file, path_file_name(list.document), list.all));
    }
    return 0;
}

Result<std::uint32_t> run(CommentsCommand::Add& add, Console& console) {
    auto store = open_comment_store(add.document, add.comments_store.comments_dir);
    if (!store) return fail(std::move(store.error()));
    // Stays empty when no nearby text was given, which `add_text_comment` can tell apart from an
    // empty string.
    std::optional<std::string_view> near;
    if (add.near) near = *add.near;
    auto anchor = add_text_comment(*store, add.quote, near);
    // A quote that cannot be anchored ends the command here, before a comment is appended or the
    // store is saved.
    if (!anchor) return fail(std::move(anchor.error()));
    const std::string author = comment_author(add.author);
    const std::uint32_t id = append_comment(store->file, *anchor, add.text, add.tags, author);
    if (Status saved = save_comment_store(*store); !saved) return fail(std::move(saved.error()));
    write_out(console, fmt::format("Comment {} added.\n", id));
    return 0;
}

Result<std::uint32_t> run(CommentsCommand::Reply& reply, Console& console) {
    auto store = open_comment_store(reply.document, reply.comments_store.comments_dir);
    if (!store) return fail(std::move(store.error()));
    const std::string author = comment_author(reply.author);
    // Checked ahead of `add_reply`, so that a false result from that call can be reported as an
    // empty reply and not as an unknown comment.
    if (Status found = require_comment(store->file, reply.id); !found) return fail(std::move(found.error()));
    if (!add_reply(store->file, reply.id, author, reply.text)) return fail("the reply is empty");
    // Runs only once the reply was accepted, and one save covers both changes: a refused reply
    // never leaves the comment resolved.
    if (reply.resolve) set_comment_resolved(store->file, reply.id, author);
    if (Status saved = save_comment_store(*store); !saved) return fail(std::move(saved.error()));
    write_out(console, fmt::format("Replied to comment {}.\n", reply.id));
    return 0;
}

Result<std::uint32_t> run(CommentsCommand::Resolve& resolve, Console& console) {
    auto store = open_comment_store(resolve.document, resolve.comments_store.comments_dir);
    if (!store) return fail(std::move(store.error()));
    if (Status found = require_comment(store->file, resolve.id); !found) return fail(std::move(found.error()));
    const std::string author = comment_author(resolve.author);
    // The optional name carries the state: an author marks the comment resolved by them, nullopt
    // opens it again.
    set_comment_resolved(store->file, resolve.id, resolve.reopen ? std::nullopt : std::optional<std::string>(author));
    if (Status saved = save_comment_store(*store); !saved) return fail(std::move(saved.error()));
    write_out(console, fmt::format("Comment {} {}.\n", resolve.id, resolve.reopen ? "is open again" : "resolved"));
    return 0;
}

Result<std::uint32_t> run(CommentsCommand::Remove& remove, Console& console) {
    auto store = open_comment_store(remove.document, remove.comments_store.comments_dir);
    if (!store) return fail(std::move(store.error()));
    // The erase count doubles as the existence check, so `require_comment` is not needed; 0 means
    // the id was not found, and the command fails without saving.
    const std::size_t removed =
        std::erase_if(store->file.comments, [&](const TextComment& comment) { return comment.id == remove.id; });
    if (removed == 0) return fail(fmt::format("there is no comment {}", remove.id));
    if (Status saved = save_comment_store(*store); !saved) return fail(std::move(saved.error()));
    write_out(console, fmt::format("Comment {} removed.\n", remove.id));
    return 0;
}

Result<std::uint32_t> run(CommentsCommand::Export& exported, Console& console) {
    auto store = open_comment_store(exported.document, exported.comments_store.comments_dir);
    if (!store) return fail(std::move(store.error()));
    // The brief would replace the document's own file; refused before
    // anything is written.
    if (exported.markdown && same_file(*exported.markdown, exported.document))
        return fail("the Markdown brief would overwrite the document itself; choose another file");
    // Both outputs may be asked for in one call. This one is written first, so it stays on disk if
    // writing the Markdown brief then fails.
    if (exported.output) {
        const std::string author = comment_author(exported.author);
        auto count = export_word_comments(*store, *exported.output, author, exported.all);
        if (!count) return fail(std::move(count.error()));
        write_out(console, fmt::format("Wrote {} with {} comments.\n", display_path(*exported.output), *count));
    }
    if (exported.markdown) {
        std::string brief = format_comment_list(store->file, path_file_name(exported.document), exported.all);
        if (Status written = write_file_atomically(*exported.markdown, std::move(brief)); !written)
            return fail(std::move(written.error()));
        write_out(console, fmt::format("Wrote {}.\n", display_path(*exported.markdown)));
    }
    return 0;
}

Result<std::uint32_t> run(CommentsCommand::Carry& carry, Console& console) {
    // Both folders are settled before `carry_comments` starts, so a document without one stops the
    // command before anything is carried.
    auto earlier_folder = carry_folder(carry.earlier, carry.comments_store);
    if (!earlier_folder) return fail(std::move(earlier_folder.error()));
    auto later_folder = carry_folder(carry.later, carry.comments_store);
    if (!later_folder) return fail(std::move(later_folder.error()));
    auto report = carry_comments(carry.earlier, carry.later, *earlier_folder, *later_folder);
    if (!report) return fail(std::move(report.error()));
    // Two layers: the outer result holds an error, the inner optional is empty when there was
    // nothing open to carry, which counts as success. Hence the double dereference below.
    if (!*report) {
        write_out(console, fmt::format("{} has no open comments.\n", display_path(carry.earlier)));
        return 0;
    }
    const CarryReport& counts = **report;
    write_out(console, fmt::format("Carried {} comments: {} on text not changed, {} on changed text, {} on deleted "
                                   "text.\n",
                                   counts.carried, counts.not_changed, counts.changed, counts.deleted));
    return 0;
}

}  // namespace

// Takes the first that is available of the given name, USER, USERNAME and a fixed word, so there
// is always a result. A blank name counts as not given: with author "  " and USER set to "dev",
// the comment is signed "dev".
std::string comment_author(const std::optional<std::string>& author) {
    if (author && !is_blank_text(*author)) return *author;
    if (std::optional<std::string> user = environment_text("USER")) return *user;
    if (std::optional<std::string> user = environment_text("USERNAME")) return *user;
    return "Reviewer";
}

Result<std::uint32_t> run_comments(CommentsCommand command, Console& console) {
    // The lambda takes a non-const reference because the `run` overloads do; they work on this
    // function's own copy of the command. A new alternative in the variant needs its own `run`
    // overload, or this line does not compile.
    return std::visit([&](auto& subcommand) { return run(subcommand, console); }, command.command);
}

}  // namespace vantorel
