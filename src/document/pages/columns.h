#pragma once
// Where the columns of a section stand on its pages: their widths and places
// within the text area, the same for the report's pages and the window's.

#include <cstddef>
#include <cstdint>

#include "document/display/section_layouts.h"

namespace vantorel {

// A column within the text area, from its left edge; in the unit of the
// text area's width.
struct ColumnPlace {
    float left = 0;
    float width = 0;

    bool operator==(const ColumnPlace&) const = default;
};

// The least width a column is given, in points: columns too narrow for a
// word or two are drawn this wide, past the margin if need be.
inline constexpr float kLeastColumnPoints = 36;

// Column `column` (from 0) of the section in a text area `text_width` wide,
// `points` units making a point (1 for the report's points; the window's
// pixels per point). One column takes the whole width; equal columns share
// it, the section's column space between each two.
ColumnPlace column_place(const SectionLayout& section, std::size_t column, float text_width, float points = 1);

}  // namespace vantorel
