#pragma once
// The text comments of the document the window shows: the open comments of
// its earlier version carried into its comment file through the comparison
// shown, and the copy with comments of a document reviewed alone, written
// from the comments as the window holds them.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "records/comment_store/listings.h"
#include "records/project/project.h"
#include "records/text_comments/comment_file.h"
#include "support/base/result.h"

namespace vantorel {

struct DisplayDocument;

// The earlier version's open comments that the later file does not hold
// yet, read from the earlier version's comment file (found by its bytes in
// its folder) and carried into `later` in memory through the comparison
// shown, whose revised side is the later version. None when that comment
// file cannot be read or there is none; saving `later` is the caller's.
std::optional<CarryReport> carry_into_shown(std::string_view earlier_bytes, std::string_view earlier_name,
                                            const std::filesystem::path& earlier_folder, CommentFile& later,
                                            const DisplayDocument& comparison);

// A copy of a document reviewed alone with the open comments as Word
// comments.
struct CommentsCopy {
    std::filesystem::path document{};
    std::filesystem::path comments_folder{};  // where the document's comment file is looked for
    std::optional<CommentFile> comments{};    // as the window holds them; none: no comment
    std::string author{};                     // of the comments without one
    std::filesystem::path target{};
    // The open project: a copy saved into one of its documents' folders is
    // kept out of the folder's scans before it is written.
    const Project* project = nullptr;
};

// The copy refused what the command line refuses of "the Word copy"
// (comments_export_files: the document, a version, a file the app keeps, a
// hard link, a file of another kind), in its words, then the document's
// comment store opened, the copy kept out of the scans (until it is
// written: a copy not written leaves the ignored files again) and written.
// Errors: the refusals, those of opening the store, of keeping the copy out
// of the scans and of writing it.
Result<std::size_t> save_comments_copy(const CommentsCopy& copy);

// The Markdown brief of the document's comments, as the window built it,
// refused what the command line refuses of "the Markdown brief" in its
// words, kept out of the scans and written through a temporary file renamed
// over the target. `project` as CommentsCopy's. Errors: the refusals, those
// of keeping it out of the scans and of writing it.
Status save_comments_brief(const std::filesystem::path& document, std::string_view text,
                           const std::filesystem::path& target, const Project* project);

}  // namespace vantorel
