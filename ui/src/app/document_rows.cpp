/*
 * Turns the window's state into what the row list draws. row_list_inputs() gathers the data, and a
 * renderer then makes one content object for a row from those inputs, or none when the row cannot
 * be drawn. The content answers for its height, painting, hits and clicks. Panel rows keep their
 * layout between these calls, while plain rows are a single line that needs none.
 */
#include "app/document_rows.h"

#include <QFontMetricsF>
#include <QPainter>

#include "kit/theme_qt.h"
#include "panel/gap_row.h"
#include "panel/redline_row.h"
#include "panel/row_layout.h"
#include "panel/side_by_side_row.h"
#include "view/row_text.h"

namespace vantorel {

namespace {

// One line of the row's text after the marker column, on the current row's
// colour when it holds the current change.
class PlainRowContent final : public RowContent {
public:
    // Of a row 300 wide, 300 - 22 - 16 = 262 is left for the text.
    static constexpr float kPaddingLeft = 22;
    static constexpr float kPaddingRight = 16;
    static constexpr float kPaddingY = 6;

    PlainRowContent(std::string text, bool current, const PanelPalette& palette, QFont font)
        : text_(QString::fromStdString(text)), current_(current), palette_(palette), font_(std::move(font)) {}

    // The width does not matter because the text is cut with an ellipsis and never wrapped. The
    // padding counted here has to match what paint() takes off: a font height of 15 gives 15 + 2 *
    // 6 = 27.
    float height(float) override { return static_cast<float>(QFontMetricsF(font_).height()) + 2 * kPaddingY; }

    void paint(QPainter& painter, const QRectF& rect) override {
        if (current_) painter.fillRect(rect, kit::qt_colour(palette_.current_row));
        painter.setFont(font_);
        painter.setPen(kit::qt_colour(palette_.text));
        const QRectF line = rect.adjusted(kPaddingLeft, kPaddingY, -kPaddingRight, -kPaddingY);
        const QString shown = QFontMetricsF(font_).elidedText(text_, Qt::ElideRight, line.width());
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        // Drawn after the background so that the fill does not cover it. Half a unit above the
        // bottom edge, the one-wide line stays inside this row.
        painter.setPen(kit::qt_colour(palette_.divider));
        painter.drawLine(QPointF(rect.left(), rect.bottom() - 0.5), QPointF(rect.right(), rect.bottom() - 0.5));
    }

private:
    QString text_;
    bool current_;
    PanelPalette palette_;
    QFont font_;
};

// A redline or side-by-side row, laid out again only when its width changes.
class PanelRowContent final : public RowContent {
public:
    PanelRowContent(PanelRow row, const RowCards* cards, QFont font, const kit::AssetSource* icons)
        : row_(std::move(row)), font_(std::move(font)), icons_(icons) {
        // Copied so that a later click does not depend on the caller's pointer. Without cards,
        // click() returns false.
        if (cards) cards_ = *cards;
    }

    float height(float width) override { return laid(width).height; }

    void paint(QPainter& painter, const QRectF& rect) override {
        paint_row(painter, row_, laid(static_cast<float>(rect.width())), rect, font_, icons_);
    }

    // A point that meets no text still counts as a hit on the row itself.
    RowHit hit_test(const QPointF& point, float width) override {
        if (const std::optional<TextHit> hit = hit_test_row(row_, laid(width), point, font_))
            return RowHit{RowHit::Kind::Text, hit->part, hit->offset};
        return RowHit{RowHit::Kind::Row};
    }

    std::optional<std::string> tooltip(const QPointF& point, float width) override {
        const std::optional<RowCardsHit> hit = cards_hit(point, width);
        return hit ? hit->tooltip : std::nullopt;
    }

    // False when the point is on no card or the row was made without callbacks.
    bool click(const QPointF& point, float width) override {
        const std::optional<RowCardsHit> hit = cards_hit(point, width);
        return hit && cards_ && click_row_cards(*cards_, *hit);
    }

private:
    // Kinds of row without a `cards` member give null, decided at compile time for each
    // alternative. The pointer is owned by the row and must not outlive it.
    static const RowCardsModel* cards_of(const PanelRow& row) {
        return std::visit(
            [](const auto& value) -> const RowCardsModel* {
                if constexpr (requires { value.cards; }) return value.cards.get();
                else return nullptr;
            },
            row);
    }

    // Works out the hit from the same layout that paint() uses for this width. The point is moved
    // into the cards' own coordinates: with the cards' top left at (20, 40), the point (30, 52)
    // becomes (10, 12).
    std::optional<RowCardsHit> cards_hit(const QPointF& point, float width) {
        const LaidOutRow& row = laid(width);
        const RowCardsModel* cards = cards_of(row_);
        if (!cards || !row.cards || !row.cards->contains(point)) return std::nullopt;
        return hit_row_cards(*cards, static_cast<float>(row.cards->width()), font_, point - row.cards->topLeft());
    }

    // The width alone is enough as the key because the row and the font stay as constructed; code
    // that changed either would also have to reset the layout. The returned reference holds until
    // a call with another width replaces the layout.
    const LaidOutRow& laid(float width) {
        if (!laid_ || laid_->width != width) laid_ = lay_out_row(row_, width, font_);
        return *laid_;
    }

