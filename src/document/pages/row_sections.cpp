/*
 * Gives each shown body row of a comparison its section, its first page and the pages that begin
 * inside it. One pass over the view counts the body paragraphs before each row; a second pass over
 * the shown rows finds the section from that count, and carries the section and last page of each
 * body row forward into the entries after it. Entries outside the body keep the defaults apart
 * from those two carried values.
 */
#include "document/pages/row_sections.h"

#include <optional>

namespace vantorel {

namespace {

std::size_t section_of(std::size_t first_paragraph, const std::vector<SectionLayout>& sections) {
    if (sections.empty()) return kNoSection;
    // Relies on sections in text order: with last paragraphs 4 and 9, paragraph 5 is in the
    // second. Paragraphs after every known end go to the last section.
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const auto& last = sections[i].last_paragraph;
        if (last && *last >= first_paragraph) return i;
    }
    return sections.size() - 1;
}

}  // namespace

std::vector<RowSection> assign_row_sections(const ComparisonView& view, const std::vector<ShownRow>& shown,
                                            const std::vector<SectionLayout>& sections) {
    // The body's rows end at the first title row; count paragraphs up to each.
    std::size_t body_rows = view.rows.size();
    for (std::size_t i = 0; i < view.rows.size(); ++i) {
        if (view.rows[i].as_title()) {
            body_rows = i;
            break;
        }
    }
    std::vector<std::size_t> first_paragraph(body_rows, 0);
    std::size_t count = 0;
    for (std::size_t i = 0; i < body_rows; ++i) {
        first_paragraph[i] = count;
        if (view.rows[i].as_paragraph()) {
            count += 1;
        } else if (const auto* table_row = view.rows[i].as_table_row()) {
            for (const auto& cell : table_row->row.cells) count += cell_paragraph_count(cell);
        }
    }

    std::vector<RowSection> out;
    out.reserve(shown.size());
    std::uint32_t kept_last_page = 0;
    std::size_t kept_section = 0;
    bool met_body = false;
    std::optional<std::size_t> last_body_entry;
    for (const ShownRow& entry : shown) {
        RowSection row_section;
        // Taken before this row updates them, so they describe the body row before it; ahead of
        // the first one they are 0.
        row_section.previous_section = kept_section;
        row_section.previous_last_page = kept_last_page;
        const ShownRow::Row* shown_row = entry.as_row();
        if (!shown_row || shown_row->index >= body_rows) {
            out.push_back(std::move(row_section));
            continue;
        }
        const ViewRow& row = view.rows[shown_row->index];
        std::uint32_t last_page = 0;
        if (const auto* paragraph_row = row.as_paragraph()) {
            row_section.page_starts = paragraph_page_starts(paragraph_row->paragraph);
            row_section.first_page = paragraph_row->paragraph.page == 0 ? 1 : paragraph_row->paragraph.page;
            row_section.column = paragraph_row->paragraph.column;
        } else if (const auto* table_row = row.as_table_row()) {
            std::vector<const DisplayParagraph*> paragraphs;
            for (const auto& cell : table_row->row.cells) paragraph_blocks(cell.blocks, paragraphs);
            // A row whose paragraphs have no known page stays on the page where the body row
            // before it ended, or on page 1 if there is none.
            std::uint32_t page = kept_last_page;
            for (const DisplayParagraph* p : paragraphs) {
                if (p->page != 0) {
                    page = p->page;
                    row_section.column = p->column;
                    break;
                }
            }
            row_section.first_page = page == 0 ? 1 : page;
        }
        // The row ends on the last page that begins inside it; table rows record no starts, so
        // they end where they begin.
        last_page = row_section.page_starts.empty() ? row_section.first_page : row_section.page_starts.back().second;
        row_section.in_body = 1;
        row_section.section = section_of(first_paragraph[shown_row->index], sections);
        row_section.first_body_row = !met_body;
        kept_section = row_section.section;
        kept_last_page = last_page;
        met_body = true;
        last_body_entry = out.size();
        out.push_back(std::move(row_section));
    }
    if (last_body_entry) out[*last_body_entry].last_body_row = true;
    return out;
}

}  // namespace vantorel
