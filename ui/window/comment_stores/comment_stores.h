#pragma once
// A document's text comments as the compare run opens them: the folder that
// keeps its comment file, its store loaded or started afresh, and the open
// comments of an earlier version carried over.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/display/display_document.h"
#include "records/comment_store/listings.h"
#include "records/text_comments/comment_file.h"
#include "support/base/result.h"
#include "ui/window/comment_stores/text_review.h"

namespace vantorel {

// Where carried comments went when they left the earlier version's comment
// folder for another (a matter's draft compared with a file of no project).
struct CommentsKeptApart {
    std::filesystem::path folder;       // the later document's comment folder
    std::filesystem::path from_folder;  // the earlier version's
    bool application = false;           // the folder is the application's data folder's

    bool operator==(const CommentsKeptApart&) const = default;
};

struct CarriedComments {
    std::string from_name;  // the earlier document's file name
    CarryReport report;
    std::optional<CommentsKeptApart> kept_apart{};

    bool operator==(const CarriedComments&) const = default;
};

struct CommentsOpened {
    CommentFile store;
    std::optional<CommentsLocation> location;  // none: no folder, or the document could not be read
    std::optional<std::string> problem;
    std::optional<CarriedComments> carried;
};

// The earlier version to carry from: its document and the folder of its
// comment file, or none when it shares this document's folder.
struct CarrySource {
    std::filesystem::path document;
    std::optional<std::filesystem::path> comments_folder;
};

// The tags a new store starts with, and their colours.
using NewStoreTags = std::vector<std::pair<std::string, std::optional<TagColour>>>;

// The comments folder is the project's when given, else VANTOREL_REVIEWS_DIR
// as it stands, else the data folder's "reviews". Never fails: what went
// wrong is the result's problem. Carrying needs both the earlier version and
// the comparison (the redline of the two, read back); when anything was
// carried the store is saved at once, and a file there that cannot be read
// is never overwritten: the save's error becomes the problem.
CommentsOpened open_document_comments(const std::filesystem::path& document,
                                      const std::optional<std::filesystem::path>& project_folder,
                                      const std::optional<CarrySource>& earlier, const DisplayDocument* comparison,
                                      const NewStoreTags& tags);

}  // namespace vantorel
