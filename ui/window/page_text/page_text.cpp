/*
 * Lays a paragraph piece's runs out into lines for a width, paints the result, and turns a point
 * back into a character of the runs. layout_page_text does the measuring once and records items,
 * metrics, visual pieces and positions per line; painting and hit testing only walk that record,
 * so both must widen blanks by the same rule the layout used. Text offsets come in two units:
 * pieces hold byte offsets into an item's UTF-8 text, while item_starts and the selection count
 * code points. PageText ties it together: measure fills the cache, and paint, index_at and select
 * read it, so they have nothing to work on until measure has run.
 */
#include "ui/window/page_text/page_text.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "document/line_layout/bidi.h"
#include "support/base/text_rules.h"
#include "support/base/utf8.h"
#include "ui/kit/toolkit/theme_qt.h"

namespace vantorel {

namespace {

constexpr float kLargestWidth = std::numeric_limits<float>::max();
constexpr float kLabelGap = 0.3f;         // of the base size, between a label and the text
// A value of 240 is one line: at size 16 and factor 1.17 that is 16 * 1.17 = 18.72 px, and 360
// gives 28.08 px.
constexpr float kAutoLineUnits = 240.0f;  // an auto line value counts 240ths of a line
constexpr float kUnderlineDrop = 0.618f;  // of the descent, below the baseline
constexpr float kStrikeRise = 0.25f;      // of the ascent, above the baseline
constexpr float kActiveLeft = 48;         // a press this far left of the text still selects
constexpr float kActiveRight = 4;         // and this far right
constexpr kit::Rgba kPicturePlaceholder{240, 240, 240, 255};
constexpr std::uint8_t kChangedSpaceShade = 64;  // the alpha of changed white space's shade

// Counts code points, not bytes, because selection positions are kept per character. The walk ends
// only if utf8_next advances by at least one byte.
std::size_t character_count(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); pos += utf8_next(text, pos).length) ++count;
    return count;
}

// An empty text counts as blank too, so item_metrics measures an empty item as "x" instead of
// giving it no extent.
bool blank_only(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const auto [c, length] = utf8_next(text, pos);
        if (!is_unicode_white_space(c)) return false;
        pos += length;
    }
    return true;
}

// The fonts of the styles, each made once per use of the shaper.
class Shaper {
public:
    // Keeps a reference to the input, which must outlive the shaper. The font slots are sized
    // here, one per style, and never resized afterwards.
    explicit Shaper(const PageTextInput& input) : input_(input), fonts_(input.styles.size()) {}

    // Makes a style's font on first use and keeps it, so the returned reference stays good while
    // the shaper lives. A style index past the end gets the default window font.
    const QFont& font(std::uint16_t style) {
        static const QFont fallback = kit::window_font(kit::WindowFont{});
        if (style >= fonts_.size()) return fallback;
        if (!fonts_[style]) fonts_[style] = kit::window_font(input_.styles[style].font);
        return *fonts_[style];
    }

    // Passes the style's font description rather than the QFont kept by font(), so shaping through
    // here fills no slot in fonts_.
    kit::ShapedPiece shape(std::uint16_t style, float size, std::string_view text) {
        static const kit::WindowFont fallback;
        return kit::shape_piece(style < input_.styles.size() ? input_.styles[style].font : fallback, size, text);
    }

private:
    const PageTextInput& input_;
    std::vector<std::optional<QFont>> fonts_;
};

// The order of the styles is kept, so a style index is also the index into this list; items_of
// puts that same index in each item's font.
std::vector<kit::WindowFont> fonts_of(const PageTextInput& input) {
    std::vector<kit::WindowFont> fonts;
    fonts.reserve(input.styles.size());
    for (const PageRunStyle& style : input.styles) fonts.push_back(style.font);
    return fonts;
}

// Turns runs into the line layout's items, one for one and in order. Pictures and changed white
// space get a fixed measure instead of being shaped; the image index in it, reserved as
// kChangedSpaceImage for the latter, is what later tells the two apart.
std::vector<kit::WindowTextItem> items_of(const std::vector<PageRun>& runs) {
    std::vector<kit::WindowTextItem> items;
    items.reserve(runs.size());
    for (const PageRun& run : runs) {
        kit::WindowTextItem item;
        item.text = run.text;
        if (run.kind == PageRunKind::Image)
            item.fixed_measure = InlineImage{run.image_width, run.image, run.image_height};
        else if (run.kind == PageRunKind::ChangedSpace)
            item.fixed_measure = InlineImage{run.image_width, kChangedSpaceImage, 0};
        item.font = run.style;
        item.font_size = run.size;
        item.shift = run.shift;
        items.push_back(std::move(item));
    }
    return items;
}

