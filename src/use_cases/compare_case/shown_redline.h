#pragma once
// The redline of the comparison the window shows, saved with the review's
// annotations and the reviewer's text comments as Word comments: the
// comments are placed from the shown view when the save starts, and the
// copy of the redline that carries them is written in the background as
// every comparison's redline is. The comparison's own package stays as it
// is.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "outputs/comment_export/word_writer.h"
#include "records/project/project.h"
#include "support/base/result.h"

namespace vantorel {

struct DisplayDocument;
struct CommentFile;
struct CommentParagraphs;
struct Package;

// The Word comments of a saved redline: the review's annotations and the
// text comments, each written in a pass of its own.
struct RedlineComments {
    std::vector<NewWordComment> annotations{};
    std::vector<NewWordComment> text_comments{};
};

// The annotations (text, change index) placed on their changes' words: a
// whole changed paragraph, the part of one that holds several changes, the
// first paragraph of a changed table row. The open text comments of the
// store, when there is one, placed among the paragraphs given, or when none
// are given among the revised side's paragraphs of the view.
RedlineComments redline_comments(const DisplayDocument& view,
                                 const std::vector<std::pair<std::string, std::size_t>>& annotations,
                                 const CommentFile* store, const CommentParagraphs* paragraphs,
                                 const std::string& author);

// The annotations alone, as redline_comments places them.
std::vector<NewWordComment> annotation_word_comments(const DisplayDocument& view,
                                                     const std::vector<std::pair<std::string, std::size_t>>& pairs,
                                                     const std::string& author);

// What a save of the shown redline takes.
struct ShownRedline {
    std::shared_ptr<const Package> redline{};
    RedlineComments comments{};
    std::filesystem::path target{};
    std::string author{};
    std::string date{};  // "%Y-%m-%dT%H:%M:%SZ", for every comment written
    // The documents compared, and the project open beside them (a copy: the
    // save runs apart from the window), whose versions no save replaces.
    std::filesystem::path original{};
    std::filesystem::path revised{};
    std::optional<Project> project{};
};

// Writes the redline, with the comments in a copy when there are any,
// through a temporary file renamed over the target, once the target is
// refused nothing a comparison's redline output is refused (the compared
// documents, a version, a file the app keeps, a hard link, a file of
// another kind), in the same words; kept out of the scans as a
// comparison's redline is. Errors: "the comparison has no redline", the
// refusals, those of writing the comments and of writing the redline.
Status save_shown_redline(const ShownRedline& save);

}  // namespace vantorel
