/*
 * Carries out the comment operations on a document's store and words their results as text or
 * JSON. Each edit hands edit_comment_store a function that changes the CommentFile and reports a
 * refusal by returning a failure. Exporting leaves the store as it is: export_comments checks the
 * output paths, writes the requested files and returns a CommentsExported, which the JSON and text
 * functions then describe together with the same request.
 */
#include "operations/comments.h"

#include <cstdlib>
#include <utility>

#include <fmt/format.h>

#include "base/file.h"
#include "base/text.h"
#include "base/utf8.h"
#include "comment_export/export.h"
#include "comment_store/operations.h"
#include "operations/output_guard.h"
#include "pipeline/pipeline.h"
#include "project/storage.h"

namespace vantorel {
namespace {

// Text that isn't valid UTF-8 counts as unset. The value is copied because a later change to the
// environment may invalidate getenv's pointer.
std::optional<std::string> environment_text(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !is_valid_utf8(value)) return std::nullopt;
    return std::string(value);
}

}  // namespace

Result<std::uint32_t> add_comment(DocumentComments& store, const NewComment& comment) {
    return edit_comment_store(store, [&](CommentFile& file) -> Result<std::uint32_t> {
        return append_comment(file, comment.anchor, comment.text, comment.tags, comment.author);
    });
}

// An unknown id gives an empty object, not an error. The paragraphs are passed along with the
// comment to comment_json.
nlohmann::ordered_json comment_result_json(const DocumentComments& store, std::uint64_t id) {
    const TextComment* comment = find_comment(store.file, id);
    return comment != nullptr ? comment_json(*comment, &store.paragraphs) : nlohmann::ordered_json::object();
}

Status reply_to_comment(DocumentComments& store, const CommentReply& reply) {
    // The return type is spelled out because the lambda returns both a failure and an empty brace
    // list, from which none could be deduced.
    return edit_comment_store(store, [&](CommentFile& file) -> Status {
        if (!add_reply(file, reply.id, reply.author, reply.text)) return fail("the reply is empty");
        // Comes after the reply, so a refused reply leaves the comment's resolved state alone. The
        // reply's author is also the one recorded as resolving it.
        if (reply.resolve) set_comment_resolved(file, reply.id, reply.author);
        return {};
    });
}

// The front end changes only the wording: over MCP the message names the tool that lists the valid
// numbers.
Status require_comment(const CommentFile& file, std::uint64_t id, FrontEnd front) {
    if (find_comment(file, id) != nullptr) return {};
    if (front == FrontEnd::Mcp)
        return fail(fmt::format("there is no comment {}; list_comments gives their numbers", id));
    return fail(fmt::format("there is no comment {}", id));
}

Status resolve_comment(DocumentComments& store, std::uint32_t id, bool reopen, const std::string& author) {
    return edit_comment_store(store, [&](CommentFile& file) -> Status {
        if (Status found = require_comment(file, id, FrontEnd::CommandLine); !found) return found;
        // Passing no author reopens the comment; passing one marks it resolved by that author.
        set_comment_resolved(file, id, reopen ? std::nullopt : std::optional<std::string>(author));
        return {};
    });
}

Status remove_comment(DocumentComments& store, std::uint32_t id) {
    return edit_comment_store(store, [&](CommentFile& file) -> Status {
        // Erasing and checking are one step: a count of zero means no comment had this id and the
        // list is unchanged.
        const std::size_t removed =
            std::erase_if(file.comments, [&](const TextComment& comment) { return comment.id == id; });
        if (removed == 0) return fail(fmt::format("there is no comment {}", id));
        return {};
    });
}

Result<CommentsExported> export_comments(const DocumentComments& store, const CommentsExport& request) {
    // The document goes in as an input, so the guard can compare the outputs with it. The Word
    // copy also gets its own refusal text for the case that it would land on the document.
    OperationFiles files{{{store.path, "the document"}}, {}};
    if (request.word_copy) {
        files.outputs.push_back({*request.word_copy, "the Word copy"});
        files.worded.push_back({*request.word_copy, store.path, std::string(kCopyOverDocumentRefusal)});
    }
    if (request.markdown) files.outputs.push_back({*request.markdown, "the Markdown brief"});
    // Runs before anything is written, so a refusal here leaves no output half done.
    auto kept = guard_outputs(std::move(files));
    if (!kept) return fail(std::move(kept.error()));
    CommentsExported exported;
    // Built even when no file is asked for, because comments_export_json then returns the brief
    // itself.
    exported.brief = format_comment_list(store.file, path_file_name(store.path), request.all);
    if (request.word_copy) {
        // The Word copy goes first, and a failure here ends the export before the Markdown file is
        // touched. The count is set only on this path.
        auto count = export_word_comments(store, *request.word_copy, request.author, request.all);
        if (!count) return fail(std::move(count.error()));
        exported.count = *count;
    }
    if (request.markdown) {
        if (Status saved = write_bytes_atomically(*request.markdown, exported.brief); !saved)
            return fail(std::move(saved.error()));
    }
    return exported;
}

nlohmann::ordered_json comments_export_json(const DocumentComments& store, const CommentsExport& request,
                                            const CommentsExported& exported) {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["document"] = display_path(store.path);
    if (request.word_copy) {
        json["output"] = display_path(*request.word_copy);
        // Reads the count without a check, so the request must be the one export_comments was
        // given; only a request with a Word copy sets it.
        json["word_comments"] = *exported.count;
    }
    if (request.markdown) json["markdown"] = display_path(*request.markdown);
    if (!request.word_copy && !request.markdown) json["brief"] = exported.brief;
    return json;
}

// Gives one line for each file written, and an empty text when the request named none.
std::string comments_export_text(const CommentsExport& request, const CommentsExported& exported) {
    std::string text;
    if (request.word_copy)
        text += fmt::format("Wrote {} with {} comments.\n", display_path(*request.word_copy), *exported.count);
    if (request.markdown) text += fmt::format("Wrote {}.\n", display_path(*request.markdown));
    return text;
}

// The folder given by the caller wins, then the reviews folder of the project around the document,
// then the default one. Only the project search can add warnings.
Result<std::filesystem::path> carry_folder(const std::filesystem::path& document,
                                           const std::optional<std::filesystem::path>& given,
                                           std::vector<std::string>* warnings) {
    if (given) return *given;
    if (std::optional<Project> project = find_enclosing_project(document, warnings)) return reviews_dir(*project);
    if (std::optional<std::filesystem::path> reviews = default_reviews_dir()) return *reviews;
    return fail("no folder to keep comments in: pass --comments-dir");
}

// No report means the earlier document had no open comments to carry. The counts are printed as
// they stand in the report.
std::string carry_text(const std::filesystem::path& earlier, const std::optional<CarryReport>& report) {
    if (!report) return fmt::format("{} has no open comments.\n", display_path(earlier));
    return fmt::format("Carried {} comments: {} on text not changed, {} on changed text, {} on deleted text.\n",
                       report->carried, report->not_changed, report->changed, report->deleted);
}

// A blank name counts as none given. USER is tried before USERNAME, and one that isn't valid UTF-8
// is passed over for the next, so the result falls back to "Reviewer" at the end.
std::string comment_author(const std::optional<std::string>& author) {
    if (author && !is_blank_text(*author)) return *author;
    if (std::optional<std::string> user = environment_text("USER")) return *user;
    if (std::optional<std::string> user = environment_text("USERNAME")) return *user;
    return "Reviewer";
}

}  // namespace vantorel
