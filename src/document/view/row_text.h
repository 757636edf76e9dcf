#pragma once
// Small reads and edits of a comparison view's rows: the text of one change
// as its card shows it, the n-th paragraph of a row, and the removal of
// formatting-change marks for the view shown without formatting changes.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "document/display/display_document.h"
#include "document/view/change_text.h"
#include "document/view/view.h"

namespace vantorel {

// The words of the change's runs as shown_run_pieces gives them, pieces of
// one mark each with kReplacementSeparator (an unmarked piece) between the
// deleted and the inserted words, white space collapsed over the whole text
// (a blank between pieces goes to the separator or the unchanged words, not
// to a change's words); a change without words is one unmarked piece, "¶"
// for a paragraph-mark change and "paragraph formatting" for any other. None
// when the change is not in the view or its row is no paragraph row.
std::optional<std::vector<ShownPiece>> row_paragraph_pieces(const ComparisonView& view, std::size_t change);

// The pieces' texts joined: the change's words as one text.
std::optional<std::string> row_paragraph_text(const ComparisonView& view, std::size_t change);

// A paragraph row's paragraph (index 0), or the index-th paragraph of a
// table row in reading order (cell by cell, nested tables at their place);
// null for a title, an index past the end or a row outside the view.
const DisplayParagraph* row_paragraph(const ComparisonView& view, std::size_t row, std::size_t index);

// The paragraph's property-change flag and its runs' formatting-changed
// flags cleared; insertions, deletions and moves stay.
void clear_paragraph_formatting_marks(DisplayParagraph& paragraph);

// The same for every paragraph of the rows' cells, nested tables included.
void clear_table_formatting_marks(std::span<DisplayRow> rows);

}  // namespace vantorel
