#pragma once
// The whole body of the report of one comparison, written into a page
// writer: the cover, the changes grouped with their rationale (when the
// review groups any), the redline or the slide text, and the list of changes.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "outputs/report/block_layout.h"
#include "outputs/report/doc_fonts.h"
#include "outputs/report/inputs.h"

namespace vantorel {

// Without document fonts (a presentation) the body is the slide text. The
// review counts only when it holds a change entry. Leaves the last page open.
void render_comparison(ReportWriter& writer, const DocumentFonts* document, const DisplayDocument& preview,
                       const std::vector<PlacedComment>& comments, const ChangeCounts& counts, const Review* review,
                       const ReportComparison& comparison, const ReportOptions& options);

// One margin note per change index below `change_count`: the since note of
// the earlier version the change is marked with; empty without marks.
std::vector<std::optional<std::string>> change_since_notes(const ReportComparison& comparison,
                                                           std::size_t change_count);

// "since {}" with the caption's version number (the caption before " · ", trimmed).
std::string since_note(std::string_view caption);

}  // namespace vantorel
