#pragma once
// How a character of a run is drawn, whatever draws it (the report, the
// window's pages): the capitals of caps and small caps with their size and
// the baseline shift of super- and subscript.

#include <string>

#include "office/styles/format.h"

namespace vantorel {

// How a character is drawn: its size and baseline shift as factors of the run size.
struct DrawFactors {
    float size = 1;
    float shift = 0;  // positive upwards
    bool operator==(const DrawFactors&) const = default;
};

// Appends the character as drawn (capitals for caps and small caps) to `out`.
DrawFactors apply_caps_and_vertical_align(std::string& out, char32_t c, const RunStyle& style);

}  // namespace vantorel
