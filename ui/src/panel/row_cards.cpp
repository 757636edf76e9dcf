/*
 * Answers for rows without cards: there are no entries or colours, the height is zero and nothing
 * is painted.
 */
#include "panel/row_cards.h"

// Placeholder bodies: a row has no cards yet.
namespace vantorel {

struct RowCardsModel {};

std::optional<RowCards> row_change_entries(const ComparisonView&, std::size_t, std::span<const CardAnnotations>,
                                           std::span<const bool>, std::optional<std::size_t>, const ChangeClick&) {
    return std::nullopt;
}

std::vector<kit::Rgba> row_tag_colours(const RowCards&, bool) { return {}; }

// The kind comes from the row itself, so it is filled in even when the cards pointer is null.
RowMarks row_marks(const ViewRow& row, const RowCards*, const PanelPalette&) {
    return RowMarks{.dimmed = false, .kind = block_change_kind(row), .tag_colours = {}};
}

std::shared_ptr<const RowCardsModel> render_row_cards(const RowCards*, const PanelPalette&) { return nullptr; }

float row_cards_height(const RowCardsModel&, float, const QFont&) { return 0; }

void paint_row_cards(QPainter&, const RowCardsModel&, const QRectF&, const QFont&) {}

}  // namespace vantorel
