// A click on a row of the document panel: which change of the row becomes
// current, and what else moves with it.

#include <gtest/gtest.h>

#include "fake_services.h"
#include "ui/window/compare_window/shown_rows.h"

namespace vantorel {
namespace {

// Twelve paragraph rows; changes 0 to 2 on rows 0 to 2, changes 3 and 4 on
// row 5, changes 5 to 9 on rows 6 to 10. The shown rows: rows 0 to 2, a gap
// for rows 3 and 4, then rows 5 to 11.
class RowClick : public ::testing::Test {
protected:
    // Builds the view's state by hand, without documents or a comparison, so the expected places
    // follow from the numbers here alone.
    void SetUp() override {
        auto shown = std::make_shared<ComparisonView>();
        for (int i = 0; i < 12; ++i) shown->rows.push_back(ViewRow{ViewRow::Paragraph{}});
        // Entry i is the row of change i, so the two fives put changes 3 and 4 on row 5.
        // change_parts gets the same length, one element for each change.
        shown->change_rows = {0, 1, 2, 5, 5, 6, 7, 8, 9, 10};
        shown->change_parts.resize(shown->change_rows.size());
        view().shown_view = shown;
        // Both views are the same object, as they are while formatting changes are shown.
        view().full_view = shown;
        std::vector<ShownRow> rows = {row(0), row(1), row(2), ShownRow{ShownRow::Gap{2}}};
        for (std::size_t i = 5; i < 12; ++i) rows.push_back(row(i));
        view().shown_rows = std::make_shared<const std::vector<ShownRow>>(std::move(rows));
        // The list must know the number of shown rows: three rows, one gap and seven more rows
        // make eleven.
        reset_row_list(view().row_list, view().shown_rows->size());
        view().focus = Focus::Other;
    }

    static ShownRow row(std::size_t index) { return ShownRow{ShownRow::Row{index}}; }

    WindowState& view() { return window.view; }
    // Takes a place among the shown rows, not a row number; from the gap on the two differ.
    void click(std::size_t shown) { select_row_change(view(), window.services(), shown); }

    testing::FakeWindow window;
    // Places 0 to 2 are rows 0 to 2 and place 3 is the gap, so row 5 is at place 4.
    static constexpr std::size_t kRowFive = 4;  // its place among the shown rows
};

TEST_F(RowClick, ChoosesTheRowsChange) {
    struct Case {
        const char* name;
        std::optional<std::size_t> current;
        std::vector<bool> formatting_only;
        std::optional<std::size_t> expected;  // none: nothing happens
    };
    // The flags are indexed by change, so the fourth one belongs to change 3. In the case where
    // change 3 is itself current and formatting-only, the click does nothing, although change 4 on
    // the same row would qualify: the handler does not look further once the current change lies
    // on the row. Three flags cover changes 0 to 2 only, so change 3 counts as not
    // formatting-only.
    const Case cases[] = {
        {"the current change lies on the row and stays", 4, {}, 4},
        {"another change is current: the row's first", 9, {}, 3},
        {"no change is current", std::nullopt, {}, 3},
        {"the first is formatting-only: the next", 9, {false, false, false, true}, 4},
        {"every change of the row is formatting-only", 9, {false, false, false, true, true}, std::nullopt},
        {"the current change is formatting-only", 3, {false, false, false, true}, std::nullopt},
        {"flags shorter than the changes count as not set", 9, {false, false, false}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view().current_change = c.current;
        view().review_state.formatting_only = c.formatting_only;
        // The cases share one window, so what a click may set is put back before each of them.
        view().row_list.reveal.reset();
        view().focus = Focus::Other;
        // The counter runs on through all cases, so each is measured against its own starting
        // value.
        const int redraws = window.redraws;
        click(kRowFive);
        if (c.expected) {
            EXPECT_EQ(view().current_change, c.expected);
            EXPECT_EQ(view().row_list.reveal, kRowFive);
            EXPECT_EQ(view().focus, Focus::View);
            EXPECT_EQ(window.redraws, redraws + 1);
        } else {
            EXPECT_EQ(view().current_change, c.current);
            EXPECT_FALSE(view().row_list.reveal);
            EXPECT_EQ(view().focus, Focus::Other);
            EXPECT_EQ(window.redraws, redraws);
        }
    }
}

TEST_F(RowClick, NoteAndRationaleFollowTheChosenChange) {
    ChangeEntry entry;
    entry.note = "check the cap";
    // The entry refers to its group by id, so the rationale is found only because group.id below
    // is 7 as well.
    entry.group = 7;
    view().review_state.review.entries[3] = entry;
    GroupEntry group;
    group.id = 7;
    group.title = "Caps";
    group.rationale = "agreed";
    view().review_state.review.groups.push_back(group);
    view().current_change = 9;
    click(kRowFive);
    EXPECT_EQ(view().current_change, 3u);
    EXPECT_EQ(view().note_input, "check the cap");
    EXPECT_EQ(view().rationale_input, "agreed");
    // The flag must be down again after the click has filled the inputs.
    EXPECT_FALSE(view().syncing_note);
}

TEST_F(RowClick, GapsRowsWithoutChangesAndRowsPastTheEndDoNothing) {
    view().current_change = 9;
    const int redraws = window.redraws;
    // Place 3 is the gap, place 10 is row 11, which has no change, and the size, 11, is the first
    // place past the end.
    for (std::size_t shown : {std::size_t{3}, std::size_t{10}, view().shown_rows->size(), std::size_t{1000}}) {
        click(shown);
        EXPECT_EQ(view().current_change, 9u) << shown;
    }
    EXPECT_EQ(window.redraws, redraws);
    EXPECT_FALSE(view().row_list.reveal);

    // Without a shown view nothing happens either.
    view().shown_view.reset();
    click(kRowFive);
    EXPECT_EQ(view().current_change, 9u);
}

}  // namespace
}  // namespace vantorel
