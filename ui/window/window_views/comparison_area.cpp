/*
 * Derives from the window state what the comparison area shows, as plain values for the widgets to
 * apply. comparison_area_model gathers the labels, visibility and selection of the controls, with
 * the chosen layout first resolved by shown_layout. The other functions mostly compute widths:
 * update_page_zoom stores the zoom that column_header_pages later reads to size the headers over
 * the pages, and window_shares divides the window among side panel, rows and card column.
 */
#include "ui/window/window_views/comparison_area.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "support/base/file.h"
#include "ui/window/compare_window/shown_rows.h"
#include "ui/window/compare_window/window_state.h"
#include "ui/window/page_panel/page_pair.h"
#include "ui/window/panel/row_marker.h"
#include "ui/window/panel/row_model.h"

namespace vantorel {

namespace {

std::optional<std::string> file_name_of(const std::optional<std::filesystem::path>& path) {
    if (!path) return std::nullopt;
    return display_path(path->filename());
}

// A finished, non-empty selection of words, or a selected comment, shows
// the comments panel in place of the change card.
CardColumn card_column_of(const TextReview& review) {
    return selection_usable(review) || review.selected_comment ? CardColumn::CommentsPanel : CardColumn::ChangeCard;
}

}  // namespace

// The order of the two steps matters: side by side with one document reviewed alone becomes the
// page layout, which may in turn fall back to redline for want of a page setup or preview. The
// choice in view.layout stays as it is, so it takes effect again once it can be shown.
Layout shown_layout(const WindowState& view) {
    Layout layout = view.layout;
    if (layout == Layout::SideBySide && reviewing_alone(view)) layout = Layout::Page;
    if (layout == Layout::Page && !(view.page_setup && view.preview)) layout = Layout::Redline;
    return layout;
}

ComparisonAreaModel comparison_area_model(const WindowState& view) {
    ComparisonAreaModel model;
    model.status = comparison_status(view);
    model.shown = view.shown_view != nullptr;
    model.shown_layout = shown_layout(view);
    // Without a shown view the model holds only the status and layout; the rest keeps its
    // defaults, and nothing below may run, since it reads the view.
    if (!model.shown) return model;
    const bool alone = reviewing_alone(view);
    const ComparisonView& shown = *view.shown_view;
    if (alone) model.alone_note = "Reviewing on its own: select words to highlight or comment on them";

    // The switch marks what is shown: page reads as redline without a page
    // setup, and one document reviewed alone is not offered side by side.
    const Layout marked = model.shown_layout;
    model.layouts = {
        AreaButton{"layout-page", "Page layout",
                   "Show the redline as the document is laid out (fonts, indents, numbering, page width); page "
                   "separators follow the revised document's last layout in Word",
                   "", true, true, marked == Layout::Page},
        AreaButton{"layout-redline", "Redline", "Show the changes marked in one column, as Word does", "", true, true,
                   marked == Layout::Redline},
        AreaButton{"layout-side-by-side", "Side by side",
                   "Show the original and the revised document next to each other, each on its own pages when the "
                   "document has a page setup",
                   "", !alone, !alone, marked == Layout::SideBySide},
    };
    const std::size_t word_comments = shown.comments.size();
    // The box is hidden, not disabled, when neither document has comments; its checked state still
    // follows the view.
    model.show_comments = {"show-comments", fmt::format("Comments ({})", word_comments),
                           "Show the Word comments of both documents on their paragraphs", word_comments > 0,
                           view.show_comments};
    model.show_formatting = {"show-formatting", "Formatting",
                             "Highlight formatting changes; off, hide them and skip the paragraphs where formatting "
                             "is all that changed",
                             view.has_formatting_changes, view.show_formatting};
    model.only_changes = {"only-changes", "Only changes", "", !alone, view.only_changes};
    // The counter reads "No changes" exactly when the view has none.
    const bool has_changes = !shown.change_rows.empty();
    // Reviewing alone hides the arrows, while a comparison without changes shows them disabled.
    model.previous_change = {"previous-change", "",   "Previous change (Alt+Up)", "icons/chevron-up.svg", !alone,
                             has_changes,       false};
    model.next_change = {"next-change", "",   "Next change (Alt+Down)", "icons/chevron-down.svg", !alone,
                         has_changes,   false};
    model.filter_bar = has_changes;
    // Decided by the layout shown, not the one chosen, so a fallback to one column leaves no
    // headers behind.
    if (model.shown_layout == Layout::SideBySide) {
        model.column_headers = std::pair{file_name_of(view.original_path), file_name_of(view.revised_path)};
        model.column_header_pages = column_header_pages(view);
    }
    // shown_rows is read without a check of its own, so it has to be set whenever the shown view
    // has changes.
    model.overview_strip = has_changes && !view.shown_rows->empty();
    model.card_column = card_column_of(view.text_review);
    return model;
}

// Only the first section's width counts, for both columns. A page of 12240 twips is 816 px wide,
// and 408 px at zoom 0.5. Below kSideBySidePageLeast the answer is none, and the headers take the
// spans for columns without pages.
std::optional<float> column_header_pages(const WindowState& view) {
    const bool on_pages = view.page_setup && view.preview && view.page_zoom >= kSideBySidePageLeast;
    if (!on_pages || view.page_setup->sections.empty()) return std::nullopt;
    // At 96 px an inch: 15 twips a pixel, as the pages are drawn.
    return static_cast<float>(view.page_setup->sections.front().page_width) / 15.0F * view.page_zoom;
}

std::array<HeaderSpan, 2> column_header_spans(float row_width, std::optional<float> page_width) {
    if (page_width) {
        const PagePairPlaces places = page_pair_places(row_width, *page_width);
        return {HeaderSpan{places.original_left, places.original_left + *page_width},
                HeaderSpan{places.revised_left, places.revised_left + *page_width}};
    }
    // As the side-by-side row lays out its columns past the marker, each
    // padding its text. The revised name runs on over the chips' room,
    // which holds nothing at the headers' height: a long name keeps more.
    const float content = std::max(0.0F, row_width - RowMarker::kWidth - SideBySideRow::kChipRoom);
    const float share = std::max(0.0F, (content - SideBySideRow::kDividerWidth) / 2);
    const float original = RowMarker::kWidth;
    const float revised = original + share + SideBySideRow::kDividerWidth;
    // The original name ends at its column's padding, the revised one near the row's right edge.
    // In a very narrow row that edge could lie left of the name's start; the maximum then gives an
    // empty span instead of a reversed one.
    return {HeaderSpan{original + SideColumn::kPaddingLeft, original + share - SideColumn::kPaddingRightOriginal},
            HeaderSpan{revised + SideColumn::kPaddingLeft,
                       std::max(revised + SideColumn::kPaddingLeft, row_width - ChipRoom::kEdge)}};
}

// Fits the widest section into the room for one page, between 0.2 and 1. With a page of 816 px and
// a list of 900 px, one column has 840 px, which is limited to zoom 1; side by side leaves (900 -
// 51) / 2 - 20 = 404.5 px, a ratio of 0.4957 and so zoom 0.49.
float page_zoom_for(const PageSetup& setup, Layout layout, bool reviewing_alone, std::optional<float> list_width,
                    float window_width) {
    // Starting at 1 keeps the division below valid for a setup without sections.
    float widest = 1.0F;
    for (const SectionLayout& section : setup.sections)
        widest = std::max(widest, static_cast<float>(section.page_width) / 15.0F);
    // Until the list has a width, it is estimated as the window's less 300 px.
    const float available = list_width && *list_width > 0 ? *list_width : window_width - 300.0F;
    const float one_page = layout == Layout::SideBySide && !reviewing_alone
                               ? (available - 22.0F - 1.0F - 12.0F - 16.0F) * 0.5F - 20.0F
                               : available - 44.0F - 16.0F;
    const float zoom = std::clamp(one_page / widest, 0.2F, 1.0F);
    // Rounding down to whole hundredths keeps the page within its room, and lets small changes of
    // width give the same zoom, so the rows need no new measuring.
    return std::floor(zoom * 100.0F) / 100.0F;
}

void update_page_zoom(WindowState& view, std::optional<float> list_width, float window_width) {
    if (!view.page_setup || !view.preview) return;
    const float zoom = page_zoom_for(*view.page_setup, view.layout, reviewing_alone(view), list_width, window_width);
    const float stored = std::exchange(view.page_zoom, zoom);
    const bool changed = zoom != stored || std::isnan(zoom) || std::isnan(stored);
    // The heights measured at the old zoom no longer hold; the scroll position does.
    if (view.layout != Layout::Redline && changed) ++view.row_list.generation;
}

void click_layout_button(WindowState& view, const Services& services, std::size_t position) {
    // Has to keep the order of the buttons in comparison_area_model and AreaHeader, as only the
    // position arrives here.
    static constexpr Layout layouts[] = {Layout::Page, Layout::Redline, Layout::SideBySide};
    if (position >= std::size(layouts)) return;
    set_layout(view, services, layouts[position]);
}

// In a window too narrow for both, the side panel's minimum wins over the main column's.
int side_panel_limit(int window_width) { return std::max(kSidePanelMinimum, window_width - kMainColumnMinimum); }

// A window of 1400 px with a side panel of 400 leaves 1000 for the main column: margins of 24 and
// the 38 beside the rows leave 914, of which the card column may take 354 within its own limits,
// and the slots are not side by side, as that needs 1040.
WindowShares window_shares(int window_width, float side_panel_width, bool side_panel_shown, bool width_set) {
    constexpr int kMainColumnShare = 860;
    constexpr int kRowsShare = 560;
    constexpr int kNarrowMain = 800;
    constexpr int kSlotsSideBySide = 1040;
    // The overview strip and the two gaps of the body beside the rows.
    constexpr int kBesideRows = 14 + 2 * 12;
    WindowShares shares;
    if (side_panel_shown) {
        const int wanted = static_cast<int>(std::lround(side_panel_width));
        // A width that has been set may press the main column down to its minimum; otherwise the
        // column keeps 860 px, so a window of 1200 gives a limit of 340.
        const int limit = width_set ? window_width - kMainColumnMinimum : window_width - kMainColumnShare;
        // The panel gets no more than it wants, but up to kSidePanelWhole it gets that even past
        // the limit, at the main column's cost.
        shares.side_panel = std::max(std::min(wanted, kSidePanelWhole), std::min(wanted, limit));
    }
    const int main = window_width - shares.side_panel;
    shares.area_margin = main < kNarrowMain ? 12 : 24;
    const int rows_and_card = main - 2 * shares.area_margin - kBesideRows;
    // The rows are served first with 560 px; the card column shrinks from its full width to its
    // minimum, and after that the rows give way.
    shares.card_column = std::max(kCardColumnMinimum, std::min(kCardColumnWidth, rows_and_card - kRowsShare));
    shares.slots_side_by_side = main >= kSlotsSideBySide;
    return shares;
}

}  // namespace vantorel
