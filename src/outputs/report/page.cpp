/*
 * Turns styled text into positioned drawing items on the writer's pages and keeps the cursor, the
 * content box and the outline in step with them. Runs are wrapped into lines, cut with an ellipsis
 * where a line limit asks for it, and drawn one line at a time, the pieces of a line becoming
 * highlight, frame, text and rule items. Where a line no longer fits, the next column or page is
 * opened, by the document page mode when one is set and as a blank A4 page otherwise. Pages drawn
 * by a scratch writer can later be moved into pages reserved for them, with their outline entries.
 */
#include "outputs/report/page.h"

#include <algorithm>
#include <cfloat>

#include "support/base/text_rules.h"
#include "support/base/utf8.h"

namespace vantorel {

namespace {

// A 10-point line takes 13 points. Measuring and drawing share this factor, so a text is as tall
// drawn as it was measured.
constexpr float kLineHeightFactor = 1.3f;

// A line without runs has size 0 and takes the caller's size, so an empty line keeps its height.
float line_height(const ReportLine& line, float size) { return kLineHeightFactor * (line.size > 0 ? line.size : size); }

bool has_visible_text(const std::string& text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const auto [c, length] = utf8_next(text, pos);
        pos += length;
        if (!is_unicode_white_space(c) && !is_default_ignorable(c)) return true;
    }
    return false;
}

// The byte offset where the last scalar value of a non-empty text starts.
std::size_t last_character_start(const std::string& text) {
    // Steps back over at most three continuation bytes, as a UTF-8 character has at most four
    // bytes: in the three bytes of "aé" the start moves from 2 to 1. An empty text would wrap the
    // subtraction, so callers test for it first.
    std::size_t start = text.size() - 1;
    while (start > 0 && is_utf8_continuation(text[start]) && text.size() - start < 4) --start;
    // A stray continuation byte is a character of its own, as the decoder reads it.
    if (utf8_next(text, start).length != text.size() - start) start = text.size() - 1;
    return start;
}

}  // namespace

ReportWriter make_report_writer(std::shared_ptr<const ReportFonts> fonts) {
    ReportWriter writer;
    writer.fonts = std::move(fonts);
    return writer;
}

void start_page(ReportWriter& writer) {
    writer.page_broken = false;
    // The mode is moved out while it runs, so a start_page called from inside it opens a plain
    // page instead of entering the mode again. It is put back afterwards.
    if (auto mode = std::move(writer.document_pages)) {
        mode->start_page(writer);
        writer.document_pages = std::move(mode);
        return;
    }
    append_blank_pages(writer, 1);
}

void break_column(ReportWriter& writer) {
    // The base class's next_column returns false, so a mode without columns falls through to a new
    // page.
    if (writer.document_pages && !writer.pages.empty() && writer.document_pages->next_column(writer)) return;
    start_page(writer);
}

void append_blank_pages(ReportWriter& writer, std::uint64_t count) {
    for (std::uint64_t i = 0; i < count; ++i) {
        // Pages and formats grow together, so that one index finds both. A count of 0 leaves the
        // cursor and the content box as they were.
        writer.pages.emplace_back();
        writer.page_formats.push_back(PageFormat{kA4Width, kA4Height, false});
        writer.y = kContentTop;
        writer.left = kContentLeft;
        writer.right = kContentRight;
        writer.top = kContentTop;
        writer.bottom = kContentBottom;
    }
}

StyledRun make_run(std::string text, float size, std::uint16_t font, Rgb colour) {
    StyledRun run;
    run.text = std::move(text);
    run.size = size;
    run.font = font;
    run.colour = colour;
    return run;
}

void push_page_item(ReportWriter& writer, PageItem item) {
    if (writer.pages.empty()) start_page(writer);
    writer.pages.back().items.push_back(std::move(item));
}

void draw_rule(ReportWriter& writer) {
    push_page_item(writer, page_item::Line{kContentLeft, writer.y, kContentRight, writer.y, 0.6f, kRuleColour});
}

void draw_heading(ReportWriter& writer, const std::string& title, float size, std::uint8_t level) {
    StyledRun run;
    run.text = title;
    run.font = kBuiltinBold;
    run.size = size;
    run.colour = kTextColour;
    // Measured before drawing, so that the heading and 40 points under it stay together: one
    // 16-point line (20.8 points) moves on once y is past 715.09 on an A4 report page.
    const float h = text_height(*writer.fonts, run, writer.right - writer.left, size);
    if (writer.pages.empty()) {
        start_page(writer);
    } else if (writer.y + h + 40 > writer.bottom && writer.y > writer.top + 0.5f) {
        break_column(writer);
    }
    // Recorded after any break, so that the entry names the page the heading is drawn on, counted
    // from 0.
    writer.outline.push_back(OutlineEntry{title, writer.pages.size() - 1, writer.y, level});
    draw_paragraph_text(writer, {run}, writer.left, writer.right - writer.left, size);
}

