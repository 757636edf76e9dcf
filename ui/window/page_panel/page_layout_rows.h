#pragma once
// The body rows of a Word comparison drawn on pages: in the page layout the
// redline text once, on paper of the revised document's page width with its
// margins, a paragraph cut into one piece per page where Word broke it, with
// the footer, label and header of each page boundary between the pieces; in
// the side-by-side layout both documents side by side, each on its own
// strip. Before the first body row stands the header of its page, between
// rows on different pages a boundary, after the last body row a footer.
// Gaps draw as gap rows; the rows after the body (notes, headers and
// footers as stories) as the layout's plain rows. Also the renderers that
// put these rows into the panel's row list.

#include <QFont>

#include <cstddef>
#include <functional>
#include <utility>

#include "ui/window/page_panel/page_box.h"
#include "ui/window/page_panel/page_context.h"
#include "ui/window/panel/row_list.h"

namespace vantorel::kit {
class AssetSource;
}

namespace vantorel {

// The band centred between two 22 px columns at the page's width.
PageBox frame_page_band(PageBox band, float page_width);

// The row's word-selection handler with `part` put before its arguments;
// none when the cards have none.
PageSelectionCallback bind_row_selection(const RowCards* cards, std::size_t part);

// The bytes of the paragraph's text that the runs [first, end) of the range cover.
std::pair<std::size_t, std::size_t> run_range_text_range(const CurrentChangeRange& range,
                                                         const DisplayParagraph& paragraph);

// Shown rows [first, end): body rows one after the other in one section set
// in columns, on one page. In the page layout the first of them draws them
// all, each in the column it begins in, whole, and the others are drawn
// empty; the side-by-side pages keep each side's page in one column.
struct ColumnRun {
    std::size_t first = 0;
    std::size_t end = 0;

    bool operator==(const ColumnRun&) const = default;
};

// The run of columns the shown row stands in; none for a row of a section of
// one column (or no body row).
std::optional<ColumnRun> column_run(const RowListInputs& inputs, std::size_t row);

// The page row of shown entry `row` in the page layout, and in the
// side-by-side layout; none when the entry is no body row of the view (the
// caller draws it as a plain row).
std::optional<PageBox> render_page_layout_row(const RowListInputs& inputs, std::size_t row, const RowCards* cards);
std::optional<PageBox> render_side_by_side_page_row(const RowListInputs& inputs, std::size_t row,
                                                    const RowCards* cards);

// Called with the story of a page's header or footer clicked; true when it
// made one of the story's changes current.
using StoryClick = std::function<bool(std::size_t story)>;

// A page row as the panel's row content, in the panel's font: laid out again
// only at another width; a press or release within a page text (or just
// beside it) and a drag anywhere over the row select words; the cards take
// their clicks and tooltips, the headers and footers theirs.
std::unique_ptr<RowContent> page_row_content(PageBox box, const RowCards* cards, QFont font,
                                             const kit::AssetSource* icons, StoryClick on_story_click = {});

// What a click on a header or footer does: makes the first change of its
// story current (formatting changes left out while they are hidden); none
// when the inputs have no change click.
StoryClick story_change_click(const RowListInputs& inputs);

// The renderers of the page layout and of the side-by-side pages: page rows
// for the body rows, `plain` for the rest; gaps are the list's.
RowRenderer page_row_renderer(QFont font, const kit::AssetSource* icons, RowRenderer plain);
RowRenderer side_by_side_page_row_renderer(QFont font, const kit::AssetSource* icons, RowRenderer plain);

}  // namespace vantorel
