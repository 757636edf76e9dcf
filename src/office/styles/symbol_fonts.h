#pragma once
// The symbol fonts (Symbol, Wingdings) that documents use for bullets, check
// boxes and marks: which standard character each of their characters is.

#include <string_view>

namespace vantorel {

// The standard character a symbol font's character stands for (Symbol
// U+F0B7 is the bullet •, Wingdings U+F075 the diamond ◆), found by the
// run's font family. A symbol font's character is written either in the
// private-use area at U+F020 to U+F0FF or as the byte of its old code page
// (Wingdings "u" is the same diamond); the character itself when the family
// is no symbol font or the character has no standard counterpart.
char32_t symbol_font_character(std::string_view family, char32_t c);

}  // namespace vantorel
