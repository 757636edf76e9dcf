/*
 * Decides which changes a review filter lets through. The setters keep the untagged-only switch
 * and show-only tags from being on together, since no change could satisfy both, and
 * review_filter_matches tests one change against the result. filtered_change_indices repeats that
 * test over a range, passing null for a change that has no entry.
 */
#include "records/review/filter.h"

#include <algorithm>

namespace vantorel {

void set_tag_filter(ReviewFilter& filter, std::string_view tag, std::optional<TagFilterState> state) {
    if (!state) {
        clear_tag_filter(filter, tag);
        return;
    }
    // Hidden tags may stay beside untagged-only, so only a show-only state switches it off.
    if (*state == TagFilterState::ShowOnly) filter.untagged_only = false;
    filter.tag_states.insert_or_assign(std::string(tag), *state);
}

void clear_tag_filter(ReviewFilter& filter, std::string_view tag) {
    if (auto found = filter.tag_states.find(std::string(tag)); found != filter.tag_states.end())
        filter.tag_states.erase(found);
}

void set_untagged_only(ReviewFilter& filter, bool on) {
    filter.untagged_only = on;
    if (!on) return;
    // Switching untagged-only off again does not bring back the show-only states erased here.
    std::erase_if(filter.tag_states, [](const auto& state) { return state.second == TagFilterState::ShowOnly; });
}

std::optional<TagFilterState> tag_filter_state(const ReviewFilter& filter, const std::string& tag) {
    const auto found = filter.tag_states.find(tag);
    if (found == filter.tag_states.end()) return std::nullopt;
    return found->second;
}

// A null entry stands for a change that is untagged, ungrouped, unreviewed and undecided.
bool review_filter_matches(const ReviewFilter& filter, const ChangeEntry* entry) {
    const auto state_of = [&](const std::string& tag) { return tag_filter_state(filter, tag); };
    if (entry) {
        if (filter.hide_reviewed && entry->reviewed) return false;
        if (filter.hide_decided && entry->decision) return false;
        if (filter.group_only && entry->group != filter.group_only) return false;
        if (!entry->tags.empty()) {
            // Hidden wins over show-only: a change tagged with one of each is rejected here,
            // before the show-only test.
            for (const std::string& tag : entry->tags)
                if (state_of(tag) == TagFilterState::Hidden) return false;
            if (filter.untagged_only) return false;
        } else if (filter.untagged_only) {
            return true;
        }
    } else {
        if (filter.group_only) return false;
        if (filter.untagged_only) return true;
    }
    const bool any_shown_alone = std::any_of(filter.tag_states.begin(), filter.tag_states.end(), [](const auto& state) {
        return state.second == TagFilterState::ShowOnly;
    });
    if (!any_shown_alone) return true;
    if (!entry) return false;
    // One show-only tag is enough; with two such tags in the filter, a change carrying either
    // passes.
    return std::any_of(entry->tags.begin(), entry->tags.end(),
                       [&](const std::string& tag) { return state_of(tag) == TagFilterState::ShowOnly; });
}

std::vector<bool> filtered_change_indices(const ReviewFilter& filter, const Review& review, std::size_t begin,
                                          std::size_t end) {
    // Position 0 of the result stands for `begin`, so positions equal change indices only when
    // `begin` is 0.
    std::vector<bool> out;
    for (std::size_t index = begin; index < end; ++index) {
        auto found = review.entries.find(index);
        out.push_back(review_filter_matches(filter, found == review.entries.end() ? nullptr : &found->second));
    }
    return out;
}

}  // namespace vantorel
