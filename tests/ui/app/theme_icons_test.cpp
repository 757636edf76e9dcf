// The icons of the filter bar and of the change card's rows take a new
// theme's colour as soon as the theme changes, with the controls themselves
// unchanged: a flag or a warning sign drawn in the old theme's ink stood
// black on dark grey, or white on white.

#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>

#include <string>
#include <vector>

#include "panel/fixture.h"
#include "ui/features/review/change_card_widget.h"
#include "ui/features/review/filter_bar_widget.h"
#include "ui/kit/toolkit/theme_qt.h"
#include "ui/window/window_views/program_icons.h"

namespace vantorel {
namespace {

// The colour of the darkest (light theme) or lightest (dark theme) pixel of
// the button's icon: its ink.
QColor ink_of(const QPushButton* button) {
    const QImage image = button->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    QColor ink;
    int most = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > most) {
                most = pixel.alpha();
                ink = pixel;
            }
        }
    return ink;
}

TEST(ThemeIcons, TheFilterBarAndTheCardDrawTheirIconsInTheNewTheme) {
    const IconAssets icons;
    const kit::Theme light = test::bundled_theme(kit::ThemeMode::Light);
    const kit::Theme dark = test::bundled_theme(kit::ThemeMode::Dark);

    FilterBarModel bar;
    bar.visible = true;
    FilterControl untracked;
    untracked.id = "filter-untracked";
    untracked.kind = FilterControlKind::Button;
    untracked.label = "Untracked 3";
    untracked.icon = "icons/triangle-alert.svg";
    bar.controls = {untracked};
    ChangeCardModel card;
    CardControl issue;
    issue.id = "issue-menu";
    issue.label = "Issue";
    issue.icon = "icons/flag.svg";
    card.issues = std::vector<CardControl>{issue};

    QWidget parent;
    auto* filters = new FilterBar(&parent);
    auto* change = new ChangeCardWidget(&parent);
    const auto inks = [&](const kit::Theme& theme) {
        filters->apply(bar, theme, icons);
        change->apply(card, ChangeCardInputs{}, theme, icons, nullptr);
        const auto* chip = filters->findChild<QPushButton*>("filter-untracked");
        const auto* flag = change->findChild<QPushButton*>("issue-menu");
        EXPECT_TRUE(chip && flag);
        return std::pair{chip ? ink_of(chip) : QColor(), flag ? ink_of(flag) : QColor()};
    };
    const auto in_light = inks(light);
    const auto in_dark = inks(dark);
    const QColor dark_ink = kit::qt_colour(dark.colour("foreground"));
    EXPECT_EQ(in_dark.first.rgb(), dark_ink.rgb());
    EXPECT_EQ(in_dark.second.rgb(), dark_ink.rgb());
    EXPECT_NE(in_light.first.rgb(), in_dark.first.rgb());
    // And back.
    EXPECT_EQ(inks(light), in_light);
}

}  // namespace
}  // namespace vantorel
