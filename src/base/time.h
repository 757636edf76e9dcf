#pragma once
// UTC time stamps as the program stores them: "%Y-%m-%dT%H:%M:%SZ".

#include <chrono>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vantorel {

// The current time in UTC as "%Y-%m-%dT%H:%M:%SZ", whole seconds (the
// fraction is dropped, not rounded).
std::string now_utc_text();
// The same form for a given instant.
std::string utc_text(std::chrono::system_clock::time_point when);

// Succeeds when the text is a calendar date "%Y-%m-%d": a year of one to
// four digits, a month of one or two, a day of one or two, and the day in
// that month. The failure says what is wrong, for a message to put above it.
Status check_calendar_date(std::string_view text);

}  // namespace vantorel
