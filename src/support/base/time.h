#pragma once
// UTC time stamps as the program stores them: "%Y-%m-%dT%H:%M:%SZ".

#include <chrono>
#include <string>
#include <string_view>

#include "support/base/result.h"

namespace vantorel {

// The current time in UTC as "%Y-%m-%dT%H:%M:%SZ", whole seconds (the
// fraction is dropped, not rounded).
std::string now_utc_text();

// The current UTC date, "%Y-%m-%d".
std::string today_utc_text();
// The same form for a given instant.
std::string utc_text(std::chrono::system_clock::time_point when);

// A calendar day as people read it, "%-d %B %Y" ("4 March 2027"), with the
// English month names of our own table so that the user's locale never
// changes it. Months outside 1 to 12 show as their number.
std::string shown_date(int year, unsigned month, unsigned day);
// Today in the local time zone, in that form.
std::string today_local_shown_date();

// A stored "%Y-%m-%d" date as the window shows it, "%-d %b %Y" ("3 Mar
// 2026", English month abbreviations); any other text as it stands.
std::string short_shown_date(std::string_view stored);

// Succeeds when the text is a calendar date "%Y-%m-%d": a year of one to
// four digits, a month of one or two, a day of one or two, and the day in
// that month. The failure says what is wrong, for a message to put above it.
Status check_calendar_date(std::string_view text);

// Whether the text is an RFC 3339 date and time: "YYYY-MM-DD", "T", the time
// to the second with an optional fraction, then "Z" or "+hh:mm" / "-hh:mm";
// every field in range (the day within its month, leap years counted).
// Only the upper-case "T" and "Z" and seconds up to 59 pass, the forms a
// Word document's w:date may hold. Errors: "premature end of input", "input
// contains invalid characters", "input is out of range", "trailing input".
Status check_date_time(std::string_view text);

}  // namespace vantorel
