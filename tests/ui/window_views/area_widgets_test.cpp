// The comparison area's header and column headers as drawn: the counter
// keeps its arrows beside it at every width, and a long file name over a
// column is cut in its middle, whole in the tooltip.

#include "ui/window/window_views/area_widgets.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

#include "panel/fixture.h"
#include "ui/kit/style/theme_file.h"
#include "ui/kit/toolkit/assets.h"
#include "ui/window/window_views/comparison_area.h"
#include "ui/window/window_views/program_icons.h"

namespace vantorel {
namespace {

// Sets only the id and label, leaving the other fields at their defaults; the arrows are made
// without a label.
AreaButton button(const char* id, const char* label = "") {
    AreaButton made;
    made.id = id;
    made.label = label;
    return made;
}

ComparisonAreaModel header_model() {
    ComparisonAreaModel model;
    model.shown = true;
    model.status.counter = "Change 1 of 6";
    model.layouts = {button("layout-page", "Page layout"), button("layout-redline", "Redline"),
                     button("layout-side-by-side", "Side by side")};
    model.only_changes.id = "only-changes";
    model.only_changes.label = "Only changes";
    model.only_changes.visible = true;
    // These ids are also the object names by which the test finds the arrow buttons.
    model.previous_change = button("previous-change");
    model.next_change = button("next-change");
    return model;
}

TEST(AreaHeader, TheCounterAndItsArrowsWrapAsOne) {
    IconAssets icons;
    AreaHeader header(nullptr);
    header.apply(header_model(), test::bundled_theme(kit::ThemeMode::Light), icons);
    const auto* counter = header.findChild<QLabel*>("change-counter");
    const auto* previous = header.findChild<QPushButton*>("previous-change");
    const auto* next = header.findChild<QPushButton*>("next-change");
    // Stops here if a child is missing, before its geometry is read.
    ASSERT_TRUE(counter && previous && next);
    header.show();
    // Every width from all on one line down to the counter's own line.
    for (int width = 760; width >= 380; width -= 10) {
        // The height is asked for again at each width, because wrapping onto more lines makes the
        // header taller.
        header.resize(width, header.heightForWidth(width));
        // Lets the pending resize and layout events run, so the geometries below belong to this
        // width.
        QApplication::processEvents();
        SCOPED_TRACE(width);
        // Centres are compared because a label and a button on one line may differ in height.
        const int line = counter->geometry().center().y();
        EXPECT_EQ(previous->geometry().center().y(), line);
        EXPECT_EQ(next->geometry().center().y(), line);
        // QRect's right() is the last column inside the rectangle: a label at 10 and 80 wide ends
        // at 89, so the arrow must start at 90 or beyond.
        EXPECT_LT(counter->geometry().right(), previous->geometry().left());
    }
}

TEST(ColumnHeaderBar, ALongFileNameIsCutInItsMiddle) {
    ColumnHeaderBar bar(nullptr);
    // The 58 characters of the long name have to share these 520 pixels with the other column,
    // while the short name fits.
    bar.resize(520, 30);
    const std::string name = "Share Purchase Agreement between the parties, revised.docx";
    bar.apply(std::string("Short.docx"), name, test::bundled_theme(kit::ThemeMode::Light));
    bar.show();
    QApplication::processEvents();
    const auto* original = bar.findChild<QLabel*>("column-original");
    const auto* revised = bar.findChild<QLabel*>("column-revised");
    ASSERT_TRUE(original && revised);
    EXPECT_TRUE(original->text().contains("Short.docx"));
    // A name shown whole needs no tooltip, so only the cut one gets it.
    EXPECT_TRUE(original->toolTip().isEmpty());
    EXPECT_TRUE(revised->text().contains(QString::fromUtf8("\u2026")));
    // Finding the ellipsis and also the end of the name shows that the cut was not made at the
    // end, so the extension stays readable.
    EXPECT_TRUE(revised->text().contains("revised.docx"));
    EXPECT_EQ(revised->toolTip().toStdString(), name);
}

}  // namespace
}  // namespace vantorel
