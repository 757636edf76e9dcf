/*
 * Carries out the review's actions on the current change, its tags and its groups. An action that
 * edits the review changes view.review_state first, then calls review_edited and ends with a
 * redraw. Picking, leaving or deleting a group also refreshes the rationale input, which shows
 * text that belongs to the group. Focus requests and the start of a rename skip review_edited, and
 * the issue actions hand straight over to the issue operations.
 */
#include "ui/features/review/review_actions.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "records/review/deciding.h"
#include "records/review/editing.h"
#include "records/review/filter.h"
#include "records/review/group_operations.h"
#include "ui/window/compare_window/saving.h"
#include "ui/window/compare_window/services.h"
#include "ui/window/compare_window/shown_rows.h"
#include "ui/window/compare_window/window_state.h"
#include "ui/window/project_issues/issue_operations.h"
#include "ui/window/project_issues/project_issues.h"

namespace vantorel {

void toggle_reviewed_on_change(WindowState& view, const Services& services) {
    // The optional is dereferenced below, so this test must come first. Unlike a decision, the
    // reviewed mark does not depend on deciding_possible.
    if (!view.current_change) return;
    toggle_change_reviewed(view.review_state.review, *view.current_change);
    review_edited(view, services);
    redraw(services);
}

void decide_and_go_on(WindowState& view, const Services& services, ChangeDecision decision) {
    if (!view.current_change || !deciding_possible(view)) return;
    // The result is a text about partner changes, present only when there is something to tell;
    // the decision itself is written into the review state.
    const std::optional<std::string> partners = decide_change(view.review_state, *view.current_change, decision);
    if (partners && services.notify) services.notify({kit::NotificationKind::Info, *partners});
    review_edited(view, services);
    // Comes after the edit is made and reported, because it moves the view on from the change that
    // was just decided.
    go_to_change(view, services);
    redraw(services);
}

void toggle_tag_on_change(WindowState& view, const Services& services, std::size_t index) {
    Review& review = view.review_state.review;
    // The position may lie beyond the catalogue: with three tags, index 3 is refused and 0 to 2
    // pass.
    if (index >= review.tags.size() || !view.current_change) return;
    // A copy, so the name does not depend on the catalogue while the same review is being edited.
    const std::string tag = review.tags[index];
    const auto entry = review.entries.find(*view.current_change);
    // A change without an entry carries no tag, so the tag is added. Looking it up with find,
    // unlike operator[], creates no empty entry just to ask.
    const bool carried =
        entry != review.entries.end() &&
        std::find(entry->second.tags.begin(), entry->second.tags.end(), tag) != entry->second.tags.end();
    add_change_tag(review, *view.current_change, tag, !carried);
    review_edited(view, services);
    redraw(services);
}

void toggle_decision_on_change(WindowState& view, const Services& services, ChangeDecision decision) {
    if (!view.current_change || !deciding_possible(view)) return;
    const std::size_t change = *view.current_change;
    // The toggled value is worked out from the stored decision before decide_change overwrites it:
    // accepting an accepted change passes on no decision, accepting a declined one passes on
    // accept.
    const std::optional<std::string> partners =
        decide_change(view.review_state, change, toggled_decision(view.review_state.review, change, decision));
    if (partners && services.notify) services.notify({kit::NotificationKind::Info, *partners});
    review_edited(view, services);
    redraw(services);
}

void toggle_tag_item_action(WindowState& view, const Services& services, const std::string& tag, bool carried) {
    if (!view.current_change) return;
    // Relies on the captured flag and not on the present tags, so running the same item twice asks
    // for the same result twice instead of flipping back.
    add_change_tag(view.review_state.review, *view.current_change, tag, !carried);
    review_edited(view, services);
    redraw(services);
}

void pick_group_action(WindowState& view, const Services& services, std::uint32_t id) {
    if (!view.current_change) return;
    set_change_group(view.review_state.review, *view.current_change, id);
    review_edited(view, services);
    sync_rationale_input(view);
    redraw(services);
}

void no_group_action(WindowState& view, const Services& services) {
    if (!view.current_change) return;
    Review& review = view.review_state.review;
    // operator[] creates an entry when the change has none; the pruning that follows removes it
    // again if it is empty.
    review.entries[*view.current_change].group.reset();
    prune_review_entries(review);
    review_edited(view, services);
    sync_rationale_input(view);
    redraw(services);
}

void new_group_item_action(WindowState& view, const Services& services) {
    // Only a rename is ended here; without one, a title already typed for a new group stays in the
    // input. The redraw comes from focus_review_input.
    if (view.review_state.renaming_group) view.group_input = start_new_group(view.review_state);
    focus_review_input(view, services, ReviewInput::GroupTitle);
}

void focus_review_input(WindowState& view, const Services& services, ReviewInput input) {
    // Stores only the wish for focus, and the redraw gives the next frame the chance to act on it.
    // The review is untouched, so no edit is reported.
    view.focus_review_input = input;
    redraw(services);
}

void set_tag_colour_action(WindowState& view, const Services& services, const std::string& tag,
                           std::optional<TagColour> colour) {
    set_tag_colour(view.review_state.review, tag, colour);
    review_edited(view, services);
    redraw(services);
}

void set_group_colour_action(WindowState& view, const Services& services, std::uint32_t id,
                             std::optional<TagColour> colour) {
    // An empty colour is stored like any other value and so takes the group's own colour away.
    if (GroupEntry* group = find_review_group(view.review_state.review, id)) group->colour = colour;
    review_edited(view, services);
    redraw(services);
}

void rename_group_action(WindowState& view, const Services& services, std::uint32_t id) {
    // Without a returned input, the title text and the focus request stay as they were. Starting a
    // rename is not reported as an edit.
    if (std::optional<GroupTitleInput> input = rename_group(view.review_state, id)) {
        view.group_input = std::move(*input);
        view.focus_review_input = ReviewInput::GroupTitle;
    }
    redraw(services);
}

namespace {

// Swaps the group with its neighbour `step` places on; false, and nothing
// changed, when there is none or no group has the id.
bool move_group(Review& review, std::uint32_t id, int step) {
    std::vector<GroupEntry>& groups = review.groups;
    const auto found = std::find_if(groups.begin(), groups.end(), [id](const GroupEntry& g) { return g.id == id; });
    if (found == groups.end()) return false;
    // Signed positions let a step before the first group show up as -1 instead of wrapping round.
    // With three groups, 0 with step -1 gives -1 and 2 with step 1 gives 3, both refused, while 1
    // with step 1 swaps places 1 and 2.
    const auto at = static_cast<std::ptrdiff_t>(found - groups.begin());
    const std::ptrdiff_t other = at + step;
    if (other < 0 || other >= static_cast<std::ptrdiff_t>(groups.size())) return false;
    // Whole entries trade places, ids included, so a change that names its group by id still finds
    // the same one.
    std::swap(groups[static_cast<std::size_t>(at)], groups[static_cast<std::size_t>(other)]);
    return true;
}

}  // namespace

void move_group_up_action(WindowState& view, const Services& services, std::uint32_t id) {
    if (!move_group(view.review_state.review, id, -1)) return;
    review_edited(view, services);
    redraw(services);
}

void move_group_down_action(WindowState& view, const Services& services, std::uint32_t id) {
    if (!move_group(view.review_state.review, id, 1)) return;
    review_edited(view, services);
    redraw(services);
}

void put_shown_in_group_action(WindowState& view, const Services& services, std::uint32_t id) {
    // Makes the edit and returns the text to announce, so it must run before the notification.
    std::string message = put_shown_changes_in_group(view.review_state, id);
    notify(services, kit::NotificationKind::Success, std::move(message));
    review_edited(view, services);
    redraw(services);
}

void delete_group_action(WindowState& view, const Services& services, std::uint32_t id) {
    remove_review_group(view.review_state.review, id);
    // Runs whether or not a rename was under way, so the title input cannot go on naming the
    // deleted group.
    view.group_input = start_new_group(view.review_state);
    review_edited(view, services);
    sync_rationale_input(view);
    redraw(services);
}

void remove_tag_action(WindowState& view, const Services& services, const std::string& tag) {
    remove_review_tag(view.review_state.review, tag);
    // The filter keeps tag states by name, apart from the catalogue. A state left behind would go
    // on filtering by a tag that no longer has a button to clear it.
    clear_tag_filter(view.review_state.filter, tag);
    review_edited(view, services);
    redraw(services);
}

void show_issues_tab(WindowState& view, const Services& services, std::uint32_t id) { open_issue(view, services, id); }

// This and the other issue actions neither report an edit nor redraw themselves; the called
// operation receives the view and the services for that.
void context_raise_issue_action(WindowState& view, const Services& services) {
    raise_issue(view, services, RaiseFrom::Change);
}

void context_raise_group_issue_action(WindowState& view, const Services& services) {
    raise_issue(view, services, RaiseFrom::Group);
}

void toggle_issue_link_action(WindowState& view, const Services& services, std::uint32_t id, LinkRole role) {
    toggle_issue_link(view, services, id, role);
}

}  // namespace vantorel
