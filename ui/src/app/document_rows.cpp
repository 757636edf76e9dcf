#include "app/document_rows.h"

#include <QFontMetricsF>
#include <QPainter>

#include "kit/theme_qt.h"
#include "panel/gap_row.h"
#include "view/row_text.h"

namespace vantorel {

namespace {

// One line of the row's text after the marker column, on the current row's
// colour when it holds the current change.
class PlainRowContent final : public RowContent {
public:
    static constexpr float kPaddingLeft = 22;
    static constexpr float kPaddingRight = 16;
    static constexpr float kPaddingY = 6;

    PlainRowContent(std::string text, bool current, const PanelPalette& palette, QFont font)
        : text_(QString::fromStdString(text)), current_(current), palette_(palette), font_(std::move(font)) {}

    float height(float) override { return static_cast<float>(QFontMetricsF(font_).height()) + 2 * kPaddingY; }

    void paint(QPainter& painter, const QRectF& rect) override {
        if (current_) painter.fillRect(rect, kit::qt_colour(palette_.current_row));
        painter.setFont(font_);
        painter.setPen(kit::qt_colour(palette_.text));
        const QRectF line = rect.adjusted(kPaddingLeft, kPaddingY, -kPaddingRight, -kPaddingY);
        const QString shown = QFontMetricsF(font_).elidedText(text_, Qt::ElideRight, line.width());
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        painter.setPen(kit::qt_colour(palette_.divider));
        painter.drawLine(QPointF(rect.left(), rect.bottom() - 0.5), QPointF(rect.right(), rect.bottom() - 0.5));
    }

private:
    QString text_;
    bool current_;
    PanelPalette palette_;
    QFont font_;
};

void append_paragraph_text(std::string& out, const PreviewParagraph& paragraph) {
    for (const PreviewRun& run : paragraph.runs) out += run.text;
}

}  // namespace

RowListInputs row_list_inputs(const AppView& view, const PanelPalette& palette) {
    RowListInputs inputs;
    inputs.current_change = view.current_change;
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
    inputs.effective_layout = view.layout == Layout::Page && !inputs.page_context ? Layout::Redline : view.layout;
    return inputs;
}

std::string plain_row_text(const ComparisonView& view, std::size_t row) {
    if (row >= view.rows.size()) return {};
    if (const ViewRow::Title* title = view.rows[row].as_title()) return title->text;
    std::string text;
    for (std::size_t i = 0;; ++i) {
        const PreviewParagraph* paragraph = row_paragraph(view, row, i);
        if (!paragraph) break;
        if (i > 0) text += " | ";
        append_paragraph_text(text, *paragraph);
        if (view.rows[row].as_paragraph()) break;
    }
    return text;
}

RowRenderers plain_row_renderers(QFont font) {
    const RowRenderer line = [font](const RowListInputs& inputs, std::size_t row,
                                    const RowCards*) -> std::unique_ptr<RowContent> {
        if (!inputs.shown_rows || row >= inputs.shown_rows->size() || !inputs.shown_view) return nullptr;
        const ShownRow::Row* entry = (*inputs.shown_rows)[row].as_row();
        if (!entry) return nullptr;
        const bool current = inputs.current_change_row == entry->index;
        return std::make_unique<PlainRowContent>(plain_row_text(*inputs.shown_view, entry->index), current,
                                                 inputs.palette, font);
    };
    return RowRenderers{line, line, gap_row_renderer(std::move(font)), line, line};
}

RowRenderers document_row_renderers(const QFont& font) { return plain_row_renderers(font); }

}  // namespace vantorel