// An item's extent above and below the baseline, its shift included; a
// text of blanks (a tab among them) is measured as "x". The extent of a
// text is the largest of its words', which the line layout has shaped
// already (a line's extent is its fonts', so the words give the same).
bool is_changed_space(const LaidRun& item) { return item.image && item.image->index == kChangedSpaceImage; }

// The results feed both the height of the line and the place of grounds and decoration lines, so a
// change here moves all of them.
PageItemMetrics item_metrics(Shaper& shaper, const LaidRun& item) {
    // A picture stands on the baseline: its whole height is ascent. One of height 50 raised by 3
    // reaches 53 above the baseline.
    if (item.image && !is_changed_space(item)) return {item.image->height + item.rise, 0};
    float ascent = 0;
    float descent = 0;
    bool measured = false;
    if (!item.is_tab && !is_changed_space(item) && !blank_only(item.text)) {
        const std::string_view text = item.text;
        // Splits at U+0020 only. Several spaces in a row give empty stretches, which are skipped,
        // and a last word without a space after it ends at text.size(), after which `from` passes
        // the end and stops the loop.
        for (std::size_t from = 0; from < text.size();) {
            const std::size_t blank = std::min(text.find(' ', from), text.size());
            if (blank > from) {
                const kit::ShapedPiece word = shaper.shape(item.font, item.size, text.substr(from, blank - from));
                ascent = std::max(ascent, word.ascent);
                descent = std::max(descent, word.descent);
                measured = true;
            }
            from = blank + 1;
        }
    }
    if (!measured) {
        const kit::ShapedPiece x = shaper.shape(item.font, item.size, "x");
        ascent = x.ascent;
        descent = x.descent;
    }
    // Raising moves extent from below the baseline to above it: ascent 12 and descent 4 with a
    // rise of 3 become 15 and 1.
    return {ascent + item.rise, descent - item.rise};
}

// One entry per item, in the same order; LinePainter::line looks metrics up by the item's index.
std::vector<PageItemMetrics> metrics_of(Shaper& shaper, const std::vector<LaidRun>& items) {
    std::vector<PageItemMetrics> out;
    out.reserve(items.size());
    for (const LaidRun& item : items) out.push_back(item_metrics(shaper, item));
    return out;
}

BaseDirection line_direction(const PageTextInput& input) {
    return input.right_to_left ? BaseDirection::RightToLeft : BaseDirection::LeftToRight;
}

std::string_view piece_text(const LaidRun& item, const PageVisualPiece& piece) {
    return std::string_view(item.text).substr(piece.start, piece.end - piece.start);
}

// The width the pieces take as painted, their blanks from the item
// `stretch_start` on widened by `extra` each.
float painted_width(const std::vector<LaidRun>& items, const std::vector<PageVisualPiece>& visual,
                    std::size_t stretch_start, float extra) {
    // With pieces of 100 px in all, three blanks in the stretched part and 4 px extra, the result
    // is 112. Only U+0020 counts as a blank, and tabs and pictures keep their width, as in
    // painting and hit testing.
    float width = 0;
    for (const PageVisualPiece& piece : visual) {
        width += piece.width;
        const LaidRun& item = items[piece.item];
        if (piece.item >= stretch_start && !item.is_tab && !item.image)
            width +=
                extra * static_cast<float>(std::count(item.text.begin() + static_cast<std::ptrdiff_t>(piece.start),
                                                      item.text.begin() + static_cast<std::ptrdiff_t>(piece.end), ' '));
    }
    return width;
}

