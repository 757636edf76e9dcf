/*
 * Reads themes out of JSON text, keeps them by name and supplies the two plain themes an
 * application starts with. load_themes parses the text, read_theme checks one theme object at a
 * time through text_member and number_member, and parse_colour turns each colour string into
 * channels. Errors travel back as failed results that carry the theme's name once it is known.
 * init_themes puts an empty registry and the theme settings into the application context;
 * change_mode and apply_current_theme read those settings, so it has to run before them.
 */
#include "ui/kit/toolkit/theme.h"

#include <fmt/format.h>

#include "support/json/json.h"
#include "ui/kit/toolkit/app_context.h"

namespace vantorel::kit {
namespace {

// Two hex digits make one byte, and none comes back if either is not a digit: "7f" is 7 * 16 + 15
// = 127.
std::optional<std::uint8_t> hex_pair(char high, char low) {
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    const int h = digit(high), l = digit(low);
    if (h < 0 || l < 0) return std::nullopt;
    return static_cast<std::uint8_t>(h * 16 + l);
}

// If an object repeats a key, its first member wins. The pointer goes into the object and lasts no
// longer than it does.
const json::Value* member(const json::Value& object, std::string_view key) {
    for (const json::Member& m : object.members)
        if (m.key == key) return &m.value;
    return nullptr;
}

Result<std::string> text_member(const json::Value& object, std::string_view key) {
    const json::Value* value = member(object, key);
    if (!value || value->kind != json::Kind::String) return fail(fmt::format("\"{}\" must be a string", key));
    return value->text;
}

// An absent key gives the fallback, but a key whose value is of another kind is an error, so a
// quoted "16" does not silently turn into the default.
Result<double> number_member(const json::Value& object, std::string_view key, double fallback) {
    const json::Value* value = member(object, key);
    if (!value) return fallback;
    switch (value->kind) {
    case json::Kind::Unsigned: return static_cast<double>(value->unsigned_number);
    case json::Kind::Signed: return static_cast<double>(value->signed_number);
    case json::Kind::Float: return value->float_number;
    default: return fail(fmt::format("\"{}\" must be a number", key));
    }
}

Result<Theme> read_theme(const json::Value& object) {
    if (object.kind != json::Kind::Object) return fail("a theme must be an object");
    Theme theme;
    auto name = text_member(object, "name");
    if (!name) return fail(name.error());
    theme.name = *name;
    auto mode = text_member(object, "mode");
    if (!mode) return fail(std::move(mode.error()).context(fmt::format("theme \"{}\"", theme.name)));
    if (*mode == "light")
        theme.mode = ThemeMode::Light;
    else if (*mode == "dark")
        theme.mode = ThemeMode::Dark;
    else
        return fail(fmt::format("theme \"{}\": unknown mode \"{}\"", theme.name, *mode));
    // The dots are part of the key, not a path into nested objects. The fallbacks are the values
    // Theme starts with, so a file may leave out any of the three.
    auto font_size = number_member(object, "font.size", theme.font_size);
    auto radius = number_member(object, "radius", theme.radius);
    auto radius_lg = number_member(object, "radius.lg", theme.radius_lg);
    for (auto* result : {&font_size, &radius, &radius_lg})
        if (!*result) return fail(std::move(result->error()).context(fmt::format("theme \"{}\"", theme.name)));
    theme.font_size = *font_size;
    theme.radius = *radius;
    theme.radius_lg = *radius_lg;
    if (const json::Value* shadow = member(object, "shadow")) {
        if (shadow->kind != json::Kind::Boolean)
            return fail(fmt::format("theme \"{}\": \"shadow\" must be true or false", theme.name));
        theme.shadow = shadow->boolean;
    }
    if (const json::Value* colors = member(object, "colors")) {
        if (colors->kind != json::Kind::Object)
            return fail(fmt::format("theme \"{}\": \"colors\" must be an object", theme.name));
        for (const json::Member& m : colors->members) {
            // A value that is not a string becomes none as well and fails with the same message as
            // a malformed colour.
            const std::optional<Rgba> colour =
                m.value.kind == json::Kind::String ? parse_colour(m.value.text) : std::nullopt;
            if (!colour) return fail(fmt::format("theme \"{}\": \"{}\" is not a colour", theme.name, m.key));
            theme.colors.emplace_back(m.key, *colour);
        }
    }
    return theme;
}

// The library's own themes, until the application installs its own.
Theme plain_theme(ThemeMode mode) {
    Theme theme;
    theme.mode = mode;
    const bool dark = mode == ThemeMode::Dark;
    theme.name = dark ? "Default Dark" : "Default Light";
    const Rgba background = dark ? Rgba{0x1e, 0x1e, 0x1e} : Rgba{0xff, 0xff, 0xff};
    const Rgba foreground = dark ? Rgba{0xf0, 0xf0, 0xf0} : Rgba{0x20, 0x20, 0x20};
    for (const char* key :
         {"background", "popover.background", "list.background", "secondary.background", "button.background"})
        theme.colors.emplace_back(key, background);
    for (const char* key : {"foreground", "popover.foreground", "secondary.foreground", "button.foreground", "caret"})
        theme.colors.emplace_back(key, foreground);
    return theme;
}

}  // namespace

std::optional<Rgba> parse_colour(std::string_view text) {
    // The two lengths stand for # and three or four pairs, so the loop never meets half a pair.
    // "#ff8000" runs it for i = 0, 1 and 2, which gives 255, 128 and 0, and alpha keeps its
    // default 255.
    if ((text.size() != 7 && text.size() != 9) || text.front() != '#') return std::nullopt;
    Rgba out;
    std::uint8_t* channels[] = {&out.red, &out.green, &out.blue, &out.alpha};
    for (std::size_t i = 0; 1 + 2 * i < text.size(); ++i) {
        const std::optional<std::uint8_t> value = hex_pair(text[1 + 2 * i], text[2 + 2 * i]);
        if (!value) return std::nullopt;
        *channels[i] = *value;
    }
    return out;
}

// Searches in the file's order, so a key given twice keeps its first colour.
Rgba Theme::colour(std::string_view key) const {
    for (const auto& [name, value] : colors)
        if (name == key) return value;
    return {0xff, 0x00, 0xff, 0xff};
}

Status ThemeRegistry::load_themes(std::string_view json_text) {
    VANTOREL_ASSIGN_OR_RETURN(auto parsed, json::parse(json_text));
    if (parsed.kind != json::Kind::Object) return fail("a theme file must be an object");
    const json::Value* themes = member(parsed, "themes");
    if (!themes || themes->kind != json::Kind::Array) return fail("a theme file must have an array \"themes\"");
    // Themes gather here first, so that a bad one late in the array leaves themes_ untouched.
    std::vector<Theme> loaded;
    for (const json::Value& item : themes->items) {
        auto theme = read_theme(item);
        if (!theme) return fail(std::move(theme.error()));
        loaded.push_back(std::move(*theme));
    }
    // A name given twice in one file meets itself here too, and the later theme stays. A replaced
    // theme moves to the end of the list.
    for (Theme& theme : loaded) {
        // A theme of a name already known replaces it.
        std::erase_if(themes_, [&](const Theme& old) { return old.name == theme.name; });
        themes_.push_back(std::move(theme));
    }
    return {};
}

// The pointer goes into themes_, which load_themes changes, so it must not be kept across a load.
const Theme* ThemeRegistry::find(std::string_view name) const {
    for (const Theme& theme : themes_)
        if (theme.name == name) return &theme;
    return nullptr;
}

// The mode stays at its default, Light, until change_mode sets another. The plain themes live in
// the settings alone, and the registry does not find them.
void init_themes(AppContext& app_context) {
    app_context.set_global(ThemeRegistry{});
    ThemeSettings settings;
    settings.light = plain_theme(ThemeMode::Light);
    settings.dark = plain_theme(ThemeMode::Dark);
    settings.font_family = "sans-serif";
    settings.mono_font_family = "monospace";
    app_context.set_global(std::move(settings));
}

}  // namespace vantorel::kit
