/*
 * Text and box helpers that the panel's painters share. Callers pass one set of metrics to both
 * the measuring and the drawing helper, so the widths agree. The drawing helpers change or rely on
 * the painter's current pen, brush and font and restore none of them, which is left to the caller.
 */
#include "ui/window/panel/paint_text.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>

#include "ui/kit/toolkit/theme_qt.h"

namespace vantorel::panel_paint {

QFont sized(QFont font, float pixels, int weight) {
    font.setPixelSize(static_cast<int>(pixels));
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

QString text_of(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

void fill_box(QPainter& painter, const QRectF& rect, float radius, kit::Rgba colour) {
    if (rect.isEmpty()) return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(kit::qt_colour(colour));
    // At most half the shorter side: a box 3 by 20 with radius 8 gets 1.5, a pill shape.
    const qreal r = std::min<qreal>(radius, std::min(rect.width(), rect.height()) / 2);
    if (r > 0)
        painter.drawRoundedRect(rect, r, r);
    else
        painter.drawRect(rect);
}

qreal tabular_width(const QString& text, const QFontMetricsF& metrics) {
    qreal digit = 0;
    for (char c = '0'; c <= '9'; ++c) digit = std::max(digit, metrics.horizontalAdvance(QChar(c)));
    qreal width = 0;
    for (const QChar c : text) width += c.isDigit() ? digit : metrics.horizontalAdvance(c);
    return width;
}

void draw_tabular(QPainter& painter, QPointF baseline, const QString& text, const QFontMetricsF& metrics) {
    qreal digit = 0;
    for (char c = '0'; c <= '9'; ++c) digit = std::max(digit, metrics.horizontalAdvance(QChar(c)));
    for (const QChar c : text) {
        const qreal advance = c.isDigit() ? digit : metrics.horizontalAdvance(c);
        // Centres a narrow digit in its cell: 5 wide in a cell of 7 is moved right by 1. The
        // advance must match tabular_width.
        const qreal inset = c.isDigit() ? (digit - metrics.horizontalAdvance(c)) / 2 : 0;
        painter.drawText(QPointF(baseline.x() + inset, baseline.y()), QString(c));
        baseline.rx() += advance;
    }
}

// Centres ascent plus descent in the line: height 16, ascent 11 and descent 3 put the baseline 12
// below the top.
qreal baseline_in(qreal top, qreal line_height, const QFontMetricsF& metrics) {
    return top + (line_height - (metrics.ascent() + metrics.descent())) / 2 + metrics.ascent();
}

qreal wrapped_text(QPainter* painter, const QString& text, const QFont& font, qreal left, qreal top, qreal width,
                   qreal line_height) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const QFontMetricsF metrics(font);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max<qreal>(width, 1));
        const qreal line_top = lines * line_height;
        // A text line is positioned by its top, so its own ascent is taken off the wanted
        // baseline. Lines thus keep an even pitch even where a fallback font is taller.
        line.setPosition(QPointF(0, baseline_in(line_top, line_height, metrics) - line.ascent()));
        ++lines;
    }
    layout.endLayout();
    if (painter) layout.draw(painter, QPointF(left, top));
    return std::max(1, lines) * line_height;
}

}  // namespace vantorel::panel_paint
