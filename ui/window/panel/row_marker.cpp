/*
 * Computes the marks of the marker column as plain values and draws nothing. Render fixes each
 * mark's place and colour without knowing how tall the row is; place_marker_box later turns a box
 * into a rectangle, once the column's height is known.
 */
#include "ui/window/panel/row_marker.h"

#include <algorithm>

namespace vantorel {

namespace {

constexpr float kRound = 9999;

}  // namespace

RowMarker render_row_marker(std::optional<RevisionMark> kind, bool current, std::span<const kit::Rgba> tag_colours,
                            const PanelPalette& palette, std::span<const MarkerSign::Kind> signs) {
    RowMarker marker;
    for (std::size_t k = 0; k < tag_colours.size(); ++k)
        marker.dots.push_back(MarkerBox{13, 6 + 7 * static_cast<float>(k), 5, 5, 0, kRound, tag_colours[k]});
    // Two tag colours put dots at 6 and 13, the last one ending at 18, and the first sign at 5 +
    // 14 = 19.
    float top = 5 + 7 * static_cast<float>(tag_colours.size());
    for (const MarkerSign::Kind sign : signs) {
        const kit::Rgba colour = sign == MarkerSign::Kind::Declined   ? palette.deleted
                                 : sign == MarkerSign::Kind::Accepted ? palette.inserted
                                                                      : palette.warning;
        marker.signs.push_back(MarkerSign{sign, 12, top, 9, colour});
        top += 12;
    }
    if (kind) marker.bar = MarkerBox{8, 4, 2, std::nullopt, 4, 0, change_kind_colour(palette, *kind)};
    if (current) marker.current = MarkerBox{0, 6, 3, std::nullopt, 6, kRound, palette.primary};
    return marker;
}

MarkerRect place_marker_box(const MarkerBox& box, float column_height) {
    // A box with top 4 and bottom 4 in a 6 px column would come to -2, so it gets height 0.
    const float height = box.height ? *box.height : std::max(0.0F, column_height - box.top - box.bottom);
    return MarkerRect{box.left, box.top, box.width, height};
}

}  // namespace vantorel
