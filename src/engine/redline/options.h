#pragma once
// The settings a caller hands to a Word comparison: the author and date
// stamped on every tracked change, and whether formatting is tracked.

#include <string>

#include "support/base/defaults.h"
#include "support/base/time.h"

namespace vantorel {

struct CompareOptions {
    std::string author;  // w:author of every revision element
    // w:date of every revision element, written verbatim (never parsed);
    // its first ten characters are the report's comparison date.
    std::string date;
    bool track_formatting = true;  // record run and paragraph formatting differences
};

// The default author, date now_utc_text(), formatting tracked.
inline CompareOptions default_compare_options() {
    return CompareOptions{std::string(kDefaultChangeAuthor), now_utc_text(), true};
}

}  // namespace vantorel
