/*
 * Applies the window's review actions to the ReviewState it is given and returns what the window
 * needs next: the content of the title input, a notification text, or whether the review was
 * edited. Group titles, notes and rationales are looked up by change index or group id at each
 * call, and nothing is kept here between calls. Only the renaming mark in the state links one call
 * to a later one.
 */
#include "records/review/group_operations.h"

#include <algorithm>

#include <fmt/format.h>

namespace vantorel {

namespace {

constexpr std::string_view technical_tag = "Technical";

std::string_view changes_word(std::size_t count) { return count == 1 ? "change" : "changes"; }

bool tagged_technical(const Review& review, std::size_t change) {
    auto found = review.entries.find(change);
    if (found == review.entries.end()) return false;
    const std::vector<std::string>& tags = found->second.tags;
    return std::find(tags.begin(), tags.end(), technical_tag) != tags.end();
}

}  // namespace

std::optional<GroupTitleInput> rename_group(ReviewState& state, std::uint32_t id) {
    const GroupEntry* group = find_review_group(state.review, id);
    if (!group) return std::nullopt;
    // Set only once the group is found, so an unknown id leaves an earlier renaming mark as it
    // was.
    state.renaming_group = id;
    return GroupTitleInput{group->title, "Group name", true};
}

GroupTitleInput start_new_group(ReviewState& state) {
    state.renaming_group.reset();
    return GroupTitleInput{"", "New group…", false};
}

std::string put_shown_changes_in_group(ReviewState& state, std::uint32_t id) {
    // There may be fewer flags than changes: with five changes and the flags 1, 0, 1 the list
    // becomes 0, 2, 3, 4.
    std::vector<std::size_t> shown;
    for (std::size_t index = 0; index < state.change_count; ++index)
        if (index >= state.visible.size() || state.visible[index]) shown.push_back(index);
    const std::size_t moved = set_changes_group(state.review, shown, id);
    const GroupEntry* group = find_review_group(state.review, id);
    return fmt::format("Put {} more {} in {}", moved, changes_word(moved), group ? group->title : std::string());
}

bool note_input_changed(ReviewState& state, std::optional<std::size_t> current, InputEvent event, bool writing,
                        std::string_view text) {
    // Text that the window itself puts into the input would otherwise be stored as if the user had
    // typed it.
    if (event != InputEvent::TextChanged || writing || !current) return false;
    set_change_note(state.review, *current, std::string(text));
    return true;
}

bool rationale_input_changed(ReviewState& state, std::optional<std::size_t> current, InputEvent event, bool writing,
                             std::string_view text) {
    if (event != InputEvent::TextChanged || writing || !current) return false;
    const auto entry = state.review.entries.find(*current);
    // find adds no entry, so typing a rationale for a change without an entry leaves the review
    // untouched.
    if (entry == state.review.entries.end() || !entry->second.group) return false;
    GroupEntry* group = find_review_group(state.review, *entry->second.group);
    if (!group) return false;
    group->rationale = std::string(text);
    return true;
}

std::vector<std::size_t> non_technical_changes(const std::vector<std::size_t>& changes, const Review& review) {
    std::vector<std::size_t> out;
    for (std::size_t change : changes)
        if (!tagged_technical(review, change)) out.push_back(change);
    return out;
}

std::string tag_technical_changes(ReviewState& state) {
    std::size_t tagged = 0;
    for (std::size_t change : non_technical_changes(state.technical_changes, state.review)) {
        // The list was filtered once, before the first tag was added. An index that stands in
        // technical_changes twice is still in it twice, and this second look keeps it from being
        // tagged and counted again.
        if (tagged_technical(state.review, change)) continue;
        add_change_tag(state.review, change, technical_tag, true);
        ++tagged;
    }
    return fmt::format("Tagged {} {} as {}", tagged, changes_word(tagged), technical_tag);
}

}  // namespace vantorel
