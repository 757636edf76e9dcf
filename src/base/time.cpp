/*
 * Writes instants as UTC text and checks calendar dates. The check eats its input from the front:
 * the digit and dash helpers shorten the view only when they succeed, so what is left at a failure
 * tells whether the text ended early or holds a wrong character.
 */
#include "base/time.h"

#include <cstddef>
#include <optional>

#include <fmt/format.h>

namespace vantorel {

std::string utc_text(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    // floor, not a cast: a cast would round instants before 1970 towards zero.
    const auto seconds = floor<std::chrono::seconds>(when);
    // Floored as well, so the time of day is never negative: one second before 1970 gives day -1
    // and 23:59:59.
    const auto days = floor<std::chrono::days>(seconds);
    const year_month_day date{days};
    const hh_mm_ss time{seconds - days};
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), time.hours().count(),
                       time.minutes().count(), time.seconds().count());
}

std::string now_utc_text() { return utc_text(std::chrono::system_clock::now()); }

namespace {

// Reads one to `most` digits; none when the text does not start with one.
std::optional<unsigned> take_digits(std::string_view& text, std::size_t most) {
    // The callers' limit of four digits keeps the value at 9999 or less; a fifth digit stays in
    // the text and fails the dash test.
    std::size_t n = 0;
    unsigned value = 0;
    while (n < most && n < text.size() && text[n] >= '0' && text[n] <= '9') value = value * 10 + unsigned(text[n++] - '0');
    if (n == 0) return std::nullopt;
    text.remove_prefix(n);
    return value;
}

bool take_dash(std::string_view& text) {
    if (!text.starts_with('-')) return false;
    text.remove_prefix(1);
    return true;
}

}  // namespace

Status check_calendar_date(std::string_view text) {
    using namespace std::chrono;
    std::string_view rest = text;
    const std::optional<unsigned> y = take_digits(rest, 4);
    // "2024" ends early, while "2024/01" stops at the slash.
    if (!y || !take_dash(rest)) return fail(rest.empty() ? "premature end of input" : "input contains invalid characters");
    const std::optional<unsigned> m = take_digits(rest, 2);
    if (!m || !take_dash(rest)) return fail(rest.empty() ? "premature end of input" : "input contains invalid characters");
    const std::optional<unsigned> d = take_digits(rest, 2);
    if (!d) return fail(rest.empty() ? "premature end of input" : "input contains invalid characters");
    if (!rest.empty()) return fail("trailing input");
    const year_month_day date{year(static_cast<int>(*y)), month(*m), day(*d)};
    // Catches month 13 and, with leap years counted, 2023-02-29, but lets 2024-02-29 pass.
    if (!date.ok()) return fail("input is out of range");
    return {};
}

}  // namespace vantorel
