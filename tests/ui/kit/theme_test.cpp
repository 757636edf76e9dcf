/*
 * Checks how colour texts become Rgba values and toolkit colours, and how a JSON theme file fills
 * a registry whose themes are then found by name. Malformed input shows as an empty optional or a
 * false result.
 */
#include "ui/kit/toolkit/theme.h"

#include <gtest/gtest.h>

#include "ui/kit/toolkit/theme_qt.h"

namespace vantorel::kit {
namespace {

TEST(Colours, SixOrEightDigitsRedGreenBlueThenAlpha) {
    EXPECT_EQ(parse_colour("#0067c0"), (Rgba{0x00, 0x67, 0xc0, 0xff}));
    EXPECT_EQ(parse_colour("#0067C060"), (Rgba{0x00, 0x67, 0xc0, 0x60}));
    EXPECT_EQ(parse_colour("#00000000"), (Rgba{0, 0, 0, 0}));
    // Besides missing parts and a foreign notation, these hold five, seven and nine digits, one
    // off each accepted length, and "g", which is no hexadecimal digit.
    for (const char* bad : {"", "#", "0067c0", "#0067c", "#0067c0f", "#0067g0", "#0067c0601", "rgb(0,0,0)"})
        EXPECT_EQ(parse_colour(bad), std::nullopt) << bad;
    // The toolkit reads "#rrggbbaa" as AARRGGBB; ours keeps the alpha last.
    EXPECT_EQ(qt_colour(*parse_colour("#0067c060")), QColor(0x00, 0x67, 0xc0, 0x60));
}

TEST(ThemeRegistry, LoadsEveryThemeOfAFileOrNone) {
    ThemeRegistry registry;
    // The second theme gives only a name, a mode and an empty colour table, so the sizes and the
    // shadow may be left out.
    ASSERT_TRUE(registry.load_themes(R"({"name": "T", "author": "a", "themes": [
        {"name": "One", "mode": "light", "font.size": 13, "radius": 2, "radius.lg": 6, "shadow": false,
         "colors": {"background": "#ffffff", "foreground": "#10203040"}},
        {"name": "Two", "mode": "dark", "colors": {}}]})"));
    const Theme* one = registry.find("One");
    ASSERT_TRUE(one);
    EXPECT_EQ(one->mode, ThemeMode::Light);
    EXPECT_EQ(one->font_size, 13);
    EXPECT_FALSE(one->shadow);
    EXPECT_EQ(one->colour("foreground"), (Rgba{0x10, 0x20, 0x30, 0x40}));
    // A colour the theme lacks comes back as opaque magenta instead of failing.
    EXPECT_EQ(one->colour("missing"), (Rgba{0xff, 0x00, 0xff, 0xff}));
    EXPECT_EQ(registry.find("Two")->mode, ThemeMode::Dark);
    EXPECT_EQ(registry.find("one"), nullptr);  // names are exact

    // In order: an unknown mode, a colour of two digits, a theme without a name, themes that are
    // no list, a top level that is no object, and text that is cut off.
    for (const char* bad : {R"({"themes": [{"name": "X", "mode": "dim"}]})",
                            R"({"themes": [{"name": "X", "mode": "dark", "colors": {"a": "#12"}}]})",
                            R"({"themes": [{"mode": "dark"}]})", R"({"themes": {}})", "[]", "{"}) {
        // A new registry for each text, so a theme found in it can only come from that failed
        // load.
        ThemeRegistry empty;
        EXPECT_FALSE(empty.load_themes(bad)) << bad;
        EXPECT_TRUE(empty.themes().empty()) << bad;
    }
}

}  // namespace
}  // namespace vantorel::kit
