#pragma once
// comments: the reviewer's text comments on a document, kept in a comment
// file outside it: listed, added, replied to, resolved, removed, exported
// as Word comments or a Markdown brief, and carried to a later version.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "records/comment_store/listings.h"
#include "records/comment_store/store.h"
#include "support/base/operation_files.h"
#include "support/base/result.h"

namespace vantorel {

// A comment on words already found in the document.
struct NewComment {
    TextAnchor anchor{};
    std::string text{};  // empty: a highlight
    std::vector<std::string> tags{};
    std::string author{};
};

// Appended with the next id and saved; its id.
Result<std::uint32_t> add_comment(DocumentComments& store, const NewComment& comment);

struct CommentReply {
    std::uint32_t id = 0;
    std::string text{};
    std::string author{};
    bool resolve = false;  // only ever resolves: a reply never reopens a comment
};

// Errors: "the reply is empty", those of saving. The comment must exist.
Status reply_to_comment(DocumentComments& store, const CommentReply& reply);

// Error: ErrorKind::NoSuchComment, "there is no comment {id}".
Status require_comment(const CommentFile& file, std::uint64_t id);

// Resolved by the author, or open again; saved.
Status resolve_comment(DocumentComments& store, std::uint32_t id, bool reopen, const std::string& author);

// Error: "there is no comment {id}", those of saving.
Status remove_comment(DocumentComments& store, std::uint32_t id);

// A copy of the document with the comments as Word comments, and the
// Markdown brief of them, each when its path is given.
struct CommentsExport {
    std::optional<std::filesystem::path> word_copy{};
    std::optional<std::filesystem::path> markdown{};
    std::string author{};
    bool all = false;  // resolved comments too
};

struct CommentsExported {
    std::string brief{};                 // the Markdown brief
    std::optional<std::size_t> count{};  // Word comments written into the copy
};

// The files of an export of the document's comments: the document; "the
// Word copy" and "the Markdown brief", each when its path is given, the copy
// refused first over the document in kCopyOverDocumentRefusal's words.
OperationFiles comments_export_files(const std::filesystem::path& document,
                                     const std::optional<std::filesystem::path>& word_copy,
                                     const std::optional<std::filesystem::path>& markdown);

// Neither output may be the document itself, a version of a project holding
// it or the other output (guard_outputs over comments_export_files). Errors:
// that refusal, those of writing the copy and the brief.
Result<CommentsExported> export_comments(const DocumentComments& store, const CommentsExport& request);

// The folder of each document's comments for a carry: the one given, else
// the reviews folder of the project holding it (the lookup's warnings added
// to `warnings`), else the application's. Error: ErrorKind::NoCommentsFolder.
Result<std::filesystem::path> carry_folder(const std::filesystem::path& document,
                                           const std::optional<std::filesystem::path>& given,
                                           std::vector<std::string>* warnings = nullptr);

// The author argument when it holds anything but white space (as given);
// else USER when set and UTF-8 (even empty), else USERNAME on the same
// terms, else "Reviewer".
std::string comment_author(const std::optional<std::string>& author);

}  // namespace vantorel
