#pragma once
// Which changes of a review the window shows: one group only, tags shown
// alone or hidden, untagged changes only, without the reviewed or the
// decided ones. Tag names are compared byte for byte with the entries' tags.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/review/review.h"

namespace vantorel {

enum class TagFilterState : std::uint8_t { ShowOnly, Hidden };

struct ReviewFilter {
    std::optional<std::uint32_t> group_only;
    std::map<std::string, TagFilterState> tag_states;  // a tag without state has no key
    bool untagged_only = false;
    bool hide_reviewed = false;
    bool hide_decided = false;

    bool operator==(const ReviewFilter&) const = default;
};

// None clears the tag's state. Showing a tag alone turns untagged only off;
// a new state replaces the tag's earlier one.
void set_tag_filter(ReviewFilter& filter, std::string_view tag, std::optional<TagFilterState> state);

void clear_tag_filter(ReviewFilter& filter, std::string_view tag);

// The tag's state in the filter; none when it has none.
std::optional<TagFilterState> tag_filter_state(const ReviewFilter& filter, const std::string& tag);

// Turning untagged only on drops the tags shown alone; hidden tags keep their state.
void set_untagged_only(ReviewFilter& filter, bool on);

// Whether the filter shows a change with this entry (null: no entry). A
// hidden tag beats a tag shown alone; several tags shown alone are
// alternatives; the group, reviewed and decided limits apply to every change.
bool review_filter_matches(const ReviewFilter& filter, const ChangeEntry* entry);

// review_filter_matches for each index of [begin, end), in order.
std::vector<bool> filtered_change_indices(const ReviewFilter& filter, const Review& review, std::size_t begin,
                                          std::size_t end);

}  // namespace vantorel
