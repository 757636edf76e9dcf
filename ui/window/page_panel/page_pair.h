#pragma once
// The columns of a side-by-side page row, without the toolkit: the page rows
// and their header and footer bands are laid out in them, and the column
// headers over the pages line up with the pages they place.

#include <algorithm>

#include "ui/window/panel/row_marker.h"

namespace vantorel {

// Left to right: a column as wide as the row marker, the original's cell, a
// divider, the revised one's cell, a trailing column. The two cells share
// what the others leave; each pads its page and centres it.
struct PagePair {
    static constexpr float kLeadingColumn = RowMarker::kWidth;
    static constexpr float kDivider = 1;
    static constexpr float kTrailingColumn = 12;
    static constexpr float kCellPadding = 10;
};

// The left edges of the two pages, each `page_width` px wide, from the left
// edge of a row `row_width` px wide.
struct PagePairPlaces {
    float original_left = 0;
    float revised_left = 0;

    bool operator==(const PagePairPlaces&) const = default;
};

inline PagePairPlaces page_pair_places(float row_width, float page_width) {
    const float cell = (row_width - PagePair::kLeadingColumn - PagePair::kDivider - PagePair::kTrailingColumn) / 2;
    const float inside = PagePair::kCellPadding + std::max((cell - 2 * PagePair::kCellPadding - page_width) / 2, 0.0F);
    return {PagePair::kLeadingColumn + inside, PagePair::kLeadingColumn + cell + PagePair::kDivider + inside};
}

}  // namespace vantorel
