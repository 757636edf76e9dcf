/*
 * Checks the two built-in themes and how the mode in force follows from the appearance preference
 * and the system's own mode. The fixture prepares a context with default preferences and a system
 * appearance that tests change by hand. A test then sets preference and system mode, calls
 * install_themes where it needs the themes in the context, and reads back the registry, the theme
 * settings or the application palette. One test opens a window, through which later system changes
 * reach the settings.
 */
#include "ui/kit/style/themes.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "ui/kit/prefs/prefs.h"
#include "ui/kit/style/theme_file.h"
#include "ui/kit/toolkit/app_context.h"
#include "ui/kit/toolkit/appearance.h"
#include "ui/kit/toolkit/theme.h"
#include "ui/kit/toolkit/window.h"

namespace vantorel {
namespace {

class ThemesTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::init_themes(app_context_);
        app_context_.set_global(default_prefs());
        appearance_ = std::make_shared<kit::ManualAppearance>();
        kit::set_system_appearance(app_context_, appearance_);
    }
    // Runs before the fixture's members are destroyed, so a window opened with app_context_ is
    // deleted while that context still exists.
    void TearDown() override {
        for (kit::Window* window : kit::open_windows()) delete window;
    }

    kit::AppContext app_context_;
    std::shared_ptr<kit::ManualAppearance> appearance_;
};

TEST_F(ThemesTest, BothBuiltInThemesAreRegisteredAndDifferOnlyInNamesAndColours) {
    install_themes(app_context_);
    const kit::ThemeRegistry& registry = app_context_.global<kit::ThemeRegistry>();
    const kit::Theme* light = registry.find("Vantorel Light");
    const kit::Theme* dark = registry.find("Vantorel Dark");
    // Stops the test on a missing theme, since both pointers are dereferenced below.
    ASSERT_TRUE(light && dark);
    EXPECT_EQ(light->mode, kit::ThemeMode::Light);
    EXPECT_EQ(dark->mode, kit::ThemeMode::Dark);
    for (const kit::Theme* theme : {light, dark}) {
        EXPECT_EQ(theme->font_size, 14);
        EXPECT_EQ(theme->radius, 4);
        EXPECT_EQ(theme->radius_lg, 8);
        EXPECT_FALSE(theme->shadow);
        EXPECT_EQ(theme->colors.size(), 69u);
    }
    // Compares by position, so the two themes must list the same colour names in the same order;
    // the index is printed on a mismatch.
    for (std::size_t i = 0; i < light->colors.size(); ++i)
        EXPECT_EQ(light->colors[i].first, dark->colors[i].first) << i;
    EXPECT_EQ(light->colors.front().first, "background");
    EXPECT_EQ(light->colors.back().first, "base.yellow.light");
    EXPECT_EQ(light->colour("selection.background"), (kit::Rgba{0x00, 0x67, 0xc0, 0x60}));
    EXPECT_EQ(dark->colour("base.yellow.light"), (kit::Rgba{0xe9, 0xc8, 0x4a, 0x55}));
    EXPECT_EQ(dark->colour("scrollbar.background"), (kit::Rgba{0, 0, 0, 0}));

    const kit::ThemeSettings& settings = app_context_.global<kit::ThemeSettings>();
    EXPECT_EQ(settings.light.name, "Vantorel Light");
    EXPECT_EQ(settings.dark.name, "Vantorel Dark");
    EXPECT_EQ(settings.font_family, "Segoe UI");
    EXPECT_EQ(settings.font_size, 14);
}

TEST_F(ThemesTest, TheFileNamesItselfAndHoldsTheLightThemeFirst) {
    // A registry of its own, filled straight from the bundled text, so nothing installed in the
    // context affects the result.
    kit::ThemeRegistry registry;
    ASSERT_TRUE(registry.load_themes(bundled_theme_file()));
    ASSERT_EQ(registry.themes().size(), 2u);
    EXPECT_EQ(registry.themes()[0].name, "Vantorel Light");
    const std::string_view file = bundled_theme_file();
    // Checks the order of the keys as text, which the loaded themes would not show. A text that is
    // not found gives npos, the largest position, so a missing name or author fails on the line
    // where it stands on the left.
    EXPECT_LT(file.find("\"$schema\""), file.find("\"name\": \"Vantorel\""));
    EXPECT_LT(file.find("\"name\": \"Vantorel\""), file.find("\"author\": \"vantorel\""));
    EXPECT_LT(file.find("\"author\": \"vantorel\""), file.find("\"themes\""));
}

TEST_F(ThemesTest, TheSettingPicksTheModeOfTheApplication) {
    struct Case {
        Appearance setting;
        kit::ThemeMode system;
        kit::ThemeMode mode;
    };
    // The last two cases set the system to the opposite mode, so they fail if the preference does
    // not win over it.
    const Case cases[] = {
        {Appearance::System, kit::ThemeMode::Dark, kit::ThemeMode::Dark},
        {Appearance::System, kit::ThemeMode::Light, kit::ThemeMode::Light},
        {Appearance::Light, kit::ThemeMode::Dark, kit::ThemeMode::Light},
        {Appearance::Dark, kit::ThemeMode::Light, kit::ThemeMode::Dark},
    };
    for (const Case& c : cases) {
        app_context_.global<Prefs>().appearance = c.setting;
        appearance_->set(c.system);
        install_themes(app_context_);
        EXPECT_EQ(app_context_.global<kit::ThemeSettings>().mode, c.mode);
        EXPECT_EQ(QApplication::palette().color(QPalette::Window),
                  c.mode == kit::ThemeMode::Dark ? QColor("#2b2b2b") : QColor("#ffffff"));
    }
}

TEST_F(ThemesTest, AWindowFollowsTheSystemWhileTheSettingIsSystem) {
    install_themes(app_context_);
    auto* window = *kit::open_window(app_context_, {"w", "", kit::Bounds{0, 0, 300, 200}, {}},
                                     [&](kit::Window& w) { apply_appearance(w, app_context_); });
    const auto mode = [&] { return app_context_.global<kit::ThemeSettings>().mode; };
    appearance_->set(kit::ThemeMode::Dark);
    EXPECT_EQ(mode(), kit::ThemeMode::Dark);
    app_context_.global<Prefs>().appearance = Appearance::Light;
    kit::change_mode(app_context_, kit::ThemeMode::Light, window);
    // The system is already dark here, so going to light first makes the next line a real change.
    // The mode must stay light through both.
    appearance_->set(kit::ThemeMode::Light);
    appearance_->set(kit::ThemeMode::Dark);
    EXPECT_EQ(mode(), kit::ThemeMode::Light);
    // No install_themes or change_mode follows, so only the system's change can bring the mode
    // back to dark.
    app_context_.global<Prefs>().appearance = Appearance::System;
    appearance_->set(kit::ThemeMode::Light);
    appearance_->set(kit::ThemeMode::Dark);
    EXPECT_EQ(mode(), kit::ThemeMode::Dark);
}

}  // namespace
}  // namespace vantorel
