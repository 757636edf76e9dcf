// The flowing row's choice of lines: a group whole on a line or from the
// start of the next, and the room kept for widgets that may come.

#include "ui/kit/toolkit/flow_layout.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <functional>
#include <memory>

namespace vantorel::kit {
namespace {

// A widget of a fixed size that tells it as its hint, in a group.
QWidget* box(QWidget* parent, FlowLayout* row, int width, int group, bool reserve = false) {
    auto* widget = new QWidget(parent);
    widget->setFixedSize(width, 20);
    widget->setProperty(kFlowGroup, group);
    if (reserve) {
        widget->setProperty(kFlowReserve, true);
        widget->hide();
    }
    row->addWidget(widget);
    return widget;
}

TEST(FlowLayout, AGroupAfterOneThatMayGrowTakesTheLineItWillNeedThen) {
    // Group 0: 100 and 60 px, with 80 px kept; group 1: 120 px. Spacing 10.
    // Together 300 px, with the reserve 390 px.
    struct Case {
        int width;
        bool second_line;  // where group 1 goes
    };
    const Case cases[] = {{600, false}, {390, false}, {389, true}, {300, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        QWidget bar;
        auto* row = new FlowLayout(&bar, 10);
        box(&bar, row, 100, 0);
        box(&bar, row, 60, 0);
        QWidget* coming = box(&bar, row, 80, 0, true);
        QWidget* later = box(&bar, row, 120, 1);
        row->setGeometry(QRect(0, 0, c.width, row->heightForWidth(c.width)));
        EXPECT_EQ(later->y() > 0, c.second_line);
        EXPECT_EQ(row->heightForWidth(c.width), c.second_line ? 50 : 20);
        // What was kept for comes: the later group stays where it was.
        const QPoint before = later->pos();
        coming->setProperty(kFlowReserve, false);
        coming->show();
        row->setGeometry(QRect(0, 0, c.width, row->heightForWidth(c.width)));
        EXPECT_EQ(later->pos().y(), before.y());
    }
}

TEST(FlowLayout, AHeightAskedAgainFollowsWhatChangedInTheRow) {
    // 100 and 60 px on a 200 px line, spacing 10: one line (20 px) or two (50 px).
    struct Case {
        const char* change;
        std::function<void(QWidget& bar, FlowLayout* row, QWidget* second)> apply;
        int height;
    };
    const Case cases[] = {
        {"a widget grows", [](QWidget&, FlowLayout*, QWidget* second) { second->setFixedSize(120, 20); }, 50},
        {"a widget shrinks", [](QWidget&, FlowLayout*, QWidget* second) { second->setFixedSize(20, 20); }, 20},
        {"a widget is added", [](QWidget& bar, FlowLayout* row, QWidget*) { box(&bar, row, 50, 0); }, 50},
        {"a widget is hidden", [](QWidget&, FlowLayout*, QWidget* second) { second->hide(); }, 20},
        {"a widget grows taller", [](QWidget&, FlowLayout*, QWidget* second) { second->setFixedSize(60, 32); }, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        QWidget bar;
        auto* row = new FlowLayout(&bar, 10);
        box(&bar, row, 100, 0);
        QWidget* second = box(&bar, row, 60, 0);
        ASSERT_EQ(row->heightForWidth(200), 20);
        c.apply(bar, row, second);
        EXPECT_EQ(row->heightForWidth(200), c.height);
    }
    // A hidden widget shown takes its room again.
    QWidget bar;
    auto* row = new FlowLayout(&bar, 10);
    box(&bar, row, 100, 0);
    QWidget* later = box(&bar, row, 120, 0);
    later->hide();
    ASSERT_EQ(row->heightForWidth(200), 20);
    later->show();
    EXPECT_EQ(row->heightForWidth(200), 50);
}

TEST(FlowLayout, EachWidgetsOwnPropertiesChooseItsLine) {
    // 100 and two of 60 px on a 250 px line, spacing 10: the second starts
    // the next line when it begins a line or a group that does not fit
    // whole; properties of other names leave it where it is.
    struct Case {
        const char* second_holds;
        std::function<void(QWidget* second, QWidget* third)> apply;
        bool second_line;
    };
    const Case cases[] = {
        {"nothing", [](QWidget*, QWidget*) {}, false},
        {"another property", [](QWidget* second, QWidget*) { second->setProperty("shade", 2); }, false},
        {"a line start", [](QWidget* second, QWidget*) { second->setProperty(kFlowLineStart, true); }, true},
        {"a line start after another property",
         [](QWidget* second, QWidget*) {
             second->setProperty("shade", 2);
             second->setProperty(kFlowLineStart, true);
         },
         true},
        {"a line start turned off", [](QWidget* second, QWidget*) { second->setProperty(kFlowLineStart, false); },
         false},
        {"a group of its own with the third",
         [](QWidget* second, QWidget* third) {
             second->setProperty(kFlowGroup, 1);
             third->setProperty(kFlowGroup, 1);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second_holds);
        QWidget bar;
        auto* row = new FlowLayout(&bar, 10);
        for (int width : {100, 60, 60}) {
            auto* widget = new QWidget(&bar);
            widget->setFixedSize(width, 20);
            row->addWidget(widget);
        }
        QWidget* second = row->itemAt(1)->widget();
        QWidget* third = row->itemAt(2)->widget();
        // Set once the widgets are in the row, as a row that changes does.
        c.apply(second, third);
        row->invalidate();
        row->setGeometry(QRect(0, 0, 250, row->heightForWidth(250)));
        EXPECT_EQ(second->y() > 0, c.second_line);
    }
    // A group that does not fit whole beside the first starts the next line.
    QWidget bar;
    auto* row = new FlowLayout(&bar, 10);
    box(&bar, row, 100, 0);
    QWidget* second = box(&bar, row, 100, 1);
    box(&bar, row, 100, 1);
    row->setGeometry(QRect(0, 0, 250, row->heightForWidth(250)));
    EXPECT_GT(second->y(), 0);
}

}  // namespace
}  // namespace vantorel::kit
