/*
 * Turns one numbered change of a built view into the text shown for it, finds a paragraph inside a
 * view row, and removes formatting-change marks from paragraphs and table rows. row_paragraph_text
 * joins the pieces that row_paragraph_pieces selects, so both agree on the wording. An index out
 * of range, or a row of the wrong kind, gives nullopt or a null pointer instead of an error.
 */
#include "view/row_text.h"

#include <algorithm>
#include <vector>

#include "base/text.h"
#include "base/utf8.h"

namespace vantorel {

namespace {

// The pieces with the white space of their joined text collapsed as
// collapse_whitespace does it: a stretch of blanks becomes one, in the piece
// of its last blank (a separator's rather than a struck-through word's).
std::vector<ShownPiece> collapse_piece_whitespace(const std::vector<ShownPiece>& pieces) {
    // For the pieces "a " and " b" the blank is first noted in piece 0, then moved to piece 1,
    // giving "a" and " b". Blanks before the first visible character are never noted, and blanks
    // at the end stay pending and are dropped.
    std::vector<ShownPiece> out;
    bool written = false;
    std::optional<std::size_t> pending;  // the piece of a blank not yet written
    for (const ShownPiece& piece : pieces) {
        out.push_back({{}, piece.mark});
        const std::string_view text = piece.text;
        for (std::size_t i = 0; i < text.size();) {
            const Utf8Char c = utf8_next(text, i);
            if (is_unicode_white_space(c.code_point)) {
                if (written) pending = out.size() - 1;
            } else {
                // Nothing visible has been written since the noted blank, so appending to that
                // earlier piece still keeps the reading order.
                if (pending) out[*pending].text += ' ';
                pending.reset();
                written = true;
                out.back().text += text.substr(i, c.length);
            }
            i += c.length;
        }
    }
    // Emptied pieces are removed only now, because pending holds an index into out while the loop
    // runs.
    std::erase_if(out, [](const ShownPiece& piece) { return piece.text.empty(); });
    return out;
}

}  // namespace

std::optional<std::vector<ShownPiece>> row_paragraph_pieces(const ComparisonView& view, std::size_t change) {
    if (change >= view.change_rows.size()) return std::nullopt;
    const std::size_t row = view.change_rows[change];
    if (row >= view.rows.size()) return std::nullopt;
    const ViewRow::Paragraph* paragraph_row = view.rows[row].as_paragraph();
    if (!paragraph_row) return std::nullopt;
    const PreviewParagraph& paragraph = paragraph_row->paragraph;
    // A change that is the only one of its paragraph covers the whole row.
    std::size_t first = 0;
    std::size_t end = paragraph.runs.size();
    bool mark_change = paragraph.mark != RevisionMark::None;
    if (change < view.change_parts.size() && view.change_parts[change]) {
        const ChangePart& part = *view.change_parts[change];
        // The end is clamped before the start, so a part lying beyond the runs gives an empty
        // range and not a reversed one.
        end = std::min(part.end, end);
        first = std::min(part.start, end);
        mark_change = part.includes_mark;
    }
    std::vector<ShownPiece> pieces = collapse_piece_whitespace(shown_run_pieces(paragraph, first, end));
    if (!pieces.empty()) return pieces;
    // Reached when the range shows no visible text. The caller therefore gets at least one piece
    // whenever the change exists.
    return std::vector<ShownPiece>{{mark_change ? std::string("\u00B6") : std::string("paragraph formatting")}};
}

std::optional<std::string> row_paragraph_text(const ComparisonView& view, std::size_t change) {
    const std::optional<std::vector<ShownPiece>> pieces = row_paragraph_pieces(view, change);
    if (!pieces) return std::nullopt;
    std::string text;
    for (const ShownPiece& piece : *pieces) text += piece.text;
    return text;
}

const PreviewParagraph* row_paragraph(const ComparisonView& view, std::size_t row, std::size_t index) {
    if (row >= view.rows.size()) return nullptr;
    const ViewRow& view_row = view.rows[row];
    if (const ViewRow::Paragraph* paragraph = view_row.as_paragraph())
        return index == 0 ? &paragraph->paragraph : nullptr;
    const ViewRow::TableRow* table_row = view_row.as_table_row();
    if (!table_row) return nullptr;
    // The list keeps growing from cell to cell, so index counts the paragraphs of the whole row
    // and the search ends at the first cell that reaches it.
    std::vector<const PreviewParagraph*> paragraphs;
    for (const PreviewCell& cell : table_row->row.cells) {
        paragraph_blocks(cell.blocks, paragraphs);
        if (paragraphs.size() > index) return paragraphs[index];
    }
    return nullptr;
}

void clear_paragraph_formatting_marks(PreviewParagraph& paragraph) {
    paragraph.properties_changed = false;
    for (PreviewRun& run : paragraph.runs) run.formatting_changed = false;
}

void clear_table_formatting_marks(std::span<PreviewRow> rows) {
    std::vector<PreviewParagraph*> paragraphs;
    for (PreviewRow& row : rows) {
        for (PreviewCell& cell : row.cells) {
            paragraphs.clear();
            paragraph_blocks(cell.blocks, paragraphs);
            for (PreviewParagraph* paragraph : paragraphs) clear_paragraph_formatting_marks(*paragraph);
        }
    }
}

}  // namespace vantorel
