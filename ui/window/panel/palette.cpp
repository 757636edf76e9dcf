/*
 * Resolves named theme keys into the fixed set of colours that panel rows are painted with, and
 * derives from that set a second one for rows on white paper. panel_palette comes first and
 * page_palette works on its result, so a field that page_palette leaves alone reaches the paper
 * with the theme's value. Tag colours come from a table of light and dark shades, while change
 * kinds pick a field of whichever palette they are given.
 */
#include "ui/window/panel/palette.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vantorel {

namespace {

// The casts keep the low 8 bits, so 0x7B3FB5 becomes red 0x7B, green 0x3F and blue 0xB5, fully
// opaque.
constexpr kit::Rgba rgb(std::uint32_t value) {
    return kit::Rgba{static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                     static_cast<std::uint8_t>(value), 255};
}

struct TagShades {
    kit::Rgba light;
    kit::Rgba dark;
};

// Indexed by TagColour.
constexpr TagShades kTagShades[] = {
    {rgb(0x7B3FB5), rgb(0xC39BF0)},  // purple
    {rgb(0x00838F), rgb(0x4FC9D3)},  // teal
    {rgb(0xD8670A), rgb(0xF5A05A)},  // orange
    {rgb(0xC2187A), rgb(0xF27AB8)},  // pink
    {rgb(0x8D5A32), rgb(0xC99A6E)},  // brown
    {rgb(0x5C6B7A), rgb(0xA3B1BF)},  // slate
    {rgb(0x7A741C), rgb(0xC5BB5A)},  // olive
};

}  // namespace

// Clamping before the cast keeps the rounded value within 0 to 255, which would otherwise wrap in
// 8 bits: 0.6 gives 153 and 0.45 gives 115.
kit::Rgba with_alpha(kit::Rgba colour, double alpha) {
    colour.alpha = static_cast<std::uint8_t>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255.0));
    return colour;
}

PanelPalette panel_palette(const kit::Theme& theme) {
    const auto key = [&](std::string_view name) { return theme.colour(name); };
    PanelPalette palette;
    palette.inserted = key("base.blue");
    palette.deleted = key("base.red");
    palette.moved = key("base.green");
    palette.formatting = key("base.yellow");
    palette.formatting_light = key("base.yellow.light");
    palette.text = key("foreground");
    palette.muted_text = key("muted.foreground");
    palette.divider = key("border");
    palette.current_row = key("list.active.background");
    palette.primary = key("primary.background");
    palette.warning = key("warning.background");
    palette.empty_side = with_alpha(key("muted.background"), 0.6);
    palette.light_fill = with_alpha(key("muted.background"), 0.45);
    palette.dark = theme.mode == kit::ThemeMode::Dark;
    return palette;
}

PanelPalette page_palette(const PanelPalette& palette) {
    // Starting from a copy keeps current_row in both themes, and the change, primary and warning
    // colours in a light theme.
    PanelPalette page = palette;
    if (palette.dark) {
        // The paper stays white, so the theme's light-on-dark colours would vanish on it.
        page.inserted = rgb(0x0F6CBD);
        page.deleted = rgb(0xC50F1F);
        page.moved = rgb(0x107C10);
        page.formatting = rgb(0x986F0B);
        page.formatting_light = rgb(0xFFF4CE);
        // The light theme's accent and warning: a current comment's title
        // and a carried comment's "Not changed" on their cards on the paper.
        page.primary = rgb(0x0067C0);
        page.warning = rgb(0x9D5D00);
    }
    page.text = rgb(0x1A1A1A);
    page.muted_text = rgb(0x605E5C);
    page.divider = rgb(0xD1D1D1);
    page.empty_side = rgb(0xF0F0F0);
    page.light_fill = rgb(0xF5F5F5);
    page.dark = false;
    return page;
}

kit::Rgba tag_colour_rgba(TagColour colour, bool dark) {
    // The enum value is the index itself, so a new TagColour needs its shades at the matching
    // place in the table.
    const TagShades& shades = kTagShades[static_cast<std::size_t>(colour)];
    return dark ? shades.dark : shades.light;
}

kit::Rgba change_kind_colour(const PanelPalette& palette, RevisionMark kind) {
    switch (kind) {
    case RevisionMark::None: return palette.formatting;
    case RevisionMark::Inserted: return palette.inserted;
    case RevisionMark::Deleted: return palette.deleted;
    case RevisionMark::MovedFrom:
    case RevisionMark::MovedTo: return palette.moved;
    }
    // Reached only when kind is none of the values listed above.
    return palette.formatting;
}

}  // namespace vantorel
