#pragma once
// The review and the text comments of the open comparison are saved once
// the user has paused: 400 ms after the last edit. Every edit advances its
// record's edit counter and starts a wait holding the new value; when the
// wait ends, the record is saved only if no edit, immediate save or reset
// came in between.

#include <chrono>
#include <cstdint>

namespace vantorel {

struct WindowState;
struct Services;

inline constexpr std::chrono::milliseconds kSaveDelay{400};

// After each edit of the review: the shown rows rebuilt, the counter
// advanced and the delayed save started.
void review_edited(WindowState& view, const Services& services);

// After each edit of the text comments: the same for the comments.
void comments_edited(WindowState& view, const Services& services);

// The delayed saves' steps, when their waits end.
void save_review_if_unchanged(WindowState& view, const Services& services, std::uint64_t counter);
void save_comments_if_unchanged(WindowState& view, const Services& services, std::uint64_t counter);

// Save at once an edit that still waits for its delayed save, so that what
// replaces the record (a new comparison's result) does not lose it.
void save_pending_review(WindowState& view, const Services& services);
void save_pending_comments(WindowState& view, const Services& services);

// The immediate saves; a failure is one warning line.
void save_review_now(WindowState& view, const Services& services);
void save_comments_now(WindowState& view, const Services& services);

}  // namespace vantorel
