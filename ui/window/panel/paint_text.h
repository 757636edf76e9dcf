#pragma once
// The drawing steps the panel's painters share: fonts sized per piece, text
// lines centred in their line boxes, figures in cells as wide as the widest
// digit (Qt 6.4 offers no "tnum"), wrapped text measured and painted with
// one layout, and filled boxes.

#include <QFont>
#include <QFontMetricsF>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <string>
#include <string_view>

#include "ui/kit/toolkit/theme.h"

class QPainter;

namespace vantorel::panel_paint {

QFont sized(QFont font, float pixels, int weight = 400);

QString text_of(std::string_view text);

// A radius larger than the box rounds its short side fully.
void fill_box(QPainter& painter, const QRectF& rect, float radius, kit::Rgba colour);

// Digits in cells of the widest digit, everything else at its own advance.
qreal tabular_width(const QString& text, const QFontMetricsF& metrics);
void draw_tabular(QPainter& painter, QPointF baseline, const QString& text, const QFontMetricsF& metrics);

// The baseline that centres one line of the metrics in a line box.
qreal baseline_in(qreal top, qreal line_height, const QFontMetricsF& metrics);

// Lays out the text wrapped at `width` with lines `line_height` apart,
// paints it in the painter's pen when given a painter, and gives its height
// (one line at least).
qreal wrapped_text(QPainter* painter, const QString& text, const QFont& font, qreal left, qreal top, qreal width,
                   qreal line_height);

}  // namespace vantorel::panel_paint
