#pragma once
// A row of the redline layout: every tracked change drawn inline, inserted
// text underlined, deleted text struck through, moves in their own colour,
// formatting changes on a light ground.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "document/view/shown.h"
#include "ui/window/panel/row_model.h"

namespace vantorel {

// The row at `position` of the shown rows; both the position and the view
// row it names must exist. `current_row` is the row holding the window's
// current change. Without `cards` the row has no dimming, tag dots, current
// change in its text, highlights, word selection or cards.
PanelRow render_redline_row(std::span<const ShownRow> shown, std::size_t position, const ComparisonView& view,
                            std::optional<std::size_t> current_row, const RowCards* cards, bool show_comments,
                            const PanelPalette& palette);

TitleRow render_title_row(std::string title, std::vector<CommentCard> comments, const PanelPalette& palette);

// Tinted by the cell's own mark, else by its row's.
CellBox render_table_cell(const DisplayCell& cell, RevisionMark row_mark, const PanelPalette& palette);

// The frame of a row: its current-row ground, its dimming and its marker.
RowFrame row_frame(const RowMarks& marks, bool current, const PanelPalette& palette);

// The Word comment cards of a view row when comments are shown.
std::vector<CommentCard> row_comment_cards(const ComparisonView& view, std::size_t row, bool show_comments,
                                           const PanelPalette& palette);

}  // namespace vantorel
