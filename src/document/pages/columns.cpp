/*
 * Turns a section's column count and spacing into one column's offset and width, in the caller's
 * unit.
 */
#include "document/pages/columns.h"

#include <algorithm>

namespace vantorel {

ColumnPlace column_place(const SectionLayout& section, std::size_t column, float text_width, float points) {
    if (section.columns < 2) return {0, text_width};
    // column_space is in twentieths of a point, so 720 is 36 points; a negative one counts as
    // none.
    const float space = std::max(static_cast<float>(section.column_space) / 20.0f, 0.0f) * points;
    const float count = static_cast<float>(section.columns);
    const float width = std::max((text_width - (count - 1) * space) / count, kLeastColumnPoints * points);
    const std::size_t clamped = std::min<std::size_t>(column, section.columns - 1);
    return {static_cast<float>(clamped) * (width + space), width};
}

}  // namespace vantorel
