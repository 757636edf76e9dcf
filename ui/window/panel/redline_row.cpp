/*
 * Converts one entry of the shown rows into the model the painter draws: a gap, a title, a table
 * row or a paragraph with its changes inline. render_redline_row picks the branch and hands the
 * frame, the cards and the Word comments to helpers, so table rows and paragraphs get theirs in
 * the same way. The row index taken from the shown entry, not the position, is what finds the view
 * row, its comments and the current row.
 */
#include "ui/window/panel/redline_row.h"

#include <utility>

namespace vantorel {

// Heading levels count from 0. Levels 2 and deeper share the last entry, which keeps the first two
// numbers of body text and changes the other two.
TextType paragraph_text_type(std::optional<std::uint8_t> heading_level) {
    if (!heading_level) return TextType{14, 22, 400, 6};
    if (*heading_level == 0) return TextType{18, 26, 600, 16};
    if (*heading_level == 1) return TextType{16, 24, 600, 12};
    return TextType{14, 22, 600, 8};
}

RowFrame row_frame(const RowMarks& marks, bool current, const PanelPalette& palette) {
    RowFrame frame;
    frame.current = current;
    if (current) frame.background = palette.current_row;
    if (marks.dimmed) frame.opacity = RowFrame::kDimmedOpacity;
    // A dimmed row hands no change kind to its marker, whatever the marks say, while its tag
    // colours and signs are passed on as they are.
    frame.marker =
        render_row_marker(marks.dimmed ? std::nullopt : marks.kind, current, marks.tag_colours, palette, marks.signs);
    return frame;
}

std::vector<CommentCard> row_comment_cards(const ComparisonView& view, std::size_t row, bool show_comments,
                                           const PanelPalette& palette) {
    if (!show_comments) return {};
    // A row without an entry in the map simply has no Word comments, so the lookup must not assume
    // one.
    const auto found = view.row_comments.find(row);
    if (found == view.row_comments.end()) return {};
    return collect_row_pieces(found->second, view, palette);
}

TitleRow render_title_row(std::string title, std::vector<CommentCard> comments, const PanelPalette& palette) {
    return TitleRow{std::move(title), palette.muted_text, std::move(comments)};
}

CellBox render_table_cell(const DisplayCell& cell, RevisionMark row_mark, const PanelPalette& palette) {
    CellBox box;
    // The cell's own mark wins: an inserted cell in a deleted row is tinted as inserted. When both
    // marks are None the background stays unset.
    const RevisionMark mark = cell.mark != RevisionMark::None ? cell.mark : row_mark;
    if (mark != RevisionMark::None) box.background = with_alpha(change_kind_colour(palette, mark), 0.08);
    box.border = palette.divider;
    box.text_colour = palette.text;
    std::vector<const DisplayParagraph*> paragraphs;
    paragraph_blocks(cell.blocks, paragraphs);
    box.paragraphs.reserve(paragraphs.size());
    for (const DisplayParagraph* paragraph : paragraphs)
        box.paragraphs.push_back(paragraph_text_element(*paragraph, palette, false, std::nullopt));
    return box;
}

PanelRow render_redline_row(std::span<const ShownRow> shown, std::size_t position, const ComparisonView& view,
                            std::optional<std::size_t> current_row, const RowCards* cards, bool show_comments,
                            const PanelPalette& palette) {
    const ShownRow& entry = shown[position];
    if (const ShownRow::Gap* gap = entry.as_gap()) return render_gap_row(gap->count, palette);
    const std::size_t index = entry.as_row()->index;
    const ViewRow& row = view.rows[index];
    // Fetched before the row's kind is known because titles, table rows and paragraphs all carry
    // Word comments; a gap has returned by then.
    std::vector<CommentCard> comments = row_comment_cards(view, index, show_comments, palette);
    if (const ViewRow::Title* title = row.as_title())
        return render_title_row(title->text, std::move(comments), palette);

    // An empty current_row compares unequal to every index, so no row is current without one.
    const bool current = current_row == index;
    const RowFrame frame = row_frame(row_marks(row, cards, palette), current, palette);
    std::shared_ptr<const RowCardsModel> cards_model = render_row_cards(cards, palette);

    if (const ViewRow::TableRow* table = row.as_table_row()) {
        RedlineTableRow out;
        out.frame = frame;
        out.cells.reserve(table->row.cells.size());
        for (const DisplayCell& cell : table->row.cells)
            out.cells.push_back(render_table_cell(cell, table->row.mark, palette));
        out.cards = std::move(cards_model);
        out.comments = std::move(comments);
        return out;
    }

    // Titles and table rows have returned above, and the paragraph is dereferenced without a test,
    // so a further kind of view row would need its own branch before this line.
    const DisplayParagraph& paragraph = row.as_paragraph()->paragraph;
    // highlight_runs does not look at a highlight's part, so those of other parts have to be
    // removed here or they would be placed on this paragraph's text.
    std::vector<CommentHighlight> highlights;
    if (cards)
        for (const CommentHighlight& highlight : cards->highlights)
            if (highlight.part == 0) highlights.push_back(highlight);
    RedlineParagraphRow out;
    out.frame = frame;
    out.type = paragraph_text_type(heading_level(paragraph));
    out.text_colour = palette.text;
    out.text = styled_paragraph_text(paragraph, palette, false, cards ? cards->current_change_range : std::nullopt,
                                     highlights);
    if (cards) out.word_selection = cards->word_selection;
    out.cards = std::move(cards_model);
    out.comments = std::move(comments);
    return out;
}

}  // namespace vantorel
