#pragma once
// Case rules of the project store: names are matched ignoring ASCII letter
// case, parties and output suffixes under Unicode lower-casing.

#include <string>
#include <string_view>

namespace vantorel {

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b);

// The full Unicode lower-case mapping (ß stays, İ becomes i̇), root locale.
std::string unicode_lower(std::string_view text);

// The lower-case mapping of one code point, which may be several.
std::u32string unicode_lower(char32_t c);

}  // namespace vantorel
