#pragma once
// The review of one comparison in memory, loaded from its review file and
// placed on the current changes by fingerprint.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/display/display_document.h"
#include "records/review/fingerprint.h"
#include "records/review/review_file.h"
#include "records/text_comments/comment_file.h"
#include "support/base/result.h"

namespace vantorel {

struct GroupEntry {
    std::uint32_t id = 0;  // never 0, unique
    std::string title;
    std::string rationale;
    std::optional<TagColour> colour;

    bool operator==(const GroupEntry&) const = default;
};

struct Review {
    std::vector<std::string> tags;  // the catalogue, in order
    std::vector<GroupEntry> groups;
    std::map<std::string, TagColour> tag_colours;  // by the catalogue's spelling
    std::map<std::size_t, ChangeEntry> entries;    // by current change index
    std::uint32_t next_group_id = 1;

    bool operator==(const Review&) const = default;
};

struct LoadedReview {
    Review review;
    std::string original;
    std::string revised;
    std::string saved;
    std::size_t unmatched = 0;  // stored entries that found no current change
};

Review new_review();

// The catalogue's spelling of the tag, added first when new; none for a blank tag.
std::optional<std::string> intern_review_tag(Review& review, std::string_view tag);

// The current change indices a stored entry belongs to, preferring `hint`
// (the index it was stored at).
std::vector<std::size_t> match_fingerprint(const std::vector<std::string>& current, std::uint64_t hint,
                                           std::string_view stored);

// Parses a review file and places its entries on the current changes.
// Errors: "not a review file" over the reader's message; "the review was
// saved by a newer version of the app".
Result<LoadedReview> load_review(std::string_view text, const std::vector<std::string>& current);

// "{original hash}-{revised hash}.json", from the documents' file bytes.
std::string review_file_name(std::string_view original_bytes, std::string_view revised_bytes);

// Whether the file name is one review_file_name gives.
bool is_review_file_name(std::string_view name);

// The review of comparing two document files whose redline reads as
// `preview`, from the reviews folder; none on any failure or when there is none.
std::optional<Review> load_comparison_review(const std::filesystem::path& folder, const std::filesystem::path& original,
                                             const std::filesystem::path& revised, const DisplayDocument& preview);
// The same over fingerprints already computed.
std::optional<Review> load_comparison_review(const std::filesystem::path& folder, const std::filesystem::path& original,
                                             const std::filesystem::path& revised,
                                             const std::vector<std::string>& current);

// The change indices whose entry belongs to the group, ascending.
std::vector<std::size_t> group_changes(const Review& review, std::uint32_t id);

// The first group with the id; null when the review has none.
const GroupEntry* find_review_group(const Review& review, std::uint32_t id);
GroupEntry* find_review_group(Review& review, std::uint32_t id);

struct GroupChanges {
    GroupEntry group;
    std::vector<std::size_t> changes;
};

// Each group that has changes, in group order, with its changes.
std::vector<GroupChanges> groups_with_changes(const Review& review);

}  // namespace vantorel
