// The panel's scroll area over rows of known heights: what it measures and
// where it scrolls, and where clicks, right clicks, drags and the cursor go.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolTip>

#include <memory>
#include <set>
#include <vector>

#include "fixture.h"
#include "ui/kit/toolkit/theme_qt.h"
#include "ui/window/panel/document_panel.h"

namespace vantorel {
namespace {

// Rows whose text starts 20 px in, one byte per 10 px.
class FakeRows final : public RowSource {
public:
    struct Selection {
        std::size_t row;
        SelectPhase phase;
        std::size_t offset;
        bool operator==(const Selection&) const = default;
    };

    explicit FakeRows(std::vector<float> row_heights) : heights(std::move(row_heights)) {}

    std::size_t row_count() const override { return heights.size(); }
    float row_height(std::size_t row, float width) override {
        measured.insert(row);
        widths.push_back(width);
        return heights[row];
    }
    void paint_row(QPainter&, std::size_t row, const QRectF&) override { painted.insert(row); }
    RowHit hit_test(std::size_t, const QPointF& point, float) override {
        if (point.x() < 20) return {RowHit::Kind::Row};
        return {RowHit::Kind::Text, 0, static_cast<std::size_t>(point.x() / 10)};
    }
    bool has_change_entries(std::size_t row) override { return with_changes.contains(row); }
    std::optional<std::string> tooltip(std::size_t row, const QPointF& point, float) override {
        if (point.x() < 20) return std::nullopt;
        return "row " + std::to_string(row);
    }
    void click(std::size_t row) override { clicks.push_back(row); }
    bool has_context_menu(std::size_t) override { return true; }
    void fill_context_menu(std::size_t row, QMenu& menu) override {
        menus.push_back(row);
        menu.addAction("Entry");
    }
    WordSelectionHandler word_selection(std::size_t row) override {
        return [this, row](std::size_t, SelectPhase phase, std::size_t offset) {
            selections.push_back({row, phase, offset});
        };
    }

    std::vector<float> heights;
    std::set<std::size_t> measured;
    std::vector<float> widths;  // of every measurement, in order
    std::set<std::size_t> painted;
    std::set<std::size_t> with_changes;
    std::vector<std::size_t> clicks;
    std::vector<std::size_t> menus;
    std::vector<Selection> selections;
};

class Panel : public ::testing::Test {
protected:
    std::shared_ptr<FakeRows> show(std::vector<float> heights, int overdraw = 0) {
        auto rows = std::make_shared<FakeRows>(std::move(heights));
        panel.set_overdraw(static_cast<float>(overdraw));
        panel.resize(400, 300);
        panel.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&panel));
        panel.set_source(rows);
        return rows;
    }

    QWidget* viewport() { return panel.viewport(); }

    // The middle of the row's text, `x` px from its left.
    QPoint in_row(std::size_t row, int x = 50) {
        const std::optional<QRect> rect = panel.row_rect(row);
        EXPECT_TRUE(rect) << row;
        return QPoint(x, rect ? rect->center().y() : 0);
    }

    void move_to(QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(viewport()->mapToGlobal(at)), Qt::NoButton, buttons,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport(), &move);
    }

    void wheel(int notches) {
        const QPoint at(100, 100);
        QWheelEvent event(QPointF(at), QPointF(viewport()->mapToGlobal(at)), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport(), &event);
    }

    DocumentPanel panel;
};

TEST_F(Panel, MeasuresOnlyTheRowsInViewAndTheOverdraw) {
    auto rows = show(std::vector<float>(1000, 30), 60);
    // 300 px of view and 60 px below it: rows 0 to 11.
    EXPECT_EQ(*rows->measured.rbegin(), 11u);
    EXPECT_EQ(rows->measured.size(), 12u);
    panel.viewport()->repaint();
    EXPECT_EQ(*rows->painted.rbegin(), 9u);
    EXPECT_EQ(panel.verticalScrollBar()->maximum(), 1000 * 30 - 300);

    // A jump to the middle measures the rows there and none between.
    rows->measured.clear();
    panel.scroll_to(500);
    EXPECT_EQ(panel.top_row(), 500u);
    EXPECT_EQ(*rows->measured.begin(), 498u);  // 60 px above
    EXPECT_EQ(*rows->measured.rbegin(), 511u);
    EXPECT_EQ(panel.verticalScrollBar()->value(), 500 * 30);
    EXPECT_EQ(DocumentPanel::row_id(500), "row500");
}

