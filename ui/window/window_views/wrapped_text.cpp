/*
 * Measures and paints wrapped text through one shared routine, so the height reported to the
 * layout comes from the same text, font and line height that painting uses. Heights are remembered
 * by width alone, so a change of text or font must empty that store before the layout asks again.
 */
#include "ui/window/window_views/wrapped_text.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "ui/window/panel/paint_text.h"

namespace vantorel {

WrappedText::WrappedText(QWidget* parent, const QFont& font, int line_height)
    : QWidget(parent), line_height_(line_height) {
    setFont(font);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrappedText::set_text(const QString& text) {
    if (text == text_) return;
    text_ = text;
    laid_text_ = text;
    laid_text_.replace(QChar('\n'), QChar::LineSeparator);
    // Must come before updateGeometry(), which makes the layout query heights anew.
    heights_.fill({});
    updateGeometry();
    update();
}

int WrappedText::heightForWidth(int width) const {
    // Emptied slots hold width 0, so clamping to 1 keeps them from matching a query.
    width = std::max(1, width);
    for (const auto& [known, height] : heights_)
        if (known == width) return height;
    const int height =
        static_cast<int>(std::ceil(panel_paint::wrapped_text(nullptr, laid_text_, font(), 0, 0, width, line_height_)));
    heights_[next_height_] = {width, height};
    // Slots are reused in turn: with eight, a ninth new width overwrites the first.
    next_height_ = (next_height_ + 1) % heights_.size();
    return height;
}

QSize WrappedText::sizeHint() const {
    // As wide as the longest line unbroken, as a label's hint is, and as
    // tall as its lines are then.
    const QFontMetricsF metrics(font());
    // Splits text_, since laid_text_ has no line feeds left. Empty text still yields one empty
    // line, hence one line's height.
    const QStringList lines = text_.split(QChar('\n'));
    qreal width = 0;
    for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
    return {static_cast<int>(std::ceil(width)), static_cast<int>(lines.size()) * line_height_};
}

QSize WrappedText::minimumSizeHint() const { return {0, line_height_}; }

void WrappedText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    panel_paint::wrapped_text(&painter, laid_text_, font(), 0, 0, width(), line_height_);
}

void WrappedText::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        heights_.fill({});
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

}  // namespace vantorel
