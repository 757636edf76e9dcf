#pragma once
// The comparison area around the document panel's rows, as a model built
// afresh from the window's state on every redraw: the empty state, or the
// header (legend, layout switch, view toggles, change counter and arrows),
// whether the filter bar, the column headers, the overview strip and which
// card show, and the zoom the page layout draws at. The widgets
// (area_widgets.h and the root view's) only apply it.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/view/layout.h"
#include "ui/window/window_views/comparison_status.h"

namespace vantorel {

struct WindowState;
struct PageSetup;
struct Services;

struct AreaButton {
    std::string id;
    std::string label;
    std::string tooltip;
    std::string icon;
    bool visible = true;
    bool enabled = true;
    bool selected = false;

    bool operator==(const AreaButton&) const = default;
};

struct AreaCheckbox {
    std::string id;
    std::string label;
    std::string tooltip;
    bool visible = false;
    bool checked = false;

    bool operator==(const AreaCheckbox&) const = default;
};

// What the card column beside the rows holds.
enum class CardColumn : std::uint8_t { ChangeCard, CommentsPanel };

struct ComparisonAreaModel {
    // The empty state while nothing is shown (title, hint), and the counter and legend.
    ComparisonStatusModel status;
    bool shown = false;  // a shown view exists: the header and the rows, not the empty state
    // In place of the legend for a document reviewed alone.
    std::optional<std::string> alone_note;
    // Page, redline, side by side.
    std::array<AreaButton, 3> layouts;
    AreaCheckbox show_comments;
    AreaCheckbox show_formatting;
    AreaCheckbox only_changes;
    AreaButton previous_change;
    AreaButton next_change;
    bool filter_bar = false;
    // The file names over the two columns of the side-by-side layout (each only when its slot holds a document).
    std::optional<std::pair<std::optional<std::string>, std::optional<std::string>>> column_headers;
    // The width of the pages the headers stand over; none when the columns
    // are drawn without pages.
    std::optional<float> column_header_pages;
    bool overview_strip = false;
    CardColumn card_column = CardColumn::ChangeCard;
    Layout shown_layout = Layout::Redline;

    bool operator==(const ComparisonAreaModel&) const = default;
};

ComparisonAreaModel comparison_area_model(const WindowState& view);

// The width of the pages the side-by-side columns are drawn on at the
// frame's zoom, those of the document's first section; none when they are
// drawn without pages (too small to read, or no page setup).
std::optional<float> column_header_pages(const WindowState& view);

// The x-range one side-by-side column header's text takes, from the rows'
// left edge.
struct HeaderSpan {
    float left = 0;
    float right = 0;

    bool operator==(const HeaderSpan&) const = default;
};

// Where the original's and the revised header's text stand over rows
// `row_width` px wide (the scroll bar's room not counted): from the left
// edge of each column's text where they are drawn without pages (the
// revised one on over the chips' room, to the rows' edge), over each page,
// edge to edge, where they are drawn on pages `page_width` px wide.
std::array<HeaderSpan, 2> column_header_spans(float row_width, std::optional<float> page_width);

// The layout the rows are drawn in: side by side becomes page for a
// document reviewed alone, and page becomes redline without a page setup
// and a preview.
Layout shown_layout(const WindowState& view);

// The zoom of the page layout for the widest page of the setup: the
// list's measured width when it has one above 0, else the window's width
// less 300; between 0.2 and 1.0, rounded down to hundredths.
float page_zoom_for(const PageSetup& setup, Layout layout, bool reviewing_alone, std::optional<float> list_width,
                    float window_width);

// Below this zoom the side-by-side layout shows no pages: 11 pt text
// would be drawn under 7 px high.
inline constexpr float kSideBySidePageLeast = 0.45F;

// Stores the page zoom of this frame (nothing without a page setup and a
// preview); outside the redline layout a new zoom makes the list measure
// its rows again.
void update_page_zoom(WindowState& view, std::optional<float> list_width, float window_width);

// How the window's width is shared out, the document first: the side
// panel narrows from its width while the main column would get less than
// 860 px (kMainColumnMinimum for a width the user set), down to the
// narrowest width its header and sort row fit (a panel dragged narrower
// keeps its own width); the shares follow the window's width alone, so that nothing moves when the
// window's state changes. The card column narrows from 300 down to
// 220 px while the rows would get less than 560 px. The area's margins
// shrink in a main column narrower than 800 px, and the two slot rows sit
// side by side from 1040 px.
struct WindowShares {
    int side_panel = 0;  // 0 when it is not shown
    int card_column = 300;
    int area_margin = 24;
    bool slots_side_by_side = false;

    bool operator==(const WindowShares&) const = default;
};

inline constexpr int kSidePanelMinimum = 180;
// The narrowest the folder pane gives way to: its header's buttons go under
// the caption and its sort row drops "Sort by" there, so both stay whole.
inline constexpr int kSidePanelWhole = kSidePanelMinimum;
inline constexpr int kCardColumnWidth = 300;
inline constexpr int kCardColumnMinimum = 220;

// A width the user set gives way only while the main column would get less
// than 560 px, so that a drag can widen the panel in any window.
inline constexpr int kMainColumnMinimum = 560;

WindowShares window_shares(int window_width, float side_panel_width, bool side_panel_shown, bool width_set = false);

// The widest the side panel can be dragged to in the window.
int side_panel_limit(int window_width);

// The layout group's click: positions 0, 1 and 2 are page, redline and side by side.
void click_layout_button(WindowState& view, const Services& services, std::size_t position);

}  // namespace vantorel
