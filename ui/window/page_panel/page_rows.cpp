/*
 * Builds the page boxes for body rows, tables, headers, footers and labels. A body row is reduced
 * to one side's version, rendered onto a paper strip and followed by its cards and comments. Table
 * rows hand the blocks of their cells to render_page_blocks, which comes back to
 * render_page_table_row for a table inside a cell; headers and footers enter the same block path
 * through band. Document measures stay integers until page_px turns them into pixels at the zoom,
 * while the padding constants here are pixels the zoom leaves alone.
 */
#include "ui/window/page_panel/page_rows.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "document/line_layout/styled_text.h"
#include "document/pages/side_pages.h"
#include "ui/window/page_panel/page_paragraph.h"
#include "ui/window/panel/side_by_side_row.h"

namespace vantorel {

namespace {

constexpr float kLeadingColumn = PagePair::kLeadingColumn;  // above the row marker
constexpr float kPairTrailingColumn = PagePair::kTrailingColumn;
constexpr float kCellPadding = PagePair::kCellPadding;
constexpr float kPairDivider = PagePair::kDivider;
constexpr float kFillerHeight = 6;
constexpr float kBandPadding = 4;   // between a header's text and the page, a footer's and the page
constexpr float kLabelPadding = 8;  // 0.5 rem above and below a page label
constexpr double kChangedCellAlpha = 0.08;
constexpr float kHeaderRuleHeight = 2;

// No mark gives nullopt, not a clear colour, so the caller can leave the cell's own shading in
// place.
std::optional<kit::Rgba> cell_tint(RevisionMark mark, const PanelPalette& palette) {
    if (mark == RevisionMark::None) return std::nullopt;
    return with_alpha(change_kind_colour(palette, mark), kChangedCellAlpha);
}

// A paragraph of a cell or a header, whole, with the spacing its
// neighbours in the same list join.
PageBox block_paragraph(const DisplayParagraph& paragraph, const DisplayParagraph* previous,
                        const DisplayParagraph* next, const PageContext& context, const PanelPalette& palette) {
    const ContextualSpacing joined = same_paragraph_style(paragraph, previous, next);
    const StyledText styled = layout_paragraph_runs(paragraph, "\t", true);
    return render_page_paragraph(paragraph, styled,
                                 PagePiece{0, styled.text.size(), true, joined.join_previous, joined.join_next},
                                 context, palette, {});
}

PageBox band(const PageContext& context, const PanelPalette& palette, std::uint32_t page, std::size_t section,
             bool footer) {
    const SectionLayout& layout = page_section(context, section);
    const float zoom = context.zoom;
    PageBox box = PageBox::column();
    box.background = context.paper;
    box.pad_left = page_px(layout.margin_left + layout.gutter, zoom);
    box.pad_right = page_px(layout.margin_right, zoom);
    if (footer) {
        // The margin counts by its size, so -1440 gives the same least height as 1440; being a
        // minimum, it lets a taller story stretch the band.
        box.min_height = page_px(std::abs(layout.margin_bottom), zoom);
        box.pad_top = kBandPadding;
        box.pad_bottom = page_px(std::max(layout.footer_distance, 0), zoom);
        box.end = true;
    } else {
        box.min_height = page_px(std::abs(layout.margin_top), zoom);
        box.pad_top = page_px(std::max(layout.header_distance, 0), zoom);
        box.pad_bottom = kBandPadding;
    }
    // Without a story the band keeps its height and paper but gets no child.
    if (const std::optional<std::vector<DisplayBlock>> blocks = header_footer_blocks(context, page, section, footer)) {
        PageBox content = PageBox::column();
        content.children = render_page_blocks(*blocks, page_text_width(layout), context, palette);
        box.children.push_back(std::move(content));
        box.story = header_footer_story(context, page, section, footer);
    }
    return box;
}

}  // namespace

const DisplayParagraph* shown_paragraph(const ComparisonView& view, std::span<const ShownRow> shown,
                                        std::ptrdiff_t position) {
    // The position is signed so that a caller at the first entry can ask for the one before it; -1
    // ends here as null.
    if (position < 0 || static_cast<std::size_t>(position) >= shown.size()) return nullptr;
    const ShownRow::Row* row = shown[static_cast<std::size_t>(position)].as_row();
    if (!row || row->index >= view.rows.size()) return nullptr;
    const ViewRow::Paragraph* paragraph = view.rows[row->index].as_paragraph();
    return paragraph ? &paragraph->paragraph : nullptr;
}

// Decides whether neighbouring rows are drawn as one table: a single differing field makes the
// upper row close its bottom border.
bool same_table(const DisplayRow& a, const DisplayRow& b) {
    return a.grid == b.grid && a.width == b.width && a.indent == b.indent && a.cell_margins == b.cell_margins;
}

// The inner box holds the exact page width; the outer one grows to its share of the row and
// centres the inner one.
PageBox page_column_cell(float page_width, PageBox content) {
    PageBox page = PageBox::column();
    page.width = page_width;
    page.children.push_back(std::move(content));
    PageBox cell = PageBox::row();
    cell.grow = true;
    cell.centre = true;
    cell.pad_left = kCellPadding;
    cell.pad_right = kCellPadding;
    cell.children.push_back(std::move(page));
    return cell;
}

// What goes below the row is collected first, because a table row needs to know whether anything
// follows under it before its bottom border is settled. The content, the chips over it and the
// collected boxes are then added in that order.
PageBox render_page_row(const PageRowInput& input, Side side) {
    const PageContext& context = input.context;
    const float zoom = context.zoom;
    const SectionLayout& section = input.section;
    PageBox strip = PageBox::column();
    strip.grow = true;
    strip.background = context.paper;
    strip.pad_left = page_px(section.margin_left + section.gutter, zoom);
    strip.pad_right = page_px(section.margin_right, zoom);

    // What goes under the row on this side: its cards (on the revised side)
    // and the side's Word comments.
    std::vector<PageBox> below;
    std::shared_ptr<const RowCardsModel> chips;
    if (side == Side::Revised) {
        std::shared_ptr<const RowCardsModel> cards = render_row_cards(input.cards, input.palette);
        // Chips are split off only when the margin is wider than 6 + 4 = 10 px, the same limit
        // margin_chips_box applies; otherwise they stay with the cards below. strip.pad_right must
        // be set before this test.
        if (std::optional<BesideChips> split = split_beside_chips(cards);
            split && strip.pad_right > kMarginChipGap + kMarginChipEdge) {
            chips = std::move(split->chips);
            cards = std::move(split->rest);
        }
        if (cards) below.push_back(padded_above(cards_box(std::move(cards))));
    }
    if (input.show_comments && !input.view.comments.empty()) {
        // Comments are keyed by the row's index in the view, not by its place in `shown`. The
        // entry at `position` must be a row, since the result is dereferenced directly.
        const std::size_t index = input.shown[input.position].as_row()->index;
        if (const auto found = input.view.row_comments.find(index); found != input.view.row_comments.end())
            if (auto cards = render_side_comments(input.view, found->second, side, input.palette))
                below.push_back(padded_above(comments_box(std::move(*cards))));
    }

    std::optional<PageBox> content;
    if (const ViewRow::Paragraph* paragraph = input.row.as_paragraph()) {
        if (std::optional<DisplayParagraph> on_side = side_page_paragraph(paragraph->paragraph, side)) {
            const auto at = static_cast<std::ptrdiff_t>(input.position);
            // Styles are compared on the view's paragraphs, not on the side's version, so the
            // joined spacing does not depend on the side.
            const ContextualSpacing joined =
                same_paragraph_style(paragraph->paragraph, shown_paragraph(input.view, input.shown, at - 1),
                                     shown_paragraph(input.view, input.shown, at + 1));
            const StyledText styled = layout_paragraph_runs(*on_side, "\t", true);
            content = render_page_paragraph(
                *on_side, styled, PagePiece{0, styled.text.size(), true, joined.join_previous, joined.join_next},
                context, input.palette, {});
        }
    } else if (const ViewRow::TableRow* table = input.row.as_table_row()) {
        if (std::optional<DisplayRow> on_side = side_page_table_row(table->row, side)) {
            // Stays true at the end of `shown` and before a gap, a paragraph or another table;
            // only a following row with equal table data clears it.
            bool last = true;
            if (input.position + 1 < input.shown.size())
                if (const ShownRow::Row* next = input.shown[input.position + 1].as_row();
                    next && next->index < input.view.rows.size())
                    if (const ViewRow::TableRow* next_table = input.view.rows[next->index].as_table_row())
                        last = !same_table(next_table->row, table->row);
            // Cards under the row part its table there: the row closes its bottom border.
            content = render_page_table_row(*on_side, page_text_width(section), last || !below.empty(), context,
                                            input.palette);
        }
    }
    if (content) {
        // Measured before the move below, which takes the content's children away.
        const float top = first_line_top(*content);
        strip.children.push_back(std::move(*content));
        if (chips)
            if (std::optional<PageBox> box = margin_chips_box(std::move(chips), strip.pad_right, top))
                strip.children.push_back(std::move(*box));
    } else {
        // The row has no place on this side: a filler as tall as the other side.
        PageBox filler = PageBox::column();
        filler.grow = true;
        // Growing uses the strip's spare height; this is the floor when there is none.
        filler.min_height = kFillerHeight;
        filler.background = kEmptySideColour;
        strip.children.push_back(std::move(filler));
    }
    for (PageBox& box : below) strip.children.push_back(std::move(box));
    return strip;
}

// A margin of 96 px gives chips 96 - 6 - 4 = 86 px wide; one of 10 px or less gives nullopt. `top`
// becomes padding inside the overlay, so the chips start level with the first line.
std::optional<PageBox> margin_chips_box(std::shared_ptr<const RowCardsModel> chips, float margin, float top) {
    const float width = margin - kMarginChipGap - kMarginChipEdge;
    if (!chips || width <= 0) return std::nullopt;
    PageBox box = cards_box(std::move(chips));
    box.overlay = true;
    box.margin_left = kMarginChipGap;
    box.width = width;
    box.pad_top = top;
    return box;
}

// Adds the top paddings along the chain of first children, ending after a text box or at a box
// without children. Paddings of 0, 0, 5 and 8 on the way down give 13.
float first_line_top(const PageBox& content) {
    // A paragraph's space before is its own padding; a table row's first
    // line is its first cell's top margin down.
    float top = content.pad_top;
    for (const PageBox* box = &content; !box->children.empty();) {
        box = &box->children.front();
        top += box->pad_top;
        if (box->kind == PageBox::Kind::Text) break;
    }
    return top;
}

PageBox render_page_table_row(const DisplayRow& row, std::int32_t text_width, bool last_row, const PageContext& context,
                              const PanelPalette& palette) {
    const float zoom = context.zoom;
    // Only a positive indent narrows the table: 9360 less 720 leaves 8640, while an indent of -720
    // leaves 9360. The 64-bit subtraction cannot wrap, and the result stops at zero.
    const std::int32_t available =
        static_cast<std::int32_t>(std::max<std::int64_t>(std::int64_t{text_width} - std::max(row.indent, 0), 0));
    const std::vector<std::int32_t> widths = table_cell_widths(row, available);
    const std::size_t cells = std::min(widths.size(), row.cells.size());
    std::int64_t table_width = 0;
    for (std::size_t i = 0; i < cells; ++i) table_width += widths[i];

    // A right-to-left table stands at the right, its first cell rightmost
    // and its indent measured from the right.
    const std::int32_t left = row.right_to_left
                                  ? static_cast<std::int32_t>(std::clamp<std::int64_t>(
                                        std::int64_t{text_width} - row.indent - table_width, INT32_MIN, INT32_MAX))
                                  : row.indent;
    PageBox line = PageBox::row();
    line.margin_left = page_px(left, zoom);
    const CellMargins& m = row.cell_margins;
    for (std::size_t i = 0; i < cells; ++i) {
        const DisplayCell& cell = row.cells[i];
        PageBox box = PageBox::column();
        box.width = page_px(widths[i], zoom);
        box.pad_top = page_px(std::max(m.top, 0), zoom);
        box.pad_right = page_px(std::max(m.right, 0), zoom);
        box.pad_bottom = page_px(std::max(m.bottom, 0), zoom);
        box.pad_left = page_px(std::max(m.left, 0), zoom);
        // A cell that continues a vertical merge keeps its width and padding but gets no top line
        // and no blocks, so it reads as part of the cell above.
        const bool continues = cell.vertical_merge == VerticalMerge::Continue;
        // `i` follows document order and the boxes are reversed after the loop, so in a row of
        // three the rightmost cell is 0 when right-to-left and 2 otherwise.
        const bool rightmost = row.right_to_left ? i == 0 : i + 1 == cells;
        // Each cell draws its left line and only the rightmost its right one, so a shared edge is
        // drawn once. The bottom line is for the table's last row; a header row has the rule below
        // instead.
        box.borders = PageBorders{true, rightmost, !continues, last_row && !row.header, kTableBorderColour};
        if (cell.shading) box.background = opaque_rgb(*cell.shading);
        // The cell's own mark wins over the row's, and the tint replaces the shading set above
        // instead of mixing with it.
        if (std::optional<kit::Rgba> tint = cell_tint(cell.mark != RevisionMark::None ? cell.mark : row.mark, palette))
            box.background = tint;
        if (!continues) {
            // A width of 2000 with side margins of 108 leaves 1784 for the blocks; margins that
            // use up the whole cell still leave 1.
            const std::int32_t inner = static_cast<std::int32_t>(
                std::max<std::int64_t>(std::int64_t{widths[i]} - std::max(m.left, 0) - std::max(m.right, 0), 1));
            box.children = render_page_blocks(cell.blocks, inner, context, palette);
        }
        line.children.push_back(std::move(box));
    }
    // Must come after the loop, which pairs cells, widths and borders by document index.
    if (row.right_to_left) std::reverse(line.children.begin(), line.children.end());

    PageBox out = PageBox::column();
    out.children.push_back(std::move(line));
    if (row.header) {
        PageBox rule =
            PageBox::spacer(page_px(static_cast<std::int32_t>(std::min<std::int64_t>(table_width, INT32_MAX)), zoom),
                            kHeaderRuleColour);
        rule.min_height = kHeaderRuleHeight;
        rule.margin_left = page_px(left, zoom);
        out.children.push_back(std::move(rule));
    }
    return out;
}

std::vector<PageBox> render_page_blocks(const std::vector<DisplayBlock>& blocks, std::int32_t text_width,
                                        const PageContext& context, const PanelPalette& palette) {
    std::vector<PageBox> out;
    out.reserve(blocks.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (const DisplayParagraph* paragraph = blocks[i].paragraph()) {
            // A table next to the paragraph gives null, just as the start or end of the list does,
            // so it never counts as a neighbour of the same style.
            const DisplayParagraph* previous = i > 0 ? blocks[i - 1].paragraph() : nullptr;
            const DisplayParagraph* next = i + 1 < blocks.size() ? blocks[i + 1].paragraph() : nullptr;
            out.push_back(block_paragraph(*paragraph, previous, next, context, palette));
            continue;
        }
        const DisplayTable& table = *blocks[i].table();
        PageBox rows = PageBox::column();
        for (std::size_t r = 0; r < table.rows.size(); ++r)
            rows.children.push_back(
                render_page_table_row(table.rows[r], text_width, r + 1 == table.rows.size(), context, palette));
        out.push_back(std::move(rows));
    }
    return out;
}

PageBox render_page_header(const PageContext& context, const PanelPalette& palette, std::uint32_t page,
                           std::size_t section) {
    return band(context, palette, page, section, false);
}

PageBox render_page_footer(const PageContext& context, const PanelPalette& palette, std::uint32_t page,
                           std::size_t section) {
    return band(context, palette, page, section, true);
}

PageBox render_page_label(const PageContext& context, std::uint32_t page) {
    PageBox text;
    text.kind = PageBox::Kind::Label;
    text.label = page_label_text(context, page);
    text.label_colour = context.label;
    PageBox box = PageBox::column();
    box.pad_top = kLabelPadding;
    box.pad_bottom = kLabelPadding;
    box.background = context.desk;
    box.children.push_back(std::move(text));
    return box;
}

// The spacers are fixed and both cells grow, so the cells share what is left: a row 1035 px wide
// loses 22, 1 and 12 and gives each side 500 px, of which 480 lie inside the cell padding.
PageBox render_page_band_pair(float page_width, kit::Rgba divider, PageBox original, PageBox revised,
                              kit::Rgba background) {
    PageBox pair = PageBox::row();
    pair.background = background;
    pair.children.push_back(PageBox::spacer(kLeadingColumn));
    pair.children.push_back(page_column_cell(page_width, std::move(original)));
    pair.children.push_back(PageBox::spacer(kPairDivider, divider));
    pair.children.push_back(page_column_cell(page_width, std::move(revised)));
    pair.children.push_back(PageBox::spacer(kPairTrailingColumn));
    return pair;
}

// The two sections are passed separately because a new one may begin at this boundary, with its
// own margins and stories.
PageBox render_page_boundary(const PageContext& context, const PanelPalette& palette, std::uint32_t ending_page,
                             std::size_t ending_section, std::uint32_t starting_page, std::size_t starting_section) {
    PageBox box = PageBox::column();
    box.children.push_back(render_page_footer(context, palette, ending_page, ending_section));
    box.children.push_back(render_page_label(context, starting_page));
    box.children.push_back(render_page_header(context, palette, starting_page, starting_section));
    return box;
}

}  // namespace vantorel
