/*
 * Measures text and lays out lines with Qt for window text. shape_in() does the measuring: it
 * shapes one piece at the fixed size kShapingPixels and scales the result to the wanted size.
 * window_font() makes the QFont it needs, and both shape_piece() overloads lead to it.
 * layout_lines() turns items into runs and passes the outer namespace's line breaker a callback
 * that measures through the same path, so broken lines and single pieces agree on widths.
 */
#include "kit/window_text.h"

#include <QFontMetricsF>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <map>
#include <utility>

namespace vantorel::kit {

namespace {

QTextOption one_line_option() {
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    // A piece of blanks is measured too: the blanks between words have widths.
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    // Unrounded font metrics are what lets one shaping size be scaled to other sizes.
    option.setUseDesignMetrics(true);
    return option;
}

// The text shaped in the font (at kShapingPixels), its measures scaled to `size`.
ShapedPiece shape_in(const QFont& qfont, float size, std::string_view text) {
    const float scale = size / static_cast<float>(kShapingPixels);
    // An empty piece has no width but keeps the font's ascent and descent, so an empty line still
    // has a height.
    if (text.empty()) {
        const QFontMetricsF metrics(qfont);
        return ShapedPiece{0, static_cast<float>(metrics.ascent()) * scale,
                           static_cast<float>(metrics.descent()) * scale};
    }
    QTextLayout layout(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), qfont);
    layout.setTextOption(one_line_option());
    layout.setCacheEnabled(false);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();  // lays the one line out at an unlimited width
    if (!line.isValid()) return {};
    return ShapedPiece{static_cast<float>(line.naturalTextWidth()) * scale, static_cast<float>(line.ascent()) * scale,
                       static_cast<float>(line.descent()) * scale};
}

// An index past the end falls back to one static default font, which lives as long as the program,
// so the returned reference stays valid in that case too.
const WindowFont& font_at(const std::vector<WindowFont>& fonts, std::uint16_t index) {
    static const WindowFont default_font;
    return index < fonts.size() ? fonts[index] : default_font;
}

}  // namespace

QFont window_font(const WindowFont& font) {
    QFont qfont;
    QStringList families;
    families.push_back(QString::fromStdString(font.family));
    for (const std::string& fallback : font.fallbacks) families.push_back(QString::fromStdString(fallback));
    qfont.setFamilies(families);
    qfont.setPixelSize(kShapingPixels);
    // Qt accepts weights from 1 to 1000: a weight of 0 becomes 1, and 1200 becomes 1000.
    qfont.setWeight(static_cast<QFont::Weight>(std::clamp(font.weight, 1, 1000)));
    qfont.setItalic(font.italic);
    qfont.setKerning(true);
    qfont.setHintingPreference(QFont::PreferNoHinting);
    return qfont;
}

ShapedPiece shape_piece(const WindowFont& font, float size, std::string_view text) {
    return shape_in(window_font(font), size, text);
}

// `shaping_font` must have the pixel size kShapingPixels, as window_font() sets it, or the scale
// worked out in shape_in() is wrong.
ShapedPiece shape_piece(const QFont& shaping_font, float size, std::string_view text) {
    return shape_in(shaping_font, size, text);
}

std::vector<LaidLine> layout_lines(const std::vector<WindowFont>& fonts, const std::vector<WindowTextItem>& items,
                                   const LineWidths& widths, const std::optional<LayoutTabs>& tabs) {
    std::vector<LayoutRun> runs;
    runs.reserve(items.size());
    for (const WindowTextItem& item : items) {
        LayoutRun run;
        run.image = item.fixed_measure;
        run.font = item.font;
        run.size = item.font_size;
        run.rise = item.shift;
        run.text = item.text;
        runs.push_back(std::move(run));
    }
    // A paragraph uses few fonts: each is built once per layout.
    std::map<std::uint16_t, QFont> built;
    // The callback holds references to `fonts` and `built`, so it must not outlive this call. The
    // size is no part of the cache key, because shape_in() applies it after shaping.
    const LayoutMeasure measure = [&](const LayoutStyle& style, std::string_view text) -> float {
        if (style.image) return fixed_measure_width(*style.image, text);
        auto found = built.find(style.font);
        if (found == built.end()) found = built.emplace(style.font, window_font(font_at(fonts, style.font))).first;
        return shape_in(found->second, style.size, text).width;
    };
    // Qualified, so that the call reaches the outer namespace's function and not this one.
    return vantorel::layout_lines(measure, runs, widths, tabs);
}

// Works on its own copy of the items; those without a fixed measure come back unchanged.
std::vector<WindowTextItem> fit_pictures_to_width(std::vector<WindowTextItem> items, float available) {
    for (WindowTextItem& item : items)
        if (item.fixed_measure) item.fixed_measure = fitted_to_width(*item.fixed_measure, available);
    return items;
}

}  // namespace vantorel::kit
