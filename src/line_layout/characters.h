#pragma once
// How a character of a run is drawn, whatever draws it (the report, the
// window's pages): the capitals of caps and small caps with their size and
// the baseline shift of super- and subscript, and the standard character a
// symbol font's private-use character stands for.

#include <string>
#include <string_view>

#include "styles/format.h"

namespace vantorel {

// The standard character a symbol font's private-use character stands for
// (Symbol U+F0B7 is the bullet •, Wingdings U+F0A7 the square ▪), found by the
// run's font family; the character itself when there is no standard one.
char32_t symbol_font_character(std::string_view family, char32_t c);

// How a character is drawn: its size and baseline shift as factors of the run size.
struct DrawFactors {
    float size = 1;
    float shift = 0;  // positive upwards
    bool operator==(const DrawFactors&) const = default;
};

// Appends the character as drawn (capitals for caps and small caps) to `out`.
DrawFactors apply_caps_and_vertical_align(std::string& out, char32_t c, const RunStyle& style);

}  // namespace vantorel
