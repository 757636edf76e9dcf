#pragma once
// How a theme reaches the widgets: a palette, a style sheet and the font.

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QProxyStyle>
#include <QString>

#include "ui/kit/toolkit/theme.h"

namespace vantorel::kit {

QColor qt_colour(Rgba colour);
QColor theme_colour(const Theme& theme, std::string_view key);

QPalette palette_for(const Theme& theme);

// The smallest length of a scroll bar's thumb, in pixels: a long document's
// thumb stays something to grab.
int scroll_thumb_minimum();

// The application's style: Fusion, with the check boxes drawn in the
// theme's colours, so that their boxes stand out in the dark theme too.
class ThemedStyle final : public QProxyStyle {
public:
    ThemedStyle();

    void set_theme(const Theme& theme);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

private:
    QColor box_border_;
    QColor box_fill_;
    QColor checked_fill_;
    QColor check_mark_;
};

// The application's themed style, installed on first use.
ThemedStyle& themed_style();
QString style_sheet_for(const Theme& theme);
QFont font_for(const ThemeSettings& settings);

}  // namespace vantorel::kit
