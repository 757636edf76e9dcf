#pragma once
// Text rules of the sanitizer: local names and initials.

#include <string>
#include <string_view>

namespace vantorel::sanitize_text {

// The part of a qualified name after its last ':', or the whole name.
std::string_view local_name(std::string_view name);

// The first character of every white-space-separated word, upper-cased,
// joined: "legal team" gives "LT".
std::string initials(std::string_view author);

}  // namespace vantorel::sanitize_text
