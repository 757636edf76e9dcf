/*
 * Reduces rows, cells and paragraphs to one side by testing their marks with a single rule. A
 * table row goes cell by cell through the block walk, which hands each paragraph to the paragraph
 * filter and collects the copies that remain. The source document is only read, so both sides can
 * be taken from the same row.
 */
#include "document/view/sides.h"

#include <utility>
#include <vector>

namespace vantorel {

bool belongs_to_side(RevisionMark mark, Side side) {
    return side == Side::Original ? on_original_side(mark) : on_revised_side(mark);
}

std::optional<DisplayParagraph> side_paragraph(const DisplayParagraph& paragraph, Side side) {
    // Only a paragraph without runs is judged by its mark; one with runs stays if at least one run
    // is on the side, whatever its mark.
    if (paragraph.runs.empty() && !belongs_to_side(paragraph.mark, side)) return std::nullopt;
    bool any = false;
    for (const DisplayRun& run : paragraph.runs) any = any || belongs_to_side(run.mark, side);
    if (!paragraph.runs.empty() && !any) return std::nullopt;
    // Every field copied, so that fields added later travel too.
    DisplayParagraph copy = paragraph;
    std::erase_if(copy.runs, [&](const DisplayRun& run) { return !belongs_to_side(run.mark, side); });
    if (!belongs_to_side(copy.mark, side)) copy.mark = RevisionMark::None;
    return copy;
}

void side_cell_paragraphs(const std::vector<DisplayBlock>& blocks, Side side, std::vector<DisplayParagraph>& out) {
    // A walk with its own stack: nesting depth never reaches the call stack.
    std::vector<std::pair<const std::vector<DisplayBlock>*, std::size_t>> stack{{&blocks, 0}};
    while (!stack.empty()) {
        auto& [list, next] = stack.back();
        if (next == list->size()) {
            stack.pop_back();
            continue;
        }
        // The position moves on before any cell is pushed: growing the stack can move its entries
        // and leave list and next dangling, so neither may be used after the pushes below.
        const DisplayBlock& block = (*list)[next++];
        if (const DisplayParagraph* paragraph = block.paragraph()) {
            if (auto kept = side_paragraph(*paragraph, side)) out.push_back(std::move(*kept));
            continue;
        }
        // The cells of a nested table are pushed last first, so they are read in order.
        const DisplayTable& table = *block.table();
        std::vector<const std::vector<DisplayBlock>*> cells;
        for (const DisplayRow& row : table.rows) {
            // A nested row or cell of the other side is skipped with everything in it, whatever
            // marks its contents carry.
            if (!belongs_to_side(row.mark, side)) continue;
            for (const DisplayCell& cell : row.cells)
                if (belongs_to_side(cell.mark, side)) cells.push_back(&cell.blocks);
        }
        for (auto cell = cells.rbegin(); cell != cells.rend(); ++cell) stack.emplace_back(*cell, 0);
    }
}

std::optional<SideTableRow> side_table_row(const DisplayRow& row, Side side) {
    if (!belongs_to_side(row.mark, side)) return std::nullopt;
    SideTableRow result;
    result.cells.reserve(row.cells.size());
    for (const DisplayCell& cell : row.cells) {
        if (!belongs_to_side(cell.mark, side)) {
            // The empty entry keeps cell positions equal to the row's, and differs from a cell on
            // this side whose paragraph list came out empty.
            result.cells.emplace_back(std::nullopt);
            continue;
        }
        std::vector<DisplayParagraph> paragraphs;
        side_cell_paragraphs(cell.blocks, side, paragraphs);
        result.cells.emplace_back(std::move(paragraphs));
    }
    return result;
}

}  // namespace vantorel
