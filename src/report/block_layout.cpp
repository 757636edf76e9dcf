/*
 * Turns preview paragraphs and tables into bands, strips of a given height with the page items
 * drawn in them, measured in points with y growing downwards from the top of the band.
 * lay_out_blocks walks the blocks, calling lay_out_paragraph for text and lay_out_table for each
 * table row, and a row lays out its cells through lay_out_blocks again. Items are placed relative
 * to their own band first and shifted with move_page_item when a cell stacks them. Document
 * measures are twips, 20 to a point.
 */
#include "report/block_layout.h"

#include "base/utf8.h"

#include <algorithm>
#include <cmath>
#include <limits>


namespace vantorel {

namespace {

constexpr Rgb kThinGridColour = rgb(0x8A8886);
constexpr Rgb kHeaderGridColour = rgb(0x3B3A39);
constexpr float kThinGrid = 0.5f;
constexpr float kHeaderGrid = 1.5f;
// U+00A0 as its two UTF-8 bytes. It replaces empty paragraph text, so that styling and line layout
// have a character to work on.
constexpr char kNoBreakSpace[] = "\xC2\xA0";

// Twips to points with the float division the layout uses throughout.
float pt(std::int32_t twips) { return static_cast<float>(twips) / 20.0f; }

// Cuts off towards zero, so 12.34 points give 246 twips, and clamps at both ends, because casting
// a float outside the integer's range is undefined. The largest int32 rounds up to 2147483648 as a
// float, which is why the upper test has to be >= and not >.
std::int32_t to_twips(float points) {
    const float value = points * 20.0f;
    if (std::isnan(value)) return 0;
    if (value >= static_cast<float>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (value <= static_cast<float>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// Shortens the text and its first span together, so the span lengths still add up to the text's
// length, and removes a span that reaches zero. The first character must be one byte long; the
// caller uses this only for a line feed.
void drop_front_byte(StyledPiece& piece) {
    piece.text.erase(0, 1);
    if (!piece.spans.empty()) {
        piece.spans.front().length -= 1;
        if (piece.spans.front().length == 0) piece.spans.erase(piece.spans.begin());
    }
}

// The text must not be empty, as pop_back requires; the caller checks for more than one byte.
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

void push_decoration(std::vector<PageItem>& items, Decoration decoration, float x, float width, float ty,
                     float size, Rgb colour) {
    // The line is 6% of the font size thick but at least half a point: size 20 gives 1.2, size 8
    // gives 0.5. The offsets scale with the size too, so at size 10 an underline lies 1.3 below ty
    // and a strike-through 2.7 above it.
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
            // A line has two end points and both must move, or it would change its slope and
            // length; the other items have a single corner or origin.
            if constexpr (std::is_same_v<T, page_item::Line>) {
                value.x1 += dx, value.x2 += dx, value.y1 += dy, value.y2 += dy;
            } else {
                value.x += dx, value.y += dy;
            }
        },
        item);
}

void layout_styled_text(const ReportFonts& fonts, const std::vector<LaidRun>& runs, float x, float baseline,
                        std::size_t first_justified, float extra, const std::vector<ReportPicture>& pictures,
                        std::vector<PageItem>& items) {
    // The pen is the left edge of the current run. Each branch must move it by the run's full
    // width, even when nothing is drawn, or the runs after it would shift to the left.
    float pen = x;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const LaidRun& run = runs[i];
        if (run.image) {
            // The index refers to the pictures vector filled while the runs were styled. An index
            // outside it draws nothing, but the pen still moves on.
            if (run.image->index < pictures.size()) {
                const ReportPicture& picture = pictures[run.image->index];
                std::shared_ptr<const std::vector<std::uint8_t>> bytes;
                // Without data the pointer stays null, and the image item is still added with its
                // place and size.
                if (picture.data)
                    bytes = std::make_shared<const std::vector<std::uint8_t>>(picture.data->begin(), picture.data->end());
                items.push_back(page_item::Image{std::move(bytes), picture.length, picture.format, pen,
                                                 baseline - run.image->height, run.image->width, run.image->height});
                // A decorated picture gets an outline one point outside its edges on each side, in
                // place of a line under or through it.
                if (run.decoration != Decoration::None)
                    items.push_back(page_item::OutlinedShape{pen - 1, baseline - run.image->height - 1,
                                                             run.image->width + 2, run.image->height + 2, 0,
                                                             run.colour});
            }
            pen += run.width;
            continue;
        }
        // Runs before first_justified keep their natural width. A caller that wants no stretching
        // passes the number of runs.
        const float e = i >= first_justified ? extra : 0.0f;
        // Counts plain blanks only, so no-break spaces are not widened. A run 40 wide with three
        // blanks and 2 extra points each is drawn 46 wide, and its highlight covers all of that.
        const std::size_t blanks = static_cast<std::size_t>(std::count(run.text.begin(), run.text.end(), ' '));
        const float drawn_width = run.width + e * static_cast<float>(blanks);
        if (run.highlight)
            items.push_back(page_item::FilledShape{pen, baseline - 0.82f * run.size, drawn_width, 1.08f * run.size, 0,
                                                   *run.highlight});
        // A raised run has a positive rise and so a smaller ty. The highlight above is placed from
        // the line's baseline and does not follow the rise.
        const float ty = baseline - run.rise;
        const LayoutStyle& style = run;
        // For a stretched run each word becomes its own text item, since one item could not widen
        // its blanks. Every blank moves the position by its own width plus the extra, so two
        // blanks in a row give an empty part that draws nothing but still leaves a double gap.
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
                    position += text_width(fonts, style, part);
                }
                if (blank == std::string::npos) break;
                from = blank + 1;
            }
        } else if (run.is_tab && run.leader) {
            std::string leader;
            append_utf8(leader, *run.leader);
            const float lw = text_width(fonts, style, leader);
            if (lw > 0) {
                // Fits whole leader characters and leaves at least half of one free on the left.
                // With a gap of 50 and a character 3 wide, floor(48.5 / 3) gives 16, and the text
                // starts 2 points in so that it ends exactly at the tab's right edge.
                const float n = std::max(std::floor((drawn_width - 0.5f * lw) / lw), 0.0f);
                if (n > 0) {
                    std::string dots;
                    for (int k = 0; k < static_cast<int>(n); ++k) dots += leader;
                    items.push_back(page_item::Text{dots, pen + drawn_width - lw * n, ty, run.size, run.font,
                                                    run.colour});
                }
            }
        } else if (!run.is_tab) {
            // A run of white space alone gets no text item, but its highlight, its decoration and
            // the pen's move still apply.
            bool visible = false;
            for (std::size_t pos = 0; pos < run.text.size() && !visible;) {
                const auto [c, length] = decode_utf8(run.text, pos);
                pos += length;
                visible = !is_layout_white_space(c);
            }
            if (visible) items.push_back(page_item::Text{run.text, pen, ty, run.size, run.font, run.colour});
        }
        push_decoration(items, run.decoration, pen, drawn_width, ty, run.size, run.colour);
        pen += drawn_width;
    }
}

