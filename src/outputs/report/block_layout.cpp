#include "outputs/report/block_layout.h"

#include "support/base/text_rules.h"
#include "support/base/utf8.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <unicode/uchar.h>

namespace vantorel {

namespace {

constexpr Rgb kThinGridColour = rgb(0x8A8886);
constexpr Rgb kHeaderGridColour = rgb(0x3B3A39);
constexpr float kThinGrid = 0.5f;
constexpr float kHeaderGrid = 1.5f;
constexpr char kNoBreakSpace[] = "\xC2\xA0";

std::int32_t to_twips(float points) {
    const float value = points * 20.0f;
    if (std::isnan(value)) return 0;
    if (value >= static_cast<float>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (value <= static_cast<float>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

void drop_front_byte(StyledPiece& piece) {
    piece.text.erase(0, 1);
    if (!piece.spans.empty()) {
        piece.spans.front().length -= 1;
        if (piece.spans.front().length == 0) piece.spans.erase(piece.spans.begin());
    }
}

void drop_back_byte(StyledPiece& piece) {
    piece.text.pop_back();
    if (!piece.spans.empty()) {
        piece.spans.back().length -= 1;
        if (piece.spans.back().length == 0) piece.spans.pop_back();
    }
}

StyledSpan plain_span(const RunStyle& style, std::size_t length) {
    StyledSpan span;
    span.style = style;
    span.length = length;
    return span;
}

float tallest_image(const std::vector<LaidRun>& runs) {
    float tallest = 0;
    for (const auto& run : runs)
        if (run.image) tallest = std::max(tallest, run.image->height);
    return tallest;
}

// A quarter of the colour over white.
Rgb changed_space_shade(Rgb colour) {
    const auto shade = [](std::uint8_t c) { return static_cast<std::uint8_t>(255 - (255 - c) / 4); };
    return Rgb{shade(colour.r), shade(colour.g), shade(colour.b)};
}

void push_decoration(std::vector<PageItem>& items, Decoration decoration, float x, float width, float ty, float size,
                     Rgb colour) {
    const float t = std::max(0.06f * size, 0.5f);
    auto line = [&](float y) { items.push_back(page_item::Line{x, y, x + width, y, t, colour}); };
    switch (decoration) {
    case Decoration::Underline: line(ty + 0.13f * size); break;
    case Decoration::DoubleUnderline:
        line(ty + 0.11f * size);
        line(ty + 0.24f * size);
        break;
    case Decoration::StrikeThrough: line(ty - 0.27f * size); break;
    case Decoration::None: break;
    }
}

}  // namespace

// --- Drawing one line ---

void move_page_item(PageItem& item, float dx, float dy) {
    std::visit(
        [&](auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, page_item::Line>) {
                value.x1 += dx, value.x2 += dx, value.y1 += dy, value.y2 += dy;
            } else {
                value.x += dx, value.y += dy;
            }
        },
        item);
}

void layout_styled_text(const ReportFonts& fonts, const std::vector<LaidRun>& logical_runs, BaseDirection base, float x,
                        float baseline, std::size_t first_justified, float extra,
                        const std::vector<ReportPicture>& pictures, std::vector<PageItem>& items) {
    const std::vector<DrawnRun> runs = visual_order(fonts, logical_runs, base);
    float pen = x;
    for (const DrawnRun& run : runs) {
        if (run.image && run.image->index == kChangedSpaceMark) {
            // Changed white space: its width in a light shade of the change's
            // colour, crossed or underlined as the change is.
            if (run.width > 0) {
                items.push_back(page_item::FilledShape{pen, baseline - 0.82f * run.size, run.width, 1.08f * run.size, 0,
                                                       changed_space_shade(run.colour)});
                push_decoration(items, run.decoration, pen, run.width, baseline - run.rise, run.size, run.colour);
            }
            pen += run.width;
            continue;
        }
        if (run.image) {
            // An anchored picture is drawn by its paragraph, beside the lines.
            if (run.image->index < pictures.size() && pictures[run.image->index].wrap == PictureWrap::Inline) {
                const ReportPicture& picture = pictures[run.image->index];
                std::shared_ptr<const std::vector<std::uint8_t>> bytes;
                if (picture.data)
                    bytes =
                        std::make_shared<const std::vector<std::uint8_t>>(picture.data->begin(), picture.data->end());
                items.push_back(page_item::Image{std::move(bytes), picture.length, picture.format, pen,
                                                 baseline - run.image->height, run.image->width, run.image->height,
                                                 picture.crop.left, picture.crop.top, picture.crop.right,
                                                 picture.crop.bottom});
                if (run.decoration != Decoration::None)
                    items.push_back(page_item::OutlinedShape{pen - 1, baseline - run.image->height - 1,
                                                             run.image->width + 2, run.image->height + 2, 0,
                                                             run.colour});
            }
            pen += run.width;
            continue;
        }
        const float e = run.source >= first_justified ? extra : 0.0f;
        const std::size_t blanks = static_cast<std::size_t>(std::count(run.text.begin(), run.text.end(), ' '));
        const float drawn_width = run.width + e * static_cast<float>(blanks);
        if (run.highlight)
            items.push_back(page_item::FilledShape{pen, baseline - 0.82f * run.size, drawn_width, 1.08f * run.size, 0,
                                                   *run.highlight});
        if (run.frame)
            items.push_back(page_item::OutlinedShape{pen - 0.5f, baseline - 0.86f * run.size, drawn_width + 1,
                                                     1.16f * run.size, 1.5f, *run.frame});
        const float ty = baseline - run.rise;
        const LayoutStyle& style = run;
        if (e > 0 && blanks > 0) {
            const float space = text_width(fonts, style, " ");
            float position = pen;
            std::size_t from = 0;
            bool first = true;
            while (true) {
                const std::size_t blank = run.text.find(' ', from);
                const std::string part =
                    run.text.substr(from, blank == std::string::npos ? std::string::npos : blank - from);
                if (!first) position += space + e;
                first = false;
                if (!part.empty()) {
                    items.push_back(page_item::Text{part, position, ty, run.size, run.font, run.colour});
                    position += text_width(fonts, style, part, TextOrder::Drawn);
                }
                if (blank == std::string::npos) break;
                from = blank + 1;
            }
        } else if (run.is_tab && run.leader) {
            std::string leader;
            append_utf8(leader, *run.leader);
            const float lw = text_width(fonts, style, leader);
            if (lw > 0) {
                const float n = std::max(std::floor((drawn_width - 0.5f * lw) / lw), 0.0f);
                if (n > 0) {
                    std::string dots;
                    for (int k = 0; k < static_cast<int>(n); ++k) dots += leader;
                    items.push_back(
                        page_item::Text{dots, pen + drawn_width - lw * n, ty, run.size, run.font, run.colour});
                }
            }
        } else if (!run.is_tab) {
            bool visible = false;
            for (std::size_t pos = 0; pos < run.text.size() && !visible;) {
                const auto [c, length] = utf8_next(run.text, pos);
                pos += length;
                visible = !is_unicode_white_space(c) && !is_default_ignorable(c);
            }
            if (visible) items.push_back(page_item::Text{run.text, pen, ty, run.size, run.font, run.colour});
        }
        push_decoration(items, run.decoration, pen, drawn_width, ty, run.size, run.colour);
        pen += drawn_width;
    }
}

LayoutTabs tab_stops(const std::vector<TabStop>& tabs, std::int32_t default_tab, bool hanging, float indent_left) {
    return paragraph_tab_stops(tabs, default_tab, hanging, indent_left, pt);
}

// --- Paragraphs ---

namespace {

// Measures in points, unless said otherwise.
constexpr std::uint16_t kSmallestFontSize = 2;  // half-points: the paragraph's size is at least 1 point
constexpr float kPointsPerHalfPoint = 0.5f;
constexpr float kNarrowestLine = 12.0f;  // no line is laid out narrower
constexpr float kAutoSpacing = 14.0f;    // before or after a paragraph with automatic spacing
constexpr float kLabelGap = 0.3f;        // ems: the least gap between a label and the text
constexpr float kUnlimitedWidth = std::numeric_limits<float>::max() / 4;  // a label is never wrapped
constexpr std::int32_t kSmallestAutoLine = 2;                             // a smaller automatic w:line counts as 1
constexpr float kAutoLineUnits = 240.0f;                                  // an automatic w:line counts 240ths of a line
constexpr float kSmallestLineHeight = 1.0f;
constexpr float kDescent = 0.24f;           // ems from the baseline down to the bottom of the line
constexpr float kPictureHeadroom = 0.1f;    // ems above the tallest picture of a line
constexpr float kGridRowTolerance = 0.01f;  // rows of a line grid a line may pass without taking another

// What every line of a paragraph is measured against.
struct ParagraphMeasures {
    float font_size = 0;       // the size carrying most of the text
    float line_factor = 0;     // a single line's height over the font size
    float line_pitch = 0;      // the line grid the lines snap to; 0 for none
    float indent_left = 0;     // where every line but the first starts
    float text_width = 0;      // of every line but the first
    float hanging_indent = 0;  // how far the first line starts left of the others (negative: right)
    bool hanging = false;      // the first line starts left of the others
};

// The first Chinese or Japanese character of the paragraph (of East Asian
// wide or full width, no blank), if it has one.
std::optional<char32_t> first_wide_character(const DisplayParagraph& paragraph) {
    for (const DisplayRun& run : paragraph.runs) {
        for (std::size_t pos = 0; pos < run.text.size();) {
            const auto [c, length] = utf8_next(run.text, pos);
            pos += length;
            if (is_unicode_white_space(c)) continue;
            const auto width = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_EAST_ASIAN_WIDTH);
            if (width == U_EA_WIDE || width == U_EA_FULLWIDTH) return c;
        }
    }
    return std::nullopt;
}

// A single line's height over the font size. Without leading, the face's
// own ascent and descent. Chinese or Japanese text is drawn in the face that
// has its characters, mostly another than the paragraph's family (an East
// Asian family this system lacks), and a line holding it is at least as tall
// as that face's line, as LibreOffice lays it out.
float paragraph_line_factor(const DocumentFonts& document, const ReportFonts& fonts,
                            const DisplayParagraph& paragraph) {
    const std::string family = dominant_font(paragraph);
    float factor = line_height_factor(font_for_family(document.setup, family).family);
    const bool no_leading = document.setup.no_leading;
    const auto face = document.faces.find(FaceKey{family, false, false});
    if (face == document.faces.end() || face->second >= fonts.faces.size()) return factor;
    if (no_leading)
        if (const float own = face_line_height(fonts.faces[face->second], true); own > 0) factor = own;
    if (const std::optional<char32_t> wide = first_wide_character(paragraph)) {
        const DrawnGlyph drawn = drawn_glyph(fonts, face->second, *wide);
        if (drawn.face && drawn.glyph.glyph != 0) factor = std::max(factor, face_line_height(*drawn.face, no_leading));
    }
    return factor;
}

// The pitch of the line grid of the document's sections, in points: that of
// the last section, the body's own.
float grid_pitch(const DocumentFonts& document, const DisplayParagraph& paragraph) {
    if (!paragraph.format.snap_to_grid || document.setup.sections.empty()) return 0;
    return pt(document.setup.sections.back().line_pitch);
}

ParagraphMeasures paragraph_measures(const DocumentFonts& document, const ReportFonts& fonts,
                                     const DisplayParagraph& paragraph, float width) {
    const ParagraphFormat& format = paragraph.format;
    ParagraphMeasures measures;
    measures.font_size = static_cast<float>(std::max<std::uint16_t>(dominant_font_size(paragraph), kSmallestFontSize)) *
                         kPointsPerHalfPoint;
    measures.line_factor = paragraph_line_factor(document, fonts, paragraph);
    measures.line_pitch = grid_pitch(document, paragraph);
    measures.indent_left = pt(format.indent_left);
    measures.text_width = std::max(width - measures.indent_left - pt(format.indent_right), kNarrowestLine);
    measures.hanging_indent = -pt(format.first_line);
    measures.hanging = format.first_line < 0;
    return measures;
}

// The text of a piece; `origin` is where its byte 0 stands in the
// paragraph's display text (negative once a label is put in front).
struct PieceText {
    StyledPiece text;
    std::ptrdiff_t origin = 0;
};

// An empty text shows as a no-break space in the mark's style, so that it
// still makes a line.
void fill_empty_text(StyledPiece& text, const RunStyle& mark_style) {
    if (!text.text.empty()) return;
    text.text = kNoBreakSpace;
    text.spans = {plain_span(mark_style, text.text.size())};
}

// Whether the paragraph's text ends in a line break: Word then draws an
// empty last line, which a page or column break at the end does not make.
bool ends_in_line_break(const DisplayParagraph& paragraph) {
    std::size_t size = 0;
    for (const DisplayRun& run : paragraph.runs) size += run.text.size();
    for (auto mark = paragraph.breaks.rbegin(); mark != paragraph.breaks.rend(); ++mark) {
        if (mark->kind == BreakKind::RenderedPage) continue;
        return mark->kind == BreakKind::Line && mark->offset + 1 == size;
    }
    return false;
}

// The piece's bytes without the line feeds that cut it from its neighbours:
// one at its start (unless it starts the paragraph) and one at its end
// (unless it is all there is, or the line break that ends the paragraph).
PieceText cut_piece_text(const StyledText& runs, const ParagraphPiece& piece, const DisplayParagraph& paragraph) {
    PieceText cut{runs_in_range(runs, piece.start, piece.end),
                  static_cast<std::ptrdiff_t>(std::min(piece.start, runs.text.size()))};
    if (piece.start > 0 && !cut.text.text.empty() && cut.text.text.front() == '\n') {
        drop_front_byte(cut.text);
        cut.origin += 1;
    }
    const bool ends_paragraph = piece.end >= runs.text.size() && ends_in_line_break(paragraph);
    if (cut.text.text.size() > 1 && cut.text.text.back() == '\n' && !ends_paragraph) drop_back_byte(cut.text);
    fill_empty_text(cut.text, paragraph.mark_style);
    return cut;
}

// On the first piece: a list label that ends in a tab under a hanging indent
// is laid out apart; any other list label is put in front of the text. A
// paragraph without one under a hanging indent takes a short text before its
// first tab, when it fits in the indent, as its label (hand-made numbering).
std::optional<StyledPiece> take_label(const DisplayParagraph& paragraph, const ParagraphMeasures& measures,
                                      PieceText& piece) {
    StyledPiece& text = piece.text;
    if (const std::optional<ListLabel>& label = paragraph.list_label) {
        if (measures.hanging && label->suffix == LevelSuffix::Tab)
            return StyledPiece{label->text, {plain_span(label->style, label->text.size())}};
        std::string prefix = label->text;
        if (label->suffix == LevelSuffix::Tab) prefix += "\t";
        if (label->suffix == LevelSuffix::Space) prefix += " ";
        prepend_run_text(text.text, text.spans, prefix, label->style);
        piece.origin -= static_cast<std::ptrdiff_t>(prefix.size());
        return std::nullopt;
    }
    if (!measures.hanging) return std::nullopt;
    const std::size_t tab = text.text.find('\t');
    if (tab == std::string::npos || tab == 0 ||
        !short_text_fits(std::string_view(text.text).substr(0, tab), measures.font_size, measures.hanging_indent))
        return std::nullopt;
    const StyledText whole{std::nullopt, text.text, text.spans, {}, {}};
    StyledPiece before = runs_in_range(whole, 0, tab);
    text = runs_in_range(whole, tab + 1, whole.text.size());
    piece.origin += static_cast<std::ptrdiff_t>(tab + 1);
    fill_empty_text(text, paragraph.mark_style);
    return before;
}

// The piece's runs in the report's fonts, with the pictures they show.
std::vector<StyledRun> style_piece_runs(const DocumentFonts& document, const ReportFonts& fonts, const StyledText& runs,
                                        const PieceText& piece, float max_picture_width,
                                        std::vector<ReportPicture>& pictures) {
    const PictureLookup lookup = [&](std::size_t position) -> const ImageRef* {
        const std::ptrdiff_t at = piece.origin + static_cast<std::ptrdiff_t>(position);
        for (const auto& picture : runs.pictures)
            if (static_cast<std::ptrdiff_t>(picture.position) == at) return &picture.picture;
        return nullptr;
    };
    return style_layout_runs(document, fonts, piece.text.text, piece.text.spans, lookup, pictures, max_picture_width);
}

// A label laid out apart: its first line at an unlimited width.
ReportLine lay_out_label(const DocumentFonts& document, const ReportFonts& fonts, const StyledPiece& label,
                         float max_picture_width) {
    std::vector<ReportPicture> unused;
    const auto runs = style_layout_runs(document, fonts, label.text, label.spans, nullptr, unused, max_picture_width);
    const LineWidths unlimited{kUnlimitedWidth, kUnlimitedWidth, 0, 0};
    const auto lines = collect_laid_lines(layout_lines(fonts, runs, unlimited));
    return lines.empty() ? ReportLine{} : lines.front();
}

// Where the piece's first line starts and how wide it is (every later line
// starts at the left indent and is the text width wide), and the label
// drawn beside it.
struct FirstLine {
    float x = 0;
    float width = 0;
    std::optional<ReportLine> label;
    float label_x = 0;
};

FirstLine place_first_line(const ParagraphFormat& format, const ParagraphMeasures& measures, bool first_piece,
                           std::optional<ReportLine> label) {
    const float indent = measures.indent_left;
    FirstLine first{indent, measures.text_width, std::move(label), 0};
    if (first.label) {
        first.label_x = std::max(indent - measures.hanging_indent, 0.0f);
        first.x = std::max(indent, first.label_x + first.label->width + kLabelGap * measures.font_size);
        first.width = std::max(indent - first.x + measures.text_width, kNarrowestLine);
    } else if (measures.hanging) {
        if (first_piece) {
            first.x = std::max(indent - measures.hanging_indent, 0.0f);
            first.width = measures.text_width + indent - first.x;
        }
    } else if (format.first_line > 0 && first_piece) {
        first.x = indent + pt(format.first_line);
        first.width = std::max(measures.text_width - pt(format.first_line), kNarrowestLine);
    }
    return first;
}

float space_before(const ParagraphFormat& format, const ParagraphPiece& piece) {
    if (!piece.first || piece.join_previous) return 0;
    return format.before_autospacing ? kAutoSpacing : pt(std::max(format.space_before, 0));
}

float space_after(const ParagraphFormat& format, const ParagraphPiece& piece) {
    if (piece.join_next) return 0;
    return format.after_autospacing ? kAutoSpacing : pt(std::max(format.space_after, 0));
}

// A line's height on a line grid: as many rows as its single height needs,
// and what a larger automatic spacing adds to that height, whatever the line
// rule (LibreOffice lays a snapped line out so; its exact and least heights
// give way to the grid).
float grid_line_height(const ParagraphFormat& format, const ReportLine& line, float line_factor, float size,
                       float pitch) {
    const float single =
        std::max({line_factor * size, tallest_image(line.runs) + kDescent * size + kPictureHeadroom * size,
                  kSmallestLineHeight});
    const float rows = std::max(std::ceil(single / pitch - kGridRowTolerance), 1.0f);
    float height = rows * pitch;
    if (format.line_rule == LineRule::Auto && format.line > static_cast<std::int32_t>(kAutoLineUnits))
        height += single * (static_cast<float>(format.line) / kAutoLineUnits - 1);
    return height;
}

// A line's height by the paragraph's line rule, where `size` is the line's
// font size; only an exact height keeps a tall picture from growing it.
float line_height(const ParagraphFormat& format, const ReportLine& line, float line_factor, float size, float pitch) {
    if (pitch > 0) return grid_line_height(format, line, line_factor, size, pitch);
    const float value = static_cast<float>(format.line);
    float height = 0;
    switch (format.line_rule) {
    case LineRule::Auto:
        height = line_factor * size * (format.line >= kSmallestAutoLine ? value : 1.0f) / kAutoLineUnits;
        break;
    case LineRule::Exact: height = pt(format.line); break;
    case LineRule::AtLeast: height = std::max(pt(format.line), line_factor * size); break;
    }
    height = std::max(height, kSmallestLineHeight);
    if (format.line_rule != LineRule::Exact)
        height = std::max(height, tallest_image(line.runs) + kDescent * size + kPictureHeadroom * size);
    return height;
}

// Where a line is drawn within its room by the paragraph's alignment, and
// the widening of its blanks when it is justified.
struct AlignedLine {
    float x = 0;
    std::size_t first_justified = 0;  // widening applies from this run on
    float extra = 0;                  // per blank
    float width = 0;                  // as drawn, widened blanks included
};

AlignedLine align_line(ParagraphAlignment alignment, const ReportLine& line, float x, float room) {
    const float free = std::max(room - line.width, 0.0f);
    AlignedLine aligned{x, line.runs.size(), 0, line.width};
    switch (alignment) {
    case ParagraphAlignment::Center: aligned.x += free * 0.5f; break;
    case ParagraphAlignment::Right: aligned.x += free; break;
    case ParagraphAlignment::Justify:
    case ParagraphAlignment::Distribute: {
        // Blanks after the last tab widen, except on a line that ends the
        // paragraph or a forced break.
        const LineSpaces spaces = count_line_spaces(line);
        if (spaces.spaces > 0 && !line.ends_with_break) {
            aligned.first_justified = spaces.first_run;
            aligned.extra = free / static_cast<float>(spaces.spaces);
            aligned.width += free;
        }
        break;
    }
    case ParagraphAlignment::Left: break;
    }
    return aligned;
}

}  // namespace

// What a paragraph's anchored pictures take of its room: the width those
// beside the text take from its lines (on the left when none stands at the
// right), the height they reach down to, and the height of those standing
// above the text.
struct AnchoredPictures {
    float beside_width = 0;
    bool beside_left = false;
    float beside_height = 0;
    float above = 0;
};

// The gap between a picture and the text wrapped round it.
constexpr float kWrapGap = 9;

AnchoredPictures anchored_pictures(const std::vector<ReportPicture>& pictures, float text_width) {
    AnchoredPictures taken;
    bool right = false;
    for (const ReportPicture& picture : pictures) {
        if (picture.wrap == PictureWrap::Beside) {
            taken.beside_width += picture.width + kWrapGap;
            taken.beside_height = std::max(taken.beside_height, picture.height);
            right = right || picture.at_right;
        } else if (picture.wrap == PictureWrap::AboveAndBelow) {
            taken.above += picture.height + kWrapGap;
        }
    }
    // Text always keeps half the width beside pictures.
    taken.beside_width = std::min(taken.beside_width, text_width / 2);
    taken.beside_left = taken.beside_width > 0 && !right;
    return taken;
}

// Draws the paragraph's anchored pictures of one kind on the band, from its
// top: beside the text at its side, above it at the left, one after another.
void draw_anchored(const std::vector<ReportPicture>& pictures, PictureWrap wrap, float left, float width,
                   std::vector<PageItem>& items) {
    float x = left;
    float right = left + width;
    float y = 0;
    for (const ReportPicture& picture : pictures) {
        if (picture.wrap != wrap) continue;
        std::shared_ptr<const std::vector<std::uint8_t>> bytes;
        if (picture.data)
            bytes = std::make_shared<const std::vector<std::uint8_t>>(picture.data->begin(), picture.data->end());
        float at = x;
        if (wrap == PictureWrap::Beside && picture.at_right) {
            right -= picture.width;
            at = right;
            right -= kWrapGap;
        } else if (wrap == PictureWrap::Beside) {
            x += picture.width + kWrapGap;
        }
        items.push_back(page_item::Image{std::move(bytes), picture.length, picture.format, at, y, picture.width,
                                         picture.height, picture.crop.left, picture.crop.top, picture.crop.right,
                                         picture.crop.bottom});
        if (wrap == PictureWrap::AboveAndBelow) y += picture.height + kWrapGap;
    }
}

ParagraphBands lay_out_paragraph(const DocumentFonts& document, const ReportFonts& fonts,
                                 const DisplayParagraph& paragraph, const StyledText& runs, const ParagraphPiece& piece,
                                 float width) {
    const ParagraphFormat& format = paragraph.format;
    const ParagraphMeasures measures = paragraph_measures(document, fonts, paragraph, width);
    PieceText text = cut_piece_text(runs, piece, paragraph);
    const std::optional<StyledPiece> label = piece.first ? take_label(paragraph, measures, text) : std::nullopt;

    std::vector<ReportPicture> pictures;
    const std::vector<StyledRun> styled = style_piece_runs(document, fonts, runs, text, measures.text_width, pictures);
    const AnchoredPictures anchored = anchored_pictures(pictures, measures.text_width);
    FirstLine first = place_first_line(
        format, measures, piece.first,
        label ? std::optional(lay_out_label(document, fonts, *label, measures.text_width)) : std::nullopt);
    const LayoutTabs stops =
        tab_stops(format.tab_stops, document.setup.default_tab_stop, measures.hanging, measures.indent_left);
    // The lines beside anchored pictures run in what the pictures leave of
    // the width, as many as reach down their height at the paragraph's line
    // height; the lines below take the whole width again.
    const float text_width = measures.text_width;
    std::size_t narrowed = 0;
    if (anchored.beside_width > 0) {
        const float line = std::max(
            line_height(format, ReportLine{}, measures.line_factor, measures.font_size, measures.line_pitch), 1.0f);
        narrowed = static_cast<std::size_t>(std::ceil(anchored.beside_height / line));
    }
    const LineWidths widths{first.width, text_width, first.x - measures.indent_left,
                            0,           narrowed,   anchored.beside_width};
    const auto lines = collect_laid_lines(layout_lines(fonts, styled, widths, stops));

    // A right-to-left paragraph is laid out from its start edge, the right
    // one: its lines, label and indents are those of a left-to-right one
    // mirrored within the width (Word's left indent and left alignment are
    // the start's there), its words ordered right to left.
    const BaseDirection direction = format.bidi ? BaseDirection::RightToLeft : BaseDirection::LeftToRight;
    const auto placed = [&](float start, float drawn_width) {
        return format.bidi ? width - start - drawn_width : start;
    };

    ParagraphBands result;
    result.space_before = space_before(format, piece);
    result.space_after = space_after(format, piece);
    if (anchored.above > 0) {
        Band above;
        above.height = anchored.above;
        draw_anchored(pictures, PictureWrap::AboveAndBelow, measures.indent_left, measures.text_width, above.items);
        result.lines.push_back(std::move(above));
        result.pictures_above = 1;
    }
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const ReportLine& line = lines[index];
        const bool on_first_line = index == 0;
        const float size = line.size > 0 ? line.size : measures.font_size;
        Band band;
        band.height = line_height(format, line, measures.line_factor, size, measures.line_pitch);
        const float baseline = band.height - kDescent * size;
        // A frame sized to its text stands at its side of the width.
        const bool beside = index < narrowed;
        const float shift = beside && anchored.beside_left ? anchored.beside_width : 0;
        const float narrowing = beside ? anchored.beside_width : 0;
        const AlignedLine aligned = align_line(format.frame.value_or(format.alignment), line,
                                               (on_first_line ? first.x : measures.indent_left) + shift,
                                               (on_first_line ? first.width : text_width) - narrowing);
        layout_styled_text(fonts, line.runs, direction, placed(aligned.x, aligned.width), baseline,
                           aligned.first_justified, aligned.extra, pictures, band.items);
        if (on_first_line && first.label)
            layout_styled_text(fonts, first.label->runs, direction, placed(first.label_x, first.label->width), baseline,
                               first.label->runs.size(), 0, {}, band.items);
        if (on_first_line) {
            draw_anchored(pictures, PictureWrap::Beside, measures.indent_left, measures.text_width, band.items);
            draw_anchored(pictures, PictureWrap::Over, measures.indent_left, measures.text_width, band.items);
        }
        result.lines.push_back(std::move(band));
    }
    // What follows the paragraph starts below the pictures beside it, or
    // below its space after where that reaches further.
    float height = result.space_after;
    for (const Band& band : result.lines) height += band.height;
    if (anchored.beside_height > height + 0.5f && !result.lines.empty())
        result.lines.push_back(Band{anchored.beside_height - height, {}});
    return result;
}

// --- Tables ---

Band lay_out_table(const DocumentFonts& document, const ReportFonts& fonts, const DisplayRow& row, std::int32_t width,
                   bool is_last_row) {
    const CellMargins& m = row.cell_margins;
    const std::int32_t available =
        static_cast<std::int32_t>(std::max<std::int64_t>(std::int64_t{width} - std::max(row.indent, 0), 0));
    const std::vector<std::int32_t> widths = table_cell_widths(row, available);
    const std::size_t cells = std::min(widths.size(), row.cells.size());
    const float mt = pt(std::max(m.top, 0));
    const float mb = pt(std::max(m.bottom, 0));
    const float ml = pt(std::max(m.left, 0));

    std::vector<Band> contents(cells);
    float c = 0;
    for (std::size_t i = 0; i < cells; ++i) {
        const DisplayCell& cell = row.cells[i];
        if (cell.vertical_merge != VerticalMerge::Continue) {
            const float cw = std::max((static_cast<float>(widths[i]) - m.right - m.left) / 20.0f, 6.0f);
            for (Band& band : lay_out_blocks(document, fonts, cell.blocks, cw)) {
                for (PageItem& item : band.items) {
                    move_page_item(item, 0, contents[i].height);
                    contents[i].items.push_back(std::move(item));
                }
                contents[i].height += band.height;
            }
        }
        c = std::max(c, contents[i].height + mt + mb);
    }
    float height = c;
    if (row.height) {
        const float rh = pt(row.height->value);
        height = row.height->exact ? rh : std::max(c, rh);
    }
    height = std::max(height, 6.0f);

    auto fill_of = [](RevisionMark mark) -> std::optional<Rgb> {
        switch (mark) {
        case RevisionMark::Inserted: return rgb(0xECF1FC);
        case RevisionMark::Deleted: return rgb(0xFCEDEC);
        case RevisionMark::MovedFrom:
        case RevisionMark::MovedTo: return rgb(0xECF6EC);
        case RevisionMark::None: break;
        }
        return std::nullopt;
    };

    Band band;
    band.height = height;
    // A right-to-left table stands at the right, its first cell rightmost and
    // its indent measured from the right.
    float x = row.right_to_left ? pt(width) - pt(row.indent) : pt(row.indent);
    for (std::size_t i = 0; i < cells; ++i) {
        const DisplayCell& cell = row.cells[i];
        const float w = pt(widths[i]);
        if (row.right_to_left) x -= w;
        std::optional<Rgb> fill = row.mark != RevisionMark::None ? fill_of(row.mark) : fill_of(cell.mark);
        if (!fill && cell.shading && *cell.shading != 0xFFFFFF) fill = rgb(*cell.shading);
        if (fill) band.items.push_back(page_item::FilledShape{x, 0, w, height, 0, *fill});
        for (PageItem item : contents[i].items) {
            move_page_item(item, x + ml, mt);
            band.items.push_back(std::move(item));
        }
        band.items.push_back(page_item::Line{x, 0, x, height, kThinGrid, kThinGridColour});
        band.items.push_back(page_item::Line{x + w, 0, x + w, height, kThinGrid, kThinGridColour});
        if (cell.vertical_merge != VerticalMerge::Continue)
            band.items.push_back(page_item::Line{x, 0, x + w, 0, kThinGrid, kThinGridColour});
        if (row.header) {
            band.items.push_back(page_item::Line{x, height, x + w, height, kHeaderGrid, kHeaderGridColour});
        } else if (is_last_row) {
            band.items.push_back(page_item::Line{x, height, x + w, height, kThinGrid, kThinGridColour});
        }
        if (!row.right_to_left) x += w;
    }
    return band;
}

namespace {

// The stretch [top, bottom) of a band that an item's ink takes; none for
// what may be cut anywhere (rules, fills, link areas).
std::optional<std::pair<float, float>> ink_extent(const PageItem& item) {
    if (const auto* text = std::get_if<page_item::Text>(&item))
        // Capitals and descenders, short of the line gap, so that the lines of
        // neighbouring cells, offset from each other, do not chain together.
        return std::pair{text->y - text->size * 0.75f, text->y + text->size * 0.2f};
    if (const auto* image = std::get_if<page_item::Image>(&item)) return std::pair{image->y, image->y + image->height};
    if (const auto* mark = std::get_if<page_item::CheckMark>(&item)) return std::pair{mark->y, mark->y + mark->size};
    if (const auto* icon = std::get_if<page_item::Icon>(&item)) return std::pair{icon->y, icon->y + icon->size};
    return std::nullopt;
}

// A shape's part in [from, to), moved up by `from`; none when it has none there.
template <typename Shape>
std::optional<Shape> clipped_shape(Shape shape, float from, float to) {
    const float top = std::max(shape.y, from);
    const float bottom = std::min(shape.y + shape.height, to);
    if (bottom <= top) return std::nullopt;
    shape.y = top - from;
    shape.height = bottom - top;
    return shape;
}

// The item's part in [from, to) of the band, moved up by `from`.
std::optional<PageItem> clipped_item(const PageItem& item, float from, float to) {
    if (const auto extent = ink_extent(item)) {
        if (extent->first < from - 0.01f || extent->first >= to) return std::nullopt;
        PageItem moved = item;
        move_page_item(moved, 0, -from);
        return moved;
    }
    if (const auto* line = std::get_if<page_item::Line>(&item)) {
        const float top = std::min(line->y1, line->y2);
        const float bottom = std::max(line->y1, line->y2);
        if (top == bottom) {
            // A rule on the cut belongs to the part above it.
            if (top > to || (from > 0 && top <= from)) return std::nullopt;
            page_item::Line moved = *line;
            moved.y1 = moved.y2 = top - from;
            return moved;
        }
        if (bottom <= from || top >= to) return std::nullopt;
        page_item::Line moved = *line;
        moved.y1 = std::max(top, from) - from;
        moved.y2 = std::min(bottom, to) - from;
        return moved;
    }
    if (const auto* fill = std::get_if<page_item::FilledShape>(&item)) return clipped_shape(*fill, from, to);
    if (const auto* outline = std::get_if<page_item::OutlinedShape>(&item)) return clipped_shape(*outline, from, to);
    if (const auto* area = std::get_if<page_item::LinkArea>(&item)) {
        if (area->y < from || area->y >= to) return std::nullopt;
        PageItem moved = item;
        move_page_item(moved, 0, -from);
        return moved;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::pair<Band, Band>> split_band(const Band& band, float room) {
    float cut = std::min(room, band.height);
    // Moved up past every line of ink the cut would go through.
    for (bool moved = true; moved && cut > 0;) {
        moved = false;
        for (const PageItem& item : band.items) {
            if (const auto extent = ink_extent(item); extent && extent->first < cut && extent->second > cut) {
                cut = extent->first;
                moved = true;
            }
        }
    }
    if (cut < 1 || cut >= band.height) return std::nullopt;
    std::pair<Band, Band> parts{Band{cut, {}}, Band{band.height - cut, {}}};
    float left = std::numeric_limits<float>::max();
    float right = std::numeric_limits<float>::lowest();
    for (const PageItem& item : band.items) {
        if (const auto* line = std::get_if<page_item::Line>(&item); line && line->x1 == line->x2) {
            left = std::min(left, line->x1);
            right = std::max(right, line->x1);
        }
        if (auto above = clipped_item(item, 0, cut)) parts.first.items.push_back(std::move(*above));
        if (auto below = clipped_item(item, cut, band.height)) parts.second.items.push_back(std::move(*below));
    }
    // The cells' rules close where the row parts and open again on the next page.
    if (left < right) {
        parts.first.items.push_back(page_item::Line{left, cut, right, cut, kThinGrid, kThinGridColour});
        parts.second.items.push_back(page_item::Line{left, 0, right, 0, kThinGrid, kThinGridColour});
    }
    return parts;
}

// --- Blocks ---

Band out_of_flow(ParagraphBands laid) {
    Band frame;
    float y = 0;
    for (Band& line : laid.lines) {
        for (PageItem& item : line.items) {
            move_page_item(item, 0, y);
            frame.items.push_back(std::move(item));
        }
        y += line.height;
    }
    return frame;
}

std::vector<Band> lay_out_blocks(const DocumentFonts& document, const ReportFonts& fonts,
                                 const std::vector<DisplayBlock>& blocks, float width) {
    std::vector<Band> bands;
    float above = 0;  // the space after the paragraph just before
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (const DisplayTable* table = blocks[i].table()) {
            above = 0;
            for (std::size_t r = 0; r < table->rows.size(); ++r)
                bands.push_back(
                    lay_out_table(document, fonts, table->rows[r], to_twips(width), r + 1 == table->rows.size()));
            continue;
        }
        const DisplayParagraph& paragraph = *blocks[i].paragraph();
        const DisplayParagraph* previous = i > 0 ? blocks[i - 1].paragraph() : nullptr;
        const DisplayParagraph* next = i + 1 < blocks.size() ? blocks[i + 1].paragraph() : nullptr;
        const ContextualSpacing joined = same_paragraph_style(paragraph, previous, next);
        const StyledText runs = layout_paragraph_runs(paragraph, "\t", true);
        const ParagraphPiece whole{0, runs.text.size(), true, joined.join_previous, joined.join_next};
        ParagraphBands laid = lay_out_paragraph(document, fonts, paragraph, runs, whole, width);
        if (paragraph.format.frame) {
            bands.push_back(out_of_flow(std::move(laid)));
            continue;
        }
        // Between two paragraphs the larger of the two spaces, not their sum.
        bands.push_back(Band{std::max(laid.space_before - above, 0.0f), {}});
        for (Band& band : laid.lines) bands.push_back(std::move(band));
        bands.push_back(Band{laid.space_after, {}});
        if (!document.setup.paragraph_spaces_added) above = laid.space_after;
    }
    return bands;
}

}  // namespace vantorel
