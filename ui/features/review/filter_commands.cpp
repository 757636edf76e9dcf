/*
 * Changes what the review filter lets through and runs the bulk edits. A filter command alters one
 * setting in view.review_state, then passes through a shared tail that recomputes the visible
 * flags, rebuilds the rows, scrolls and redraws. A bulk command returns early when its guard
 * fails; otherwise it leaves the edit to a function that takes the review state, reports it
 * through review_edited and redraws.
 */
#include "ui/features/review/filter_commands.h"

#include "records/review/deciding.h"
#include "records/review/filter.h"
#include "records/review/group_operations.h"
#include "ui/window/compare_window/saving.h"
#include "ui/window/compare_window/services.h"
#include "ui/window/compare_window/shown_rows.h"
#include "ui/window/compare_window/window_state.h"

namespace vantorel {

namespace {

// Every filter command ends so, even when its setting did not change: the
// click still brings the current change's row to the top.
void after_filter_change(WindowState& view, const Services& services) {
    // The order matters: the flags come from the new filter, the rows follow from the flags, and
    // the current change's row can be placed only once the rows are rebuilt.
    refresh_visible_changes(view.review_state);
    rebuild_change_view(view);
    place_current_change_at_top(view);
    redraw(services);
}

// A tag's state set, or cleared when it is already that state.
void toggle_tag_state(WindowState& view, const Services& services, const std::string& tag, TagFilterState state) {
    ReviewFilter& filter = view.review_state.filter;
    // A tag holds one state at a time, so asking for the other one replaces it: a Hidden tag asked
    // for ShowOnly becomes ShowOnly, and the same request again clears it.
    if (tag_filter_state(filter, tag) == state)
        clear_tag_filter(filter, tag);
    else
        set_tag_filter(filter, tag, state);
    after_filter_change(view, services);
}

}  // namespace

void set_group_filter(WindowState& view, const Services& services, bool on, std::uint32_t group) {
    // With `on` false the id is ignored. The optional keeps a group with id 0 distinct from no
    // group filter.
    view.review_state.filter.group_only = on ? std::optional<std::uint32_t>(group) : std::nullopt;
    after_filter_change(view, services);
}

void toggle_untagged_only(WindowState& view, const Services& services) {
    ReviewFilter& filter = view.review_state.filter;
    // Goes through the setter because turning this on must also drop the tags shown alone, which a
    // plain flip of the field would leave in force.
    set_untagged_only(filter, !filter.untagged_only);
    after_filter_change(view, services);
}

void toggle_tag_shown_alone(WindowState& view, const Services& services, const std::string& tag) {
    toggle_tag_state(view, services, tag, TagFilterState::ShowOnly);
}

void toggle_tag_hidden(WindowState& view, const Services& services, const std::string& tag) {
    toggle_tag_state(view, services, tag, TagFilterState::Hidden);
}

void toggle_hide_reviewed(WindowState& view, const Services& services) {
    view.review_state.filter.hide_reviewed = !view.review_state.filter.hide_reviewed;
    after_filter_change(view, services);
}

void toggle_hide_decided(WindowState& view, const Services& services) {
    view.review_state.filter.hide_decided = !view.review_state.filter.hide_decided;
    after_filter_change(view, services);
}

void toggle_untracked_only(WindowState& view, const Services& services) {
    // This flag sits on the review state itself and not in its ReviewFilter, so resetting the
    // filter alone leaves it on.
    view.review_state.untracked_only = !view.review_state.untracked_only;
    after_filter_change(view, services);
}

void decide_shown_changes(WindowState& view, const Services& services, ChangeDecision decision) {
    ReviewState& state = view.review_state;
    // Reads the visible flags as the last refresh left them. Without a shown undecided change it
    // returns before review_edited, so an idle call saves nothing.
    if (!deciding_possible(view) || marked_change_indices(state.visible, state.review).empty()) return;
    decide_shown_changes(state, decision);
    review_edited(view, services);
    redraw(services);
}

void clear_every_decision(WindowState& view, const Services& services) {
    if (!deciding_possible(view)) return;
    clear_all_decisions(view.review_state);
    review_edited(view, services);
    redraw(services);
}

void tag_technical_changes(WindowState& view, const Services& services) {
    ReviewState& state = view.review_state;
    // Without this test a run with nothing to tag would still save the review and announce a
    // success.
    if (non_technical_changes(state.technical_changes, state.review).empty()) return;
    // The overload on the review state makes the edit and returns the text for the notification.
    std::string tagged = tag_technical_changes(state);
    review_edited(view, services);
    notify(services, kit::NotificationKind::Success, std::move(tagged));
    redraw(services);
}

}  // namespace vantorel
