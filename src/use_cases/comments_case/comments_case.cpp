/*
 * Edits a document's stored comments, exports them, and settles which folder and author name to
 * use. Adding, replying, resolving and removing run as callbacks given to edit_comment_store,
 * which hands them the CommentFile to change and takes back a result or an error. Export reads the
 * store without changing it: comments_export_files names the files involved, guard_outputs checks
 * them, and only then is anything written.
 */
#include "use_cases/comments_case/comments_case.h"

#include <cstdlib>
#include <utility>

#include <fmt/format.h>

#include "comparison/pipeline/pipeline.h"
#include "outputs/comment_export/export.h"
#include "records/comment_store/comment_edits.h"
#include "records/project/storage.h"
#include "support/base/file.h"
#include "support/base/text_rules.h"
#include "support/base/utf8.h"
#include "use_cases/output_guard/output_guard.h"

namespace vantorel {
namespace {

// Null is tested first because is_valid_utf8 needs text to read. The value is copied into a
// string, since a later change to the environment may overwrite what getenv points to.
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

Status reply_to_comment(DocumentComments& store, const CommentReply& reply) {
    return edit_comment_store(store, [&](CommentFile& file) -> Status {
        // The reply goes in before the comment is resolved, so a refused reply returns here and
        // its resolve flag has no effect.
        if (!add_reply(file, reply.id, reply.author, reply.text)) return fail("the reply is empty");
        if (reply.resolve) set_comment_resolved(file, reply.id, reply.author);
        return {};
    });
}

// A lookup alone, with no edit or save. The id is also passed to the error as text of its own,
// beside the message.
Status require_comment(const CommentFile& file, std::uint64_t id) {
    if (find_comment(file, id) != nullptr) return {};
    return fail(ErrorKind::NoSuchComment, fmt::format("there is no comment {}", id), std::to_string(id));
}

Status resolve_comment(DocumentComments& store, std::uint32_t id, bool reopen, const std::string& author) {
    return edit_comment_store(store, [&](CommentFile& file) -> Status {
        if (find_comment(file, id) == nullptr) return fail(fmt::format("there is no comment {}", id));
        // No name means open again, so the author is ignored when reopening.
        set_comment_resolved(file, id, reopen ? std::nullopt : std::optional<std::string>(author));
        return {};
    });
}

Status remove_comment(DocumentComments& store, std::uint32_t id) {
    return edit_comment_store(store, [&](CommentFile& file) -> Status {
        // The count of erased comments doubles as the existence check: 0 means that no comment had
        // this id.
        const std::size_t removed =
            std::erase_if(file.comments, [&](const TextComment& comment) { return comment.id == id; });
        if (removed == 0) return fail(fmt::format("there is no comment {}", id));
        return {};
    });
}

OperationFiles comments_export_files(const std::filesystem::path& document,
                                     const std::optional<std::filesystem::path>& word_copy,
                                     const std::optional<std::filesystem::path>& markdown) {
    // The document is the only input; the outputs start empty, so with neither path given there is
    // nothing to write.
    OperationFiles files{{{document, "the document"}}, {}};
    if (word_copy) {
        files.outputs.push_back({*word_copy, "the Word copy", {OutputKind::WordDocument}});
        files.worded.push_back({*word_copy, document, std::string(kCopyOverDocumentRefusal)});
    }
    if (markdown) files.outputs.push_back({*markdown, "the Markdown brief", {OutputKind::Markdown}});
    return files;
}

// The Word copy is written before the brief. If the copy fails, the Markdown file is not touched;
// if the brief fails, the finished copy stays on disk though an error is returned.
Result<CommentsExported> export_comments(const DocumentComments& store, const CommentsExport& request) {
    // Held while the outputs are written, so that no scan takes them up as documents.
    VANTOREL_ASSIGN_OR_RETURN(const KeptOutputs kept,
                              guard_outputs(comments_export_files(store.path, request.word_copy, request.markdown)));
    CommentsExported exported;
    // Built even when no Markdown path is given, so the caller gets the text either way.
    exported.brief = format_comment_list(store.file, path_file_name(store.path), request.all);
    if (request.word_copy) {
        auto count = export_word_comments(store, *request.word_copy, request.author, request.all);
        if (!count) return fail(std::move(count.error()));
        // Set only here: an empty count means no copy was asked for, while 0 means a copy without
        // comments.
        exported.count = *count;
    }
    if (request.markdown) {
        VANTOREL_TRY(write_bytes_atomically(*request.markdown, exported.brief));
    }
    return exported;
}

Result<std::filesystem::path> carry_folder(const std::filesystem::path& document,
                                           const std::optional<std::filesystem::path>& given,
                                           std::vector<std::string>* warnings) {
    // A given folder is returned as it stands, with no project lookup and so no warnings.
    if (given) return *given;
    if (std::optional<Project> project = find_enclosing_project(document, warnings)) return reviews_dir(*project);
    if (std::optional<std::filesystem::path> reviews = default_reviews_dir()) return *reviews;
    return fail(ErrorKind::NoCommentsFolder, "no folder to keep comments in");
}

std::string comment_author(const std::optional<std::string>& author) {
    // Blankness is tested but nothing is trimmed: " Ana " keeps its spaces, while "  " falls
    // through to the environment.
    if (author && !is_blank_text(*author)) return *author;
    if (std::optional<std::string> user = environment_text("USER")) return *user;
    if (std::optional<std::string> user = environment_text("USERNAME")) return *user;
    return "Reviewer";
}

}  // namespace vantorel
