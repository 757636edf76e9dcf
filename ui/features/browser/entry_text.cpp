/*
 * Turns points in time into local calendar fields and those into the texts of a browser row. Both
 * conversions end in the system clock version, and the formatting functions work on the fields
 * alone, so they read neither clock nor time zone.
 */
#include "ui/features/browser/entry_text.h"

#include <ctime>

#include <fmt/format.h>

namespace vantorel {

namespace {

constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

LocalDateTime local_date_time(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    // The fields come back with the year counted from 1900 and the month from 0, so 124 and 2
    // become 2024 and 3.
    localtime_r(&seconds, &local);
    return {local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1), static_cast<unsigned>(local.tm_mday),
            static_cast<unsigned>(local.tm_hour), static_cast<unsigned>(local.tm_min)};
}

LocalDateTime local_date_time(std::filesystem::file_time_type when) {
    return local_date_time(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(when)));
}

std::string browser_modified_text(const LocalDateTime& modified, const LocalDateTime& today) {
    if (modified.year == today.year && modified.month == today.month && modified.day == today.day)
        return fmt::format("{:02}:{:02}", modified.hour, modified.minute);
    // The remainder keeps the index inside the table whatever the month holds; March gives 2.
    if (modified.year == today.year) return fmt::format("{} {}", modified.day, kMonths[(modified.month - 1) % 12]);
    return fmt::format("{:04}-{:02}-{:02}", modified.year, modified.month, modified.day);
}

std::string browser_modified_stamp(const LocalDateTime& modified) {
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}", modified.year, modified.month, modified.day, modified.hour,
                       modified.minute);
}

std::string browser_entry_tooltip(const std::string& name, const std::optional<LocalDateTime>& modified,
                                  bool document) {
    std::string text = modified ? fmt::format("{}\nModified {}", name, browser_modified_stamp(*modified)) : name;
    if (document)
        text +=
            "\nClick to compare: it fills the empty slot, then replaces the revised document. Shift+click makes it "
            "the original.";
    return text;
}

}  // namespace vantorel