// Line height by the paragraph's rule, from the largest font size on the line, or the base size
// when there is none.
float line_height(const PageTextInput& input, float size, float ascent, float descent) {
    const float base = (size > 0 ? size : input.base_size) * input.line_factor;
    float height = 0;
    switch (input.line_rule) {
    case LineRule::Auto: height = base * std::max(input.line_value, 1.0f) / kAutoLineUnits; break;
    case LineRule::Exact: height = input.line_value; break;
    case LineRule::AtLeast: height = std::max(input.line_value, base); break;
    }
    // No rule gives less than 1 px. Only the exact rule may end up lower than the text: an exact
    // 10 stays 10 under text 16 px tall, while the other two grow to 16.
    height = std::max(height, 1.0f);
    if (input.line_rule != LineRule::Exact) height = std::max(height, ascent + descent);
    return height;
}

// Where each item's text begins among the runs' characters: the layout
// drops the blanks where lines wrap, so the walk skips white space until
// it meets the item's first character.
std::vector<std::vector<std::size_t>> item_starts(const std::vector<PageRun>& runs,
                                                  const std::vector<PageLine>& lines) {
    // All runs are decoded into one list so that a single cursor can cross run boundaries. For "ab
    // cd" wrapped after "ab", the items start at 0 and 3: after "ab" the cursor is at 2, and the
    // dropped blank is skipped to reach "c".
    std::vector<char32_t> characters;
    for (const PageRun& run : runs)
        for (std::size_t pos = 0; pos < run.text.size();) {
            const auto [c, length] = utf8_next(run.text, pos);
            characters.push_back(c);
            pos += length;
        }
    const std::size_t count = characters.size();
    std::size_t cursor = 0;
    std::vector<std::vector<std::size_t>> starts;
    starts.reserve(lines.size());
    for (const PageLine& line : lines) {
        std::vector<std::size_t>& line_starts = starts.emplace_back();
        for (const LaidRun& item : line.items) {
            std::optional<char32_t> first;
            if (item.is_tab)
                first = U'\t';
            else if (!item.text.empty())
                first = utf8_next(item.text, 0).code_point;
            // Skipping stops at the first character that is not white space even if it is not the
            // one sought, so a mismatch cannot carry the cursor through the rest of the text. An
            // item that itself begins with a blank matches at once and skips nothing.
            if (first)
                while (cursor < count && characters[cursor] != *first && is_unicode_white_space(characters[cursor]))
                    ++cursor;
            line_starts.push_back(std::min(cursor, count));
            // A tab is always one character here, whatever its item text holds; page_text_line_hit
            // counts it the same way.
            cursor += item.is_tab ? 1 : character_count(item.text);
        }
    }
    return starts;
}

// Blanks before the stretch start keep their width. LinePainter::line applies the same rule, and
// the two must agree for a click to land on the glyph that was painted.
float item_extra(const PageLine& line, std::size_t index) {
    return index < line.stretch_start ? 0.0f : line.extra_per_blank;
}

std::size_t blanks_in(std::string_view text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), ' '));
}

// --- Painting ---

void fill(QPainter& painter, const QRectF& rect, kit::Rgba colour) {
    if (rect.width() <= 0 || rect.height() <= 0) return;
    painter.fillRect(rect, kit::qt_colour(colour));
}

// Paints one laid line, be it the label's or the paragraph's. It holds only references, so the
// painter, input and shaper must outlive it.
struct LinePainter {
    QPainter& painter;
    const PageTextInput& input;
    Shaper& shaper;

    // Null when the item's style index is out of range; callers then leave out grounds and lines,
    // and text falls back to a default colour.
    const PageRunStyle* style_of(const LaidRun& item) const {
        return item.font < input.styles.size() ? &input.styles[item.font] : nullptr;
    }

    // Stretched lines are painted word by word, which leaves the blanks between words bare. This
    // carries the ground, underline and strike-through across such a gap, and across a tab.
    void gap_decorations(const LaidRun& item, const PageItemMetrics& metrics, float x, float baseline, float gap) {
        const PageRunStyle* style = style_of(item);
        if (gap <= 0 || !style) return;
        if (style->background)
            fill(painter, QRectF(x, baseline - metrics.ascent, gap, metrics.ascent + metrics.descent),
                 *style->background);
        gap_lines(style, metrics, x, baseline, gap);
    }

    // Needs a non-null style. With ascent 12 and descent 4, the underline begins 2.472 px below
    // the baseline and the strike-through 3 px above it. A line without a colour of its own takes
    // the text's.
    void gap_lines(const PageRunStyle* style, const PageItemMetrics& metrics, float x, float baseline, float gap) {
        if (style->underline)
            fill(painter, QRectF(x, baseline + kUnderlineDrop * metrics.descent, gap, style->underline->thickness),
                 style->underline->colour.value_or(style->colour));
        if (style->strikethrough)
            fill(painter, QRectF(x, baseline - kStrikeRise * metrics.ascent, gap, style->strikethrough->thickness),
                 style->strikethrough->colour.value_or(style->colour));
    }

