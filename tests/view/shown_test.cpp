/*
 * Checks which rows visible_rows names and which it folds into gaps. Each case pairs a small view
 * and its settings with the exact list expected, and one loop runs them all, then tests rules that
 * hold for any such list. The views are filled in directly rather than built from a document, so a
 * case can put changes, titles and comments on any row.
 */
#include "document/view/shown.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "view/helpers.h"

namespace vantorel {
namespace {

using namespace test;

ShownRow R(std::size_t index) { return ShownRow{ShownRow::Row{index}}; }
ShownRow G(std::size_t count) { return ShownRow{ShownRow::Gap{count}}; }

// A view of n paragraph rows with changes on the given rows, titles on others.
ComparisonView view_of(std::size_t n, std::vector<std::size_t> changes, std::vector<std::size_t> titles = {},
                       std::vector<std::size_t> commented = {}) {
    // The position in changes is the change number. A row may be listed several times, as when one
    // paragraph holds several parts.
    ComparisonView view;
    for (std::size_t i = 0; i < n; ++i) {
        bool is_title = std::find(titles.begin(), titles.end(), i) != titles.end();
        view.rows.push_back(is_title ? ViewRow{ViewRow::Title{"Footnotes"}} : ViewRow{ViewRow::Paragraph{plain("p")}});
    }
    view.change_rows = changes;
    // Kept as long as change_rows, because both are indexed by change number. The parts stay
    // empty.
    view.change_parts.resize(changes.size());
    for (std::size_t row : commented) view.row_comments[row].push_back({view.comments.size(), false});
    view.comments.resize(commented.size());
    return view;
}

struct Case {
    const char* name;
    ComparisonView view;
    bool only_changes;
    // Indexed by change number, not by row. Changes past its end count as shown: with changes on
    // rows 1, 4 and 7, {true, false} drops the one on row 4 and keeps the one on row 7.
    std::vector<bool> filter;
    bool show_comments;
    // Row indices shown without neighbours. Those past the last row are ignored, as 8 and 100 are
    // in a view of 8 rows.
    std::vector<std::size_t> forced;
    std::vector<ShownRow> expected;
};

TEST(VisibleRows, TableOfCases) {
    // A change brings one row of context on either side. In ten rows, a change on row 5 shows rows
    // 4 to 6 and leaves gaps of 4 and 3. Changes on rows 3 and 6 have contexts that meet at rows 4
    // and 5, so no gap stands between them.
    const std::vector<Case> cases = {
        {"no rows, all", view_of(0, {}), false, {}, false, {}, {}},
        {"no rows, only changes", view_of(0, {}), true, {}, false, {}, {}},
        {"all rows ignore a false filter", view_of(3, {1}), false, {false}, false, {}, {R(0), R(1), R(2)}},
        {"rows 0 to 9 with one change on row 5", view_of(10, {5}), true, {}, false, {}, {G(4), R(4), R(5), R(6), G(3)}},
        {"change on the first row", view_of(4, {0}), true, {}, false, {}, {R(0), R(1), G(2)}},
        {"change on the last row", view_of(4, {3}), true, {}, false, {}, {G(2), R(2), R(3)}},
        {"changes on rows 3 and 7",
         view_of(10, {3, 7}),
         true,
         {},
         false,
         {},
         {G(2), R(2), R(3), R(4), G(1), R(6), R(7), R(8), G(1)}},
        {"changes on rows 3 and 6",
         view_of(10, {3, 6}),
         true,
         {},
         false,
         {},
         {G(2), R(2), R(3), R(4), R(5), R(6), R(7), G(2)}},
        {"three parts on one row", view_of(5, {2, 2, 2}), true, {}, false, {}, {G(1), R(1), R(2), R(3), G(1)}},
        {"a story without changes keeps its title",
         view_of(6, {1}, {3}),
         true,
         {},
         false,
         {},
         {R(0), R(1), R(2), R(3), G(2)}},
        {"comments hidden", view_of(6, {}, {}, {3}), true, {}, false, {}, {G(6)}},
        {"comments shown without context", view_of(6, {}, {}, {3}), true, {}, true, {}, {G(3), R(3), G(2)}},
        {"filtered out change", view_of(6, {1, 4}), true, {false}, false, {}, {G(3), R(3), R(4), R(5)}},
        {"short filter leaves later changes",
         view_of(9, {1, 4, 7}),
         true,
         {true, false},
         false,
         {},
         {R(0), R(1), R(2), G(3), R(6), R(7), R(8)}},
        {"forced rows, one past the end", view_of(8, {}), true, {}, false, {5, 8, 100}, {G(5), R(5), G(2)}},
        {"comments not found title", view_of(4, {}, {3}), true, {}, false, {}, {G(3), R(3)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ShownRow> shown = visible_rows(c.view, c.only_changes, c.filter, c.show_comments, c.forced);
        EXPECT_EQ(shown, c.expected);
        // Rows named plus gap counts cover the view; rows increase; no two gaps touch.
        std::size_t total = 0;
        // Kept across gaps, so the rows on both sides of a gap are compared too. It is empty until
        // the first row, which may be row 0.
        std::optional<std::size_t> last;
        bool previous_gap = false;
        for (const ShownRow& item : shown) {
            if (const auto* gap = item.as_gap()) {
                EXPECT_GE(gap->count, 1u);
                EXPECT_FALSE(previous_gap);
                total += gap->count;
                previous_gap = true;
            } else {
                if (last) {
                    EXPECT_GT(item.as_row()->index, *last);
                }
                last = item.as_row()->index;
                ++total;
                previous_gap = false;
            }
        }
        // For the change on row 5 this is 4 + 3 + 3 = 10, so a row lost or counted twice shows up
        // here.
        EXPECT_EQ(total, c.view.rows.size());
    }
}

}  // namespace
}  // namespace vantorel
