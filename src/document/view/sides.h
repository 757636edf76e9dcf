#pragma once
// One side of a row of the comparison view, as a side-by-side column shows
// it: the original (unmarked, deleted and moved-from text) or the revised
// (unmarked, inserted and moved-to text). The copies are made for one drawing.

#include <cstdint>
#include <optional>
#include <vector>

#include "document/display/display_document.h"

namespace vantorel {

enum class Side : std::uint8_t { Original = 0, Revised = 1 };

// A mark of none belongs to both sides.
bool belongs_to_side(RevisionMark mark, Side side);

// A copy of the paragraph with only the side's runs, its paragraph mark's
// change cleared when that belongs to the other side only; none when the
// paragraph has runs but none on the side, or has no runs and a paragraph
// mark of the other side only.
std::optional<DisplayParagraph> side_paragraph(const DisplayParagraph& paragraph, Side side);

// Appends the side paragraphs of a cell's blocks in order; nested tables
// give the paragraphs of their rows and cells on the side, flattened.
void side_cell_paragraphs(const std::vector<DisplayBlock>& blocks, Side side, std::vector<DisplayParagraph>& out);

// One entry per cell of the row: none for a cell of the other side only.
struct SideTableRow {
    std::vector<std::optional<std::vector<DisplayParagraph>>> cells;

    bool operator==(const SideTableRow&) const = default;
};

// None when the row's own mark belongs to the other side only.
std::optional<SideTableRow> side_table_row(const DisplayRow& row, Side side);

}  // namespace vantorel
