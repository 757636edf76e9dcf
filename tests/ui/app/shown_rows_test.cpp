// The shown rows, the view toggles and change navigation on small
// documents built in the test: the review filter, formatting hidden,
// layouts and the row list's scroll state.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "document/view/view.h"
#include "fake_services.h"
#include "sample_comparison.h"
#include "ui/app/assembly/window_start.h"
#include "ui/window/compare_window/shown_rows.h"
#include "ui/window/window_views/font_caption.h"

namespace vantorel {
namespace {

using testing::paragraph;
using testing::plain;
using testing::run;
using testing::sample;

class ShownRows : public ::testing::Test {
protected:
    void open(DisplayDocument doc, bool alone = false) { testing::open_comparison(view(), std::move(doc), alone); }

    WindowState& view() { return window.view; }
    Services services() { return window.services(); }

    void next() { go_to_change(view(), services()); }
    void previous() { go_to_previous_change(view(), services()); }

    std::optional<std::size_t> current() const { return window.view.current_change; }

    std::size_t shown_index_of_row(std::size_t row) const {
        const auto& rows = *window.view.shown_rows;
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].as_row() && rows[i].as_row()->index == row) return i;
        return rows.size();
    }

    void filter(const std::vector<std::size_t>& shown) {
        ReviewState& state = view().review_state;
        for (std::size_t change : shown) add_change_tag(state.review, change, "Pricing", true);
        set_tag_filter(state.filter, "Pricing", TagFilterState::ShowOnly);
        refresh_visible_changes(state);
        rebuild_change_view(view());
    }

    testing::FakeWindow window;
};

TEST_F(ShownRows, TheViewOfAComparison) {
    window.view = build_app_view({}, std::nullopt, services());
    EXPECT_EQ(*view().installed_fonts, (std::vector<std::string>{"Carlito", "DejaVu Sans", "Liberation Serif"}));
    EXPECT_EQ(view().ui_font_family, "Carlito");
    open(sample());
    ASSERT_TRUE(view().full_view);
    EXPECT_EQ(view().full_view->change_rows, (std::vector<std::size_t>{1, 3, 5, 5, 8}));
    EXPECT_EQ(view().shown_view, view().full_view);  // shared, not copied, while formatting is shown
    EXPECT_TRUE(view().has_formatting_changes);
    EXPECT_EQ(view().shown_rows->size(), 13u);
    EXPECT_EQ(view().row_list.item_count, 13u);
    EXPECT_EQ(view().row_sections->size(), 13u);
    ASSERT_TRUE(view().page_setup);
    // The faces are chosen as the report chooses them; the caption's pairs name the face drawn.
    EXPECT_EQ(view().page_setup->font_choices,
              (std::map<std::string, FontChoice>{{"carlito", FontChoice{"Carlito", {}}},
                                                 {"Missing Sans", FontChoice{"Carlito", {"Missing Sans"}}}}));
    EXPECT_EQ(view().page_setup->substitutions,
              (std::vector<std::pair<std::string, std::string>>{{"Missing Sans", "Carlito"}}));

    EXPECT_EQ(formatting_only_changes(*view().full_view), (std::vector<bool>{false, true, true, false, false}));
    const ComparisonView stripped = view_without_formatting(*view().full_view);
    EXPECT_EQ(stripped.change_rows, view().full_view->change_rows);
    EXPECT_FALSE(std::get<ViewRow::Paragraph>(stripped.rows[3].value).paragraph.runs[1].formatting_changed);

    // A presentation's slides get no page setup.
    DisplayDocument slides = sample();
    slides.stories[0].kind = StoryKind::Slide;
    open(std::move(slides));
    EXPECT_FALSE(view().page_setup);
    EXPECT_TRUE(view().row_sections->empty());
}

TEST_F(ShownRows, NextChangeFollowsTheFilterWithoutWrappingAround) {
    open(sample());
    // The filter shows only changes 2 and 4 (numbered from 0).
    filter({2, 4});
    view().current_change = 2;
    set_change_note(view().review_state.review, 4, "check the price");
    next();
    EXPECT_EQ(current(), 4u);
    EXPECT_EQ(view().note_input, "check the price");
    EXPECT_EQ(view().row_list.reveal, shown_index_of_row(8));
    const int redraws = window.redraws;
    next();
    EXPECT_EQ(current(), 4u);  // no wrap-around
    EXPECT_EQ(window.redraws, redraws + 1);

    // From no current change the first shown one.
    view().current_change.reset();
    next();
    EXPECT_EQ(current(), 2u);
    EXPECT_EQ(view().note_input, "");

    // Backwards: from the last shown change when none is current, then to
    // the one before, and no wrap-around at the first.
    view().current_change.reset();
    previous();
    EXPECT_EQ(current(), 4u);
    EXPECT_EQ(view().note_input, "check the price");
    previous();
    EXPECT_EQ(current(), 2u);
    EXPECT_EQ(view().note_input, "");
    EXPECT_EQ(view().row_list.reveal, shown_index_of_row(5));
    previous();
    EXPECT_EQ(current(), 2u);

    // Every change filtered out: the current change goes.
    view().review_state.filter.hide_reviewed = true;
    for (std::size_t change = 0; change < 5; ++change) toggle_change_reviewed(view().review_state.review, change);
    refresh_visible_changes(view().review_state);
    next();
    EXPECT_FALSE(current());
    next();
    EXPECT_FALSE(current());
    view().current_change = 3;
    previous();
    EXPECT_FALSE(current());
}

