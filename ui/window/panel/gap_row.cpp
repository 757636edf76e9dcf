/*
 * Fills the plain values that the panel's painters draw for a gap row and for the two column
 * headings, with colours from the palette; nothing is measured or painted here.
 */
#include "ui/window/panel/gap_row.h"

#include <fmt/format.h>

#include <utility>

namespace vantorel {

GapRow render_gap_row(std::size_t hidden, const PanelPalette& palette) {
    GapRow row;
    row.hidden = hidden;
    // Only a count of 1 takes the singular, so 0 gives "0 unchanged paragraphs".
    row.label = fmt::format("{} unchanged {}", hidden, hidden == 1 ? "paragraph" : "paragraphs");
    row.text_colour = palette.muted_text;
    row.rule_colour = palette.divider;
    return row;
}

HeaderCell column_header_cell(const PanelPalette& palette, std::string title, std::optional<std::string> name) {
    return HeaderCell{std::move(title), std::move(name), palette.text, palette.muted_text};
}

ColumnHeaders column_headers(std::optional<std::string> original_name, std::optional<std::string> revised_name,
                             const PanelPalette& palette) {
    return ColumnHeaders{column_header_cell(palette, "Original", std::move(original_name)),
                         column_header_cell(palette, "Revised", std::move(revised_name)), palette.divider};
}

}  // namespace vantorel