float text_height(const ReportFonts& fonts, const StyledRun& run, float width, float size) {
    float height = 0;
    for (const auto& line : lay_out(fonts, {run}, width)) height += line_height(line, size);
    return height;
}

void draw_paragraph_text(ReportWriter& writer, const std::vector<StyledRun>& runs, float x, float width, float size,
                         std::optional<Rgb> bar_colour, std::size_t max_lines) {
    for (const auto& line : lay_out_at_most(*writer.fonts, runs, width, max_lines)) {
        const float h = line_height(line, size);
        // A line at the top of the page is drawn even when it is too tall; breaking there would
        // leave an empty page and gain no room. x and width stay those of the call after a break.
        if (writer.pages.empty() || (writer.y + h > writer.bottom && writer.y > writer.top + 0.5f))
            break_column(writer);
        draw_text_line(writer, line, x, writer.y, size);
        if (bar_colour) {
            // The left edge is read again for each line, since a break may have moved it. Each
            // line draws its own stretch of the bar, and the stretches meet.
            push_page_item(writer, page_item::FilledShape{writer.left - 12, writer.y, 2.5f, h, 0, *bar_colour});
        }
        writer.y += h;
    }
}

std::vector<DrawnRun> visual_order(const ReportFonts& fonts, const std::vector<LaidRun>& runs, BaseDirection base) {
    std::vector<DrawnRun> out;
    for (const VisualPiece& piece : visual_pieces(runs, base)) {
        const LaidRun& source = runs[piece.run];
        DrawnRun drawn;
        static_cast<LaidRun&>(drawn) = source;
        drawn.source = piece.run;
        // A whole left-to-right run keeps the text and width it was laid out with; only a cut or
        // reversed one is rebuilt.
        const bool whole = piece.start == 0 && piece.end == source.text.size();
        if (!whole || piece.right_to_left) {
            const std::string_view part = std::string_view(source.text).substr(piece.start, piece.end - piece.start);
            drawn.text = piece.right_to_left ? reversed_mirrored(part) : std::string(part);
            // A tab or a picture is one piece of its laid width; a stretch is
            // as wide read as drawn.
            if (!source.is_tab && !source.image) drawn.width = text_width(fonts, drawn, part);
        }
        out.push_back(std::move(drawn));
    }
    return out;
}

float draw_text_line(ReportWriter& writer, const ReportLine& line, float x, float y, float size, BaseDirection base) {
    const float s = line.size > 0 ? line.size : size;
    if (line.runs.empty()) return kLineHeightFactor * s;
    // All runs share this baseline, whatever their size. At size 10 and y 100 it lies at 110.2,
    // and the line ends at 113.
    const float baseline = y + 1.02f * s;
    float pen = x;
    for (const auto& run : visual_order(*writer.fonts, line.runs, base)) {
        const float rs = run.size;
        // Highlight and frame go in before the text because items are painted in the order they
        // are held. Both stay on the line's baseline, while a run's rise moves its text and rules.
        if (run.highlight) {
            push_page_item(
                writer, page_item::FilledShape{pen, baseline - 0.82f * rs, run.width, 1.08f * rs, 0, *run.highlight});
        }
        if (run.frame) {
            push_page_item(writer, page_item::OutlinedShape{pen - 0.5f, baseline - 0.86f * rs, run.width + 1,
                                                            1.16f * rs, 1.5f, *run.frame});
        }
        const float ty = baseline - run.rise;
        // Blank text is dropped unless it is decorated. A tab never gives a text item, but its
        // rule is still drawn and the pen still moves by its width.
        if (!run.is_tab && (has_visible_text(run.text) || run.decoration != Decoration::None)) {
            push_page_item(writer, page_item::Text{run.text, pen, ty, rs, run.font, run.colour});
        }
        const float t = std::max(0.06f * rs, 0.5f);
        auto rule = [&](float at) {
            push_page_item(writer, page_item::Line{pen, at, pen + run.width, at, t, run.colour});
        };
        switch (run.decoration) {
        case Decoration::Underline: rule(ty + 0.13f * rs); break;
        case Decoration::DoubleUnderline:
            rule(ty + 0.11f * rs);
            rule(ty + 0.24f * rs);
            break;
        case Decoration::StrikeThrough: rule(ty - 0.27f * rs); break;
        case Decoration::None: break;
        }
        pen += run.width;
    }
    return kLineHeightFactor * s;
}

