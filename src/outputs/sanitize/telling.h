#pragma once
// How the steps word what they tell: the report's sentences about what was
// removed, where, and what stays.

#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

struct SanitizeRun;

// Ends a warning about something kept that a reader may find.
inline constexpr std::string_view kCheck = "; check that it names no one who should not be named.";

void add_once(std::vector<std::string>& warnings, std::string warning);

// A quoted text of at most a few hundred characters, cut at a character.
std::string shown_quote(std::string_view text);

// Notes that the run removed `what` from the part, as no reader shows it;
// the report gives one sentence per part, listing each kind once.
void tell_removed(SanitizeRun& run, std::string_view part, std::string_view what);

// The sentences of tell_removed, in the order the parts were first told.
std::vector<std::string> removal_warnings(const SanitizeRun& run);

}  // namespace vantorel
