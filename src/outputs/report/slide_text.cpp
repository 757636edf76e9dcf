/*
 * Draws the rows of a comparison view down the report's pages and records the page and height at
 * which changed rows were placed. The main loop takes the visible rows in order and hands each to
 * the drawing for a slide title, a paragraph or a table row. These steps share the writer, whose y
 * is the current height on its last page and grows as content is added. Room on the page has to be
 * secured before a position is recorded or anything is drawn at y, since making room can move the
 * writer to another page.
 */
#include "outputs/report/slide_text.h"

#include <algorithm>

#include "document/view/shown.h"
#include "outputs/report/change_excerpts.h"
#include "outputs/report/cover.h"
#include "outputs/report/redline_pages.h"
#include "support/base/text_rules.h"
#include "support/base/utf8.h"

namespace vantorel {

namespace {

constexpr float kTextX = 76;
// With kTextX this puts the right edge at 76 + 461.28 = 537.28, which numbered paragraphs and
// table grids also keep to.
constexpr float kTextWidth = 461.28f;
// The tallest table row drawn as a grid; a taller one is broken up into plain paragraphs.
constexpr float kTextAreaHeight = 701.89f;
constexpr float kCellTextSize = 9.5f;
constexpr Rgb kCellBorder = rgb(0xD6D6D6);

// The index of the last page, or 0 while there is none, because size() - 1 would wrap around on an
// empty list.
ChangePosition here(const ReportWriter& writer) {
    return ChangePosition{writer.pages.empty() ? 0 : writer.pages.size() - 1, writer.y};
}

// Fills the half-open range [first, end) and stops at the end of the vector, so an empty or
// overlong range is harmless.
void set_positions(std::vector<ChangePosition>& positions, std::size_t first, std::size_t end, ChangePosition at) {
    for (std::size_t k = first; k < end && k < positions.size(); ++k) positions[k] = at;
}

// Both halves of a move share one fill. An unmarked row or cell gets nullopt, which callers take
// as no background at all.
std::optional<Rgb> mark_fill(RevisionMark mark) {
    switch (mark) {
    case RevisionMark::Inserted: return rgb(0xECF1FC);
    case RevisionMark::Deleted: return rgb(0xFCEDEC);
    case RevisionMark::MovedFrom:
    case RevisionMark::MovedTo: return rgb(0xECF6EC);
    case RevisionMark::None: break;
    }
    return std::nullopt;
}

LayoutStyle base_style(float size, std::uint16_t font) {
    LayoutStyle style;
    style.size = size;
    style.font = font;
    style.colour = kTextColour;
    return style;
}

// A line without a size of its own takes the fallback: at 9.5 that gives 1.3 * 9.5 = 12.35.
float line_height_of(const ReportLine& line, float fallback) { return 1.3f * (line.size > 0 ? line.size : fallback); }

// False for no runs, empty runs and runs of white space alone; one other character anywhere is
// enough for true.
bool has_visible_text(const std::vector<StyledRun>& runs) {
    for (const auto& run : runs) {
        std::size_t at = 0;
        while (at < run.text.size()) {
            const auto [c, length] = utf8_next(run.text, at);
            if (!is_unicode_white_space(c)) return true;
            at += length;
        }
    }
    return false;
}

// False past the end of the list and for a gap, so a table also ends at the last shown row or
// where unchanged rows were left out.
bool is_table_row(const ComparisonView& view, const std::vector<ShownRow>& shown, std::size_t at) {
    if (at >= shown.size()) return false;
    const auto* row = shown[at].as_row();
    return row && row->index < view.rows.size() && view.rows[row->index].as_table_row() != nullptr;
}

void draw_paragraph(ReportWriter& writer, const DisplayParagraph& paragraph, std::optional<Rgb> bar, std::size_t first,
                    std::size_t end, std::vector<ChangePosition>& positions) {
    const SlideTextStyle style = slide_text_style(paragraph);
    if (style.heading) writer.y += 6;
    const std::vector<StyledRun> runs = paragraph_runs(paragraph, base_style(style.size, style.font));
    const bool has_text = has_visible_text(runs);
    // Laid out here just to learn the height of the first line; the drawing below starts again
    // from the runs.
    const auto lines = layout_lines(*writer.fonts, runs, LineWidths{kTextWidth, kTextWidth, 0, 0});
    float first_height = 1.3f * style.size;
    if (!lines.empty()) {
        float largest = 0;
        for (const auto& run : lines.front().runs) largest = std::max(largest, run.size);
        if (largest > 0) first_height = 1.3f * largest;
    }
    // Room is asked for the first line alone, so a long paragraph may start near the foot of a
    // page. It comes before the position is taken, so that a link lands on the page where the text
    // begins.
    ensure_page_room(writer, first_height);
    set_positions(positions, first, end, here(writer));
    // A blank paragraph with a bar is still drawn, because its change needs a number and a mark in
    // the margin.
    if (has_text || bar) {
        if (bar) change_number_label(writer, first, end, writer.y, *bar);
        float x = kTextX;
        float width = kTextWidth;
        if (paragraph.has_numbering) {
            push_page_item(writer, page_item::Text{"\u2022", 78, writer.y + 1.02f * style.size, style.size, style.font,
                                                   kTextColour});
            // The indent is taken off the width, so the right edge stays put: 90 + 447.28 =
            // 537.28.
            x = 90;
            width = 447.28f;
        }
        draw_paragraph_text(writer, runs, x, width, style.size, bar);
        writer.y += style.heading ? 4 : 5;
    } else {
        // Blank and unchanged: only a gap is left, 0.7 * 10.5 = 7.35 for body text.
        writer.y += 0.7f * style.size;
    }
}

void draw_table_row(ReportWriter& writer, const DisplayRow& row, std::optional<Rgb> bar, std::size_t first,
                    std::size_t end, std::vector<ChangePosition>& positions) {
    // At least one column, so a row without cells doesn't divide by zero and still gets one
    // bordered box.
    const std::size_t columns = std::max<std::size_t>(row.cells.size(), 1);
    const float column = kTextWidth / static_cast<float>(columns);
    // Four units of padding on each side of the text: with four columns, 115.32 wide each, lines
    // are broken at 107.32.
    const auto cells = layout_row_cells(*writer.fonts, row, column - 8);

    float height = 0;
    for (const auto& cell : cells) {
        // Starts with the padding above and below, 4 + 4. One line of 9.5 makes 8 + 12.35 = 20.35,
        // which the minimum after the loop lifts to 21.65; two lines make 32.7.
        float h = 8;
        for (std::size_t p = 0; p < cell.size(); ++p) {
            if (p > 0) h += 2;
            for (float line : cell[p].heights) h += line;
        }
        height = std::max(height, h);
    }
    height = std::max(height, 21.65f);

    if (height <= kTextAreaHeight) {
        ensure_page_room(writer, height);
        const float top = writer.y;
        for (std::size_t i = 0; i < row.cells.size(); ++i) {
            // A mark on the whole row wins over the marks of its cells. Backgrounds are pushed
            // before text and borders so that they lie underneath.
            const auto fill = row.mark != RevisionMark::None ? mark_fill(row.mark) : mark_fill(row.cells[i].mark);
            if (fill)
                push_page_item(writer, page_item::FilledShape{kTextX + static_cast<float>(i) * column, top, column,
                                                              height, 0, *fill});
        }
        for (std::size_t i = 0; i < cells.size(); ++i) {
            float y = top + 4;
            for (std::size_t p = 0; p < cells[i].size(); ++p) {
                if (p > 0) y += 2;
                for (const auto& line : cells[i][p].lines)
                    y += draw_text_line(writer, line, kTextX + static_cast<float>(i) * column + 4, y, kCellTextSize);
            }
        }
        for (std::size_t i = 0; i < columns; ++i)
            push_page_item(writer, page_item::OutlinedShape{kTextX + static_cast<float>(i) * column, top, column,
                                                            height, 0, kCellBorder});
        if (bar) {
            push_page_item(writer, page_item::FilledShape{64, top, 2.5f, height, 0, *bar});
            change_number_label(writer, first, end, top + 4, *bar);
        }
        writer.y = top + height;
        // Drawing has already moved y to the row's bottom, so the position is built from the saved
        // top.
        set_positions(positions, first, end, ChangePosition{writer.pages.size() - 1, top});
        return;
    }

    // Taller than a page: the cells' paragraphs one after the other at the full width.
    ensure_page_room(writer, 13.65f);
    set_positions(positions, first, end, here(writer));
    if (bar) change_number_label(writer, first, end, writer.y, *bar);
    // Text here takes the slide sizes instead of the cell size, and a rule under each cell stands
    // in for the grid.
    for (const auto& cell : row.cells) {
        for (const DisplayParagraph* paragraph : collect_paragraphs(cell.blocks)) {
            const SlideTextStyle style = slide_text_style(*paragraph);
            draw_paragraph_text(writer, paragraph_runs(*paragraph, base_style(style.size, style.font)), kTextX,
                                kTextWidth, style.size, bar);
        }
        push_page_item(writer,
                       page_item::Line{kTextX, writer.y + 2, kTextX + kTextWidth, writer.y + 2, 0.6f, kCellBorder});
        writer.y += 5;
    }
}

}  // namespace

SlideTextStyle slide_text_style(const DisplayParagraph& paragraph) {
    const auto level = heading_level(paragraph);
    // No heading level means body text. Levels count from 0, and those past 2 share the size 11,
    // still in bold.
    if (!level) return SlideTextStyle{10.5f, kBuiltinRegular, false};
    float size = 11;
    if (*level == 0)
        size = 17;
    else if (*level == 1)
        size = 14;
    else if (*level == 2)
        size = 12;
    return SlideTextStyle{size, kBuiltinBold, true};
}

// The pointers lead into the given blocks, which must outlive the result.
std::vector<const DisplayParagraph*> collect_paragraphs(const std::vector<DisplayBlock>& blocks) {
    std::vector<const DisplayParagraph*> out;
    paragraph_blocks(blocks, out);
    return out;
}

std::vector<CellParagraph> layout_cell_paragraphs(const ReportFonts& fonts,
                                                  const std::vector<const DisplayParagraph*>& paragraphs, float width) {
    std::vector<CellParagraph> out;
    out.reserve(paragraphs.size());
    for (const DisplayParagraph* paragraph : paragraphs) {
        const auto runs = paragraph_runs(
            *paragraph, base_style(kCellTextSize, is_heading_style(*paragraph) ? kBuiltinBold : kBuiltinRegular));
        CellParagraph laid;
        laid.lines = collect_laid_lines(layout_lines(fonts, runs, LineWidths{width, width, 0, 0}));
        // Heights run parallel to the lines and are what the row height is summed from.
        for (const auto& line : laid.lines) laid.heights.push_back(line_height_of(line, kCellTextSize));
        out.push_back(std::move(laid));
    }
    return out;
}

std::vector<std::vector<CellParagraph>> layout_row_cells(const ReportFonts& fonts, const DisplayRow& row, float width) {
    std::vector<std::vector<CellParagraph>> out;
    out.reserve(row.cells.size());
    for (const auto& cell : row.cells)
        out.push_back(layout_cell_paragraphs(fonts, collect_paragraphs(cell.blocks), width));
    return out;
}

std::vector<ChangePosition> render_slide_text(ReportWriter& writer, const ComparisonView& view, const Review* review,
                                              const ReportOptions& options) {
    // Sized up front so that change numbers can index it; a change whose row is left out keeps the
    // default position.
    std::vector<ChangePosition> positions(view.change_rows.size());
    // The outline entry below needs this page: without one, pages.size() - 1 would wrap around.
    start_page(writer);
    writer.outline.push_back(OutlineEntry{"Redline", writer.pages.size() - 1, writer.y, 0});
    const std::vector<ShownRow> shown = visible_rows(view, options.changes_only, {}, options.word_comments, {});

    for (std::size_t at = 0; at < shown.size(); ++at) {
        if (const auto* gap = shown[at].as_gap()) {
            unchanged_gap_label(writer, gap->count);
            continue;
        }
        const std::size_t t = shown[at].as_row()->index;
        if (t >= view.rows.size()) continue;
        const ViewRow& row = view.rows[t];
        const auto [first, end] = row_change_range(view, t);
        std::optional<Rgb> bar = change_bar_colour(row);
        // A row can have a bar colour yet hold no change of its own. Dropping the bar keeps out a
        // number label for an empty range.
        if (first == end) bar.reset();

        if (const auto* title = row.as_title()) {
            writer.y += 14;
            draw_heading(writer, title->text, 13, 1);
            push_page_item(writer,
                           page_item::Line{writer.left, writer.y + 1, writer.right, writer.y + 1, 0.6f, kRuleColour});
            writer.y += 8;
        } else if (const auto* paragraph = row.as_paragraph()) {
            draw_paragraph(writer, paragraph->paragraph, bar, first, end, positions);
        } else if (const auto* table_row = row.as_table_row()) {
            draw_table_row(writer, table_row->row, bar, first, end, positions);
            // Space is added only after the last row of a run, so that neighbouring rows of a
            // table touch. The test looks at the shown rows, not at the view's.
            if (!is_table_row(view, shown, at + 1)) writer.y += 8;
        }
        // Runs after the row is drawn, when y is already below it, so that the annotations land
        // underneath.
        render_row_annotations(writer, view, t, first, end, review);
    }
    return positions;
}

}  // namespace vantorel
