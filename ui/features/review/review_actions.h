#pragma once
// The review's window actions on the current change: the reviewed mark, a
// decision (then on to the next shown change) and a tag of the catalogue
// by its position; and the actions that the change card's buttons and the
// review's menus run. Values a menu captured (a tag, whether the change
// carried it, a group id, a colour) are fixed when it was built; the
// current change is read when the action runs, and without one the
// actions on it do nothing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "records/issues/issues_file.h"

#include "records/review/review_file.h"

namespace vantorel {

struct WindowState;
struct Services;
enum class ReviewInput : std::uint8_t;
enum class TagColour : std::uint8_t;

// ToggleReviewed: flips the current change's reviewed mark.
void toggle_reviewed_on_change(WindowState& view, const Services& services);

// AcceptChange and DeclineChange: only for a current change of a finished
// comparison that holds a redline and its preview; then on to the next
// shown change.
void decide_and_go_on(WindowState& view, const Services& services, ChangeDecision decision);

// ToggleTag: the catalogue's tag at that position on the current change, or
// off it when it carries it already.
void toggle_tag_on_change(WindowState& view, const Services& services, std::size_t index);

// The card's accept and decline buttons: the decision, or none when the
// change holds it already; the current change stays.
void toggle_decision_on_change(WindowState& view, const Services& services, ChangeDecision decision);

// A tag button or a tag item: on when the change did not carry the tag as
// the control was drawn, off when it did.
void toggle_tag_item_action(WindowState& view, const Services& services, const std::string& tag, bool carried);

void pick_group_action(WindowState& view, const Services& services, std::uint32_t id);
// The change leaves its group; an entry left with nothing goes.
void no_group_action(WindowState& view, const Services& services);
// Ends a rename under way, then asks the group-title input for the focus.
void new_group_item_action(WindowState& view, const Services& services);
// Asks one of the review inputs for the keyboard focus ("New tag…", "Edit note").
void focus_review_input(WindowState& view, const Services& services, ReviewInput input);

void set_tag_colour_action(WindowState& view, const Services& services, const std::string& tag,
                           std::optional<TagColour> colour);
// Saves also when no group has the id.
void set_group_colour_action(WindowState& view, const Services& services, std::uint32_t id,
                             std::optional<TagColour> colour);
// The group-title input shows the group's title to rename it.
void rename_group_action(WindowState& view, const Services& services, std::uint32_t id);
// The group changes places with the one before (after) it; the first (last)
// group, or an unknown id, is no edit at all and saves nothing.
void move_group_up_action(WindowState& view, const Services& services, std::uint32_t id);
void move_group_down_action(WindowState& view, const Services& services, std::uint32_t id);
void put_shown_in_group_action(WindowState& view, const Services& services, std::uint32_t id);
// The group goes from the review and from its changes; a rename under way ends.
void delete_group_action(WindowState& view, const Services& services, std::uint32_t id);
// The tag leaves the catalogue, its colour, every change and the filter.
void remove_tag_action(WindowState& view, const Services& services, const std::string& tag);

// The issues side panel with the issue open.
void show_issues_tab(WindowState& view, const Services& services, std::uint32_t id);
// An issue raised from the current change or its group, and the change
// linked to an issue or unlinked, by the issues pane.
void context_raise_issue_action(WindowState& view, const Services& services);
void context_raise_group_issue_action(WindowState& view, const Services& services);
void toggle_issue_link_action(WindowState& view, const Services& services, std::uint32_t id, LinkRole role);

}  // namespace vantorel