LayoutTabs tab_stops(const std::vector<TabStop>& tabs, std::int32_t default_tab, bool hanging) {
    LayoutTabs out;
    bool at_zero = false;
    for (const TabStop& tab : tabs) {
        // A bar tab draws a vertical line in Word and does not stop the text, so it is not a stop
        // here.
        if (tab.kind == TabKind::Bar) continue;
        LayoutTabStop stop;
        stop.leader = tab.leader;
        stop.position = pt(tab.position);
        switch (tab.kind) {
            case TabKind::Center: stop.alignment = TabAlignment::Centre; break;
            case TabKind::Right: stop.alignment = TabAlignment::Right; break;
            case TabKind::Decimal: stop.alignment = TabAlignment::Decimal; break;
            default: stop.alignment = TabAlignment::Left; break;
        }
        at_zero = at_zero || stop.position == 0;
        out.stops.push_back(stop);
    }
    // A hanging paragraph gets a left stop at 0 unless it already has a stop there. It is added
    // after the others, so the sort below is needed to put it in its place.
    if (hanging && !at_zero) out.stops.push_back(LayoutTabStop{std::nullopt, 0, TabAlignment::Left});
    std::stable_sort(out.stops.begin(), out.stops.end(),
                     [](const LayoutTabStop& a, const LayoutTabStop& b) { return a.position < b.position; });
    // A default below one twip would give no usable interval, so 720 twips, or 36 points, is used
    // instead.
    out.default_interval = pt(default_tab >= 1 ? default_tab : 720);
    return out;
}

