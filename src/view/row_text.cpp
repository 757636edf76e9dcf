#include "view/row_text.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/text.h"
#include "view/change_text.h"

namespace vantorel {

namespace {

// Neighbours of one mark as one piece; empty pieces dropped.
void merge_pieces(std::vector<ChangePiece>& pieces) {
    std::vector<ChangePiece> merged;
    merged.reserve(pieces.size());
    for (ChangePiece& piece : pieces) {
        if (piece.text.empty()) continue;
        if (!merged.empty() && merged.back().mark == piece.mark)
            merged.back().text += piece.text;
        else
            merged.push_back(std::move(piece));
    }
    pieces = std::move(merged);
}

// Runs of white space become one space, none at either end; a run that
// crosses pieces stays with the piece it starts in.
void collapse_piece_spaces(std::vector<ChangePiece>& pieces) {
    std::vector<std::string> collapsed(pieces.size());
    bool written = false;
    std::optional<std::size_t> space_in;  // the piece where pending white space began
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const std::string& text = pieces[k].text;
        for (std::size_t i = 0; i < text.size();) {
            if (const std::size_t length = white_space_length(text, i)) {
                if (written && !space_in) space_in = k;
                i += length;
                continue;
            }
            if (const std::optional<std::size_t> at = std::exchange(space_in, std::nullopt)) collapsed[*at] += ' ';
            collapsed[k] += text[i++];
            written = true;
        }
    }
    for (std::size_t k = 0; k < pieces.size(); ++k) pieces[k].text = std::move(collapsed[k]);
}

void trim_spaces(std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        text.clear();
        return;
    }
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::optional<std::vector<ChangePiece>> row_change_pieces(const ComparisonView& view, std::size_t change) {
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
        end = std::min(part.end, end);
        first = std::min(part.start, end);
        mark_change = part.includes_mark;
    }
    std::vector<ChangePiece> pieces;
    for (std::size_t i = first; i < end; ++i) pieces.push_back({paragraph.runs[i].text, paragraph.runs[i].mark});
    merge_pieces(pieces);
    collapse_piece_spaces(pieces);
    // A piece of nothing but white space went with the piece before it.
    merge_pieces(pieces);
    if (pieces.empty())
        return std::vector<ChangePiece>{
            {mark_change ? std::string("\u00B6") : std::string("paragraph formatting"), RevisionMark::None}};
    std::vector<ChangePiece> shown;
    shown.reserve(2 * pieces.size());
    for (ChangePiece& piece : pieces) {
        if (!shown.empty() && is_replacement(shown.back().mark, piece.mark)) {
            // The separator brings its own spaces.
            trim_spaces(shown.back().text);
            trim_spaces(piece.text);
            shown.push_back({std::string(kReplacementSeparator), RevisionMark::None});
        }
        shown.push_back(std::move(piece));
    }
    return shown;
}

std::optional<std::string> row_paragraph_text(const ComparisonView& view, std::size_t change) {
    const std::optional<std::vector<ChangePiece>> pieces = row_change_pieces(view, change);
    if (!pieces) return std::nullopt;
    std::string text;
    for (const ChangePiece& piece : *pieces) text += piece.text;
    return text;
}

const PreviewParagraph* row_paragraph(const ComparisonView& view, std::size_t row, std::size_t index) {
    if (row >= view.rows.size()) return nullptr;
    const ViewRow& view_row = view.rows[row];
    if (const ViewRow::Paragraph* paragraph = view_row.as_paragraph())
        return index == 0 ? &paragraph->paragraph : nullptr;
    const ViewRow::TableRow* table_row = view_row.as_table_row();
    if (!table_row) return nullptr;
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
