#include "base/time.h"

#include <fmt/format.h>

namespace vantorel {

std::string utc_text(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    // floor, not a cast: a cast would round instants before 1970 towards zero.
    const auto seconds = floor<std::chrono::seconds>(when);
    const auto days = floor<std::chrono::days>(seconds);
    const year_month_day date{days};
    const hh_mm_ss time{seconds - days};
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), time.hours().count(),
                       time.minutes().count(), time.seconds().count());
}

std::string now_utc_text() { return utc_text(std::chrono::system_clock::now()); }

}  // namespace vantorel
