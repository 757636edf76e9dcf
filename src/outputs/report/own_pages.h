#pragma once
// The pages of a Word document's body as this program lays it out, for a
// document whose pages Word's rendered breaks do not give: the report's list
// of changes prints these pages, and the window's page layout draws them.

#include <cstdint>
#include <optional>

#include "document/display/display_document.h"
#include "document/view/view.h"
#include "outputs/report/fonts.h"

namespace vantorel {

// Where word_pages_known fails for a Word document, gives each body
// paragraph the page and column the report's document pages draw it on (the
// page of the row it stands in), the document that many pages, and marks
// them its own (own_pages); its rendered page breaks, which say nothing of
// these pages, are left out. Anything else (a presentation, a document whose
// pages Word gives) is left as it is. `fonts` are the report's built-in faces;
// the faces the document needs are loaded beside them.
// With `first_pages`, only the body up to the end of that page is laid out
// where the document has more: the paragraphs after it stand on the page
// after, the page count is the larger of those pages and the count the
// document states, and the document is marked own_pages_partial. Laid out
// again without it, such a document gets the pages of a whole layout.
void lay_out_own_pages(DisplayDocument& document, ReportFonts fonts, std::uint32_t first_pages = 0);

// lay_out_own_pages, giving back the view it laid the pages out from
// (build_view_model(document, {}, true)) with its copies of the body's
// paragraphs on their pages too, so that a view of the laid-out document
// need not be built again (view_model_from); none when nothing was laid out.
std::optional<ComparisonView> lay_out_own_pages_keeping_view(DisplayDocument& document, ReportFonts fonts,
                                                             std::uint32_t first_pages = 0);

}  // namespace vantorel