// Rows are measured once, at the width they are shown at, whether the rows
// bring the scroll bar in or leave it out.
TEST_F(Panel, RowsAreMeasuredOnceAtTheWidthTheScrollBarLeaves) {
    for (const std::size_t count : {std::size_t{1000}, std::size_t{3}}) {
        SCOPED_TRACE(count);
        panel.set_source(nullptr);
        auto rows = show(std::vector<float>(count, 30));
        QCoreApplication::processEvents();
        const bool long_rows = count == 1000;
        EXPECT_EQ(panel.verticalScrollBar()->isVisible(), long_rows);
        EXPECT_EQ(rows->widths.size(), rows->measured.size());
        for (float width : rows->widths) EXPECT_EQ(width, static_cast<float>(viewport()->width()));
        EXPECT_EQ(panel.measured_width(), static_cast<float>(viewport()->width()));
    }
}

TEST_F(Panel, TheScrollRangeFollowsTheMeasuredRowsWithoutMovingThem) {
    // Rows before 500 are 20 px, the others 100 px: the estimate is wrong for either.
    std::vector<float> heights(1000, 100);
    std::fill(heights.begin(), heights.begin() + 500, 20.0F);
    auto rows = show(heights);
    const int first_max = panel.verticalScrollBar()->maximum();
    EXPECT_EQ(first_max, 1000 * 20 - 300);  // only 20 px rows measured so far

    panel.scroll_to(500);
    std::vector<int> reported;
    panel.on_scrolled = [&](std::size_t row, float offset) {
        reported.push_back(static_cast<int>(row) * 1000 + static_cast<int>(offset));
    };
    EXPECT_EQ(panel.row_rect(500)->top(), 0);
    EXPECT_NE(panel.verticalScrollBar()->maximum(), first_max);

    // One notch up: exactly the wheel's pixels, through rows measured only now.
    const int step = QApplication::wheelScrollLines() * 20;
    wheel(1);
    EXPECT_EQ(panel.row_rect(500)->top(), step);
    EXPECT_LT(panel.top_row(), 500u);
    EXPECT_EQ(reported.size(), 1u);
    // And back down.
    wheel(-1);
    EXPECT_EQ(panel.top_row(), 500u);
    EXPECT_EQ(panel.top_offset(), 0.0F);
    EXPECT_FALSE(rows->measured.contains(250));

    // The end of the list: the last row's bottom at the bottom of the view.
    panel.scroll_to(999);
    EXPECT_EQ(panel.row_rect(999)->bottom() + 1, panel.viewport()->height());
    EXPECT_EQ(panel.verticalScrollBar()->value(), panel.verticalScrollBar()->maximum());

    // The scroll bar dragged to the top.
    panel.verticalScrollBar()->setValue(0);
    EXPECT_EQ(panel.top_row(), 0u);
    EXPECT_EQ(panel.row_rect(0)->top(), 0);
}

TEST_F(Panel, TheScrollBarAtItsEndShowsTheLastRow) {
    // Rows far taller than the estimate the range starts from.
    auto rows = show(std::vector<float>(1000, 20));
    std::fill(rows->heights.begin() + 10, rows->heights.end(), 90.0F);
    panel.verticalScrollBar()->setValue(panel.verticalScrollBar()->maximum());
    const std::optional<QRect> last = panel.row_rect(999);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->bottom() + 1, panel.viewport()->height());
    EXPECT_EQ(panel.verticalScrollBar()->value(), panel.verticalScrollBar()->maximum());
}

TEST_F(Panel, RevealsRowsByTheLeastScrolling) {
    auto rows = show(std::vector<float>(100, 50));
    panel.reveal_row(3);  // in view: no move
    EXPECT_EQ(panel.top_row(), 0u);
    panel.reveal_row(40);  // below: at the bottom
    EXPECT_EQ(panel.row_rect(40)->bottom() + 1, panel.viewport()->height());
    EXPECT_FALSE(rows->measured.contains(20));
    panel.reveal_row(41);  // one further: one row's scroll
    EXPECT_EQ(panel.row_rect(41)->bottom() + 1, panel.viewport()->height());
    EXPECT_EQ(panel.row_rect(40)->top(), panel.viewport()->height() - 100);
    panel.reveal_row(10);  // above: at the top
    EXPECT_EQ(panel.top_row(), 10u);
    EXPECT_EQ(panel.top_offset(), 0.0F);

    // A row taller than the view shows its top.
    rows->heights[60] = 1000;
    panel.invalidate_heights();
    panel.reveal_row(60);
    EXPECT_EQ(panel.top_row(), 60u);
    EXPECT_EQ(panel.top_offset(), 0.0F);
}

