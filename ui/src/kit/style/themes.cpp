/*
 * Loads the bundled themes and applies the user's appearance setting, to the application as a
 * whole or to one window. install_themes runs before the others, as it fills the theme settings
 * that a change of mode draws on. apply_appearance also keeps a window in step with later changes
 * of the system.
 */
#include "style/themes.h"

#include "base/result.h"
#include "kit/app_context.h"
#include "kit/theme.h"
#include "kit/window.h"
#include "prefs/prefs.h"
#include "style/theme_file.h"

namespace vantorel {

namespace {

constexpr const char* kLightTheme = "Vantorel Light";
constexpr const char* kDarkTheme = "Vantorel Dark";
constexpr const char* kFontFamily = "Segoe UI";
constexpr double kFontSize = 14;

// A null window means the change is not made for one window in particular.
void apply_setting(kit::AppContext& cx, kit::Window* window) {
    switch (cx.global<Prefs>().appearance) {
    case Appearance::System: kit::sync_system_appearance(cx, window); break;
    case Appearance::Light: kit::change_mode(cx, kit::ThemeMode::Light, window); break;
    case Appearance::Dark: kit::change_mode(cx, kit::ThemeMode::Dark, window); break;
    }
}

}  // namespace

void install_themes(kit::AppContext& cx) {
    kit::ThemeRegistry& registry = cx.global<kit::ThemeRegistry>();
    // The file ships with the program, so a failure to load it is a mistake in the build and not
    // something the user could mend.
    if (Status loaded = registry.load_themes(bundled_theme_file()); !loaded)
        kit::fatal("the bundled theme file is valid: " + loaded.error().to_string());
    kit::ThemeSettings& settings = cx.global<kit::ThemeSettings>();
    // A theme that is not found leaves the setting's existing theme in place.
    if (const kit::Theme* light = registry.find(kLightTheme)) settings.light = *light;
    if (const kit::Theme* dark = registry.find(kDarkTheme)) settings.dark = *dark;
    settings.font_size = kFontSize;
    settings.font_family = kFontFamily;
    // Comes after the settings are filled in, so the themes, font and size above are what gets
    // applied.
    kit::apply_current_theme(cx);
    apply_setting(cx, nullptr);
}

void apply_appearance_setting(kit::AppContext& cx) { apply_setting(cx, nullptr); }

void apply_appearance(kit::Window& window, kit::AppContext& cx) {
    apply_setting(cx, &window);
    // The preference is read again at each change, so a user who has since picked Light or Dark is
    // not switched by the system.
    window.observe_appearance([&cx](kit::Window& changed) {
        if (cx.global<Prefs>().appearance == Appearance::System) kit::sync_system_appearance(cx, &changed);
    });
}

}  // namespace vantorel
