#pragma once
// Comparisons of two small Word documents built in the tests, as the panel
// receives them: the comparison view with the Word comments of both
// documents placed on it.

#include <gtest/gtest.h>

#include <memory>

#include "document/comments/word_comments.h"
#include "document/display/reader.h"
#include "document/view/view.h"
#include "engine/compare/build.h"
#include "engine/redline/options.h"
#include "office/package/package.h"
#include "support/docx.h"
#include "ui/kit/style/theme_file.h"
#include "ui/kit/toolkit/theme.h"
#include "ui/window/panel/palette.h"

namespace vantorel::test {

struct Comparison {
    DisplayDocument redline;
    ComparisonView view;
};

inline Comparison compare_documents(const Package& original, const Package& revised) {
    Comparison comparison;
    const CompareOptions options{"vantorel", "2024-07-01T00:00:00Z", true};
    auto redline = build_redline(original, revised, options, true);
    if (!redline) {
        ADD_FAILURE() << redline.error().to_string();
        return comparison;
    }
    auto preview = read_preview(redline->package);
    if (!preview) {
        ADD_FAILURE() << preview.error().to_string();
        return comparison;
    }
    auto comments = compared_word_comments(*preview, original, revised);
    if (!comments) {
        ADD_FAILURE() << comments.error().to_string();
        return comparison;
    }
    comparison.redline = std::move(*preview);
    comparison.view = build_view_model(comparison.redline, std::move(*comments));
    return comparison;
}

// The program's own light and dark themes.
inline kit::Theme bundled_theme(kit::ThemeMode mode) {
    kit::ThemeRegistry registry;
    EXPECT_TRUE(registry.load_themes(bundled_theme_file()));
    for (const kit::Theme& theme : registry.themes())
        if (theme.mode == mode) return theme;
    ADD_FAILURE() << "no bundled theme of that mode";
    return {};
}

inline PanelPalette light_palette() { return panel_palette(bundled_theme(kit::ThemeMode::Light)); }
inline PanelPalette dark_palette() { return panel_palette(bundled_theme(kit::ThemeMode::Dark)); }

// "#RRGGBB" at an alpha of 0 to 255.
inline kit::Rgba hex(std::string_view text, std::uint8_t alpha = 255) {
    kit::Rgba colour = kit::parse_colour(text).value_or(kit::Rgba{});
    colour.alpha = alpha;
    return colour;
}

}  // namespace vantorel::test
