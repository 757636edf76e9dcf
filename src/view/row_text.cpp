#include "view/row_text.h"

#include <algorithm>
#include <vector>

#include "base/text.h"

namespace vantorel {

std::optional<std::string> row_paragraph_text(const ComparisonView& view, std::size_t change) {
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
    std::string text;
    for (std::size_t i = first; i < end; ++i) text += paragraph.runs[i].text;
    text = collapse_whitespace(text);
    if (!text.empty()) return text;
    return mark_change ? std::string("\u00B6") : std::string("paragraph formatting");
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
