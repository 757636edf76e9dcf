/*
 * Keeps the review as a sparse map from change index to entry: an edit creates the entry it needs,
 * and pruning drops it once it carries nothing. The edits of a Review leave the visible flags and
 * the edit counter of ReviewState alone, so review_state_edited has to follow them, and its result
 * is what save_review_when_idle later compares. start_review resets the state before filling it,
 * so nothing of an earlier comparison carries over.
 */
#include "records/review/editing.h"

#include <algorithm>

#include "support/base/text_rules.h"

namespace vantorel {

namespace {

// The lookup inserts an empty entry when the change has none, so callers prune afterwards. Code
// that only reads or removes uses find instead.
ChangeEntry& entry_of(Review& review, std::size_t change) { return review.entries[change]; }

const ChangeEntry* find_entry(const Review& review, std::size_t change) {
    auto found = review.entries.find(change);
    return found == review.entries.end() ? nullptr : &found->second;
}

// A note of white space alone does not keep an entry alive, so pruning discards that text with it.
bool carries_nothing(const ChangeEntry& entry) {
    return entry.tags.empty() && is_blank_text(entry.note) && !entry.group && !entry.reviewed && !entry.decision;
}

// Drops the one entry when it carries nothing.
void prune_entry(Review& review, std::size_t change) {
    auto found = review.entries.find(change);
    if (found != review.entries.end() && carries_nothing(found->second)) review.entries.erase(found);
}

bool flag_at(const std::vector<bool>& flags, std::size_t index) { return index < flags.size() && flags[index]; }

}  // namespace

Review fresh_review() {
    Review review = new_review();
    review.tags = {"Technical", "Pricing", "Liability", "Term", "For client"};
    return review;
}

bool add_change_tag(Review& review, std::size_t change, std::string_view tag, bool on) {
    // Entries hold the catalogue's spelling, so the duplicate check and the removal below can
    // compare exact bytes.
    std::optional<std::string> interned = intern_review_tag(review, tag);
    if (!interned) return false;
    if (on) {
        ChangeEntry& entry = entry_of(review, change);
        if (std::find(entry.tags.begin(), entry.tags.end(), *interned) == entry.tags.end())
            entry.tags.push_back(*interned);
    } else if (auto found = review.entries.find(change); found != review.entries.end()) {
        std::erase(found->second.tags, *interned);
    }
    prune_review_entries(review);
    return on;
}

void remove_review_tag(Review& review, std::string_view tag) {
    std::erase(review.tags, tag);
    if (auto found = review.tag_colours.find(std::string(tag)); found != review.tag_colours.end())
        review.tag_colours.erase(found);
    // The tag leaves the entries before the prune, so a change that carried only this tag loses
    // its entry too.
    for (auto& [index, entry] : review.entries) std::erase(entry.tags, tag);
    prune_review_entries(review);
}

void set_tag_colour(Review& review, std::string_view tag, std::optional<TagColour> colour) {
    auto found = std::find(review.tags.begin(), review.tags.end(), tag);
    if (found == review.tags.end()) return;
    if (colour)
        review.tag_colours.insert_or_assign(*found, *colour);
    else
        review.tag_colours.erase(*found);
}

std::optional<std::uint32_t> add_review_group(Review& review, std::string_view title) {
    std::string collapsed = collapse_whitespace(title);
    if (collapsed.empty()) return std::nullopt;
    // The id counter only moves forward here and removing a group does not turn it back, so a
    // later group does not take over a removed one's id.
    const std::uint32_t id = review.next_group_id++;
    review.groups.push_back(GroupEntry{id, std::move(collapsed), std::string(), std::nullopt});
    return id;
}

void rename_review_group(Review& review, std::uint32_t id, std::string_view title) {
    std::string collapsed = collapse_whitespace(title);
    if (collapsed.empty()) return;
    if (GroupEntry* group = find_review_group(review, id)) group->title = std::move(collapsed);
}

void remove_review_group(Review& review, std::uint32_t id) {
    std::erase_if(review.groups, [&](const GroupEntry& g) { return g.id == id; });
    // An entry left pointing at the removed id would count as carrying something and survive
    // pruning, so the reference is cleared first. Entries without a group do not compare equal to
    // an id.
    for (auto& [index, entry] : review.entries)
        if (entry.group == id) entry.group.reset();
    prune_review_entries(review);
}

std::size_t set_changes_group(Review& review, const std::vector<std::size_t>& changes, std::uint32_t id) {
    // Checked before the loop, so an unknown group creates no entries.
    if (changes.empty() || !find_review_group(review, id)) return 0;
    std::size_t moved = 0;
    for (std::size_t change : changes) {
        ChangeEntry& entry = entry_of(review, change);
        // With changes {1, 2, 5} and 2 already in the group, the result is 2. An index listed
        // twice counts once, as the second pass finds it moved.
        if (entry.group != id) {
            entry.group = id;
            ++moved;
        }
        prune_entry(review, change);
    }
    return moved;
}

void set_change_group(Review& review, std::size_t change, std::optional<std::uint32_t> id) {
    if (id && !find_review_group(review, *id)) return;
    // Passing none for a change without an entry creates an empty one, which the prune removes
    // again.
    entry_of(review, change).group = id;
    prune_review_entries(review);
}

void set_change_note(Review& review, std::size_t change, std::string note) {
    entry_of(review, change).note = std::move(note);
    prune_review_entries(review);
}

bool toggle_change_reviewed(Review& review, std::size_t change) {
    ChangeEntry& entry = entry_of(review, change);
    entry.reviewed = !entry.reviewed;
    // Copied before pruning: clearing the mark may leave the entry empty, and pruning then erases
    // it and leaves the reference dangling.
    const bool reviewed = entry.reviewed;
    prune_review_entries(review);
    return reviewed;
}

void set_change_decisions(Review& review, const std::vector<std::size_t>& changes,
                          std::optional<ChangeDecision> decision) {
    // Writing none may insert empty entries along the way; one prune after the loop clears them
    // all.
    for (std::size_t change : changes) entry_of(review, change).decision = decision;
    prune_review_entries(review);
}

void prune_review_entries(Review& review) {
    std::erase_if(review.entries, [](const auto& item) { return carries_nothing(item.second); });
}

// The result is a copy that contains the change itself, so it is never empty, and a size below 2
// means the change is decided alone.
std::vector<std::size_t> decision_group_of(const ReviewState& state, std::size_t change) {
    for (const std::vector<std::size_t>& set : state.decide_together)
        if (std::find(set.begin(), set.end(), change) != set.end()) return set;
    return {change};
}

std::vector<TagWithColour> tag_entries_with_colours(const std::vector<std::string>& tags,
                                                    const std::map<std::string, std::string>& tag_colours) {
    std::vector<TagWithColour> out;
    for (const std::string& tag : tags) {
        std::optional<TagColour> colour;
        if (auto found = tag_colours.find(unicode_lower(tag)); found != tag_colours.end())
            colour = parse_tag_colour(found->second);
        out.emplace_back(tag, colour);
    }
    return out;
}

std::vector<CardAnnotations> change_card_annotations(const ReviewState& state, std::size_t begin, std::size_t end) {
    std::vector<CardAnnotations> out;
    for (std::size_t index = begin; index < end; ++index) {
        CardAnnotations card;
        if (const ChangeEntry* entry = find_entry(state.review, index)) {
            for (const std::string& tag : entry->tags) {
                std::optional<TagColour> colour;
                if (auto found = state.review.tag_colours.find(tag); found != state.review.tag_colours.end())
                    colour = found->second;
                card.tags.emplace_back(tag, colour);
            }
            card.note = entry->note;
            // A group id that no group carries leaves the card without a group instead of failing.
            if (entry->group)
                if (const GroupEntry* group = find_review_group(state.review, *entry->group))
                    card.group.emplace(group->title, group->colour);
            card.reviewed = entry->reviewed;
            card.decision = entry->decision;
        }
        card.untracked = state.untracked && flag_at(*state.untracked, index);
        // A change hidden because it is formatting only is not reported as filtered out. With
        // visible[4] false, the card of change 4 has the flag set only if formatting_only[4] is
        // false or absent. An index past the visible flags is not filtered out either.
        card.filtered_out =
            index < state.visible.size() && !state.visible[index] && !flag_at(state.formatting_only, index);
        out.push_back(std::move(card));
    }
    return out;
}

ReviewStart start_review(ReviewState& state, std::optional<ReviewLocation> location,
                         std::vector<std::string> fingerprints, std::vector<std::size_t> technical_changes,
                         const std::vector<TagWithColour>& settings_tags) {
    reset_review(state);
    // The colour is set under the interned spelling, because set_tag_colour matches exact bytes.
    // If the settings say "pricing", the built-in "Pricing" is kept and receives the colour.
    for (const auto& [tag, colour] : settings_tags)
        if (std::optional<std::string> interned = intern_review_tag(state.review, tag))
            set_tag_colour(state.review, *interned, colour);
    // The count is taken before the move below empties the parameter.
    state.change_count = fingerprints.size();
    state.fingerprints = std::move(fingerprints);
    state.technical_changes = std::move(technical_changes);

    ReviewStart start;
    if (location) {
        // An error kept from an earlier read must not outlive this new attempt.
        location->read_error.reset();
        Result<std::optional<Review>> stored = read_stored_review(*location, state.fingerprints, &start.unmatched);
        if (!stored) {
            start.outcome = ReviewStart::Outcome::Failed;
            start.error = stored.error().to_string();
            // The file stays as it is: a save now would replace the reviewer's
            // earlier work with the fresh review.
            location->read_error = std::move(stored.error());
        } else if (*stored) {
            state.review = std::move(**stored);
            start.outcome = ReviewStart::Outcome::Loaded;
            start.annotated = state.review.entries.size();
        }
    }
    // Stored only now, so that it carries the error of the read above. The refresh comes last
    // because it needs the change count and the final review.
    state.location = std::move(location);
    refresh_visible_changes(state);
    return start;
}

void reset_review(ReviewState& state) {
    state.review = fresh_review();
    state.filter = ReviewFilter{};
    state.location.reset();
    state.fingerprints.clear();
    state.technical_changes.clear();
    state.visible.clear();
    state.formatting_only.clear();
    state.decide_together.clear();
    state.untracked.reset();
    state.untracked_only = false;
    state.change_count = 0;
    state.renaming_group.reset();
    // Advanced, not set back to 0: a pending save that holds an old number such as 7 could
    // otherwise match again once the new comparison had been edited that often.
    ++state.edit_counter;
}

// Starts from the review filter's answer, and the two later steps can only hide more. With
// untracked_only set and no result of the untracked check, every change is hidden.
void refresh_visible_changes(ReviewState& state) {
    state.visible = filtered_change_indices(state.filter, state.review, 0, state.change_count);
    if (state.untracked_only)
        for (std::size_t i = 0; i < state.visible.size(); ++i)
            state.visible[i] = state.visible[i] && state.untracked && flag_at(*state.untracked, i);
    // The formatting flags may be empty or shorter than the visible ones, so only the indices both
    // cover are touched.
    const std::size_t covered = std::min(state.visible.size(), state.formatting_only.size());
    for (std::size_t i = 0; i < covered; ++i)
        if (state.formatting_only[i]) state.visible[i] = false;
}

// A filter counts as active once it is set, even if it hides no change. The formatting flags count
// only when at least one is true.
bool review_filter_active(const ReviewState& state) {
    const ReviewFilter& f = state.filter;
    return !f.tag_states.empty() || f.untagged_only || f.hide_reviewed || f.hide_decided || f.group_only ||
           state.untracked_only ||
           std::find(state.formatting_only.begin(), state.formatting_only.end(), true) != state.formatting_only.end();
}

std::uint64_t review_state_edited(ReviewState& state) {
    refresh_visible_changes(state);
    return ++state.edit_counter;
}

Status save_review_when_idle(const ReviewState& state, std::uint64_t counter) {
    // If edits return counters 5 and 6, the save started with 5 does nothing and the one started
    // with 6 writes the review with both edits.
    if (state.edit_counter != counter || !state.location) return {};
    return save_review(*state.location, state.review, state.fingerprints);
}

}  // namespace vantorel