    // The piece's ground, glyphs and lines; gives its painted width.
    float text_piece(const LaidRun& item, const PageItemMetrics& metrics, std::string_view text, float x,
                     float baseline, bool right_to_left = false) {
        const PageRunStyle* style = style_of(item);
        const kit::OneLineText shaped(shaper.font(item.font), item.size, text, right_to_left);
        const float width = shaped.width();
        const float ascent = shaped.ascent();
        const float descent = shaped.descent();
        // y grows downwards, so a positive rise is subtracted to lift the glyphs and their ground.
        // The underline and strike-through below start from the line's own baseline and use the
        // item's metrics, which already include the rise.
        const float glyph_baseline = baseline - item.rise;
        if (style && style->background)
            fill(painter, QRectF(x, glyph_baseline - ascent, width, ascent + descent), *style->background);
        // The order matters: the ground is filled before the glyphs so as not to cover them, and
        // the lines are drawn after them.
        painter.setPen(kit::qt_colour(style ? style->colour : kit::Rgba{}));
        shaped.paint(painter, QPointF(x, glyph_baseline));
        if (style && style->underline)
            fill(painter, QRectF(x, baseline + kUnderlineDrop * metrics.descent, width, style->underline->thickness),
                 style->underline->colour.value_or(style->colour));
        if (style && style->strikethrough)
            fill(painter, QRectF(x, baseline - kStrikeRise * metrics.ascent, width, style->strikethrough->thickness),
                 style->strikethrough->colour.value_or(style->colour));
        return width;
    }

    // The part of the picture the document shows (its crop cut off).
    static QRectF shown_part(const PageImage& source, const QImage& image) {
        // Crop fractions that are not finite count as no crop, the others are held to 0..1. A
        // picture 200 px wide cropped by 0.1 left and 0.25 right shows 200 - 20 - 50 = 130 px from
        // x = 20. When the crops meet or overlap, the shown size stays at one pixel.
        auto side = [](float f) { return std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 0.0f; };
        const double w = image.width(), h = image.height();
        const double left = side(source.crop_left) * w, top = side(source.crop_top) * h;
        const double shown_w = std::max(w - left - side(source.crop_right) * w, 1.0);
        const double shown_h = std::max(h - top - side(source.crop_bottom) * h, 1.0);
        return QRectF(left, top, shown_w, shown_h);
    }

    void picture(const LaidRun& item, float x, float baseline) {
        const float width = item.image->width;
        const float height = item.image->height;
        // The box's lower edge rests on the baseline, lifted by the rise, which matches the extent
        // item_metrics gave it.
        const QRectF box(x, baseline - item.rise - height, width, height);
        const QImage* image = nullptr;
        const PageImage* source = nullptr;
        // An index outside the input's images, or a picture that could not be decoded, leads to
        // the grey placeholder in the same box, so the line keeps its layout.
        if (item.image->index < input.images.size()) {
            source = &input.images[item.image->index];
            image = &page_image(*source);
        }
        if (image && !image->isNull())
            painter.drawImage(box, *image, shown_part(*source, *image));
        else
            fill(painter, box, kPicturePlaceholder);
        // A changed picture is framed in its change colour.
        const PageRunStyle* style = style_of(item);
        if (style && (style->underline || style->strikethrough)) {
            // The frame lies just outside the box, one pixel on each side, so it hides none of the
            // picture.
            fill(painter, QRectF(box.x() - 1, box.y() - 1, width + 2, 1), style->colour);
            fill(painter, QRectF(box.x() - 1, box.y() + height, width + 2, 1), style->colour);
            fill(painter, QRectF(box.x() - 1, box.y() - 1, 1, height + 2), style->colour);
            fill(painter, QRectF(box.x() + width, box.y() - 1, 1, height + 2), style->colour);
        }
    }

