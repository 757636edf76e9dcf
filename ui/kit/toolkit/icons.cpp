/*
 * Loads an SVG's text, writes the colour into it, then rasterises it onto a transparent pixmap at
 * device resolution.
 */
#include "ui/kit/toolkit/icons.h"

#include <QPainter>
#include <QSvgRenderer>

#include <fmt/format.h>

namespace vantorel::kit {

QPixmap render_icon(const AssetSource& assets, std::string_view path, Rgba colour, int size, qreal device_pixel_ratio) {
    Result<std::optional<std::string>> loaded = assets.load(path);
    if (!loaded || !*loaded) return {};
    std::string* svg = &**loaded;
    // The drawings stroke in "currentColor", which the renderer reads as black.
    const std::string hex = fmt::format("#{:02x}{:02x}{:02x}", colour.red, colour.green, colour.blue);
    // The search resumes where the hex went in, which cannot match again, so the loop ends.
    for (std::size_t at = svg->find("currentColor"); at != std::string::npos; at = svg->find("currentColor", at))
        svg->replace(at, 12, hex);
    QSvgRenderer renderer(QByteArray::fromStdString(*svg));
    if (!renderer.isValid()) return {};
    // Rounded to the nearest pixel: 18 at a ratio of 1.25 is 22.5, giving 23.
    const int pixels = static_cast<int>(size * device_pixel_ratio + 0.5);
    QPixmap pixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The hex carries no alpha, so it is applied here.
        painter.setOpacity(colour.alpha / 255.0);
        renderer.render(&painter);
    }
    pixmap.setDevicePixelRatio(device_pixel_ratio);
    return pixmap;
}

}  // namespace vantorel::kit
