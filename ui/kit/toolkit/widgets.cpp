/*
 * Keeps text and rows fitted to the space and pointer they are given. ElidedLabel holds the full
 * text apart from the shown one and cuts it anew at each resize, HoverRow turns pointer events
 * into a flag and a call to clicked, and grow_to_text derives an input's height from its line
 * count.
 */
#include "ui/kit/toolkit/widgets.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRect>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace vantorel::kit {

QFont pixel_font(const QFont& base, int pixels, bool semibold) {
    QFont font = base;
    font.setPixelSize(pixels);
    if (semibold) font.setWeight(QFont::DemiBold);
    return font;
}

ElidedLabel::ElidedLabel(const std::string& full, QWidget* parent)
    : QLabel(parent), full_(QString::fromStdString(full)) {}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    const QString shown = fontMetrics().elidedText(full_, Qt::ElideRight, std::max(0, contentsRect().width()));
    // Setting the text asks for a new layout, which may resize the label again; skipping an equal
    // text ends that circle.
    if (QLabel::text() != shown) setText(shown);
}

// A minimum width of zero lets a layout squeeze the label, while sizeHint measures full_, so a
// shortened label still asks for its whole width.
QSize ElidedLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

QSize ElidedLabel::sizeHint() const { return {fontMetrics().horizontalAdvance(full_), QLabel::sizeHint().height()}; }

void HoverRow::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void HoverRow::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

void HoverRow::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the widget that was pressed, even with the pointer elsewhere, so
    // dragging off the row cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) clicked(event->modifiers());
}

void grow_to_text(QPlainTextEdit* input, int fewest, int most) {
    // The plain text layout measures the document in lines, wrapped ones counted.
    int lines = static_cast<int>(std::ceil(input->document()->documentLayout()->documentSize().height()));
    const int margin = static_cast<int>(2 * input->document()->documentMargin());
    if (input->document()->isEmpty() && !input->placeholderText().isEmpty()) {
        // The input's own width: its viewport may not have been laid out yet.
        const int width = std::max(1, input->contentsRect().width() - margin);
        const QRect placeholder =
            input->fontMetrics().boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, input->placeholderText());
        // With a spacing of 16, a box of 18 gives (18 + 8) / 16 = 1 line, where rounding up would
        // give 2.
        const int spacing = std::max(1, input->fontMetrics().lineSpacing());
        // Rounded: the box of one line is a little taller than the spacing of lines.
        lines = std::max(lines, (placeholder.height() + spacing / 2) / spacing);
    }
    lines = std::clamp(lines, fewest, most);
    const QMargins margins = input->contentsMargins();
    const int height = lines * input->fontMetrics().lineSpacing() + margin + margins.top() + margins.bottom() + 4;
    if (input->height() != height) input->setFixedHeight(height);
}

}  // namespace vantorel::kit
