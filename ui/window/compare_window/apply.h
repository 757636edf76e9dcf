#pragma once
// A finished compare run, on the UI thread: the result is dropped when the
// slots no longer hold its documents, a failure becomes Failed, and a
// success becomes Done with its view, its stored review and its text
// comments restored and reported. What runs next is the caller's to decide
// from the outcome (compare_run.h).

#include <cstddef>
#include <optional>
#include <string>

#include "ui/window/compare_job/compare_job.h"

namespace vantorel {

struct WindowState;
struct Services;

// What became of a compare run's result.
enum class ApplyOutcome {
    Dropped,  // the slots no longer hold its documents: nothing shown, nothing redrawn
    Failed,   // Failed with its message, redrawn
    Applied,  // Done with its view, review and comments; not redrawn yet
};

ApplyOutcome apply_comparison(WindowState& view, const Services& services, const CompareRequest& request,
                              CompareResult result);

// The notification texts of a restored review and of carried comments.
std::string review_restored_message(std::size_t annotated, std::size_t unmatched);
std::string comments_carried_message(const CarriedComments& carried);

// Where the carried comments are kept when that is not beside the earlier
// version's, so that a matter's comment texts never go elsewhere without a
// word: "The {n} comment(s) carried from {name} is/are kept in {folder}[,
// the application's data folder,] apart from {earlier folder}".
std::optional<std::string> comments_kept_apart_message(const CarriedComments& carried);

}  // namespace vantorel
