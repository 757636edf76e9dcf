#pragma once
// What the filter bar's buttons and menus do. The filter commands change one
// setting of the review's filter, then the shown-change flags and the shown
// rows follow and the current change's row is put at the top of the list
// when it is still among them; the current change itself stays, even when
// the filter leaves it out. The filter is not stored with the review, so
// these save nothing. The bulk actions edit the review and end with its
// review edit, which saves it after the pause.

#include <cstdint>
#include <string>

#include "records/review/review_file.h"

namespace vantorel {

struct WindowState;
struct Services;

// One group only (its id), or with `on` false every group.
void set_group_filter(WindowState& view, const Services& services, bool on, std::uint32_t group);

// Turning it on drops the tags shown alone.
void toggle_untagged_only(WindowState& view, const Services& services);

// A tag shown alone is cleared; a hidden or unfiltered one is shown alone
// (which turns untagged only off).
void toggle_tag_shown_alone(WindowState& view, const Services& services, const std::string& tag);

// A hidden tag is cleared; a tag shown alone or unfiltered is hidden.
void toggle_tag_hidden(WindowState& view, const Services& services, const std::string& tag);

void toggle_hide_reviewed(WindowState& view, const Services& services);
void toggle_hide_decided(WindowState& view, const Services& services);

// Without untracked marks nothing passes while it is on.
void toggle_untracked_only(WindowState& view, const Services& services);

// Decides every shown change that has no decision yet (see review/deciding.h
// for the partners that hold it back); nothing unless deciding is possible
// and such a change is shown.
void decide_shown_changes(WindowState& view, const Services& services, ChangeDecision decision);

// No change keeps a decision; nothing unless deciding is possible.
void clear_every_decision(WindowState& view, const Services& services);

// Tags "Technical" on the technical changes not tagged so yet, with the
// success notification that says how many.
void tag_technical_changes(WindowState& view, const Services& services);

}  // namespace vantorel
