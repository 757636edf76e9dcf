#pragma once
// The body of a presentation comparison's report: the compared slides' text
// as the comparison view holds it, one heading per slide, paragraphs with
// their change marks, tables as grids, change bars and numbers in the left
// margin, and the reviewer's change headers and Word comments under the rows.

#include <vector>

#include "document/view/view.h"
#include "outputs/report/block_layout.h"
#include "outputs/report/inputs.h"

namespace vantorel {

// One position per change of the view.
std::vector<ChangePosition> render_slide_text(ReportWriter& writer, const ComparisonView& view, const Review* review,
                                              const ReportOptions& options);

// The paragraphs of the blocks in reading order, nested tables included.
std::vector<const DisplayParagraph*> collect_paragraphs(const std::vector<DisplayBlock>& blocks);

// A cell paragraph's lines at `width`: 9.5 pt, bold for a heading style.
struct CellParagraph {
    std::vector<ReportLine> lines;
    std::vector<float> heights;  // one per line
};
std::vector<CellParagraph> layout_cell_paragraphs(const ReportFonts& fonts,
                                                  const std::vector<const DisplayParagraph*>& paragraphs, float width);

// Every cell's paragraphs laid out at `width`, in cell order.
std::vector<std::vector<CellParagraph>> layout_row_cells(const ReportFonts& fonts, const DisplayRow& row, float width);

// The text size and face of a slide paragraph by its style.
struct SlideTextStyle {
    float size = 10.5f;
    std::uint16_t font = kBuiltinRegular;
    bool heading = false;
};
SlideTextStyle slide_text_style(const DisplayParagraph& paragraph);

}  // namespace vantorel
