#pragma once
// UTC time stamps as the program stores them: "%Y-%m-%dT%H:%M:%SZ".

#include <chrono>
#include <string>

namespace vantorel {

// The current time in UTC as "%Y-%m-%dT%H:%M:%SZ", whole seconds (the
// fraction is dropped, not rounded).
std::string now_utc_text();
// The same form for a given instant.
std::string utc_text(std::chrono::system_clock::time_point when);

}  // namespace vantorel
