#pragma once
// The closing table of a comparison: every change in document order with its
// number and page (both linked to where the body drew it), its kind, an
// excerpt of its text and a line of notes.

#include <cstdint>
#include <optional>
#include <vector>

#include "document/display/display_document.h"
#include "outputs/report/inputs.h"
#include "outputs/report/page.h"
#include "records/review/review.h"

namespace vantorel {

// The page the list gives for a change: Word's page of it where
// word_pages_known holds, else the page of the body's own layout that the
// report drew it on (`position`). A note's change takes the page of the
// note's reference in the body, a header's or footer's change the first page
// that shows the header or footer. None ("–") for a change that stands on no
// page: a note the body never refers to, a header no page shows (the even
// header of a one-page section).
std::optional<std::uint32_t> listed_change_page(const DisplayDocument& preview, const BlockChange& change,
                                                const ChangePosition& position);
// The same, with word_pages_known of the preview given.
std::optional<std::uint32_t> listed_change_page(const DisplayDocument& preview, const BlockChange& change,
                                                const ChangePosition& position, bool word_pages);

// The header band with the column titles; moves the cursor down 18.
void draw_change_list_header(ReportWriter& writer);

// Draws the section on a new page.
void render_change_list(ReportWriter& writer, const DisplayDocument& preview, const ReportComparison& comparison,
                        const Review* review, const std::vector<ChangePosition>& positions);

}  // namespace vantorel
