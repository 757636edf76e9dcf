/*
 * Formats instants and dates as text and checks date texts that come from elsewhere. The stamps
 * share one path: the clock's time goes through utc_text, and the date alone is cut from the front
 * of that stamp. Two validators walk their input once from left to right and return the first
 * fault as a Status: the date-time check takes fixed-width fields through a small cursor class,
 * while the calendar check shortens a string_view from the front and accepts shorter fields. The
 * display functions use English month tables held here. No state is kept between calls.
 */
#include "support/base/time.h"

#include <time.h>

#include <algorithm>
#include <cstddef>
#include <ctime>
#include <optional>

#include <fmt/format.h>

namespace vantorel {

std::string utc_text(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    // floor, not a cast: a cast would round instants before 1970 towards zero.
    const auto seconds = floor<std::chrono::seconds>(when);
    // Flooring again to whole days keeps the remainder between 0 and 86399 seconds, even before
    // 1970. Half a second before the epoch floors to second -1, which is day -1 with 86399 seconds
    // left: 1969-12-31T23:59:59Z.
    const auto days = floor<std::chrono::days>(seconds);
    const year_month_day date{days};
    const hh_mm_ss time{seconds - days};
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), time.hours().count(),
                       time.minutes().count(), time.seconds().count());
}

namespace {

// Reads the date-time field by field; the first fault ends the read.
class DateTimeReader {
public:
    // Holds only a view, so the text must outlive the reader.
    explicit DateTimeReader(std::string_view text) : text_(text) {}

    // `count` decimal digits between `low` and `high`.
    Status number(std::size_t count, int low, int high, int& value) {
        value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (at_ >= text_.size()) return fail("premature end of input");
            const char c = text_[at_];
            if (c < '0' || c > '9') return fail("input contains invalid characters");
            value = value * 10 + (c - '0');
            ++at_;
        }
        // The range is tested only once all digits are read, so month "13" is out of range while
        // "1x" has invalid characters. The callers here ask for at most four digits, which cannot
        // overflow an int.
        if (value < low || value > high) return fail("input is out of range");
        return {};
    }

    Status literal(char expected) {
        if (at_ >= text_.size()) return fail("premature end of input");
        if (text_[at_] != expected) return fail("input contains invalid characters");
        ++at_;
        return {};
    }

    // Gives an empty optional at the end of the text, which compares unequal to any character, so
    // callers can test for '.' without a separate length check.
    std::optional<char> peek() const {
        if (at_ >= text_.size()) return std::nullopt;
        return text_[at_];
    }
    // Does no bounds check: call it only after peek() has returned a character.
    void skip() { ++at_; }
    bool done() const { return at_ == text_.size(); }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

// The month must already be within 1 to 12. The chrono calendar supplies leap years: 29 for
// February 2024, 28 for February 2023.
int days_in_month(int year, int month) {
    using namespace std::chrono;
    return static_cast<int>(static_cast<unsigned>(
        year_month_day_last{std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} / last}.day()));
}

}  // namespace

Status check_date_time(std::string_view text) {
    DateTimeReader reader(text);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (auto s = reader.number(4, 0, 9999, year); !s) return s;
    if (auto s = reader.literal('-'); !s) return s;
    if (auto s = reader.number(2, 1, 12, month); !s) return s;
    if (auto s = reader.literal('-'); !s) return s;
    if (auto s = reader.number(2, 1, 31, day); !s) return s;
    // The reader's limit of 31 is the same for every month, so this second test needs the year and
    // month read before it: "2023-02-29" stops here.
    if (day > days_in_month(year, month)) return fail("input is out of range");
    if (auto s = reader.literal('T'); !s) return s;
    if (auto s = reader.number(2, 0, 23, hour); !s) return s;
    if (auto s = reader.literal(':'); !s) return s;
    if (auto s = reader.number(2, 0, 59, minute); !s) return s;
    if (auto s = reader.literal(':'); !s) return s;
    if (auto s = reader.number(2, 0, 59, second); !s) return s;
    if (reader.peek() == '.') {
        reader.skip();
        // A point needs at least one digit after it, so "12:00:00.Z" fails here. Further digits
        // are skipped without limit, since their value is not used.
        int digit = 0;
        if (auto s = reader.number(1, 0, 9, digit); !s) return s;
        while (reader.peek() && *reader.peek() >= '0' && *reader.peek() <= '9') reader.skip();
    }
    const std::optional<char> zone = reader.peek();
    if (!zone) return fail("premature end of input");
    if (*zone == 'Z') {
        reader.skip();
    } else if (*zone == '+' || *zone == '-') {
        // Either sign takes the same path: the offset is checked for form and range but never
        // applied to the time.
        reader.skip();
        int offset_hour = 0, offset_minute = 0;
        if (auto s = reader.number(2, 0, 23, offset_hour); !s) return s;
        if (auto s = reader.literal(':'); !s) return s;
        if (auto s = reader.number(2, 0, 59, offset_minute); !s) return s;
    } else {
        return fail("input contains invalid characters");
    }
    if (!reader.done()) return fail("trailing input");
    return {};
}

