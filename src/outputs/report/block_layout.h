#pragma once
// Laying a document's blocks out in its own formatting as bands: unbreakable
// horizontal strips (a paragraph line, the space before or after a
// paragraph, a table row) whose items are placed relative to the band's
// top-left corner. Nothing here starts pages or moves a writer's cursor.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/display/display_document.h"
#include "document/line_layout/styled_text.h"
#include "outputs/report/doc_fonts.h"
#include "outputs/report/fonts.h"
#include "outputs/report/page.h"

namespace vantorel {

struct Band {
    float height = 0;
    std::vector<PageItem> items;  // relative to the band's top-left corner
};

struct ParagraphBands {
    std::vector<Band> lines;
    float space_before = 0;
    float space_after = 0;
    // Leading bands of `lines` that hold only pictures above the text: they
    // may stand on a page after the paragraph's first lines.
    std::size_t pictures_above = 0;
};

std::vector<Band> lay_out_blocks(const DocumentFonts& document, const ReportFonts& fonts,
                                 const std::vector<DisplayBlock>& blocks, float width);

// Which stretch of a paragraph is laid out: a paragraph that page breaks
// cut is laid out piece by piece.
struct ParagraphPiece {
    std::size_t start = 0;  // bytes [start, end) of the display text
    std::size_t end = 0;
    bool first = true;           // the paragraph's first piece: its label, first-line indent and space before
    bool join_previous = false;  // contextual spacing drops the space before
    bool join_next = false;      // contextual spacing drops the space after
};

// Lays out one piece of the paragraph's display text `runs` at `width` points.
ParagraphBands lay_out_paragraph(const DocumentFonts& document, const ReportFonts& fonts,
                                 const DisplayParagraph& paragraph, const StyledText& runs, const ParagraphPiece& piece,
                                 float width);

// A band parted where it stops fitting `room` points, above the first line
// of text or picture the cut would go through: the part that fits and the
// rest, the rules of a table row's cells closed at the cut and opened again;
// none when no line fits (or all do).
std::optional<std::pair<Band, Band>> split_band(const Band& band, float room);

// A framed paragraph's lines as one band of no height: the frame takes no
// room of the text it stands beside.
Band out_of_flow(ParagraphBands laid);

// One table row laid out at `width` twips.
Band lay_out_table(const DocumentFonts& document, const ReportFonts& fonts, const DisplayRow& row, std::int32_t width,
                   bool is_last_row);

// Draws one line's runs from x on a baseline, in the order they stand on a
// line of the base direction, widening each blank from the run
// `first_justified` on (in text order) by `extra`.
void layout_styled_text(const ReportFonts& fonts, const std::vector<LaidRun>& runs, BaseDirection base, float x,
                        float baseline, std::size_t first_justified, float extra,
                        const std::vector<ReportPicture>& pictures, std::vector<PageItem>& items);

LayoutTabs tab_stops(const std::vector<TabStop>& tabs, std::int32_t default_tab, bool hanging, float indent_left = 0);

// Moves an item's anchor (both ends of a line) by (dx, dy).
void move_page_item(PageItem& item, float dx, float dy);

}  // namespace vantorel
