/*
 * Turns one shown row into the model that the side-by-side layout draws. Gaps and titles return
 * early as rows across both sides; a paragraph or table row is filtered once for each side into
 * two columns, with a placeholder where a side has nothing. The row's comments are then shared out
 * between the sides by the document they came from, and the cards are added last. All of it is
 * computed from the arguments, with no state kept between rows.
 */
#include "ui/window/panel/side_by_side_row.h"

#include <algorithm>
#include <utility>

#include "ui/window/panel/redline_row.h"

namespace vantorel {

namespace {

SideColumn bare_side_column(Side side) {
    SideColumn column;
    column.side = side;
    column.padding_right =
        side == Side::Original ? SideColumn::kPaddingRightOriginal : SideColumn::kPaddingRightRevised;
    return column;
}

// No mark gives no fill at all. This differs from block_change_kind, whose None stands for a
// formatting change and does get a tint, so the two are not interchangeable.
std::optional<kit::Rgba> side_mark_tint(RevisionMark mark, const PanelPalette& palette) {
    if (mark == RevisionMark::None) return std::nullopt;
    return with_alpha(change_kind_colour(palette, mark), SideColumn::kTintAlpha);
}

// The check for no runs matters because all_of is true of an empty range: without it an empty
// paragraph would count as wholly marked and lose its own mark.
bool every_side_run_marked(const DisplayParagraph& paragraph) {
    return !paragraph.runs.empty() && std::all_of(paragraph.runs.begin(), paragraph.runs.end(),
                                                  [](const DisplayRun& run) { return run.mark != RevisionMark::None; });
}

// A wholly changed paragraph shows as plain text on its tinted column.
void clear_side_marks(DisplayParagraph& paragraph) {
    for (DisplayRun& run : paragraph.runs) run.mark = RevisionMark::None;
    paragraph.mark = RevisionMark::None;
}

}  // namespace

SideColumn render_side_cell(const DisplayParagraph& paragraph, Side side, const PanelPalette& palette) {
    SideColumn column = bare_side_column(side);
    std::optional<DisplayParagraph> kept = side_paragraph(paragraph, side);
    if (!kept) {
        column.placeholder = true;
        column.fill = palette.empty_side;
        return column;
    }
    // block_change_kind takes a whole ViewRow, so the side's paragraph is moved into a temporary
    // one. `shown` refers into that row, so clearing marks through it changes `as_row` too.
    ViewRow as_row{ViewRow::Paragraph{std::move(*kept)}};
    DisplayParagraph& shown = std::get<ViewRow::Paragraph>(as_row.value).paragraph;
    // Must come before clear_side_marks: the kind is asked for while the row still has its marks.
    if (const std::optional<RevisionMark> kind = block_change_kind(as_row))
        column.fill = with_alpha(change_kind_colour(palette, *kind), SideColumn::kTintAlpha);
    if (every_side_run_marked(shown)) clear_side_marks(shown);
    column.paragraph = SideColumn::Paragraph{paragraph_text_type(heading_level(shown)), palette.text,
                                             paragraph_text_element(shown, palette, true, std::nullopt)};
    return column;
}

// The cells of `kept` run parallel to those of `row`, so one index serves both. An entry without
// paragraphs is a cell that has no place on this side.
SideColumn render_side_table_cell(const DisplayRow& row, Side side, const PanelPalette& palette) {
    SideColumn column = bare_side_column(side);
    std::optional<SideTableRow> kept = side_table_row(row, side);
    if (!kept) {
        column.placeholder = true;
        column.fill = palette.empty_side;
        return column;
    }
    column.fill = side_mark_tint(row.mark, palette);
    column.cells.reserve(row.cells.size());
    for (std::size_t i = 0; i < row.cells.size(); ++i) {
        const DisplayCell& cell = row.cells[i];
        CellBox box;
        box.border = palette.divider;
        box.text_colour = palette.text;
        std::optional<std::vector<DisplayParagraph>>& paragraphs = kept->cells[i];
        // The missing cell still gets a box, in the empty colour. Both sides then hold as many
        // boxes as the row has cells, and equal widths keep them lined up.
        if (!paragraphs) {
            box.background = palette.empty_side;
            column.cells.push_back(std::move(box));
            continue;
        }
        box.background = side_mark_tint(cell.mark, palette);
        // Run marks are dropped only where the cell or the row has a tint to show the change
        // instead. In an unmarked cell a wholly inserted paragraph keeps its marks, since nothing
        // else would show that it changed.
        const bool marked = cell.mark != RevisionMark::None || row.mark != RevisionMark::None;
        for (DisplayParagraph& paragraph : *paragraphs) {
            if (marked && every_side_run_marked(paragraph)) clear_side_marks(paragraph);
            box.paragraphs.push_back(paragraph_text_element(paragraph, palette, true, std::nullopt));
        }
        column.cells.push_back(std::move(box));
    }
    return column;
}

std::vector<CommentCard> row_pieces_of_side(std::span<const RowComment> references, Side side,
                                            const ComparisonView& view, const PanelPalette& palette) {
    std::vector<CommentCard> cards;
    for (const RowComment& reference : references) {
        if (reference.comment >= view.comments.size()) continue;  // the view never makes one
        const PlacedComment& comment = view.comments[reference.comment];
        const Side from = comment.version == CommentVersion::Original ? Side::Original : Side::Revised;
        // Whatever is not from the original document goes to the revised side, so a reference
        // yields a card on exactly one side.
        if (from == side) cards.push_back(render_row_piece(comment, reference.reply, palette));
    }
    return cards;
}

std::optional<std::vector<CommentCard>> render_side_comments(const ComparisonView& view,
                                                             std::span<const RowComment> references, Side side,
                                                             const PanelPalette& palette) {
    std::vector<CommentCard> cards = row_pieces_of_side(references, side, view, palette);
    if (cards.empty()) return std::nullopt;
    return cards;
}

PanelRow render_side_by_side_row(std::span<const ShownRow> shown, std::size_t position, const ComparisonView& view,
                                 std::optional<std::size_t> current_row, const RowCards* cards, bool show_comments,
                                 const PanelPalette& palette) {
    const ShownRow& entry = shown[position];
    if (const ShownRow::Gap* gap = entry.as_gap()) return render_gap_row(gap->count, palette);
    // `position` counts shown rows, gaps included, while `index` counts the view's rows. The
    // current row and the comment map go by `index`, so the two must not be mixed up.
    const std::size_t index = entry.as_row()->index;
    const ViewRow& row = view.rows[index];
    // Stays empty when comments are hidden or the row has none. A title then gets no comment
    // cards, and a split row keeps comments_line false.
    std::span<const RowComment> references;
    if (show_comments && !view.comments.empty())
        if (const auto found = view.row_comments.find(index); found != view.row_comments.end())
            references = found->second;
    if (const ViewRow::Title* title = row.as_title())
        return render_title_row(title->text, collect_row_pieces(references, view, palette), palette);

    SideBySideRow out;
    // An empty `current_row` compares unequal to every index, so no row is current then.
    out.frame = row_frame(row_marks(row, cards, palette), current_row == index, palette);
    out.divider = palette.divider;
    if (const ViewRow::TableRow* table = row.as_table_row()) {
        out.original = render_side_table_cell(table->row, Side::Original, palette);
        out.revised = render_side_table_cell(table->row, Side::Revised, palette);
    } else {
        const DisplayParagraph& paragraph = row.as_paragraph()->paragraph;
        out.original = render_side_cell(paragraph, Side::Original, palette);
        out.revised = render_side_cell(paragraph, Side::Revised, palette);
    }
    if (!references.empty()) {
        out.comments_line = true;
        // The side's value is the index into a two-element array, so Original and Revised must
        // stay within 0 and 1.
        for (const Side side : {Side::Original, Side::Revised})
            if (auto side_cards = render_side_comments(view, references, side, palette))
                out.comments[static_cast<std::size_t>(side)] = std::move(*side_cards);
    }
    out.cards = render_row_cards(cards, palette);
    return out;
}

}  // namespace vantorel