    // Changed white space: its width in a shade of the change's colour, with
    // the change's underline or strike-through.
    void changed_space(const LaidRun& item, const PageItemMetrics& metrics, float x, float baseline) {
        const PageRunStyle* style = style_of(item);
        // An item of no width paints nothing: the white space following the mark is laid out at
        // zero width and has nothing to shade.
        if (!style || item.width <= 0) return;
        kit::Rgba shade = style->colour;
        shade.alpha = kChangedSpaceShade;
        fill(painter, QRectF(x, baseline - metrics.ascent, item.width, metrics.ascent + metrics.descent), shade);
        gap_lines(style, metrics, x, baseline, item.width);
    }

    void tab(const LaidRun& item, const PageItemMetrics& metrics, float x, float baseline) {
        // The ground and lines span the whole tab and go first, so the leader characters are drawn
        // over them.
        gap_decorations(item, metrics, x, baseline, item.width);
        if (!item.leader) return;
        std::string leader;
        append_utf8(leader, *item.leader);
        const float c = shaper.shape(item.font, item.size, leader).width;
        // With a tab of 50 px and a leader of 4 px, 12 fit: they take 48 px and start 2 px into
        // the tab. Counting back from the right end keeps the spare space on the left.
        const int n = page_leader_count(item.width, c);
        if (n <= 0) return;
        std::string dots;
        for (int k = 0; k < n; ++k) dots += leader;
        LaidRun text_item = item;
        text_item.is_tab = false;
        text_piece(text_item, metrics, dots, x + item.width - static_cast<float>(n) * c, baseline);
    }

    void line(const std::vector<LaidRun>& items, const std::vector<PageItemMetrics>& metrics,
              const std::vector<PageVisualPiece>& visual, float x, float baseline, std::size_t stretch_start,
              float extra_per_blank) {
        // Distance painted so far from the line's left end. Every branch must advance it by the
        // width the layout gave the piece, plus any stretch, or the pieces after it would shift.
        float a = 0;
        for (const PageVisualPiece& piece : visual) {
            const LaidRun& item = items[piece.item];
            const PageItemMetrics& m = metrics[piece.item];
            const float extra = piece.item < stretch_start ? 0.0f : extra_per_blank;
            const std::string_view text = piece_text(item, piece);
            if (is_changed_space(item)) {
                changed_space(item, m, x + a, baseline);
                a += item.width;
            } else if (item.image) {
                picture(item, x + a, baseline);
                a += item.width;
            } else if (item.is_tab) {
                tab(item, m, x + a, baseline);
                a += item.width;
            } else if (extra > 0 && text.find(' ') != std::string_view::npos) {
                // The words between the blanks, from left to right: a
                // right-to-left piece's from its end.
                std::vector<std::string_view> words;
                // Every blank parts two words, and empty words are kept: "a  b" gives "a", "" and
                // "b", so two gaps are painted. A blank at either end likewise yields an empty
                // word there and keeps its gap.
                for (std::size_t from = 0;;) {
                    const std::size_t at = text.find(' ', from);
                    words.push_back(
                        text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
                    if (at == std::string_view::npos) break;
                    from = at + 1;
                }
                // The words were cut in reading order but are placed from left to right, so a
                // right-to-left piece needs its last word first. The glyphs within each word are
                // ordered by text_piece through its direction flag.
                if (piece.right_to_left) std::reverse(words.begin(), words.end());
                const float blank = shaper.shape(item.font, item.size, " ").width;
                for (std::size_t k = 0; k < words.size(); ++k) {
                    if (k > 0) {
                        gap_decorations(item, m, x + a, baseline, blank + extra);
                        a += blank + extra;
                    }
                    if (!words[k].empty()) a += text_piece(item, m, words[k], x + a, baseline, piece.right_to_left);
                }
            } else {
                text_piece(item, m, text, x + a, baseline, piece.right_to_left);
                // An unstretched piece is painted whole and advances by the width the layout
                // recorded, not by the one text_piece returns, so the next piece stands where the
                // layout put it.
                a += piece.width;
            }
        }
    }
};

}  // namespace

int page_leader_count(float tab_width, float leader_width) {
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // widths.
    if (!(leader_width > 0) || !(tab_width > 0)) return 0;
    // A tab of 50 and a leader of 4 give floor(48 / 4) = 12; a tab of 5 gives floor(3 / 4) = 0.
    const float n = std::floor((tab_width - leader_width / 2) / leader_width);
    if (!(n > 0)) return 0;
    // Converting a float beyond the range of int is undefined, so a huge count is capped before
    // the cast.
    return n >= static_cast<float>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                    : static_cast<int>(n);
}

