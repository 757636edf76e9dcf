#pragma once
// The other side's author and date on the drafts they return, and a
// paragraph around runs, for the tests of changes made without tracking.

#include <string>
#include <string_view>

namespace vantorel::test {

inline constexpr std::string_view kTheirs = "Other Side";
inline constexpr std::string_view kTheirDate = "2024-02-20T15:30:00Z";

inline std::string para(const std::string& inner) { return "<w:p>" + inner + "</w:p>"; }

}  // namespace vantorel::test
