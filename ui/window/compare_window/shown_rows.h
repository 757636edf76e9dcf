#pragma once
// Between a comparison's result and the rows the document panel draws: the
// full view model, the view actually shown (without formatting marks while
// show-formatting is off), the page setup, the shown rows with their
// sections, the row list's scroll state and the current change. Also the
// four view toggles, which save their setting, and change navigation.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/display/display_document.h"
#include "document/display/section_layouts.h"
#include "document/line_layout/setup.h"
#include "document/view/layout.h"
#include "ui/window/compare_job/full_view.h"

namespace vantorel {

struct WindowState;
struct RowListState;
struct Services;

// The page geometry and fonts that the page layout draws with, chosen as
// the report chooses them: its sections with their first pages, the page
// count, and for each family of the document the installed family drawn
// (the family itself, else a metric-compatible substitute, else the default
// family); `substitutions` pairs the family asked for with the one drawn.
struct PageSetup : DocumentSetup {
    bool operator==(const PageSetup&) const = default;
};

// A reset to `items` items, scrolled to the top.
void reset_row_list(RowListState& list, std::size_t items);

// The page setup of the document on this machine's fonts (as the window's
// font database names them, "Family [Foundry]" read as "Family"). The
// default family is the report's when it is installed, else the
// interface's, so that what is drawn is what the caption names.
PageSetup page_setup_for(const DisplayDocument& preview, const std::vector<std::string>& installed_fonts,
                         const std::string& interface_family, bool even_and_odd_headers);

// The views, the page setup and the shown rows of a new comparison (or of
// none: everything emptied); the current change becomes none.
void build_comparison_view(WindowState& view, std::shared_ptr<const DisplayDocument> preview,
                           std::vector<PlacedComment> word_comments);

// The same with the full view already built from `preview`.
void install_comparison_view(WindowState& view, std::shared_ptr<const DisplayDocument> preview, FullView full);

// The preview of the shown comparison with all its own pages and its views
// built from it, for the preview whose first pages only were laid out: the
// current change, the shown rows and the row list's place stay.
void install_laid_out_pages(WindowState& view, std::shared_ptr<const DisplayDocument> preview, FullView full);

// Where the compare job laid out only the first screen's own pages, lays
// out the rest on a job (at the lowest priority) and installs them, unless
// another comparison is shown by then.
void lay_out_pages_later(WindowState& view, const Services& services);

// The shown view follows show-formatting; the review's formatting-only and
// shown-change flags follow the shown view.
void select_shown_view(WindowState& view);

// The shown rows and their sections afresh; the row list keeps its scroll
// position when the rows are the same. Does not redraw. Whether the rows changed.
bool rebuild_change_view(WindowState& view);

// The view toggles: each saves its setting, then does nothing more when the
// value is already the view's.
void set_layout(WindowState& view, const Services& services, Layout layout);
void set_only_changes(WindowState& view, const Services& services, bool on);
void set_show_comments(WindowState& view, const Services& services, bool on);
void set_show_formatting(WindowState& view, const Services& services, bool on);

// The next shown change becomes current, with no wrap-around; in a review
// of one document alone, the next comment instead.
// Whether a change passes the shown-change flags (one past their end does).
bool change_shown(const WindowState& view, std::size_t change);

void go_to_change(WindowState& view, const Services& services);

// The previous shown change, from the last one when none is current, with
// no wrap-around; in a review of one document alone, the previous comment.
void go_to_previous_change(WindowState& view, const Services& services);

// The next or previous listed text comment (the first or the last when none
// is selected).
void step_comments(WindowState& view, const Services& services, bool forward);

// A click on a shown row (any click count): the current change stays when
// it lies on the row, else the row's first change that is not
// formatting-only becomes current; then the view takes the focus, the note
// and rationale inputs follow and the row is revealed. Nothing happens on a
// gap, a row without such a change, or when the current change lying there
// is formatting-only.
void select_row_change(WindowState& view, const Services& services, std::size_t shown_row);

// The change becomes current, the note and rationale inputs follow it and
// its row is revealed (no redraw).
void make_change_current(WindowState& view, std::size_t change);

// A change of the shown view made current, as a click on its card line
// makes it: the view takes the focus, the inputs follow, its row is revealed.
void select_change(WindowState& view, const Services& services, std::size_t change);

// The first shown row that holds the change, if any.
std::optional<std::size_t> shown_row_of_change(const WindowState& view, std::size_t change);

// The row list scrolls by the least amount that brings the current change's row into view.
void reveal_current_change(WindowState& view);

// The current change's row becomes the first visible item.
void place_current_change_at_top(WindowState& view);

// The note of the current change's entry and the rationale of its group in
// their inputs (empty without), each under the guard and only when it differs.
void sync_note_input(WindowState& view);
void sync_rationale_input(WindowState& view);

// The comparison is Done for one document reviewed alone.
bool reviewing_alone(const WindowState& view);

// The comparison is Done for two Word documents (it holds a redline) and
// its view is built: its changes can be accepted and declined.
bool deciding_possible(const WindowState& view);

}  // namespace vantorel
