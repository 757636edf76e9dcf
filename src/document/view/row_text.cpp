#include "document/view/row_text.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "document/view/change_text.h"
#include "support/base/text_rules.h"

namespace vantorel {

namespace {

// The pieces with the white space of their joined text collapsed as
// collapse_whitespace does it: a stretch of blanks becomes one, none at
// either end. A stretch over several pieces goes to the first unmarked one
// (the separator, or unchanged words) so that no change's words are
// underlined or struck through past their ends, else to the piece it starts
// in. Pieces left empty go, and neighbours of one mark become one.
std::vector<ShownPiece> collapse_piece_whitespace(const std::vector<ShownPiece>& pieces) {
    std::vector<std::string> collapsed(pieces.size());
    bool written = false;
    std::optional<std::size_t> space_in;  // the piece that takes the pending stretch
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const std::string& text = pieces[k].text;
        for (std::size_t i = 0; i < text.size();) {
            if (const std::size_t length = white_space_length(text, i)) {
                if (written && (!space_in ||
                                (pieces[*space_in].mark != RevisionMark::None && pieces[k].mark == RevisionMark::None)))
                    space_in = k;
                i += length;
                continue;
            }
            if (const std::optional<std::size_t> at = std::exchange(space_in, std::nullopt)) collapsed[*at] += ' ';
            collapsed[k] += text[i++];
            written = true;
        }
    }
    std::vector<ShownPiece> out;
    out.reserve(pieces.size());
    for (std::size_t k = 0; k < pieces.size(); ++k) append_shown_piece(out, {std::move(collapsed[k]), pieces[k].mark});
    return out;
}

}  // namespace

std::optional<std::vector<ShownPiece>> row_paragraph_pieces(const ComparisonView& view, std::size_t change) {
    if (change >= view.change_rows.size()) return std::nullopt;
    const std::size_t row = view.change_rows[change];
    if (row >= view.rows.size()) return std::nullopt;
    const ViewRow::Paragraph* paragraph_row = view.rows[row].as_paragraph();
    if (!paragraph_row) return std::nullopt;
    const DisplayParagraph& paragraph = paragraph_row->paragraph;
    // A change that is the only one of its paragraph covers the whole row.
    std::size_t first = 0;
    std::size_t end = paragraph.runs.size();
    bool mark_change = paragraph.mark != RevisionMark::None;
    if (change < view.change_parts.size() && view.change_parts[change]) {
        const ChangePart& part = *view.change_parts[change];
        end = std::min(part.end, end);
        first = std::min(part.start, end);
        mark_change = part.includes_mark;
    }
    std::vector<ShownPiece> pieces = collapse_piece_whitespace(shown_run_pieces(paragraph, first, end));
    if (!pieces.empty()) return pieces;
    return std::vector<ShownPiece>{{mark_change ? std::string("\u00B6") : std::string("paragraph formatting")}};
}

std::optional<std::string> row_paragraph_text(const ComparisonView& view, std::size_t change) {
    const std::optional<std::vector<ShownPiece>> pieces = row_paragraph_pieces(view, change);
    if (!pieces) return std::nullopt;
    std::string text;
    for (const ShownPiece& piece : *pieces) text += piece.text;
    return text;
}

const DisplayParagraph* row_paragraph(const ComparisonView& view, std::size_t row, std::size_t index) {
    if (row >= view.rows.size()) return nullptr;
    const ViewRow& view_row = view.rows[row];
    if (const ViewRow::Paragraph* paragraph = view_row.as_paragraph())
        return index == 0 ? &paragraph->paragraph : nullptr;
    const ViewRow::TableRow* table_row = view_row.as_table_row();
    if (!table_row) return nullptr;
    std::vector<const DisplayParagraph*> paragraphs;
    for (const DisplayCell& cell : table_row->row.cells) {
        paragraph_blocks(cell.blocks, paragraphs);
        if (paragraphs.size() > index) return paragraphs[index];
    }
    return nullptr;
}

void clear_paragraph_formatting_marks(DisplayParagraph& paragraph) {
    paragraph.properties_changed = false;
    paragraph.property_words.clear();
    for (DisplayRun& run : paragraph.runs) {
        run.formatting_changed = false;
        run.format_words.clear();
    }
}

void clear_table_formatting_marks(std::span<DisplayRow> rows) {
    std::vector<DisplayParagraph*> paragraphs;
    for (DisplayRow& row : rows) {
        for (DisplayCell& cell : row.cells) {
            paragraphs.clear();
            paragraph_blocks(cell.blocks, paragraphs);
            for (DisplayParagraph* paragraph : paragraphs) clear_paragraph_formatting_marks(*paragraph);
        }
    }
}

}  // namespace vantorel
