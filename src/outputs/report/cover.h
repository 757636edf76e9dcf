#pragma once
// The cover of a comparison in a report: what was compared and shown, the
// change counts, warnings about what the redline cannot show, the summary of
// the review and the legend of the redline's marks. Also the bold section
// titles and the coloured tag labels that other sections draw.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/comments/word_comments.h"
#include "outputs/report/inputs.h"
#include "outputs/report/page.h"
#include "records/review/review.h"

namespace vantorel {

// The base value of a tag or group colour.
Rgb tag_colour_base(TagColour colour);

// "{count} {singular}" for exactly 1, "{count} {plural}" otherwise.
std::string count_text(std::uint64_t count, std::string_view singular, std::string_view plural);

// The report's page test: a new page when none is open, or when `need` does
// not fit below the cursor and the cursor is not at the top of its page.
void ensure_page_room(ReportWriter& writer, float need);

// A bold 13 pt title with no outline entry.
void draw_subheading(ReportWriter& writer, const std::string& text);

// A tag label with its top-left corner at (x, y); returns its width.
float draw_tag_chip(ReportWriter& writer, float x, float y, const std::string& text, std::optional<TagColour> colour);

// Draws the cover on a new page at the end of the writer's pages. The review
// is given only when it has change entries; the comments are empty when the
// report leaves Word comments out. `changes` is the number of changes of the
// list of changes, `changed_rows` the number of paragraphs and rows that hold
// them, `untracked_rows` of those holding changes made without tracking.
void render_report_cover(ReportWriter& writer, const ChangeCounts& counts, std::size_t changes,
                         std::size_t changed_rows, std::size_t untracked_rows,
                         const std::vector<PlacedComment>& comments, const Review* review,
                         const ReportComparison& comparison, bool changes_only, bool presentation);

}  // namespace vantorel