// Works in a fixed order: the label first, since its width decides the first line's indent, then
// the line breaks, then each line's height and place, and last the character starts, which need
// all lines.
PageTextLayout layout_page_text(const PageTextInput& input, float width) {
    const float w = std::max(width, kNarrowestPageText);
    Shaper shaper(input);
    const std::vector<kit::WindowFont> fonts = fonts_of(input);
    PageTextLayout out;
    out.width = w;

    // The first line's indent, and the label laid out apart in the hang.
    float indent = 0;
    // The first line may go left only as far as there is room: a hang of 36 with 20 px of room
    // reaches 20.
    const float reach = std::min(input.hang, input.left_room);
    // A label is laid out only in a hanging paragraph. Without the hanging flag its runs are not
    // drawn and the indent stays 0.
    const bool label = input.label_runs && !input.label_runs->empty() && input.hanging;
    if (label) {
        // Laid out at the largest width so that it does not wrap; should a forced break split it,
        // only the first line is used.
        const std::vector<LaidLine> lines =
            kit::layout_lines(fonts, items_of(*input.label_runs), LineWidths{kLargestWidth, kLargestWidth, 0, 0});
        PageLabelLine label_line;
        if (!lines.empty()) {
            label_line.items = lines.front().runs;
            label_line.natural_width = lines.front().width;
        }
        label_line.metrics = metrics_of(shaper, label_line.items);
        label_line.visual = kit::visual_line(fonts, label_line.items, line_direction(input));
        // The label starts at the left end of the hang, or, from right to left, ends at its right
        // end: its right edge falls on w + reach.
        out.label_x = input.right_to_left ? w + reach - label_line.natural_width : -reach;
        // Text starts at the element's edge unless the label needs more. With reach 20 and base
        // size 16, a label of 30 px gives 30 - 20 + 4.8 = 14.8, while one of 10 px gives 0. This
        // must be read before label_line is moved away below.
        indent = std::max(0.0f, label_line.natural_width - reach + kLabelGap * input.base_size);
        out.label_line = std::move(label_line);
    } else if ((!input.label_runs || input.label_runs->empty()) && input.hanging) {
        indent = -reach;
    } else if (!input.label_runs || input.label_runs->empty()) {
        indent = input.first_line_indent > 0 ? input.first_line_indent : 0;
    }

    // A negative indent widens the first line: w = 300 with an indent of -20 gives 320. A large
    // positive one cannot push the room below the narrowest width.
    const float first_room = std::max(w - indent, kNarrowestPageText);
    const std::vector<LaidLine> laid = kit::layout_lines(fonts, kit::fit_pictures_to_width(items_of(input.runs), w),
                                                         LineWidths{first_room, w, indent, 0}, input.tabs);

    float top = 0;
    for (std::size_t index = 0; index < laid.size(); ++index) {
        const LaidLine& source = laid[index];
        const bool first = index == 0;
        PageLine line;
        line.items = source.runs;
        line.metrics = metrics_of(shaper, line.items);
        line.visual = kit::visual_line(fonts, line.items, line_direction(input));
        line.natural_width = source.width;
        line.closing = source.hard_break;
        line.stretch_start = count_line_spaces(line.items).first_run;

        float size = 0;
        float ascent = 0;
        float descent = 0;
        // Gathers the line's largest size, ascent and descent. The label is taken into the first
        // line because it is painted on that line's baseline and may be the taller of the two.
        const auto take = [&](const std::vector<LaidRun>& items, const std::vector<PageItemMetrics>& metrics) {
            for (std::size_t i = 0; i < items.size(); ++i) {
                size = std::max(size, items[i].size);
                ascent = std::max(ascent, metrics[i].ascent);
                descent = std::max(descent, metrics[i].descent);
            }
        };
        take(line.items, line.metrics);
        if (first && out.label_line) take(out.label_line->items, out.label_line->metrics);
        if (!(size > 0) && !input.runs.empty()) {
            // A line of blanks only (the layout keeps none of them): an "x"
            // in the style of the runs.
            const PageRun& run = input.runs.front();
            const kit::ShapedPiece x = shaper.shape(run.style, run.size > 0 ? run.size : input.base_size, "x");
            size = run.size > 0 ? run.size : input.base_size;
            // The run's shift is applied as item_metrics does with an item's rise, so a line of
            // blanks is as high as if it held text in that style.
            ascent = x.ascent + run.shift;
            descent = x.descent - run.shift;
        }
        // Still no size, as with no runs at all: the base size is split 80 to 20, so 16 gives 12.8
        // above and 3.2 below the baseline. `size` stays 0, which line_height reads as the base
        // size.
        if (!(size > 0)) {
            ascent = 0.8f * input.base_size;
            descent = 0.2f * input.base_size;
        }
        line.height = line_height(input, size, ascent, descent);
        line.top = top;
        // The spare height is shared equally above and below. Height 28 with ascent 12 and descent
        // 4 puts the baseline 6 + 12 = 18 below the top; an exact height of 10 gives -3 + 12 = 9,
        // the text overhanging both edges alike.
        line.baseline = top + (line.height - ascent - descent) / 2 + ascent;

        line.x = first ? indent : 0;
        const float room = first ? first_room : w;
        const float free = std::max(room - line.natural_width, 0.0f);
        // Sets x and extra_per_blank as if the line ran from the left; the mirroring after the
        // switch reads both, so it has to stay behind it.
        switch (input.alignment) {
        case ParagraphAlignment::Center: line.x += free / 2; break;
        case ParagraphAlignment::Right: line.x += free; break;
        case ParagraphAlignment::Justify:
        case ParagraphAlignment::Distribute: {
            // Only the blanks after the last tab widen, never on a closing line.
            const LineSpaces spaces = count_line_spaces(line.items);
            // A free 12 px over three blanks widens each by 4. A line without blanks to widen
            // stays at its start, which also avoids dividing by zero.
            if (spaces.spaces > 0 && !line.closing) line.extra_per_blank = free / static_cast<float>(spaces.spaces);
            break;
        }
        case ParagraphAlignment::Left: break;
        }
        // A right-to-left line was placed from the start edge: mirrored.
        if (input.right_to_left)
            line.x = w - line.x - painted_width(line.items, line.visual, line.stretch_start, line.extra_per_blank);
        top += line.height;
        out.lines.push_back(std::move(line));
    }
    // Done once after the loop, since one cursor runs through all lines in order.
    out.item_starts = item_starts(input.runs, out.lines);
    out.height = top;
    return out;
}

