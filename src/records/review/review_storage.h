#pragma once
// Where the review of an open comparison is kept and how it is written: one
// file per pair of documents, named after the two files' contents, so that
// comparing the same two files again (under any names) brings it back.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/review/review.h"
#include "support/base/result.h"

namespace vantorel {

struct ReviewLocation {
    std::filesystem::path path;  // the review file
    std::string original;        // the original document's file name, as shown
    std::string revised;
    // Set when the file there existed but could not be read as a review when
    // the comparison was applied: it is then kept exactly as it is, and every
    // save fails with this error instead of overwriting or removing it.
    std::optional<Error> read_error;

    bool operator==(const ReviewLocation&) const = default;
};

// The reviews folder that the data folder gives, asked only when
// VANTOREL_REVIEWS_DIR is not set (the desktop program's data item
// "reviews", which may move an older folder over first).
using DataReviewsFolder = std::function<std::optional<std::filesystem::path>()>;

// The location in VANTOREL_REVIEWS_DIR when set, else in the data folder's
// reviews folder; none without either or when a document cannot be read.
std::optional<ReviewLocation> review_file_path(const std::filesystem::path& original,
                                               const std::filesystem::path& revised,
                                               const DataReviewsFolder& data_reviews);

// The location in the given folder: "{original hash}-{revised hash}.json"
// from both documents read whole; none when either cannot be read.
std::optional<ReviewLocation> review_file_name(const std::filesystem::path& folder,
                                               const std::filesystem::path& original,
                                               const std::filesystem::path& revised);

// The location a comparison uses: in the project's reviews folder when one is
// given (both documents belong to the open project), after copying the
// application's file for the pair there when the project has none yet;
// otherwise, or when no project location can be formed, the application's.
std::optional<ReviewLocation> comparison_review_location(const std::filesystem::path& original,
                                                         const std::filesystem::path& revised,
                                                         const std::optional<std::filesystem::path>& project_reviews,
                                                         const DataReviewsFolder& data_reviews);

// The stored review placed on the current changes, none when no file is
// there; `unmatched`, when given, takes the number of stored entries that
// found no current change. Errors: "cannot read {path}" above the reading,
// UTF-8 or loading cause.
Result<std::optional<Review>> read_stored_review(const ReviewLocation& location,
                                                 const std::vector<std::string>& fingerprints,
                                                 std::size_t* unmatched = nullptr);

// Writes the review (at least one entry or group) atomically, else removes
// the file. Errors: the location's read error, the atomic write's, "cannot
// remove {path}" above the cause.
Status save_review(const ReviewLocation& location, const Review& review, const std::vector<std::string>& fingerprints);

// The review file's bytes: two-space indentation, no final line feed.
std::string write_review_file(const Review& review, std::string_view original, std::string_view revised,
                              std::string_view saved, const std::vector<std::string>& fingerprints);

}  // namespace vantorel
