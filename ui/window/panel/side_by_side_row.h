#pragma once
// A row of the side-by-side layout: the original document's version on the
// left, the revised one's on the right, each side tinted by the change it
// carries, the Word comments under the side whose document holds them.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "document/view/shown.h"
#include "ui/window/panel/row_model.h"

namespace vantorel {

// The row at `position` of the shown rows; both the position and the view
// row it names must exist.
PanelRow render_side_by_side_row(std::span<const ShownRow> shown, std::size_t position, const ComparisonView& view,
                                 std::optional<std::size_t> current_row, const RowCards* cards, bool show_comments,
                                 const PanelPalette& palette);

// One side of a paragraph row.
SideColumn render_side_cell(const DisplayParagraph& paragraph, Side side, const PanelPalette& palette);

// One side of a table row: its cells in equal widths whatever the grid says.
SideColumn render_side_table_cell(const DisplayRow& row, Side side, const PanelPalette& palette);

// The cards of the row's Word comments that came from the side's document
// (the revised one's, kept once when both documents hold a comment, go to the
// revised side), in reference order.
std::vector<CommentCard> row_pieces_of_side(std::span<const RowComment> references, Side side,
                                            const ComparisonView& view, const PanelPalette& palette);

// The same, or none when the side has none.
std::optional<std::vector<CommentCard>> render_side_comments(const ComparisonView& view,
                                                             std::span<const RowComment> references, Side side,
                                                             const PanelPalette& palette);

}  // namespace vantorel