// Gives a character index into the runs' text, not a positions entry; index_at does that second
// step.
std::size_t page_text_line_hit(const PageTextInput& input, const PageTextLayout& layout, QPointF point) {
    if (layout.lines.empty()) return 0;
    const float x = static_cast<float>(point.x());
    // A point above the text counts as on the first line; one below it keeps the last line, the
    // starting value of `index`.
    const float y = std::max(static_cast<float>(point.y()), 0.0f);
    std::size_t index = layout.lines.size() - 1;
    for (std::size_t i = 0; i < layout.lines.size(); ++i)
        if (layout.lines[i].top + layout.lines[i].height > y) {
            index = i;
            break;
        }
    const PageLine& line = layout.lines[index];
    const std::vector<std::size_t>& starts = layout.item_starts[index];
    if (line.items.empty()) return starts.empty() ? 0 : starts.front();
    // The line's two ends in its text: where it begins and where it ends.
    const LaidRun& last = line.items.back();
    const std::size_t line_start = starts.front();
    const std::size_t line_end = starts.back() + (last.is_tab ? 1 : character_count(last.text));
    // Left of a line is its beginning, or its end when the paragraph runs from right to left; the
    // return after the loop is the counterpart for the right side.
    if (x <= line.x) return input.right_to_left ? line_end : line_start;

    Shaper shaper(input);
    float x0 = line.x;
    for (const PageVisualPiece& piece : line.visual) {
        const LaidRun& item = line.items[piece.item];
        const bool text = !item.is_tab && !item.image;
        const std::string_view shown = piece_text(item, piece);
        // Where the piece begins among the runs' characters.
        const std::size_t start =
            starts[piece.item] + character_count(std::string_view(item.text).substr(0, piece.start));
        const std::size_t characters = item.is_tab ? 1 : character_count(shown);
        // The same stretched width the painter used. Left at the natural width, hits would drift
        // further off with each widened blank.
        const float w =
            piece.width + (text ? item_extra(line, piece.item) * static_cast<float>(blanks_in(shown)) : 0.0f);
        if (x0 + w > x) {
            const bool before_middle = x < x0 + w / 2;
            // Tabs and pictures cannot be entered: the half nearer the reading start gives the
            // position before them, the other half the one after. For a right-to-left piece the
            // halves swap.
            if (!text) return before_middle != piece.right_to_left ? start : start + characters;
            // The point taken back to the unstretched width the text was shaped at.
            const float scaled = (x - x0) * piece.width / std::max(w, 0.01f);
            if (!piece.right_to_left) {
                const kit::ShapedPiece shaped = shaper.shape(item.font, item.size, shown);
                // Past the end of the shaped text the answer is the position after the piece's
                // last character.
                if (scaled >= shaped.width) return start + characters;
            }
            return start + kit::OneLineText(shaper.font(item.font), item.size, shown, piece.right_to_left)
                               .characters_before(scaled);
        }
        x0 += w;
    }
    return input.right_to_left ? line_start : line_end;
}

