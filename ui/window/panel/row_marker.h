#pragma once
// The marker column at the left of every row: one dot per tag or group
// colour of the row's changes, the change bar in the colour of the row's
// change kind, the current-row marker, and a small sign for what was
// decided or found of the row's changes (declined, accepted, made without
// tracking), which takes no room from the text.

#include <optional>
#include <span>
#include <vector>

#include "document/display/display_document.h"
#include "ui/window/panel/palette.h"

namespace vantorel {

// One mark of the column, in pixels from the column's top left corner: a box
// of fixed height, or one stretched to end `bottom` px above the column's
// foot. A radius of 9999 rounds it into a circle or a pill.
struct MarkerBox {
    float left = 0;
    float top = 0;
    float width = 0;
    std::optional<float> height;  // none: stretched
    float bottom = 0;
    float radius = 0;
    kit::Rgba colour;

    bool operator==(const MarkerBox&) const = default;
};

// A box placed in a column of a given height.
struct MarkerRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    bool operator==(const MarkerRect&) const = default;
};

// A sign drawn in a square of the column: a cross for a declined change, a
// tick for an accepted one, a triangle for one made without tracking.
struct MarkerSign {
    enum class Kind { Declined, Accepted, Untracked };
    Kind kind = Kind::Declined;
    float left = 0;
    float top = 0;
    float size = 0;
    kit::Rgba colour;

    bool operator==(const MarkerSign&) const = default;
};

struct RowMarker {
    static constexpr float kWidth = 22;  // never shrinks; the side-by-side headers leave the same room
    std::vector<MarkerBox> dots;         // one per tag colour, top down
    std::optional<MarkerBox> bar;        // the row has a change
    std::optional<MarkerBox> current;    // the row is the current one
    std::vector<MarkerSign> signs;       // below the dots, top down

    bool operator==(const RowMarker&) const = default;
};

// `kind` as block_change_kind gives it (None stands for formatting), or no
// value for a row without a shown change.
RowMarker render_row_marker(std::optional<RevisionMark> kind, bool current, std::span<const kit::Rgba> tag_colours,
                            const PanelPalette& palette, std::span<const MarkerSign::Kind> signs = {});

// Where the box lies in a column `column_height` px tall; a stretched box
// never gets a negative height.
MarkerRect place_marker_box(const MarkerBox& box, float column_height);

}  // namespace vantorel
