#include "ui/kit/toolkit/window_text.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

namespace vantorel::kit {

namespace {

QTextOption one_line_option() {
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    // A piece of blanks is measured too: the blanks between words have widths.
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    option.setUseDesignMetrics(true);
    return option;
}

// The text shaped in the font (at kShapingPixels), its measures scaled to `size`.
ShapedPiece shape_in(const QFont& qfont, float size, std::string_view text) {
    const float scale = size / static_cast<float>(kShapingPixels);
    if (text.empty()) {
        const QFontMetricsF metrics(qfont);
        return ShapedPiece{0, static_cast<float>(metrics.ascent()) * scale,
                           static_cast<float>(metrics.descent()) * scale};
    }
    QTextLayout layout(window_string(text), qfont);
    layout.setTextOption(one_line_option());
    layout.setCacheEnabled(false);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();  // lays the one line out at an unlimited width
    if (!line.isValid()) return {};
    return ShapedPiece{static_cast<float>(line.naturalTextWidth()) * scale, static_cast<float>(line.ascent()) * scale,
                       static_cast<float>(line.descent()) * scale};
}

const WindowFont& font_at(const std::vector<WindowFont>& fonts, std::uint16_t index) {
    static const WindowFont default_font;
    return index < fonts.size() ? fonts[index] : default_font;
}

// The measures of pieces already shaped, at kShapingPixels, per font and text:
// a document's words repeat, and finding a word again costs far less than
// shaping it with QTextLayout (the longest scrolling frame about 0.45×;
// bench/NOTES.md, "Shaped pieces kept"). Kept for the program's run, emptied
// past kShapedPiecesKept entries; the fonts made for shaping are kept beside
// them.
constexpr std::size_t kShapedPiecesKept = 200000;

class ShapedPieces {
public:
    ShapedPiece find_or_shape(const WindowFont& font, float size, std::string_view text) {
        const float scale = size / static_cast<float>(kShapingPixels);
        const std::lock_guard<std::mutex> hold(lock_);
        key_.clear();
        key_ += font.family;
        for (const std::string& fallback : font.fallbacks) {
            key_ += '\x1f';
            key_ += fallback;
        }
        key_ += '\x1e';
        key_ += std::to_string(font.weight);
        key_ += font.italic ? 'i' : 'r';
        const std::size_t font_length = key_.size();
        key_ += '\0';
        key_ += text;
        auto found = pieces_.find(key_);
        if (found == pieces_.end()) {
            auto made = fonts_.find(std::string_view(key_).substr(0, font_length));
            if (made == fonts_.end()) made = fonts_.emplace(key_.substr(0, font_length), window_font(font)).first;
            if (pieces_.size() >= kShapedPiecesKept) pieces_.clear();
            found = pieces_.emplace(key_, shape_in(made->second, static_cast<float>(kShapingPixels), text)).first;
        }
        const ShapedPiece& at = found->second;
        return ShapedPiece{at.width * scale, at.ascent * scale, at.descent * scale};
    }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::mutex lock_;
    std::string key_;
    std::unordered_map<std::string, ShapedPiece, Hash, std::equal_to<>> pieces_;
    std::map<std::string, QFont, std::less<>> fonts_;
};

ShapedPieces& shaped_pieces() {
    // Never destroyed: its fonts must not outlive the application object.
    static ShapedPieces* pieces = new ShapedPieces;
    return *pieces;
}

}  // namespace

QString window_string(std::string_view text) {
    QString out = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    out.replace(QChar(0x00AD), QChar(0x200B));
    return out;
}

QFont window_font(const WindowFont& font) {
    QFont qfont;
    QStringList families;
    families.push_back(QString::fromStdString(font.family));
    for (const std::string& fallback : font.fallbacks) families.push_back(QString::fromStdString(fallback));
    qfont.setFamilies(families);
    qfont.setPixelSize(kShapingPixels);
    qfont.setWeight(static_cast<QFont::Weight>(std::clamp(font.weight, 1, 1000)));
    qfont.setItalic(font.italic);
    qfont.setKerning(true);
    qfont.setHintingPreference(QFont::PreferNoHinting);
    return qfont;
}

ShapedPiece shape_piece(const WindowFont& font, float size, std::string_view text) {
    return shaped_pieces().find_or_shape(font, size, text);
}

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
    const LayoutMeasure measure = [&](const LayoutStyle& style, std::string_view text) -> float {
        if (style.image) return fixed_measure_width(*style.image, text);
        return shaped_pieces().find_or_shape(font_at(fonts, style.font), style.size, text).width;
    };
    return vantorel::layout_lines(measure, runs, widths, tabs);
}

