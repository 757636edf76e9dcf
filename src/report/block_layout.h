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
#include <vector>

#include "line_layout/runs.h"
#include "preview/model.h"
#include "report/page.h"
#include "report/doc_fonts.h"
#include "report/fonts.h"

namespace vantorel {

struct Band {
    float height = 0;
    std::vector<PageItem> items;  // relative to the band's top-left corner
};

struct ParagraphBands {
    std::vector<Band> lines;
    float space_before = 0;
    float space_after = 0;
};

std::vector<Band> lay_out_blocks(const DocumentFonts& document, const ReportFonts& fonts,
                                 const std::vector<PreviewBlock>& blocks, float width);

// Lays out the bytes [start, end) of the paragraph's display text.
ParagraphBands lay_out_paragraph(const DocumentFonts& document, const ReportFonts& fonts,
                                 const PreviewParagraph& paragraph, const StyledText& runs, std::size_t start,
                                 std::size_t end, bool first_piece, bool contextual_before, bool contextual_after,
                                 float width);

// One table row laid out at `width` twips.
Band lay_out_table(const DocumentFonts& document, const ReportFonts& fonts, const PreviewRow& row,
                   std::int32_t width, bool is_last_row);

// Draws one line's runs from x on a baseline, widening each blank from the
// run `first_justified` on by `extra`.
void layout_styled_text(const ReportFonts& fonts, const std::vector<LaidRun>& runs, float x, float baseline,
                        std::size_t first_justified, float extra, const std::vector<ReportPicture>& pictures,
                        std::vector<PageItem>& items);

LayoutTabs tab_stops(const std::vector<TabStop>& tabs, std::int32_t default_tab, bool hanging);

// Moves an item's anchor (both ends of a line) by (dx, dy).
void move_page_item(PageItem& item, float dx, float dy);

}  // namespace vantorel
