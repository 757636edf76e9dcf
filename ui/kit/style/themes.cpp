/*
 * Loads the bundled themes, makes them the light and dark choices, and switches between them by
 * the appearance in Prefs. The theme registry, theme settings and Prefs globals must exist before
 * install_themes runs, since reading an absent global ends the process.
 */
#include "ui/kit/style/themes.h"

#include "support/base/result.h"
#include "ui/kit/prefs/prefs.h"
#include "ui/kit/style/theme_file.h"
#include "ui/kit/toolkit/app_context.h"
#include "ui/kit/toolkit/theme.h"
#include "ui/kit/toolkit/window.h"

namespace vantorel {

namespace {

constexpr const char* kLightTheme = "Vantorel Light";
constexpr const char* kDarkTheme = "Vantorel Dark";
constexpr const char* kFontFamily = "Segoe UI";
constexpr double kFontSize = 14;

// The window is null when the setting is applied to the application and not to one window.
void apply_setting(kit::AppContext& app_context, kit::Window* window) {
    switch (app_context.global<Prefs>().appearance) {
    case Appearance::System: kit::sync_system_appearance(app_context, window); break;
    case Appearance::Light: kit::change_mode(app_context, kit::ThemeMode::Light, window); break;
    case Appearance::Dark: kit::change_mode(app_context, kit::ThemeMode::Dark, window); break;
    }
}

}  // namespace

void install_themes(kit::AppContext& app_context) {
    kit::ThemeRegistry& registry = app_context.global<kit::ThemeRegistry>();
    if (Status loaded = registry.load_themes(bundled_theme_file()); !loaded)
        kit::fatal("the bundled theme file is valid: " + loaded.error().to_string());
    kit::ThemeSettings& settings = app_context.global<kit::ThemeSettings>();
    // A name the registry lacks leaves that mode's previous theme in place.
    if (const kit::Theme* light = registry.find(kLightTheme)) settings.light = *light;
    if (const kit::Theme* dark = registry.find(kDarkTheme)) settings.dark = *dark;
    settings.font_size = kFontSize;
    settings.font_family = kFontFamily;
    kit::apply_current_theme(app_context);
    apply_setting(app_context, nullptr);
}

void apply_appearance_setting(kit::AppContext& app_context) { apply_setting(app_context, nullptr); }

void apply_appearance(kit::Window& window, kit::AppContext& app_context) {
    apply_setting(app_context, &window);
    // The setting is read at each system change, not captured now, so a later switch to or from
    // System needs no new observer. The context is held by reference and must outlive the window.
    window.observe_appearance([&app_context](kit::Window& changed) {
        if (app_context.global<Prefs>().appearance == Appearance::System)
            kit::sync_system_appearance(app_context, &changed);
    });
}

}  // namespace vantorel
