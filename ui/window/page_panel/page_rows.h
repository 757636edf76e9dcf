#pragma once
// The pieces of the pages: one side of a body row on its page strip (as the
// side-by-side pages show it), table rows on a page, the blocks of table
// cells and of headers and footers, the header and footer bands of a page
// with the story the page takes and its page fields filled, the label
// between pages, the band that holds one element per side and the boundary
// of the single-column pages. Every piece is a box (page_box.h) in pixels at
// the context's zoom; nothing keeps state between frames.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "document/view/shown.h"
#include "document/view/view.h"
#include "ui/window/page_panel/page_box.h"
#include "ui/window/page_panel/page_context.h"
#include "ui/window/page_panel/page_pair.h"
#include "ui/window/panel/palette.h"
#include "ui/window/panel/row_cards.h"

namespace vantorel {

inline constexpr kit::Rgba kEmptySideColour{0xF0, 0xF0, 0xF0, 255};
inline constexpr kit::Rgba kTableBorderColour{0x8A, 0x88, 0x86, 255};
inline constexpr kit::Rgba kHeaderRuleColour{0x3B, 0x3A, 0x39, 255};

// What one side's strip of a body row is drawn from.
struct PageRowInput {
    const PageContext& context;
    const ComparisonView& view;
    std::span<const ShownRow> shown;
    std::size_t position = 0;  // of the entry in `shown`
    const ViewRow& row;
    const PanelPalette& palette;  // the page palette
    const SectionLayout& section;
    const RowCards* cards = nullptr;  // with the row's cards already merged
    bool show_comments = true;
};

// The strip: the paragraph or table row as it reads on the side (an
// #F0F0F0 filler where the row does not exist there), on the revised side
// the row's cards (a change's chips alone in its right margin, beside
// the first line), then the side's Word comments; on paper, padded by the
// section's margins, growing to the taller side.
PageBox render_page_row(const PageRowInput& input, Side side);

// The room between the page text and the chips in its margin, and what the
// chips leave of the margin at the page's edge: a margin holds chips only
// when wider than both.
inline constexpr float kMarginChipGap = 6;
inline constexpr float kMarginChipEdge = 4;

// The chips alone of a row's changes (split_beside_chips) beside its first
// line, `top` px below the row's top, in a page's right margin `margin` px
// wide: they take no height, so tagging moves no text. None where the margin
// leaves them no room.
std::optional<PageBox> margin_chips_box(std::shared_ptr<const RowCardsModel> chips, float margin, float top);

// Where the first line of a paragraph or table row box starts below its top.
float first_line_top(const PageBox& content);

// A table row laid out at `text_width` twips less the table's indent.
PageBox render_page_table_row(const DisplayRow& row, std::int32_t text_width, bool last_row, const PageContext& context,
                              const PanelPalette& palette);

// One box per block: paragraphs (spacing joined between paragraphs of one
// style) and tables.
std::vector<PageBox> render_page_blocks(const std::vector<DisplayBlock>& blocks, std::int32_t text_width,
                                        const PageContext& context, const PanelPalette& palette);

// The band at the top (or the foot) of page `page` of section `section`: at
// least the margin's height, on paper, the story the page takes inside the
// margins; empty when it takes none.
PageBox render_page_header(const PageContext& context, const PanelPalette& palette, std::uint32_t page,
                           std::size_t section);
PageBox render_page_footer(const PageContext& context, const PanelPalette& palette, std::uint32_t page,
                           std::size_t section);

// The full-width label between two pages, on the desk.
PageBox render_page_label(const PageContext& context, std::uint32_t page);

// A band laid out like a side-by-side page row: a 22 px column, the
// original's element, a 1 px divider, the revised one's, a 12 px column;
// each element centred in an equal cell, exactly a page wide.
PageBox render_page_band_pair(float page_width, kit::Rgba divider, PageBox original, PageBox revised,
                              kit::Rgba background);

// The footer of the page ending, the label and the header of the page starting.
PageBox render_page_boundary(const PageContext& context, const PanelPalette& palette, std::uint32_t ending_page,
                             std::size_t ending_section, std::uint32_t starting_page, std::size_t starting_section);

// The cell of a side-by-side page row: an equal share of the row, 10 px
// padding on each side, centring a column exactly a page wide.
PageBox page_column_cell(float page_width, PageBox content);

// Whether the two rows carry the same table-level data: grid widths, table
// width and indent, cell margins.
bool same_table(const DisplayRow& a, const DisplayRow& b);

// The shown entry at the position when it is a row of the view naming a
// paragraph row; null otherwise (a gap, a table row, past either end).
const DisplayParagraph* shown_paragraph(const ComparisonView& view, std::span<const ShownRow> shown,
                                        std::ptrdiff_t position);

}  // namespace vantorel
