/*
 * Checks how a time is written as UTC text and how date text is checked or reworded for display.
 * The writing tests compare against a fixed stamp form. The checking tests pair each refused text
 * with its exact error message, so a change of parsing order or wording shows up here.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <utility>

#include "support/base/time.h"

using namespace vantorel;
using namespace std::chrono;

TEST(UtcText, Format) {
    struct Case {
        sys_time<milliseconds> when;
        const char* want;
    };
    // The cases include the epoch, a leap day and a time one second past the largest signed 32-bit
    // count of seconds.
    const Case cases[] = {
        // The fraction is dropped, not rounded.
        {sys_days{2025y / March / 2} + 9h + 5min + 3s + 999ms, "2025-03-02T09:05:03Z"},
        {sys_days{1970y / January / 1}, "1970-01-01T00:00:00Z"},
        {sys_days{2024y / February / 29} + 23h + 59min + 59s + 500ms, "2024-02-29T23:59:59Z"},
        {sys_days{2038y / January / 19} + 3h + 14min + 8s, "2038-01-19T03:14:08Z"},
    };
    for (const Case& c : cases) EXPECT_EQ(utc_text(time_point_cast<system_clock::duration>(c.when)), c.want);
}

TEST(UtcText, NowHasTheStampForm) {
    const std::string now = now_utc_text();
    // A `d` stands for any digit and the other characters for themselves, since the current time
    // has no fixed value to compare with.
    const std::string shape = "dddd-dd-ddTdd:dd:ddZ";
    // The loop indexes `now` by the length of `shape`, so a different length has to stop the test
    // here.
    ASSERT_EQ(now.size(), shape.size()) << now;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] == 'd') {
            // `std::isdigit` is undefined for negative values other than EOF, hence the cast.
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(now[i]))) << now;
        } else {
            EXPECT_EQ(now[i], shape[i]) << now;
        }
    }
}

TEST(CalendarDate, DatesOfTheFormPassAndOtherTextSaysWhy) {
    // Fields may be shorter than their full width, so `1-1-1` passes.
    for (const char* good : {"2025-03-02", "2024-02-29", "1-1-1", "0999-12-31"})
        EXPECT_TRUE(check_calendar_date(good)) << good;
    struct Case {
        const char* text;
        const char* why;
    };
    // The message tells where reading stopped. `2025-03` ends too soon, and `20250-03-02` meets a
    // fifth digit where a hyphen is due. `2025-02-29` has the right form but 2025 is no leap year,
    // and a space after a full date is trailing input.
    const Case bad[] = {
        {"", "premature end of input"},
        {"2025-03", "premature end of input"},
        {"2025/03/02", "input contains invalid characters"},
        {"2025-03-02 ", "trailing input"},
        {"20250-03-02", "input contains invalid characters"},
        {"2025-02-29", "input is out of range"},
        {"2025-13-01", "input is out of range"},
        {"next week", "input contains invalid characters"},
    };
    for (const Case& c : bad) {
        const Status checked = check_calendar_date(c.text);
        // `error()` is read next and needs a failed status, so a wrongly accepted text ends the
        // test.
        ASSERT_FALSE(checked) << c.text;
        EXPECT_EQ(checked.error().to_string(), c.why) << c.text;
    }
}

TEST(ShortShownDate, StoredDatesReadAsTheWindowShowsThemAndOtherTextStays) {
    // The form is stricter here than in `check_calendar_date`: `2026-3-3` lacks its zeros and
    // comes back as it was, as does the month 13. The day loses its leading zero when shown.
    const std::pair<const char*, const char*> cases[] = {
        {"2026-03-03", "3 Mar 2026"}, {"2025-12-31", "31 Dec 2025"}, {"2026-13-01", "2026-13-01"},
        {"2026-3-3", "2026-3-3"},     {"2026-03-0x", "2026-03-0x"},  {"", ""},
        {"next week", "next week"},
    };
    for (const auto& [stored, shown] : cases) EXPECT_EQ(short_shown_date(stored), shown) << stored;
}

TEST(CheckDateTime, AcceptsTheFormsOfAStamp) {
    // A fraction may have two or six digits, an offset may replace the `Z`, and year 0000 is
    // accepted.
    for (const char* text : {"2025-03-02T09:05:03Z", "2024-02-29T23:59:59Z", "2025-03-02T09:05:03.25Z",
                             "2025-03-02T09:05:03+02:00", "2025-03-02T09:05:03.000001-11:30", "0000-01-01T00:00:00Z"})
        EXPECT_TRUE(check_date_time(text)) << text;
}

TEST(CheckDateTime, RefusesEachFaultWithTheParsersMessage) {
    struct Case {
        const char* text;
        const char* message;
    };
    // A time without `Z` or a full offset counts as cut short, so `+02` alone is premature. A dot
    // needs a digit after it, and lower-case `t` and `z` are refused. Second 60 is out of range,
    // which rules out leap seconds. Text after a complete stamp is trailing input, even a second
    // `Z`.
    const Case cases[] = {
        {"", "premature end of input"},
        {"2025-03-02", "premature end of input"},
        {"2025-03-02T09:05", "premature end of input"},
        {"2025-03-02T09:05:03", "premature end of input"},
        {"2025-03-02T09:05:03+02", "premature end of input"},
        {"yesterday", "input contains invalid characters"},
        {"2025/03/02T09:05:03Z", "input contains invalid characters"},
        {"2025-03-02 09:05:03Z", "input contains invalid characters"},
        {"2025-03-02t09:05:03z", "input contains invalid characters"},
        {"2025-03-02T09:05:03.Z", "input contains invalid characters"},
        {"2025-03-02T09:05:03 Z", "input contains invalid characters"},
        {"2025-13-02T09:05:03Z", "input is out of range"},
        {"2025-02-29T09:05:03Z", "input is out of range"},
        {"2025-04-31T09:05:03Z", "input is out of range"},
        {"2025-03-02T24:00:00Z", "input is out of range"},
        {"2025-03-02T09:60:00Z", "input is out of range"},
        {"2025-03-02T09:05:60Z", "input is out of range"},
        {"2025-03-02T09:05:03+24:00", "input is out of range"},
        {"2025-03-02T09:05:03Z\"/>", "trailing input"},
        {"2025-03-02T09:05:03ZZ", "trailing input"},
    };
    for (const Case& c : cases) {
        const Status checked = check_date_time(c.text);
        ASSERT_FALSE(checked) << c.text;
        EXPECT_EQ(checked.error().to_string(), c.message) << c.text;
    }
}