// --- Paragraphs ---

ParagraphBands lay_out_paragraph(const DocumentFonts& document, const ReportFonts& fonts,
                                 const PreviewParagraph& paragraph, const StyledText& runs, std::size_t start,
                                 std::size_t end, bool first_piece, bool contextual_before, bool contextual_after,
                                 float width) {
    const ParagraphFormat& format = paragraph.format;
    // The size is in half-points, so 22 gives 11 points, and the floor of 2 keeps it at one point
    // or more. It serves lines that report no size of their own.
    const float s = static_cast<float>(std::max<std::uint16_t>(dominant_font_size(paragraph), 2)) * 0.5f;
    const float f = line_height_factor(font_for_family(document.setup, dominant_font(paragraph)).family);

    // The piece's text; `origin` is where its byte 0 stands in the display text.
    StyledPiece piece = runs_in_range(runs, start, end);
    // Has to follow each change at the front of the piece, because pictures are found by their
    // position in the display text. It is signed, as a label put in front can take it below zero.
    std::ptrdiff_t origin = static_cast<std::ptrdiff_t>(std::min(start, runs.text.size()));
    // A piece that starts after a line break would otherwise open with an empty line. A break at
    // the end is dropped as well, but not when it is the piece's only character, and it leaves the
    // origin alone.
    if (start > 0 && !piece.text.empty() && piece.text.front() == '\n') {
        drop_front_byte(piece);
        origin += 1;
    }
    if (piece.text.size() > 1 && piece.text.back() == '\n') drop_back_byte(piece);
    if (piece.text.empty()) {
        piece.text = kNoBreakSpace;
        piece.spans = {plain_span(paragraph.mark_style, piece.text.size())};
    }

    const float li = pt(format.indent_left);
    const float tw = std::max(width - li - pt(format.indent_right), 12.0f);
    // The depth of the hanging indent: a first line of -360 twips gives 18 points. It is negative
    // for an ordinary first-line indent.
    const float hg = -pt(format.first_line);
    const bool hanging = format.first_line < 0;

    std::optional<StyledPiece> label;  // laid out apart
    // The label is either set apart in the hanging indent or joined to the text. It is set apart
    // when a hanging paragraph's list label ends in a tab, or when short typed text stands before
    // a tab; other list labels become a prefix of the text. Later pieces of the paragraph get
    // none.
    if (first_piece) {
        if (paragraph.list_label && hanging && paragraph.list_label->suffix == LevelSuffix::Tab) {
            label = StyledPiece{paragraph.list_label->text,
                                {plain_span(paragraph.list_label->style, paragraph.list_label->text.size())}};
        } else if (paragraph.list_label) {
            std::string prefix = paragraph.list_label->text;
            if (paragraph.list_label->suffix == LevelSuffix::Tab) prefix += "\t";
            if (paragraph.list_label->suffix == LevelSuffix::Space) prefix += " ";
            prepend_run_text(piece.text, piece.spans, prefix, paragraph.list_label->style);
            origin -= static_cast<std::ptrdiff_t>(prefix.size());
        } else if (hanging) {
            const std::size_t t = piece.text.find('\t');
            // For "(a)\tText" t is 3: "(a)" becomes the label if it fits in the hanging indent,
            // the tab is dropped, and the piece starts at "Text" with the origin 4 bytes further
            // on. A tab at the very start has nothing before it to serve as a label.
            if (t != std::string::npos && t > 0 && short_text_fits(std::string_view(piece.text).substr(0, t), s, hg)) {
                StyledPiece before = runs_in_range(StyledText{std::nullopt, piece.text, piece.spans, {}, {}}, 0, t);
                StyledPiece after =
                    runs_in_range(StyledText{std::nullopt, piece.text, piece.spans, {}, {}}, t + 1, piece.text.size());
                label = std::move(before);
                piece = std::move(after);
                origin += static_cast<std::ptrdiff_t>(t + 1);
                if (piece.text.empty()) {
                    piece.text = kNoBreakSpace;
                    piece.spans = {plain_span(paragraph.mark_style, piece.text.size())};
                }
            }
        }
    }

    std::vector<ReportPicture> pictures;
    // Maps a byte of the laid-out text back to the display text. With the prefix "1. " in front of
    // a whole paragraph the origin is -3, so byte 5 here is byte 2 there. All changes to the
    // origin have to be made before this is used.
    const PictureLookup lookup = [&](std::size_t position) -> const ImageRef* {
        const std::ptrdiff_t at = origin + static_cast<std::ptrdiff_t>(position);
        for (const auto& picture : runs.pictures)
            if (static_cast<std::ptrdiff_t>(picture.position) == at) return &picture.picture;
        return nullptr;
    };
    const std::vector<StyledRun> styled =
        style_layout_runs(document, fonts, piece.text, piece.spans, lookup, pictures, tw);

    float x1 = li;
    float w1 = tw;
    float label_x = 0;
    std::optional<ReportLine> label_line;
    if (label) {
        std::vector<ReportPicture> unused;
        const auto label_runs = style_layout_runs(document, fonts, label->text, label->spans, nullptr, unused, tw);
        // Wide enough that the label does not wrap for lack of room; a quarter of the largest
        // float leaves headroom for sums. Only the first line of the result is drawn.
        const float unlimited = std::numeric_limits<float>::max() / 4;
        const auto lines = collect_laid_lines(layout_lines(fonts, label_runs, LineWidths{unlimited, unlimited, 0, 0}));
        const float lw = lines.empty() ? 0.0f : lines.front().width;
        if (!lines.empty()) label_line = lines.front();
        label_x = std::max(li - hg, 0.0f);
        // The text starts at the left indent unless the label reaches too far. With an indent of
        // 36, a hang of 18 and size 10, a label 12 wide ends at 33 with its gap and the text stays
        // at 36; one 20 wide pushes it to 41 and narrows the line by 5.
        x1 = std::max(li, label_x + lw + 0.3f * s);
        w1 = std::max(li - x1 + tw, 12.0f);
    } else if (hanging) {
        if (first_piece) {
            // Without a label the first line itself starts in the hanging indent and gains the
            // width it moves left: from 36 with a hang of 18 it starts at 18 and is 18 wider. The
            // start is held at 0, and the width follows from the held value.
            x1 = std::max(li - hg, 0.0f);
            w1 = tw + li - x1;
        }
    } else if (format.first_line > 0 && first_piece) {
        x1 = li + pt(format.first_line);
        w1 = std::max(tw - pt(format.first_line), 12.0f);
    }

    const LayoutTabs stops = tab_stops(format.tab_stops, document.setup.default_tab_stop, hanging);
    const auto lines = collect_laid_lines(layout_lines(fonts, styled, LineWidths{w1, tw, x1 - li, 0}, stops));

    ParagraphBands result;
    if (first_piece && !contextual_before)
        result.space_before = format.before_autospacing ? 14.0f : pt(std::max(format.space_before, 0));
    if (!contextual_after) result.space_after = format.after_autospacing ? 14.0f : pt(std::max(format.space_after, 0));

    for (std::size_t i = 0; i < lines.size(); ++i) {
        const ReportLine& line = lines[i];
        const float ls = line.size > 0 ? line.size : s;
        const float v = static_cast<float>(format.line);
        float h = 0;
        switch (format.line_rule) {
            // Under Auto the line value counts 240ths of a single line, so 360 gives one and a
            // half times the font's height. The other two rules take it as twips: 240 is 12
            // points.
            case LineRule::Auto: h = f * ls * (format.line >= 2 ? v : 1.0f) / 240.0f; break;
            case LineRule::Exact: h = v / 20.0f; break;
            case LineRule::AtLeast: h = std::max(v / 20.0f, f * ls); break;
        }
        h = std::max(h, 1.0f);
        // Leaves room for the tallest picture above the baseline. At size 10 a picture 50 high
        // needs 53.4: the baseline is then at 51 and the picture's top at 1. Under the exact rule
        // the height stays fixed and a taller picture sticks out.
        if (format.line_rule != LineRule::Exact) h = std::max(h, tallest_image(line.runs) + 0.24f * ls + 0.1f * ls);
        const float baseline = h - 0.24f * ls;
        float x = i == 0 ? x1 : li;
        const float w = i == 0 ? w1 : tw;
        const float r = std::max(w - line.width, 0.0f);
        std::size_t first_justified = line.runs.size();
        float extra = 0;
        switch (format.alignment) {
            case ParagraphAlignment::Center: x += r * 0.5f; break;
            case ParagraphAlignment::Right: x += r; break;
            case ParagraphAlignment::Justify:
            case ParagraphAlignment::Distribute: {
                const LineSpaces spaces = count_line_spaces(line);
                // Shares the free width among the blanks: 12 points over 4 blanks give 3 each. A
                // line that ends with a break keeps its natural spacing, as does one without
                // blanks, since first_justified still equals the number of runs.
                if (spaces.spaces > 0 && !line.ends_with_break) {
                    first_justified = spaces.first_run;
                    extra = r / static_cast<float>(spaces.spaces);
                }
                break;
            }
            case ParagraphAlignment::Left: break;
        }
        Band band;
        band.height = h;
        layout_styled_text(fonts, line.runs, x, baseline, first_justified, extra, pictures, band.items);
        // The label shares the first line's baseline, so the two line up even when their sizes
        // differ. It is never stretched.
        if (i == 0 && label_line)
            layout_styled_text(fonts, label_line->runs, label_x, baseline, label_line->runs.size(), 0, {}, band.items);
        result.lines.push_back(std::move(band));
    }
    return result;
}

