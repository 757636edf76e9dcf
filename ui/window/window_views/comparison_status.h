#pragma once
// What the comparison area says about the state of the comparison: the
// empty state's title while nothing is shown and the legend of a shown
// comparison (the alert bars under the slots: toolbar.h).

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

struct WindowState;

// A legend item: the change kind (0 insertions, 1 deletions, 2 moves, 3
// formatting changes, the order the change colours come in) and its text.
struct LegendItem {
    std::size_t kind = 0;
    std::string text;

    bool operator==(const LegendItem&) const = default;
};

struct ComparisonStatusModel {
    // The empty state's title; empty while a compared document is shown.
    std::string title;
    // Under the title while nothing is compared: how to start, or what to do
    // about a comparison that failed.
    std::string hint;
    // The title's tooltip: the failure's own words, for whoever needs them.
    std::string title_tooltip;
    // The change counter of a shown comparison ("3 changes", "2 of 7 changed").
    std::optional<std::string> counter;
    // The widest texts the counter may show for this comparison: it keeps
    // their width, so that the arrows beside it never move.
    std::vector<std::string> counter_room;
    // The legend items of a shown comparison ("3 insertions"), the zero counts left out.
    std::vector<LegendItem> legend;
    std::string legend_tooltip;   // all four counts, Done only
    bool no_differences = false;  // Done, all four counts zero

    bool operator==(const ComparisonStatusModel&) const = default;
};

ComparisonStatusModel comparison_status(const WindowState& view);

// A failed comparison in the user's words: which document could not be
// opened and why, from the message of the failure, and what to do.
struct FailureWords {
    std::string title;
    std::string hint;

    bool operator==(const FailureWords&) const = default;
};
FailureWords failure_words(const WindowState& view, const std::string& message);

}  // namespace vantorel
