// The flowing row's choice of lines: a group whole on a line or from the
// start of the next, and the room kept for widgets that may come.

#include "ui/kit/toolkit/flow_layout.h"

#include <gtest/gtest.h>

#include <QWidget>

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

}  // namespace
}  // namespace vantorel::kit
