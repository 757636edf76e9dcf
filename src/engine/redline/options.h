#pragma once
// The settings a caller hands to a Word comparison: the author and date
// stamped on every tracked change, and whether formatting is tracked. The
// default author is applied here and nowhere else.

#include <optional>
#include <string>
#include <string_view>

#include "support/base/result.h"

namespace vantorel {

struct CompareOptions {
    std::string author;  // w:author of every revision element
    // w:date of every revision element, written verbatim (never parsed);
    // its first ten characters are the report's comparison date.
    std::string date;
    bool track_formatting = true;  // record run and paragraph formatting differences
};

// The author given, unchanged (an empty one stays empty), or the default
// author when none is.
std::string author_or_default(const std::optional<std::string>& author);

// The "change author" setting as an author: trimmed of white space; none
// when nothing is left, so that the default applies.
std::optional<std::string> author_setting(std::string_view setting);

// The author given or the default, the date given (checked) or now,
// formatting tracked unless ignored. Error: "date {quoted} is not of the
// form YYYY-MM-DDThh:mm:ssZ" above the parser's message.
Result<CompareOptions> compare_options(const std::optional<std::string>& author, const std::optional<std::string>& date,
                                       bool ignore_formatting);

// The author given or the default, stamped now, formatting tracked as asked.
CompareOptions compare_options_now(const std::optional<std::string>& author, bool track_formatting);

// The options of a comparison with no author, date or formatting setting of
// its own: the default author, stamped now, formatting tracked.
CompareOptions default_compare_options();

}  // namespace vantorel