TEST_F(ShownRows, LayoutsAndTogglesSaveTheirSettingAndKeepTheCurrentChangeInSight) {
    window.prefs.only_changes = false;
    open(sample());
    view().current_change = 4;

    // Only the changes: gaps for the runs of hidden rows, the change placed at the top.
    set_only_changes(view(), services(), true);
    EXPECT_TRUE(window.prefs.only_changes);
    EXPECT_TRUE(view().only_changes);
    std::size_t gaps = 0;
    for (const ShownRow& row : *view().shown_rows) gaps += row.as_gap() ? 1 : 0;
    EXPECT_GT(gaps, 0u);
    EXPECT_LT(view().shown_rows->size(), 13u);
    EXPECT_EQ(view().row_list.item_count, view().shown_rows->size());
    EXPECT_EQ(view().row_list.top_item, shown_index_of_row(8));

    // The same value again: saved, nothing else.
    const int redraws = window.redraws;
    const int saves = window.pref_changes;
    const RowListState list = view().row_list;
    set_only_changes(view(), services(), true);
    set_layout(view(), services(), view().layout);
    set_show_comments(view(), services(), view().show_comments);
    set_show_formatting(view(), services(), view().show_formatting);
    EXPECT_EQ(window.pref_changes, saves + 4);
    EXPECT_EQ(window.redraws, redraws);
    EXPECT_EQ(view().row_list, list);

    // Rebuilding the same rows keeps the scroll position.
    view().row_list.top_item = 1;
    view().row_list.top_offset = 12.0F;
    rebuild_change_view(view());
    EXPECT_EQ(view().row_list.top_item, 1u);
    EXPECT_EQ(view().row_list.top_offset, 12.0F);

    // Another layout: the rows stay, the list starts afresh with the change at the top.
    const auto rows = view().shown_rows;
    set_layout(view(), services(), Layout::SideBySide);
    EXPECT_EQ(window.prefs.layout, Layout::SideBySide);
    EXPECT_EQ(view().layout, Layout::SideBySide);
    EXPECT_EQ(view().shown_rows, rows);
    EXPECT_EQ(view().row_list.generation, list.generation + 1);
    EXPECT_EQ(view().row_list.top_item, shown_index_of_row(8));
    EXPECT_EQ(view().row_list.top_offset, 0.0F);
    EXPECT_EQ(window.redraws, redraws + 1);

    // Comments off: revealed with the least scrolling, not placed at the top.
    view().row_list.top_item = 0;
    set_show_comments(view(), services(), false);
    EXPECT_FALSE(window.prefs.show_comments);
    EXPECT_EQ(view().row_list.reveal, shown_index_of_row(8));

    // Navigation over the shown rows of each layout is the same.
    for (Layout layout : {Layout::Redline, Layout::SideBySide, Layout::Page}) {
        set_layout(view(), services(), layout);
        view().current_change.reset();
        next();
        EXPECT_EQ(current(), 0u);
        next();
        EXPECT_EQ(current(), 1u);
        EXPECT_EQ(view().row_list.reveal, shown_index_of_row(3));
    }
}

TEST_F(ShownRows, HiddenFormattingIsSkippedAndCannotBeClicked) {
    open(sample());
    set_show_formatting(view(), services(), false);
    EXPECT_FALSE(window.prefs.show_formatting);
    ASSERT_TRUE(view().shown_view);
    EXPECT_NE(view().shown_view, view().full_view);
    EXPECT_EQ(view().review_state.formatting_only, (std::vector<bool>{false, true, true, false, false}));
    EXPECT_EQ(view().review_state.visible, (std::vector<bool>{true, false, false, true, true}));
    EXPECT_TRUE(review_filter_active(view().review_state));

    next();
    EXPECT_EQ(current(), 0u);
    next();
    EXPECT_EQ(current(), 3u);  // past the two formatting changes

    // A row whose only change is a formatting change: nothing, not even a redraw.
    const int redraws = window.redraws;
    view().focus = Focus::Other;
    select_row_change(view(), services(), shown_index_of_row(3));
    EXPECT_EQ(current(), 3u);
    EXPECT_EQ(window.redraws, redraws);
    // The row of a formatting change and an insertion: the insertion.
    view().current_change = 0;
    select_row_change(view(), services(), shown_index_of_row(5));
    EXPECT_EQ(current(), 3u);
    EXPECT_EQ(view().focus, Focus::View);
    // The current change stays when its row is clicked.
    select_row_change(view(), services(), shown_index_of_row(5));
    EXPECT_EQ(current(), 3u);
    // Past the end, and rows without a view: nothing.
    select_row_change(view(), services(), view().shown_rows->size());
    EXPECT_EQ(current(), 3u);

    // Formatting shown again: the full view itself, every change shown.
    set_show_formatting(view(), services(), true);
    EXPECT_EQ(view().shown_view, view().full_view);
    EXPECT_TRUE(view().review_state.formatting_only.empty());
    select_row_change(view(), services(), shown_index_of_row(3));
    EXPECT_EQ(current(), 1u);
}

