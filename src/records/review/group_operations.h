#pragma once
// The review operations that the change card, the change's menu, the group
// actions and the comparison area share: the group-title input set to
// rename a group or to name a new one, the shown changes put in a group,
// the note saved as it is typed, and the technical changes tagged at once.
// Those that edit the review say so; the window then ends with its review
// edit and shows the notification given.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/review/editing.h"

namespace vantorel {

// What the group-title input shows.
struct GroupTitleInput {
    std::string text;
    std::string placeholder;  // "Group name" while renaming, else "New group…"
    bool focus = false;       // the input takes the keyboard focus

    bool operator==(const GroupTitleInput&) const = default;
};

// Marks the group as the one being renamed; the input shows its title.
// None, and nothing marked, when no group has the id.
std::optional<GroupTitleInput> rename_group(ReviewState& state, std::uint32_t id);

// Clears the renaming mark; the input is emptied to name a new group (the
// caller moves the focus when its item asks for it).
GroupTitleInput start_new_group(ReviewState& state);

// Puts every shown change (an index past the visible flags counts as shown)
// in the group; the success notification "Put {} more {} in {}" with the
// number not in it before and the group's title (empty for an unknown group).
std::string put_shown_changes_in_group(ReviewState& state, std::uint32_t id);

// The events of a text input.
enum class InputEvent : std::uint8_t { TextChanged, Enter, Focus, Blur };

// Stores the note input's whole text as the current change's note on a
// text change; ignored while the window writes into the input itself
// (`writing`), without a current change and for every other event. True
// when the review was edited.
bool note_input_changed(ReviewState& state, std::optional<std::size_t> current, InputEvent event, bool writing,
                        std::string_view text);

// Stores the rationale input's whole text as the rationale of the current
// change's group on a text change, under the same rules as the note; a
// change without a group, or whose group the review no longer holds,
// changes nothing. True when the review was edited.
bool rationale_input_changed(ReviewState& state, std::optional<std::size_t> current, InputEvent event, bool writing,
                             std::string_view text);

// The indices, in list order, whose entry carries no tag spelled exactly "Technical".
std::vector<std::size_t> non_technical_changes(const std::vector<std::size_t>& changes, const Review& review);

// Tags "Technical" on every technical change not tagged so yet; the success
// notification "Tagged {} {} as Technical" with their number.
std::string tag_technical_changes(ReviewState& state);

}  // namespace vantorel