TEST_F(Panel, ARowRevealedAgainInSightStaysWhereItIs) {
    auto rows = show(std::vector<float>(100, 50));
    const int view = panel.viewport()->height();
    panel.reveal_row(20, 40);  // below: at the bottom, 40 px of room under it
    EXPECT_EQ(panel.row_rect(20)->bottom() + 1, view - 40);
    const int top = panel.row_rect(20)->top();
    // Its cards grow by 28 px, into the room under it: measured again and
    // revealed again, it stays, and so do the rows above it.
    rows->heights[20] = 78;
    panel.invalidate_heights();
    panel.reveal_row(20, 40);
    EXPECT_EQ(panel.row_rect(20)->top(), top);
    // Grown past the view's foot, it comes back into sight, with its room.
    rows->heights[20] = 200;
    panel.invalidate_heights();
    EXPECT_EQ(panel.row_rect(20)->bottom() + 1, view - 40);
    // Another row in the room under the view's foot moves up into the view as before.
    panel.scroll_to(0);
    const int in_room = (view - 30) / 50;  // a row whose bottom lies within 40 px of the foot
    panel.reveal_row(static_cast<std::size_t>(in_room), 40);
    EXPECT_LE(panel.row_rect(static_cast<std::size_t>(in_room))->bottom() + 1, view - 40);
}

TEST_F(Panel, ClicksAndRightClicksReachTheirRow) {
    auto rows = show(std::vector<float>(20, 40));
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, in_row(2));
    EXPECT_EQ(rows->clicks, (std::vector<std::size_t>{2}));
    rows->clicks.clear();
    // A double click as the system delivers it: press, release, double click, release.
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, in_row(4));
    QTest::mouseDClick(viewport(), Qt::LeftButton, {}, in_row(4));
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, in_row(4));
    EXPECT_EQ(rows->clicks, (std::vector<std::size_t>{4, 4}));
    // Pressed on one row and released on another: no click.
    rows->clicks.clear();
    QTest::mousePress(viewport(), Qt::LeftButton, {}, in_row(5, 10));
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, in_row(6, 10));
    EXPECT_TRUE(rows->clicks.empty());

    QTest::mouseClick(viewport(), Qt::RightButton, {}, in_row(3));
    EXPECT_EQ(rows->menus, (std::vector<std::size_t>{3}));
    ASSERT_TRUE(panel.context_menu());
    EXPECT_EQ(panel.context_menu()->objectName(), "context-menu-row3");
    EXPECT_EQ(panel.context_menu()->actions().size(), 1);
    // Built again each time it opens.
    QTest::mouseClick(viewport(), Qt::RightButton, {}, in_row(7));
    EXPECT_EQ(rows->menus, (std::vector<std::size_t>{3, 7}));
    ASSERT_TRUE(panel.context_menu());
    EXPECT_EQ(panel.context_menu()->objectName(), "context-menu-row7");
    panel.context_menu()->close();
    EXPECT_TRUE(rows->clicks.empty());
}

TEST_F(Panel, ADragOverTheTextSelectsWords) {
    auto rows = show(std::vector<float>(20, 40));
    const QPoint start = in_row(1, 25);
    QTest::mousePress(viewport(), Qt::LeftButton, {}, start);
    move_to(in_row(1, 55), Qt::LeftButton);
    move_to(in_row(1, 58), Qt::LeftButton);  // the same offset: nothing new
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, in_row(1, 85));
    using S = FakeRows::Selection;
    EXPECT_EQ(rows->selections,
              (std::vector<S>{{1, SelectPhase::Press, 2}, {1, SelectPhase::Drag, 5}, {1, SelectPhase::Release, 8}}));
    EXPECT_EQ(rows->clicks, (std::vector<std::size_t>{1}));

    // Released off the text: the selection ends where the drag last was.
    rows->selections.clear();
    QTest::mousePress(viewport(), Qt::LeftButton, {}, in_row(2, 30));
    move_to(in_row(2, 70), Qt::LeftButton);
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, in_row(2, 5));
    EXPECT_EQ(rows->selections,
              (std::vector<S>{{2, SelectPhase::Press, 3}, {2, SelectPhase::Drag, 7}, {2, SelectPhase::Release, 7}}));

    // Pressed outside the text: no selection at all; moves without a button neither.
    rows->selections.clear();
    QTest::mousePress(viewport(), Qt::LeftButton, {}, in_row(3, 5));
    move_to(in_row(3, 70), Qt::LeftButton);
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, in_row(3, 70));
    move_to(in_row(3, 90), Qt::NoButton);
    EXPECT_TRUE(rows->selections.empty());
}

