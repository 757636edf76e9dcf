#pragma once
// The review of the open comparison is saved once the user has paused:
// 400 ms after the last edit. Every edit advances the review's edit counter
// and starts a wait holding the new value; when the wait ends, the review is
// saved only if no edit, immediate save or reset came in between.

#include <chrono>
#include <cstdint>

#include "app/app_view.h"

namespace vantorel {

inline constexpr std::chrono::milliseconds kSaveDelay{400};

// After each edit of the review: the counter advanced and the delayed save started.
void review_edited(AppView& view, const Services& services);

// The delayed save's step, when its wait ends.
void save_review_if_unchanged(AppView& view, const Services& services, std::uint64_t counter);

// Saves at once an edit that still waits for its delayed save, so that what
// replaces the review (a new comparison's result) does not lose it.
void save_pending_review(AppView& view, const Services& services);

}  // namespace vantorel
