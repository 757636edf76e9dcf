#pragma once
// How a theme reaches the widgets: a palette, a style sheet and the font.

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

#include "kit/theme.h"

namespace vantorel::kit {

QColor qt_colour(Rgba colour);
QColor theme_colour(const Theme& theme, std::string_view key);

QPalette palette_for(const Theme& theme);
QString style_sheet_for(const Theme& theme);
QFont font_for(const ThemeSettings& settings);

}  // namespace vantorel::kit
