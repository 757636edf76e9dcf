#pragma once
// Helpers of the comparison area: the legend line that counts the changes,
// and the overview strip beside the document panel with one mark per shown
// row that holds a shown change, which makes its change current when clicked.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "document/view/shown.h"
#include "document/view/view.h"
#include "ui/kit/toolkit/theme.h"
#include "ui/window/compare_job/compare_job.h"
#include "ui/window/panel/palette.h"
#include "ui/window/panel/row_cards.h"

namespace vantorel {

struct WindowState;
struct Services;

// The four legend counts, each as "{count} {noun}" with the singular noun
// only for exactly 1: insertions, deletions, moves, formatting changes.
std::array<std::string, 4> change_count_parts(const ChangeCounts& counts);

// The four parts joined by ", ", zero counts included.
std::string change_count_text(const ChangeCounts& counts);

// One mark of the overview strip, as the strip draws it: placed absolutely,
// its top at `top` times the strip's height, with rounded corners, filled
// with its colour, under a pointing-hand cursor.
struct OverviewMark {
    static constexpr float kStripWidth = 14;  // px, the strip that holds the marks
    static constexpr float kLeft = 3;         // px from the strip's left edge
    static constexpr float kLargeLeft = 1;
    static constexpr float kRight = 2;   // px from its right edge, either size
    static constexpr float kHeight = 4;  // px
    static constexpr float kLargeHeight = 6;
    static constexpr float kRadiusRem = 0.25F;

    CardElementId id;  // "overview-mark" with the change index
    std::size_t change = 0;
    double top = 0;                          // the row's position among the shown rows over their number
    bool large = false;                      // it stands for the current change
    RevisionMark kind = RevisionMark::None;  // the row's first change mark; None: formatting
    kit::Rgba colour;

    bool operator==(const OverviewMark&) const = default;
};

// The mark of the shown row at `position` of `count` shown rows, or none:
// for a gap, a row without changes, a row none of whose changes passes the
// review filter, or a row without any change mark. It stands for the
// current change when that lies on the row (drawn large), else for the
// row's first change that passes the filter; its colour is the palette's
// colour of the row's kind.
std::optional<OverviewMark> render_overview_marks(const ShownRow& row, std::size_t position, std::size_t count,
                                                  const ComparisonView& view, const WindowState& app,
                                                  const PanelPalette& palette);

// Appends the marks of all shown rows, in their order.
void extend_overview_marks(std::vector<OverviewMark>& strip, const std::vector<ShownRow>& rows,
                           const ComparisonView& view, const WindowState& app, const PanelPalette& palette);

// A click on a mark: its change becomes current, the note and rationale
// inputs follow, the shown row holding it is revealed, and the window
// redraws. Nothing for a change the shown view does not have.
void click_overview_mark(WindowState& view, const Services& services, std::size_t change);

}  // namespace vantorel
