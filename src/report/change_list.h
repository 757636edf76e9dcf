#pragma once
// The closing table of a comparison: every change in document order with its
// number and page (both linked to where the body drew it), its kind, an
// excerpt of its text and a line of notes.

#include <cstdint>
#include <optional>
#include <vector>

#include "preview/model.h"
#include "report/inputs.h"
#include "report/page.h"
#include "review/review.h"

namespace vantorel {

// The page the list gives for a change: the document's own page of it, as
// Word's rendered breaks tell it; none ("–") when the document records no
// such break, or when its breaks give it another number of pages than the
// count it gives for itself (docProps/app.xml), so that no page past the
// document's end, nor a wrong one, is printed.
std::optional<std::uint32_t> listed_change_page(const PreviewDocument& preview, const BlockChange& change);

// The header band with the column titles; moves the cursor down 18.
void draw_change_list_header(ReportWriter& writer);

// Draws the section on a new page.
void render_change_list(ReportWriter& writer, const PreviewDocument& preview, const ReportComparison& comparison,
                        const Review* review, const std::vector<ChangePosition>& positions);

}  // namespace vantorel