TEST_F(Panel, OnlyRowsWithChangesShowThePointingHand) {
    auto rows = show(std::vector<float>(20, 40));
    rows->with_changes = {1};
    move_to(in_row(1), Qt::NoButton);
    EXPECT_EQ(viewport()->cursor().shape(), Qt::PointingHandCursor);
    move_to(in_row(2), Qt::NoButton);
    EXPECT_EQ(viewport()->cursor().shape(), Qt::ArrowCursor);
    move_to(in_row(1, 300), Qt::NoButton);
    EXPECT_EQ(viewport()->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(Panel, TooltipsComeFromTheRowUnderThePointer) {
    auto rows = show(std::vector<float>(20, 40));
    const auto ask = [&](QPoint at) {
        QHelpEvent help(QEvent::ToolTip, at, viewport()->mapToGlobal(at));
        QApplication::sendEvent(viewport(), &help);
    };
    ask(in_row(3));
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "row 3");
    ask(in_row(3, 5));  // none there: the tip goes, after its short delay
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
}

TEST_F(Panel, NewRowsAreMeasuredAgainAtTheSamePlace) {
    auto rows = show(std::vector<float>(100, 30));
    panel.scroll_to(50, 10);
    auto taller = std::make_shared<FakeRows>(std::vector<float>(100, 60));
    panel.set_source(taller);
    EXPECT_EQ(panel.top_row(), 50u);
    EXPECT_EQ(panel.top_offset(), 10.0F);
    EXPECT_EQ(panel.row_rect(51)->top(), 50);
    EXPECT_TRUE(taller->measured.contains(50));
    EXPECT_FALSE(taller->measured.contains(10));

    // Fewer rows: the list ends at the bottom of the view.
    panel.set_source(std::make_shared<FakeRows>(std::vector<float>(12, 30)));
    EXPECT_EQ(panel.row_rect(11)->bottom() + 1, panel.viewport()->height());
    panel.set_source(nullptr);
    EXPECT_EQ(panel.top_row(), 0u);
    EXPECT_FALSE(panel.row_at(QPoint(10, 10)));

    // Another width: every row measured again.
    auto wide = std::make_shared<FakeRows>(std::vector<float>(100, 30));
    panel.set_source(wide);
    wide->measured.clear();
    panel.resize(500, 300);
    EXPECT_TRUE(wide->measured.contains(0));
    EXPECT_EQ(panel.measured_width(), static_cast<float>(panel.viewport()->width()));
}

TEST_F(Panel, TheKeysScrollTheRowsItHasTheFocusFor) {
    show(std::vector<float>(200, 30));
    ASSERT_EQ(panel.focusPolicy(), Qt::StrongFocus);
    panel.setFocus();
    const int page = panel.viewport()->height();
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        long moved;  // px, from the top of row 10
    };
    for (const Case& c : std::vector<Case>{{Qt::Key_PageDown, Qt::NoModifier, page},
                                           {Qt::Key_PageUp, Qt::NoModifier, -page},
                                           {Qt::Key_Space, Qt::NoModifier, page},
                                           {Qt::Key_Space, Qt::ShiftModifier, -page},
                                           {Qt::Key_Down, Qt::NoModifier, 20},
                                           {Qt::Key_Up, Qt::NoModifier, -20}}) {
        panel.scroll_to(10, 0);
        QTest::keyClick(&panel, c.key, c.modifiers);
        const long top = static_cast<long>(panel.top_row()) * 30 + static_cast<long>(panel.top_offset());
        EXPECT_EQ(top - 300, c.moved) << c.key;
    }
    // End, and Ctrl+End, reach the last row at the bottom; Home the first.
    for (Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        panel.scroll_to(10, 0);
        QTest::keyClick(&panel, Qt::Key_End, modifiers);
        ASSERT_TRUE(panel.row_rect(199));
        EXPECT_EQ(panel.row_rect(199)->bottom() + 1, panel.viewport()->height());
        QTest::keyClick(&panel, Qt::Key_Home, modifiers);
        EXPECT_EQ(panel.top_row(), 0u);
        EXPECT_EQ(panel.top_offset(), 0.0F);
    }
}

TEST_F(Panel, ALongDocumentsThumbKeepsALengthToGrab) {
    // As many rows as the largest bundled pair shows, in the program's style.
    panel.setStyleSheet(kit::style_sheet_for(test::bundled_theme(kit::ThemeMode::Light)));
    show(std::vector<float>(20000, 24));
    QScrollBar* bar = panel.verticalScrollBar();
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    // At least the platform's own minimum, and never a line: the sheet's
    // minimum length less the handle's edges.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
    ASSERT_TRUE(fusion);
    EXPECT_GE(thumb.height(), fusion->pixelMetric(QStyle::PM_ScrollBarSliderMin));
    EXPECT_GE(thumb.height(), kit::scroll_thumb_minimum() - 2);
}

}  // namespace
}  // namespace vantorel
