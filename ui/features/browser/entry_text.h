#pragma once
// The texts of a browser row: the short modified time shown while the
// browser is ordered by time, the full one of the tooltip, and the tooltip
// itself. Month names come from our own English table, never the locale.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace vantorel {

// A moment as the local calendar and clock show it.
struct LocalDateTime {
    int year = 1970;
    unsigned month = 1;  // 1 to 12
    unsigned day = 1;
    unsigned hour = 0;
    unsigned minute = 0;

    bool operator==(const LocalDateTime&) const = default;
};

LocalDateTime local_date_time(std::chrono::system_clock::time_point when);
LocalDateTime local_date_time(std::filesystem::file_time_type when);

// "14:05" today, "5 Mar" another day of this year, "2024-03-05" in another year.
std::string browser_modified_text(const LocalDateTime& modified, const LocalDateTime& today);

// "2024-03-05 14:05".
std::string browser_modified_stamp(const LocalDateTime& modified);

// "{name}\nModified {stamp}" with a time, else the name; a document's adds
// how a click fills the slots.
std::string browser_entry_tooltip(const std::string& name, const std::optional<LocalDateTime>& modified, bool document);

}  // namespace vantorel