// --- Tables ---

Band lay_out_table(const DocumentFonts& document, const ReportFonts& fonts, const PreviewRow& row,
                   std::int32_t width, bool is_last_row) {
    const CellMargins& m = row.cell_margins;
    // The subtraction is done in 64 bits so that extreme widths cannot overflow. A negative indent
    // adds no width, though it does move the row's start to the left further down.
    const std::int32_t available =
        static_cast<std::int32_t>(std::max<std::int64_t>(std::int64_t{width} - std::max(row.indent, 0), 0));
    const std::vector<std::int32_t> widths = table_cell_widths(row, available);
    const std::size_t cells = std::min(widths.size(), row.cells.size());
    const float mt = pt(std::max(m.top, 0));
    const float mb = pt(std::max(m.bottom, 0));
    const float ml = pt(std::max(m.left, 0));

    // Cells are laid out first and drawn in a second pass, because fills and side lines need the
    // height of the whole row, which is known only after its tallest cell.
    std::vector<Band> contents(cells);
    float c = 0;
    for (std::size_t i = 0; i < cells; ++i) {
        const PreviewCell& cell = row.cells[i];
        // A cell that continues a vertical merge adds no content and no height, and later gets no
        // top line, so it looks joined to the cell above.
        if (cell.vertical_merge != VerticalMerge::Continue) {
            const float cw = std::max((static_cast<float>(widths[i]) - m.right - m.left) / 20.0f, 6.0f);
            for (Band& band : lay_out_blocks(document, fonts, cell.blocks, cw)) {
                for (PageItem& item : band.items) {
                    // The shift must use the height reached so far, before this band's own height
                    // is added, so that each band starts where the last one ended.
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
        // An exact height holds even when the content is taller; otherwise the given height is a
        // minimum. With content of 30 and a value of 20 points, the row is 20 high if exact and 30
        // if not.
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
    float x = pt(row.indent);
    for (std::size_t i = 0; i < cells; ++i) {
        const PreviewCell& cell = row.cells[i];
        const float w = pt(widths[i]);
        // A mark on the row wins over one on the cell, and shading counts only when neither gives
        // a colour. White shading adds no shape.
        std::optional<Rgb> fill = row.mark != RevisionMark::None ? fill_of(row.mark) : fill_of(cell.mark);
        if (!fill && cell.shading && *cell.shading != 0xFFFFFF) fill = rgb(*cell.shading);
        // The fill is added before the cell's content and lines so that it lies beneath them.
        if (fill) band.items.push_back(page_item::FilledShape{x, 0, w, height, 0, *fill});
        for (PageItem item : contents[i].items) {
            move_page_item(item, x + ml, mt);
            band.items.push_back(std::move(item));
        }
        band.items.push_back(page_item::Line{x, 0, x, height, kThinGrid, kThinGridColour});
        band.items.push_back(page_item::Line{x + w, 0, x + w, height, kThinGrid, kThinGridColour});
        if (cell.vertical_merge != VerticalMerge::Continue)
            band.items.push_back(page_item::Line{x, 0, x + w, 0, kThinGrid, kThinGridColour});
        // A row draws its bottom line only when it is a header or the last row; elsewhere the next
        // row's top lines close it.
        if (row.header) {
            band.items.push_back(page_item::Line{x, height, x + w, height, kHeaderGrid, kHeaderGridColour});
        } else if (is_last_row) {
            band.items.push_back(page_item::Line{x, height, x + w, height, kThinGrid, kThinGridColour});
        }
        x += w;
    }
    return band;
}

// --- Blocks ---

std::vector<Band> lay_out_blocks(const DocumentFonts& document, const ReportFonts& fonts,
                                 const std::vector<PreviewBlock>& blocks, float width) {
    std::vector<Band> bands;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (const PreviewTable* table = blocks[i].table()) {
            for (std::size_t r = 0; r < table->rows.size(); ++r)
                bands.push_back(lay_out_table(document, fonts, table->rows[r], to_twips(width),
                                              r + 1 == table->rows.size()));
            continue;
        }
        const PreviewParagraph& paragraph = *blocks[i].paragraph();
        // Null at either end of the list and next to a table, so spacing is only joined between
        // paragraphs that follow each other directly.
        const PreviewParagraph* previous = i > 0 ? blocks[i - 1].paragraph() : nullptr;
        const PreviewParagraph* next = i + 1 < blocks.size() ? blocks[i + 1].paragraph() : nullptr;
        const ContextualSpacing joined = same_paragraph_style(paragraph, previous, next);
        const StyledText runs = layout_paragraph_runs(paragraph, "\t", true);
        ParagraphBands laid = lay_out_paragraph(document, fonts, paragraph, runs, 0, runs.text.size(), true,
                                                joined.join_previous, joined.join_next, width);
        // The space before and after a paragraph become bands without items, added even when their
        // height is zero, so a paragraph gives two bands more than it has lines.
        bands.push_back(Band{laid.space_before, {}});
        for (Band& band : laid.lines) bands.push_back(std::move(band));
        bands.push_back(Band{laid.space_after, {}});
    }
    return bands;
}

}  // namespace vantorel
