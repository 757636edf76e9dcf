#pragma once
// The review's window actions on the current change: the reviewed mark, a
// decision (then on to the next shown change) and a tag of the catalogue
// by its position.

#include <cstddef>

#include "review/review_file.h"

namespace vantorel {

struct AppView;
struct Services;

// ToggleReviewed: flips the current change's reviewed mark.
void toggle_reviewed_on_change(AppView& view, const Services& services);

// AcceptChange and DeclineChange: only for a current change of a finished
// comparison that holds a redline and its preview; then on to the next
// shown change.
void decide_and_go_on(AppView& view, const Services& services, ChangeDecision decision);

// ToggleTag: the catalogue's tag at that position on the current change, or
// off it when it carries it already.
void toggle_tag_on_change(AppView& view, const Services& services, std::size_t index);

}  // namespace vantorel
