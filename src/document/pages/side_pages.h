#pragma once
// One side of a body row as the page drawing shows it: a paragraph, a table
// row or a list of blocks reduced to what the original (or the revised)
// document holds, with its formatting, page breaks, comment anchors and
// pictures moved to where they stand in that side's text. Copies are made
// for one drawing.

#include <optional>
#include <vector>

#include "document/display/display_document.h"
#include "document/view/sides.h"

namespace vantorel {

// None when the paragraph does not exist on the side. On the revised side
// only breaks in revised text survive; on the original side the breaks Word
// rendered (the revised document's layout) are dropped; a picture survives
// only with its whole placeholder; the original side shows the list label
// the original numbered.
std::optional<DisplayParagraph> side_page_paragraph(const DisplayParagraph& paragraph, Side side);

// None when the row's own mark belongs to the other side; a cell of the
// other side keeps its place but loses its blocks.
std::optional<DisplayRow> side_page_table_row(const DisplayRow& row, Side side);

// The blocks that exist on the side, each reduced to it; a table without a
// row left is left out.
std::vector<DisplayBlock> side_page_blocks(const std::vector<DisplayBlock>& blocks, Side side);

}  // namespace vantorel
