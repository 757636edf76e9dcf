#pragma once
// The text comment store: where the comment file of a Word document lives,
// how a document is opened for commenting, and how comment files are read,
// written and removed. A comment file is named after the document file's
// exact bytes, so byte-identical copies share one file in a folder and a
// changed document has no comments until they are carried over.
//
// The comment file in memory is the stored record (CommentFile) as loading
// leaves it: its tags interned, its tag colours checked against the tags,
// and its "version", "document" and "saved" not kept: they are written
// afresh by every save.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "document/display/display_document.h"
#include "office/package/package.h"
#include "records/comment_store/anchoring.h"
#include "records/project/project.h"
#include "records/project/trust.h"
#include "records/text_comments/comment_file.h"
#include "support/base/file.h"
#include "support/base/result.h"

namespace vantorel {

// The comments of one document, opened for one operation.
struct DocumentComments {
    std::filesystem::path path;    // the document, as given
    std::filesystem::path folder;  // where its comment file is kept
    std::string key;               // the document file's bytes
    Package package;
    DisplayDocument preview;
    CommentParagraphs paragraphs;  // the revised side
    CommentFile file;
    // The lookup's warnings: each project file met on the way to the folder
    // and not believed, with why (load_found_project), so that comments
    // kept elsewhere than the user expects are never kept there unsaid.
    std::vector<std::string> warnings{};
};

// "{folder}/{16 hexadecimal digits of the key's FNV-1a hash}.comments.json".
std::filesystem::path comment_file_path(const std::filesystem::path& folder, std::string_view key);

// Reads the document, its package, its preview and its comment file. The
// folder is the one given, else the reviews folder of the enclosing
// project, else the application's reviews folder (with the lookup's
// warnings kept in the result). Errors: "cannot read
// {document}", "cannot open {document}", "no folder to keep comments in:
// pass one", the preview's errors, and those of read_comment_file.
Result<DocumentComments> open_comment_store(const std::filesystem::path& document,
                                            const std::optional<std::filesystem::path>& folder);

// The largest comment file read, as the largest project file: a file of
// gigabytes planted or grown by a fault is refused unread.
inline constexpr std::uint64_t comment_file_limit = std::uint64_t{16} << 20;

// The stored file of the key in the folder, none when there is none.
// Errors: "cannot read {file}" over the system's error, "larger than
// {comment_file_limit} bytes", or "not a comments file" and the reader's
// message.
Result<std::optional<CommentFile>> read_comment_file(const std::filesystem::path& folder, std::string_view key);

// Parses a comment file and interns its tags. Errors: "not a comments file"
// over the reader's message.
Result<CommentFile> load_comment_file(std::string_view text);

// The text of the comment file, stamped with the current time.
std::string save_comment_file(const CommentFile& file, std::string_view document_name);
// The same with a given "saved" stamp.
std::string comment_file_text(const CommentFile& file, std::string_view document_name, std::string_view saved);

// Writes the file atomically when it holds a comment, else removes it. A
// file already at the path that cannot be read (damaged, or written in a
// form this version does not know) is left alone and its read error
// returned, so that no save can destroy comments it could not load.
Status store_comment_file(const std::filesystem::path& path, std::string_view document_name, const CommentFile& file);

// store_comment_file at the comment file path of the folder and key.
Status write_comment_file(const std::filesystem::path& folder, std::string_view key, std::string_view document_name,
                          const CommentFile& file);

// The default tags "Technical", "Pricing", "Liability", "Term", "For
// client"; no colours, no comments, next id 1.
CommentFile new_comment_file();

// The path's last component as text (invalid bytes as U+FFFD); empty when
// the path has none.
std::string path_file_name(const std::filesystem::path& path);

// The tag with its white space collapsed, as the list spells it: an equal
// tag ignoring case already in the list, else the tag appended. None for a
// blank tag.
std::optional<std::string> intern_tag(std::vector<std::string>& tags, std::string_view tag);

// Sets (or, with none, clears) the colour of a tag that the list holds
// under exactly this name; any other name changes nothing.
void set_tag_colour(CommentFile& file, std::string_view tag, std::optional<TagColour> colour);

// Re-reads the store's comment file under its lock (lock_file), applies
// `step` (CommentFile& -> Result<T>) to what was read, saves it, and on
// success keeps it as the store's file; so two parallel edits of one
// document's comments both land. A failed read, step or write leaves the
// file and the store as they were.
template <typename Step>
auto edit_comment_store(DocumentComments& store, Step&& step) -> std::invoke_result_t<Step&, CommentFile&> {
    auto lock = lock_file(comment_file_path(store.folder, store.key));
    if (!lock) return std::unexpected(std::move(lock.error()));
    auto stored = read_comment_file(store.folder, store.key);
    if (!stored) return std::unexpected(std::move(stored.error()));
    CommentFile fresh = *stored ? std::move(**stored) : new_comment_file();
    auto result = step(fresh);
    if (!result) return result;
    if (Status saved = write_comment_file(store.folder, store.key, path_file_name(store.path), fresh); !saved)
        return std::unexpected(std::move(saved.error()));
    store.file = std::move(fresh);
    return result;
}

}  // namespace vantorel
