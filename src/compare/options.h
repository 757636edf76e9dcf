#pragma once
// The settings a caller hands to a Word comparison: the author and date
// stamped on every tracked change, and whether formatting is tracked.

#include <chrono>
#include <string>

namespace vantorel {

struct CompareOptions {
    std::string author;  // w:author of every revision element
    // w:date of every revision element, written verbatim (never parsed);
    // its first ten characters are the report's comparison date.
    std::string date;
    bool track_formatting = true;  // record run and paragraph formatting differences
};

// The current time in UTC as "%Y-%m-%dT%H:%M:%SZ", whole seconds (the
// fraction is dropped, not rounded).
std::string now_utc_text();
// The same form for a given instant.
std::string utc_text(std::chrono::system_clock::time_point when);

// Author "vantorel", date now_utc_text(), formatting tracked.
CompareOptions default_compare_options();

}  // namespace vantorel