    PanelRow row_;
    QFont font_;
    const kit::AssetSource* icons_;
    std::optional<RowCards> cards_;  // with the callbacks the cards' clicks reach
    std::optional<LaidOutRow> laid_;
};

RowRenderer panel_row_renderer(bool side_by_side, QFont font, const kit::AssetSource* icons) {
    return [side_by_side, font = std::move(font), icons](const RowListInputs& inputs, std::size_t row,
                                                          const RowCards* cards) -> std::unique_ptr<RowContent> {
        // The row number is a position in the shown rows, so it is checked against them and not
        // against the view's rows.
        if (!inputs.shown_rows || row >= inputs.shown_rows->size() || !inputs.shown_view) return nullptr;
        const std::span<const ShownRow> shown(*inputs.shown_rows);
        PanelRow model = side_by_side ? render_side_by_side_row(shown, row, *inputs.shown_view, inputs.current_change_row,
                                                                cards, inputs.show_comments, inputs.palette)
                                      : render_redline_row(shown, row, *inputs.shown_view, inputs.current_change_row,
                                                           cards, inputs.show_comments, inputs.palette);
        return std::make_unique<PanelRowContent>(std::move(model), cards, font, icons);
    };
}

void append_paragraph_text(std::string& out, const PreviewParagraph& paragraph) {
    for (const PreviewRun& run : paragraph.runs) out += run.text;
}

}  // namespace

// Takes a snapshot of the state: the rows and the view are handed on as they are held, while
// annotations and formatting flags are put in new constant vectors, so later changes to the review
// need new inputs.
RowListInputs row_list_inputs(const AppView& view, const PanelPalette& palette) {
    RowListInputs inputs;
    inputs.current_change = view.current_change;
    // The current change is an index into the view's change rows, and it may be out of range for
    // the view shown. With change rows 1, 4 and 9, change 2 gives row 9, while change 5 leaves the
    // row unset.
    if (view.current_change && view.shown_view && *view.current_change < view.shown_view->change_rows.size())
        inputs.current_change_row = view.shown_view->change_rows[*view.current_change];
    inputs.shown_rows = view.shown_rows;
    inputs.shown_view = view.shown_view;
    const std::size_t changes = view.shown_view ? view.shown_view->change_rows.size() : 0;
    inputs.change_annotations =
        std::make_shared<const std::vector<CardAnnotations>>(change_card_annotations(view.review_state, 0, changes));
    inputs.formatting_only = std::make_shared<const std::vector<bool>>(view.review_state.formatting_only);
    inputs.palette = palette;
    inputs.show_comments = view.show_comments;
    // Only the inputs fall back to the redline; the layout chosen in the state stays as it is.
    inputs.effective_layout = view.layout == Layout::Page && !inputs.page_context ? Layout::Redline : view.layout;
    return inputs;
}

// A row past the end gives an empty text and a title its own text. Other rows join their
// paragraphs, so "Fee" and "100" become "Fee | 100".
std::string plain_row_text(const ComparisonView& view, std::size_t row) {
    if (row >= view.rows.size()) return {};
    if (const ViewRow::Title* title = view.rows[row].as_title()) return title->text;
    std::string text;
    for (std::size_t i = 0;; ++i) {
        const PreviewParagraph* paragraph = row_paragraph(view, row, i);
        if (!paragraph) break;
        if (i > 0) text += " | ";
        append_paragraph_text(text, *paragraph);
        // A paragraph row ends after its first paragraph; other rows go on until row_paragraph()
        // returns null.
        if (view.rows[row].as_paragraph()) break;
    }
    return text;
}

RowRenderers plain_row_renderers(QFont font) {
    const RowRenderer line = [font](const RowListInputs& inputs, std::size_t row,
                                    const RowCards*) -> std::unique_ptr<RowContent> {
        if (!inputs.shown_rows || row >= inputs.shown_rows->size() || !inputs.shown_view) return nullptr;
        // Shown entries that are not rows of the view give no content here.
        const ShownRow::Row* entry = (*inputs.shown_rows)[row].as_row();
        if (!entry) return nullptr;
        // Compares view rows, not list positions: the entry at position 3 may stand for view row
        // 40, and the current change's row is counted in the view as well.
        const bool current = inputs.current_change_row == entry->index;
        return std::make_unique<PlainRowContent>(plain_row_text(*inputs.shown_view, entry->index), current,
                                                 inputs.palette, font);
    };
    // The line renderer holds its own copy of the font, so the parameter can be moved from here.
    return RowRenderers{line, line, gap_row_renderer(std::move(font)), line, line};
}

RowRenderers document_row_renderers(const QFont& font, const kit::AssetSource* icons) {
    const RowRenderer redline = panel_row_renderer(false, font, icons);
    const RowRenderer side_by_side = panel_row_renderer(true, font, icons);
    // The order is that of the struct's fields: redline, side by side, gap, then the two page
    // layouts, where side by side comes before redline.
    return RowRenderers{redline, side_by_side, gap_row_renderer(font), side_by_side, redline};
}

}  // namespace vantorel