// The cache sits behind a shared pointer, so copies of a PageText share one layout: measuring
// through one copy changes what the others paint and hit.
PageText::PageText(std::shared_ptr<const PageTextInput> input)
    : input_(std::move(input)), cache_(std::make_shared<std::optional<PageTextLayout>>()) {}

std::pair<float, float> PageText::measure(std::optional<float> known, std::optional<float> available) {
    const float width = known ? *known : available ? *available : kUnboundedPageText;
    const float laid_width = std::max(width, kNarrowestPageText);
    // Compared after clamping, because the layout stores its clamped width: asking for 5 and then
    // for 12 lays out once. The comparison is exact, so any other difference in width lays out
    // anew.
    if (*cache_ && (*cache_)->width == laid_width) return {laid_width, (*cache_)->height};
    *cache_ = layout_page_text(*input_, width);
    return {laid_width, (*cache_)->height};
}

void PageText::paint(QPainter& painter, QPointF origin) const {
    if (!*cache_ || (*cache_)->lines.empty()) return;
    const PageTextLayout& layout = **cache_;
    Shaper shaper(*input_);
    LinePainter line_painter{painter, *input_, shaper};
    const float ox = static_cast<float>(origin.x());
    const float oy = static_cast<float>(origin.y());
    // The label shares the first line's baseline. Its stretch start is set past its last item and
    // its extra is 0, so its blanks stay unwidened even in a justified paragraph.
    if (layout.label_line)
        line_painter.line(layout.label_line->items, layout.label_line->metrics, layout.label_line->visual,
                          ox + layout.label_x, oy + layout.lines.front().baseline, layout.label_line->items.size(), 0);
    for (const PageLine& line : layout.lines)
        line_painter.line(line.items, line.metrics, line.visual, ox + line.x, oy + line.baseline, line.stretch_start,
                          line.extra_per_blank);
}

std::optional<std::size_t> PageText::index_at(QPointF point) const {
    if (!*cache_ || !input_->selection || input_->selection->positions.empty()) return std::nullopt;
    const std::vector<std::size_t>& positions = input_->selection->positions;
    const std::size_t index = page_text_line_hit(*input_, **cache_, point);
    // The last entry stands for the end of the text, so an index beyond the list falls back to it.
    return positions[std::min(index, positions.size() - 1)];
}

bool PageText::in_active_area(QPointF point, float height) const {
    // Before the first measurement the width is 0, leaving only the margins around the left edge
    // active.
    const float width = *cache_ ? (*cache_)->width : 0.0f;
    return point.x() >= -kActiveLeft && point.x() <= width + kActiveRight && point.y() >= 0 && point.y() <= height;
}

bool PageText::select(SelectPhase phase, QPointF point, float height) const {
    if (!input_->selection || !input_->selection->callback) return false;
    // Only a drag skips this test, so a selection can go on being extended outside the element;
    // index_at then clamps the point into the lines.
    if (phase != SelectPhase::Drag && !in_active_area(point, height)) return false;
    const std::optional<std::size_t> entry = index_at(point);
    // There is no entry when nothing has been measured or the positions are empty; the callback is
    // not called then.
    if (!entry) return false;
    input_->selection->callback(phase, *entry);
    return true;
}

}  // namespace vantorel