// The first ten characters of "2027-03-04T09:05:00Z" are "2027-03-04".
std::string today_utc_text() { return now_utc_text().substr(0, 10); }

std::string now_utc_text() { return utc_text(std::chrono::system_clock::now()); }

std::string shown_date(int year, unsigned month, unsigned day) {
    static constexpr std::string_view months[] = {"January",   "February", "March",    "April",
                                                  "May",       "June",     "July",     "August",
                                                  "September", "October",  "November", "December"};
    if (month >= 1 && month <= 12) return fmt::format("{} {} {}", day, months[month - 1], year);
    return fmt::format("{} {} {}", day, month, year);
}

std::string short_shown_date(std::string_view stored) {
    static constexpr std::string_view months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const auto digits = [](std::string_view text) {
        return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // The size test comes first, because the fixed positions read after it exist only in a text of
    // ten characters.
    if (stored.size() != 10 || stored[4] != '-' || stored[7] != '-' || !digits(stored.substr(0, 4)) ||
        !digits(stored.substr(5, 2)) || !digits(stored.substr(8, 2)))
        return std::string(stored);
    const int month = (stored[5] - '0') * 10 + (stored[6] - '0');
    const int day = (stored[8] - '0') * 10 + (stored[9] - '0');
    if (month < 1 || month > 12 || day < 1 || day > 31) return std::string(stored);
    // The year is copied as its four stored digits, so leading zeros stay, while day "03" shows as
    // "3".
    return fmt::format("{} {} {}", day, months[month - 1], stored.substr(0, 4));
}

std::string today_local_shown_date() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // When the local time cannot be worked out, the UTC date is shown instead, which may be a day
    // off the local one.
    if (!::localtime_r(&now, &local)) {
        const auto days = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
        const std::chrono::year_month_day date{days};
        return shown_date(static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                          static_cast<unsigned>(date.day()));
    }
    // tm_year counts from 1900 and tm_mon from 0: 127 and 2 give March 2027.
    return shown_date(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                      static_cast<unsigned>(local.tm_mday));
}

namespace {

// Reads one to `most` digits; none when the text does not start with one.
std::optional<unsigned> take_digits(std::string_view& text, std::size_t most) {
    std::size_t n = 0;
    unsigned value = 0;
    while (n < most && n < text.size() && text[n] >= '0' && text[n] <= '9')
        value = value * 10 + unsigned(text[n++] - '0');
    if (n == 0) return std::nullopt;
    // Only the digits taken are removed, and nothing on failure, so the caller can tell from what
    // is left whether the text ended or a wrong character stands there.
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
    // "2027" leaves nothing and reads as a premature end; "20271-" leaves "1-" after four digits
    // and reads as invalid characters.
    if (!y || !take_dash(rest))
        return fail(rest.empty() ? "premature end of input" : "input contains invalid characters");
    const std::optional<unsigned> m = take_digits(rest, 2);
    if (!m || !take_dash(rest))
        return fail(rest.empty() ? "premature end of input" : "input contains invalid characters");
    const std::optional<unsigned> d = take_digits(rest, 2);
    if (!d) return fail(rest.empty() ? "premature end of input" : "input contains invalid characters");
    if (!rest.empty()) return fail("trailing input");
    // Fields are only limited in digits until here; ok() rejects month 0 or 13 and a day its month
    // lacks, such as 2023-2-29.
    const year_month_day date{year(static_cast<int>(*y)), month(*m), day(*d)};
    if (!date.ok()) return fail("input is out of range");
    return {};
}

}  // namespace vantorel
