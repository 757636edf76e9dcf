/*
 * Words the legend's change counts and derives the overview strip's marks from the shown rows.
 * extend_overview_marks asks render_overview_marks about each shown row in turn, and a mark
 * carries a change index, which is what click_overview_mark takes to make a change current and
 * redraw. A change index is a position in the view's change_rows; the value stored there is the
 * row that holds the change. A mark's top is a fraction of the strip's height, so it stays right
 * when the strip is resized.
 */
#include "ui/window/window_views/area_helpers.h"

#include <algorithm>

#include <fmt/format.h>

#include "ui/window/compare_window/services.h"
#include "ui/window/compare_window/shown_rows.h"
#include "ui/window/compare_window/window_state.h"

namespace vantorel {

namespace {

std::string counted_changes(std::uint64_t count, const char* one, const char* many) {
    return fmt::format("{} {}", count, count == 1 ? one : many);
}

}  // namespace

std::array<std::string, 4> change_count_parts(const ChangeCounts& counts) {
    return {counted_changes(counts.insertions, "insertion", "insertions"),
            counted_changes(counts.deletions, "deletion", "deletions"), counted_changes(counts.moves, "move", "moves"),
            counted_changes(counts.formatting_changes, "formatting change", "formatting changes")};
}

std::string change_count_text(const ChangeCounts& counts) {
    const std::array<std::string, 4> parts = change_count_parts(counts);
    return fmt::format("{}, {}, {}, {}", parts[0], parts[1], parts[2], parts[3]);
}

std::optional<OverviewMark> render_overview_marks(const ShownRow& row, std::size_t position, std::size_t count,
                                                  const ComparisonView& view, const WindowState& app,
                                                  const PanelPalette& palette) {
    const ShownRow::Row* shown = row.as_row();
    if (!shown || shown->index >= view.rows.size()) return std::nullopt;
    // The change rows are sorted: the changes of one row are neighbours.
    const auto [first, last] = std::equal_range(view.change_rows.begin(), view.change_rows.end(), shown->index);
    // The run [begin, end) holds the change indexes of this row: with change_rows 2, 5, 5, 9 and
    // row 5 it is [1, 3), changes 1 and 2. A row without changes gives an empty run, so nothing
    // passes below.
    const std::size_t begin = static_cast<std::size_t>(first - view.change_rows.begin());
    const std::size_t end = static_cast<std::size_t>(last - view.change_rows.begin());
    std::optional<std::size_t> passing;
    for (std::size_t change = begin; change < end && !passing; ++change)
        if (change_shown(app, change)) passing = change;
    if (!passing) return std::nullopt;
    const std::optional<RevisionMark> kind = block_change_kind(view.rows[shown->index]);
    if (!kind) return std::nullopt;
    // The current change takes the mark even when the filter hides it, provided another change on
    // the row passes; with none passing the function has already returned.
    const bool current = app.current_change && *app.current_change >= begin && *app.current_change < end;
    OverviewMark mark;
    mark.change = current ? *app.current_change : *passing;
    mark.id = CardElementId{"overview-mark", mark.change};
    // Gaps count as rows here, so position 3 of 12 gives 0.25 whatever the rows before it are.
    mark.top = count == 0 ? 0.0 : static_cast<double>(position) / static_cast<double>(count);
    mark.large = current;
    mark.kind = *kind;
    mark.colour = change_kind_colour(palette, *kind);
    return mark;
}

void extend_overview_marks(std::vector<OverviewMark>& strip, const std::vector<ShownRow>& rows,
                           const ComparisonView& view, const WindowState& app, const PanelPalette& palette) {
    for (std::size_t position = 0; position < rows.size(); ++position)
        if (std::optional<OverviewMark> mark =
                render_overview_marks(rows[position], position, rows.size(), view, app, palette))
            strip.push_back(std::move(*mark));
}

void click_overview_mark(WindowState& view, const Services& services, std::size_t change) {
    // The index is checked against the view shown at the time of the click, not the one the mark
    // was made from.
    if (!view.shown_view || change >= view.shown_view->change_rows.size()) return;
    make_change_current(view, change);
    redraw(services);
}

}  // namespace vantorel
