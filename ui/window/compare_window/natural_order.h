#pragma once
// The order in which the folder browser lists names: runs of ASCII digits
// by their value, everything else by its lower case, so that "Draft 2"
// comes before "Draft 10" and "draft 1" before "Draft 2".

#include <compare>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantorel {

// A maximal run of ASCII digits, or of anything else.
struct NameRun {
    std::string_view text;
    bool digits = false;

    bool operator==(const NameRun&) const = default;
};

// The runs of the text, in order; none for an empty text. The runs point into the text.
std::vector<NameRun> name_runs(std::string_view text);

// A name made ready for many comparisons: its runs, those of other
// characters in lower case.
struct NaturalKey {
    std::string text;
    std::vector<std::pair<std::string, bool>> runs;  // a run's text, and whether it is digits
};

NaturalKey natural_key(std::string_view text);

// natural_name_order of the keys' names.
std::weak_ordering natural_key_order(const NaturalKey& a, const NaturalKey& b);

// Digit runs by value, then by length (more leading zeros is greater); other
// runs by their full lower case, byte by byte; equal runs throughout fall back
// to the whole texts' bytes when both have as many runs, else fewer runs is
// less. Two different names never compare equal.
std::weak_ordering natural_name_order(std::string_view a, std::string_view b);

}  // namespace vantorel
