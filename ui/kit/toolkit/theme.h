#pragma once
// Themes: named sets of colours with a light or dark mode, loaded from theme
// files (JSON), and the theme settings of the application (the light-mode
// and dark-mode themes, the interface font and the current mode).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/base/result.h"

namespace vantorel::kit {

class AppContext;

enum class ThemeMode : std::uint8_t { Light, Dark };

struct Rgba {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;

    bool operator==(const Rgba&) const = default;
};

// "#rrggbb" or "#rrggbbaa" (red, green, blue, then alpha), digits in either
// case; none for anything else.
std::optional<Rgba> parse_colour(std::string_view text);

struct Theme {
    std::string name;
    ThemeMode mode = ThemeMode::Light;
    double font_size = 16;
    double radius = 4;
    double radius_lg = 8;
    bool shadow = true;
    // In the file's order.
    std::vector<std::pair<std::string, Rgba>> colors;

    // The colour of that key; opaque magenta for a key the theme lacks, so a
    // missing key shows at once instead of passing as black.
    Rgba colour(std::string_view key) const;

    bool operator==(const Theme&) const = default;
};

// The themes loaded so far, found by their exact names.
class ThemeRegistry {
public:
    // Adds every theme of a theme file: an object with "name", "author" and
    // "themes", an array of theme objects. Nothing is added when any part of
    // the file is malformed.
    Status load_themes(std::string_view json_text);
    const Theme* find(std::string_view name) const;
    const std::vector<Theme>& themes() const { return themes_; }

private:
    std::vector<Theme> themes_;
};

// The theme global: which theme each mode uses, the interface fonts and the
// mode in force.
struct ThemeSettings {
    Theme light;
    Theme dark;
    std::string font_family;
    std::string mono_font_family;
    double font_size = 16;
    ThemeMode mode = ThemeMode::Light;

    const Theme& current() const { return mode == ThemeMode::Dark ? dark : light; }
};

// The library's initialisation: creates the theme registry and the theme
// global with the library's plain default themes.
void init_themes(AppContext& app_context);

// Puts the current mode's theme into effect on every window (palette, style,
// font) and redraws them.
void apply_current_theme(AppContext& app_context);

}  // namespace vantorel::kit
