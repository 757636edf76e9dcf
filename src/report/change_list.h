#pragma once
// The closing table of a comparison: every change in document order with its
// number and page (both linked to where the body drew it), its kind, an
// excerpt of its text and a line of notes.

#include <vector>

#include "preview/model.h"
#include "report/inputs.h"
#include "report/page.h"
#include "review/review.h"

namespace vantorel {

// The header band with the column titles; moves the cursor down 18.
void draw_change_list_header(ReportWriter& writer);

// Draws the section on a new page.
void render_change_list(ReportWriter& writer, const PreviewDocument& preview, const ReportComparison& comparison,
                        const Review* review, const std::vector<ChangePosition>& positions);

}  // namespace vantorel
