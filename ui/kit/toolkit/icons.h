#pragma once
// Icons from the asset source, drawn in one colour.

#include <QPixmap>

#include <string_view>

#include "ui/kit/toolkit/assets.h"
#include "ui/kit/toolkit/theme.h"

namespace vantorel::kit {

// The SVG asset at `path` drawn `size` logical pixels square with its current
// colour set to `colour`; an empty pixmap when there is no such asset, it
// cannot be loaded or it is no drawing.
QPixmap render_icon(const AssetSource& assets, std::string_view path, Rgba colour, int size, qreal device_pixel_ratio);

}  // namespace vantorel::kit