void append_report_run(ReportLine& line, LaidRun run) {
    // Width and size are counted before the merge below, so both ways out of the function include
    // them.
    line.width += run.width;
    line.size = std::max(line.size, run.size);
    if (!line.runs.empty()) {
        LaidRun& last = line.runs.back();
        if (!last.is_tab && !run.is_tab &&
            static_cast<const LayoutStyle&>(last) == static_cast<const LayoutStyle&>(run)) {
            last.text += run.text;
            last.width += run.width;
            return;
        }
    }
    line.runs.push_back(std::move(run));
}

ReportLine laid_line_to_report_line(const LaidLine& laid) {
    ReportLine line;
    line.ends_with_break = laid.hard_break;
    for (const auto& run : laid.runs) append_report_run(line, run);
    return line;
}

std::vector<ReportLine> collect_laid_lines(const std::vector<LaidLine>& lines) {
    std::vector<ReportLine> out;
    out.reserve(lines.size());
    for (const auto& laid : lines) out.push_back(laid_line_to_report_line(laid));
    return out;
}

std::vector<ReportLine> lay_out(const ReportFonts& fonts, const std::vector<StyledRun>& runs, float width) {
    return collect_laid_lines(layout_lines(fonts, runs, LineWidths{width, width, 0, 0}));
}

std::vector<ReportLine> lay_out_at_most(const ReportFonts& fonts, const std::vector<StyledRun>& runs, float width,
                                        std::size_t max_lines) {
    std::vector<ReportLine> lines = lay_out(fonts, runs, width);
    // A limit of 0 cuts nothing, which also keeps back() from being called on an empty vector.
    if (lines.size() > max_lines && max_lines > 0) {
        lines.resize(max_lines);
        truncate_line(lines.back(), fonts, width);
    }
    return lines;
}

void truncate_line(ReportLine& line, const ReportFonts& fonts, float max_width) {
    if (line.runs.empty()) return;
    // Copied, because the loop below may remove the run it comes from.
    const LayoutStyle style = static_cast<const LayoutStyle&>(line.runs.back());
    const std::string ellipsis = "\u2026";
    const float e = text_width(fonts, style, ellipsis);
    // With a width of 100 and an ellipsis of 10, characters go from the end until the line is at
    // most 90 wide. If the ellipsis alone is too wide, every run goes and it is appended all the
    // same.
    while (e + line.width > max_width && !line.runs.empty()) {
        LaidRun& last = line.runs.back();
        // The run's remaining width goes with it, so no rounding remainder stays in the line's
        // width.
        if (last.text.empty()) {
            line.width -= last.width;
            line.runs.pop_back();
            continue;
        }
        // What the character took, joined to the letters before it.
        const std::size_t start = last_character_start(last.text);
        const float w = text_width(fonts, last, last.text) - text_width(fonts, last, last.text.substr(0, start));
        last.text.erase(start);
        last.width -= w;
        line.width -= w;
    }
    // White space at the cut is removed too, so the ellipsis follows the last word directly.
    if (!line.runs.empty()) {
        LaidRun& last = line.runs.back();
        std::size_t keep = last.text.size();
        while (keep > 0) {
            const std::size_t start = last_character_start(last.text.substr(0, keep));
            if (!is_unicode_white_space(utf8_next(last.text, start).code_point)) break;
            keep = start;
        }
        if (keep < last.text.size()) {
            const float w = text_width(fonts, last, last.text) - text_width(fonts, last, last.text.substr(0, keep));
            last.text.erase(keep);
            last.width -= w;
            line.width -= w;
        }
    }
    LaidRun dots;
    static_cast<LayoutStyle&>(dots) = style;
    dots.text = ellipsis;
    dots.width = e;
    append_report_run(line, std::move(dots));
}

void fill_reserved_pages(ReportWriter& writer, std::uint64_t first, std::uint64_t count, ReportWriter scratch) {
    // Scratch pages past the reserved count are dropped, and reserved pages without a scratch page
    // stay as they are.
    for (std::uint64_t i = 0; i < count && i < scratch.pages.size(); ++i) {
        const std::uint64_t target = first + i;
        if (target >= writer.pages.size()) break;  // callers reserve the range; never write past it
        writer.pages[target] = std::move(scratch.pages[i]);
        if (i < scratch.page_formats.size() && target < writer.page_formats.size()) {
            writer.page_formats[target] = scratch.page_formats[i];
        }
    }
    // The moved entries go before the first entry on page `first` or later, which keeps the
    // outline in page order. With `first` 3, a scratch entry on page 1 lands on page 4.
    auto at = std::find_if(writer.outline.begin(), writer.outline.end(),
                           [&](const OutlineEntry& entry) { return entry.page >= first; });
    std::vector<OutlineEntry> moved;
    for (auto& entry : scratch.outline) {
        if (entry.page < count) {
            entry.page += first;
            moved.push_back(std::move(entry));
        }
    }
    writer.outline.insert(at, std::make_move_iterator(moved.begin()), std::make_move_iterator(moved.end()));
}

}  // namespace vantorel