std::vector<WindowTextItem> fit_pictures_to_width(std::vector<WindowTextItem> items, float available) {
    for (WindowTextItem& item : items)
        if (item.fixed_measure) item.fixed_measure = fitted_to_width(*item.fixed_measure, available);
    return items;
}

std::vector<WindowVisualPiece> visual_line(const std::vector<WindowFont>& fonts, const std::vector<LaidRun>& runs,
                                           BaseDirection base) {
    std::vector<WindowVisualPiece> out;
    for (const VisualPiece& piece : visual_pieces(runs, base)) {
        const LaidRun& run = runs[piece.run];
        WindowVisualPiece visual{piece.run, piece.start, piece.end, piece.right_to_left, run.width};
        const bool whole = piece.start == 0 && piece.end == run.text.size();
        if (!whole && !run.is_tab && !run.image)
            visual.width = shape_piece(font_at(fonts, run.font), run.size,
                                       std::string_view(run.text).substr(piece.start, piece.end - piece.start))
                               .width;
        out.push_back(visual);
    }
    return out;
}

OneLineText::OneLineText(const QFont& shaping_font, float size, std::string_view text, bool right_to_left)
    : layout_(window_string(text), shaping_font), scale_(size / static_cast<float>(kShapingPixels)) {
    QTextOption option = one_line_option();
    option.setTextDirection(right_to_left ? Qt::RightToLeft : Qt::LeftToRight);
    layout_.setTextOption(option);
    layout_.setCacheEnabled(false);
    layout_.beginLayout();
    layout_.createLine();
    layout_.endLayout();
}

float OneLineText::width() const {
    const QTextLine line = layout_.lineAt(0);
    return line.isValid() ? static_cast<float>(line.naturalTextWidth()) * scale_ : 0.0f;
}

float OneLineText::ascent() const {
    const QTextLine line = layout_.lineAt(0);
    return line.isValid() ? static_cast<float>(line.ascent()) * scale_ : 0.0f;
}

float OneLineText::descent() const {
    const QTextLine line = layout_.lineAt(0);
    return line.isValid() ? static_cast<float>(line.descent()) * scale_ : 0.0f;
}

namespace {

// Whether the face is of a weight below semibold (its OS/2 usWeightClass).
bool light_face(const QRawFont& font) {
    const QByteArray os2 = font.fontTable("OS/2");
    if (os2.size() < 6) return false;
    const auto weight =
        static_cast<unsigned>(static_cast<unsigned char>(os2[4]) << 8 | static_cast<unsigned char>(os2[5]));
    return weight < 600;
}

}  // namespace

void OneLineText::paint(QPainter& painter, QPointF origin) const {
    const QTextLine line = layout_.lineAt(0);
    if (!line.isValid()) return;
    painter.save();
    painter.translate(origin);
    painter.scale(scale_, scale_);
    const QPointF at(0, -line.ascent());
    const bool bold = layout_.font().weight() >= QFont::DemiBold;
    for (const QGlyphRun& run : line.glyphRuns()) {
        painter.drawGlyphRun(at, run);
        // Qt emboldens a face without a bold one (the installed CJK faces)
        // only below 64 px, and text is shaped at kShapingPixels: bold text
        // in such a face is drawn once more a 24th of an em to the right, the
        // widening FreeType emboldens a face by (and the report draws).
        if (bold && light_face(run.rawFont()))
            painter.drawGlyphRun(at + QPointF(run.rawFont().pixelSize() / 24, 0), run);
    }
    painter.restore();
}

std::size_t OneLineText::characters_before(float x) const {
    const QTextLine line = layout_.lineAt(0);
    if (!line.isValid()) return 0;
    const int units = line.xToCursor(x / scale_, QTextLine::CursorOnCharacter);
    // UTF-16 units back to characters: each character of the text is one
    // unit but for those past U+FFFF (window_string keeps the rest apart).
    const QString& text = layout_.text();
    std::size_t characters = 0;
    for (int i = 0; i < units && i < text.size(); ++i)
        if (!text[i].isLowSurrogate()) ++characters;
    return characters;
}

}  // namespace vantorel::kit