TEST_F(ShownRows, GapsAndDocumentsWithoutFormattingChanges) {
    DisplayDocument doc = sample();
    doc.stories[0].blocks[3] = plain("p3");
    doc.stories[0].blocks[5] = paragraph({run("p5 "), run("new", RevisionMark::Inserted)});
    open(std::move(doc));
    EXPECT_FALSE(view().has_formatting_changes);
    set_show_formatting(view(), services(), false);
    EXPECT_FALSE(view().has_formatting_changes);
    EXPECT_EQ(view().shown_view->rows, view().full_view->rows);
    EXPECT_EQ(view().review_state.visible, (std::vector<bool>{true, true, true}));

    set_only_changes(view(), services(), true);
    const auto& rows = *view().shown_rows;
    std::size_t gap = rows.size();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].as_gap()) gap = i;
    ASSERT_LT(gap, rows.size());
    const int redraws = window.redraws;
    select_row_change(view(), services(), gap);
    EXPECT_FALSE(current());
    EXPECT_EQ(window.redraws, redraws);

    // Without a view nothing is shown and nothing can be current.
    build_comparison_view(view(), nullptr, {});
    EXPECT_TRUE(view().shown_rows->empty());
    EXPECT_EQ(view().row_list.item_count, 0u);
    EXPECT_FALSE(view().page_setup);
    view().current_change = 1;
    next();
    EXPECT_FALSE(current());
}

}  // namespace
}  // namespace vantorel

namespace vantorel {
namespace {

// A document set in Calibri on a machine with Carlito and without the
// interface font the theme names: drawn with Carlito, as the report draws
// it, and the caption says so.
// On pages a header's change is where the header is drawn, on its
// section's first page, not at the header's own rows after the last page.
TEST(ShownRowsOnPages, AHeadersChangeIsShownOnItsSectionsPage) {
    const std::filesystem::path fixtures = std::filesystem::path(VANTOREL_SOURCE_DIR) / "tests/ui/desktop/fixtures";
    testing::FakeWindow window;
    window.prefs.layout = Layout::Page;
    window.view = build_app_view({fixtures / "title-pages-v1.docx", fixtures / "title-pages-v2.docx"}, std::nullopt,
                                 window.services());
    window.run_jobs();
    WindowState& view = window.view;
    ASSERT_EQ(view.comparison.kind, ComparisonState::Kind::Done) << view.comparison.message;
    ASSERT_TRUE(view.page_setup && view.shown_view && view.preview);
    std::optional<std::size_t> header_change;
    for (std::size_t change = 0; change < view.shown_view->change_rows.size() && !header_change; ++change)
        if (const std::optional<std::size_t> story =
                story_of_row(*view.shown_view, view.preview->stories, view.shown_view->change_rows[change]);
            story && view.preview->stories[*story].kind == StoryKind::Header)
            header_change = change;
    ASSERT_TRUE(header_change) << "the fixture's second version adds a word to a header";

    select_change(view, window.services(), *header_change);
    ASSERT_TRUE(view.row_list.reveal);
    EXPECT_TRUE((*view.row_sections)[*view.row_list.reveal].in_body);
    // In the redline layout the header's own rows are where it is.
    set_layout(view, window.services(), Layout::Redline);
    select_change(view, window.services(), *header_change);
    ASSERT_TRUE(view.row_list.reveal);
    const ShownRow::Row* shown = (*view.shown_rows)[*view.row_list.reveal].as_row();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->index, view.shown_view->change_rows[*header_change]);
}

TEST(PageSetupFor, FacesAreChosenAsTheReportChoosesThem) {
    DisplayDocument document;
    document.fonts = {"Calibri", "Cambria", "Missing Sans"};
    document.stories.push_back(Story{"Document", StoryKind::Body, {}});
    const PageSetup setup = page_setup_for(document, {"Caladea", "Carlito [Google]", "DejaVu Sans"}, "Segoe UI", false);
    EXPECT_EQ(setup.default_font, "Carlito");  // the report's default, not the interface font
    EXPECT_EQ(setup.substitutions, (std::vector<std::pair<std::string, std::string>>{
                                       {"Calibri", "Carlito"}, {"Cambria", "Caladea"}, {"Missing Sans", "Carlito"}}));
    EXPECT_EQ(substitutions_caption(setup.substitutions),
              "Shown with Carlito in place of Calibri, Caladea in place of Cambria, Carlito in place of Missing Sans");

    // Without Carlito the interface font is the default.
    const PageSetup bare = page_setup_for(document, {"DejaVu Sans"}, "DejaVu Sans", false);
    EXPECT_EQ(bare.default_font, "DejaVu Sans");
    for (const auto& [asked, drawn] : bare.substitutions) EXPECT_EQ(drawn, "DejaVu Sans") << asked;
}

}  // namespace
}  // namespace vantorel
