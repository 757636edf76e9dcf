#pragma once
// The body of a Word comparison's report: the redline drawn page by page in
// the document's own page size, with its headers and footers, a change bar
// and the change numbers in the left margin of every changed row, gap lines
// for hidden unchanged rows, and the reviewer's annotations and Word comments
// under the rows they belong to.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/view/view.h"
#include "outputs/report/block_layout.h"
#include "outputs/report/doc_fonts.h"
#include "outputs/report/inputs.h"

namespace vantorel {

// The bar colour of a row with a change, by the kind of its first change.
std::optional<Rgb> change_bar_colour(const ViewRow& row);

// Where a row of the body began on the document's pages.
struct RowPlace {
    std::uint32_t page = 0;  // from 1; 0: not drawn
    std::uint8_t column = 0;

    bool operator==(const RowPlace&) const = default;
};

// Draws the document's pages; one position per numbered change of the view.
// With `body_places`, one entry per row of the view is set there for every
// row of the body drawn. With `last_page`, the drawing stops at the first row
// that begins past that document page (that row is drawn and placed).
std::vector<ChangePosition> render_redline_pages(ReportWriter& writer, const DocumentFonts& document,
                                                 const ComparisonView& view, const Review* review,
                                                 const ReportOptions& options,
                                                 std::vector<RowPlace>* body_places = nullptr,
                                                 std::uint32_t last_page = 0);

// Where a row's change bar and number stand: in the left margin outside
// whatever the row draws (a table or paragraph indented into the margin
// included); in the right margin when the left one has no room left for them.
struct MarginMarks {
    float bar_x = 0;
    float number_edge = 0;  // the number's right end on the left, its start on the right
    bool right_side = false;
};

// The marks of a row that draws from `left` to `right` (points on the page)
// on a page `page_width` wide, the number `number_width` wide.
MarginMarks margin_marks(float left, float right, float page_width, float number_width);

// The margin label of the changes [first, end) beside a row whose first band's
// top is y; `left` and `right` are what the row draws across (the writer's
// edges when not given). Gives where the marks were put.
MarginMarks change_number_label(ReportWriter& writer, std::size_t first, std::size_t end, float y, Rgb colour,
                                std::optional<std::pair<float, float>> drawn = std::nullopt);

// The line that stands for n hidden unchanged rows.
void unchanged_gap_label(ReportWriter& writer, std::size_t n);

// The text, or its longest start that fits with "…" followed by "…".
std::string truncate_to_width(const ReportFonts& fonts, std::string_view text, const LayoutStyle& style, float width);

// The change indices [first, end) whose row is `row`; empty when it holds none.
std::pair<std::size_t, std::size_t> row_change_range(const ComparisonView& view, std::size_t row);

// Whether the entry shows anything: tags, a note, the reviewed mark, a group or a decision.
bool change_entry_shows_anything(const ChangeEntry& entry);

// The change headers of the row's changes that have something to show, then
// its Word comments (the cursor moves down 4 after the last comment).
void render_row_annotations(ReportWriter& writer, const ComparisonView& view, std::size_t row, std::size_t first,
                            std::size_t end, const Review* review);

}  // namespace vantorel
