#include "line_layout/line_layout.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "base/text.h"
#include "base/utf8.h"

namespace vantorel {

namespace {

// What a tab stands for when the caller gives no tab stops.
constexpr std::string_view kTabAsSpaces = "    ";

enum class SegmentKind : std::uint8_t { Word, Space, Tab, Break };

// What line breaking treats as one: a word or a stretch of blanks (measured
// pieces, one per run it crosses), a tab (in its run's style) or a forced
// break.
struct Segment {
    SegmentKind kind = SegmentKind::Word;
    std::vector<LaidRun> pieces;  // words and blanks
    LayoutStyle tab_style{};      // tabs
};

float total_width(const std::vector<LaidRun>& pieces) {
    float sum = 0;
    for (const LaidRun& piece : pieces) sum += piece.width;
    return sum;
}

LaidRun measured_piece(const LayoutStyle& style, std::string text, const LayoutMeasure& measure) {
    LaidRun piece;
    static_cast<LayoutStyle&>(piece) = style;
    piece.width = measure(style, std::string_view(text));
    piece.text = std::move(text);
    return piece;
}

// --- Step 1: cutting the runs into segments ---

// A piece joins the last segment when that is of its kind, so that a word
// (or a stretch of blanks) crossing runs is one segment.
void append_piece(std::vector<Segment>& segments, SegmentKind kind, LaidRun piece) {
    if (segments.empty() || segments.back().kind != kind) segments.push_back(Segment{kind, {}, {}});
    segments.back().pieces.push_back(std::move(piece));
}

void cut_run(const LayoutRun& run, bool tab_stops, const LayoutMeasure& measure, std::vector<Segment>& segments) {
    const LayoutStyle& style = run;
    const std::string_view text = run.text;
    std::string stretch;  // the word or blanks being read
    bool stretch_blank = false;
    auto finish_stretch = [&] {
        if (stretch.empty()) return;
        const SegmentKind kind = stretch_blank ? SegmentKind::Space : SegmentKind::Word;
        append_piece(segments, kind, measured_piece(style, std::move(stretch), measure));
        stretch.clear();
    };
    for (std::size_t pos = 0; pos < text.size();) {
        const auto [c, length] = utf8_next(text, pos);
        const std::string_view bytes = text.substr(pos, length);
        pos += length;
        if (c == U'\n' || c == U'\v') {
            finish_stretch();
            segments.push_back(Segment{SegmentKind::Break, {}, {}});
        } else if (c == U'\t' && tab_stops) {
            finish_stretch();
            segments.push_back(Segment{SegmentKind::Tab, {}, style});
        } else if (c == U'\t') {
            if (!stretch.empty() && !stretch_blank) finish_stretch();
            stretch_blank = true;
            stretch += kTabAsSpaces;
        } else {
            const bool blank = is_unicode_white_space(c);
            if (!stretch.empty() && blank != stretch_blank) finish_stretch();
            stretch_blank = blank;
            stretch += bytes;
        }
    }
    finish_stretch();
}

std::vector<Segment> cut_segments(const std::vector<LayoutRun>& runs, bool tab_stops, const LayoutMeasure& measure) {
    std::vector<Segment> segments;
    for (const LayoutRun& run : runs) cut_run(run, tab_stops, measure, segments);
    return segments;
}

// --- Tab stops ---

// The stop a tab at `x` moves to: the first stop past it, else the next
// multiple of the default interval (a left stop without leader); none when
// there is neither.
std::optional<LayoutTabStop> next_tab_stop(const LayoutTabs& tabs, float x) {
    const float from = x - tabs.origin;
    for (const LayoutTabStop& stop : tabs.stops) {
        if (stop.position > from + kTabStopTolerance) {
            LayoutTabStop placed = stop;
            placed.position += tabs.origin;
            return placed;
        }
    }
    if (tabs.default_interval <= 0) return std::nullopt;
    const float interval = tabs.default_interval;
    float steps = std::floor((from + kTabStopTolerance) / interval) + 1.0f;
    if (steps < 1.0f) steps = 1.0f;
    return LayoutTabStop{std::nullopt, steps * interval + tabs.origin, TabAlignment::Left};
}

// How much of the text after a tab (up to the next tab or break) stands
// before its stop: none at a left stop, all of it at a right stop, half at a
// centred one, and at a decimal stop what comes before the first "," or "."
// (all of it when there is none).
float text_before_stop(TabAlignment alignment, std::span<const Segment> following, const LayoutMeasure& measure) {
    if (alignment == TabAlignment::Left) return 0;
    float sum = 0;
    std::optional<float> before_point;
    for (const Segment& segment : following) {
        if (segment.kind == SegmentKind::Tab || segment.kind == SegmentKind::Break) break;
        for (const LaidRun& piece : segment.pieces) {
            if (alignment == TabAlignment::Decimal && !before_point) {
                const std::size_t point = piece.text.find_first_of(",.");
                if (point != std::string::npos)
                    before_point = sum + measure(piece, std::string_view(piece.text).substr(0, point));
            }
            sum += piece.width;
        }
    }
    switch (alignment) {
    case TabAlignment::Right: return sum;
    case TabAlignment::Centre: return sum / 2;
    case TabAlignment::Decimal: return before_point ? *before_point : sum;
    case TabAlignment::Left: break;
    }
    return 0;
}

// --- Step 2: filling lines ---

// The lines laid so far and the one being filled. Blanks wait in `pending`
// until a word or a tab follows them on the same line, so that no line
// starts or ends with blanks.
struct LineFiller {
    const LineWidths& widths;
    const LayoutMeasure& measure;
    std::vector<LaidLine> lines;
    LaidLine line;
    std::vector<LaidRun> pending;

    bool on_first_line() const { return lines.empty(); }
    float available_width() const { return on_first_line() ? widths.first_width : widths.other_width; }
    float indent() const { return on_first_line() ? widths.first_indent : widths.other_indent; }
    bool fits(float width) const { return width <= available_width() + kLineFitTolerance; }
    bool overflows(float width) const { return width > available_width() + kLineFitTolerance; }

    void end_line(bool hard_break) {
        line.hard_break = hard_break;
        lines.push_back(std::move(line));
        line = LaidLine{};
    }

    void put(LaidRun piece) { push_laid_run(line, std::move(piece)); }

    void put_pending() {
        for (LaidRun& piece : pending) put(std::move(piece));
        pending.clear();
    }

    void add_word(std::vector<LaidRun>& pieces) {
        const float word_width = total_width(pieces);
        if (!line.runs.empty() && overflows(total_width(pending) + line.width + word_width)) {
            end_line(false);
            pending.clear();
        }
        put_pending();
        if (fits(line.width + word_width)) {
            for (LaidRun& piece : pieces) put(std::move(piece));
            return;
        }
        split_word(pieces);
    }

    // A word wider than what is left of an empty line goes character by
    // character, a new line whenever the next one does not fit.
    void split_word(const std::vector<LaidRun>& pieces) {
        for (const LaidRun& piece : pieces) {
            const std::string_view text = piece.text;
            for (std::size_t pos = 0; pos < text.size();) {
                const std::size_t length = utf8_next(text, pos).length;
                const std::string_view bytes = text.substr(pos, length);
                pos += length;
                const float width = measure(piece, bytes);
                if (!line.runs.empty() && overflows(line.width + width)) end_line(false);
                LaidRun character;
                static_cast<LayoutStyle&>(character) = piece;
                character.text = std::string(bytes);
                character.width = width;
                put(std::move(character));
            }
        }
    }

    void add_blanks(std::vector<LaidRun>& pieces) {
        if (line.runs.empty()) return;
        for (LaidRun& piece : pieces) pending.push_back(std::move(piece));
    }

    // A tab reaches its stop when the stop lies within the line; a stop past
    // the line end moves the tab to a new line once, and on a line of its
    // own it is 0 wide.
    void add_tab(const LayoutTabs& tabs, const LayoutStyle& style, std::span<const Segment> following) {
        put_pending();
        float tab_width = 0;
        std::optional<char32_t> leader;
        for (int attempt = 0; attempt < 2; ++attempt) {
            const float line_indent = indent();
            const float x = line_indent + line.width;
            const std::optional<LayoutTabStop> stop = next_tab_stop(tabs, x);
            if (!stop) break;
            const float before_stop = text_before_stop(stop->alignment, following, measure);
            if (stop->position <= available_width() + kLineFitTolerance + line_indent) {
                tab_width = stop->position - x - before_stop;
                if (!(tab_width > 0)) tab_width = 0;
                leader = stop->leader;
                break;
            }
            if (attempt == 0 && !line.runs.empty()) {
                end_line(false);
                continue;
            }
            break;
        }
        LaidRun piece;
        static_cast<LayoutStyle&>(piece) = style;
        piece.text.push_back('\t');  // (assigning a literal trips a GCC 12 false -Wrestrict)
        piece.width = tab_width;
        piece.is_tab = true;
        if (tab_width > 0) piece.leader = leader;
        put(std::move(piece));
    }

    void add_break() {
        end_line(true);
        pending.clear();
    }
};

}  // namespace

float fixed_measure_width(const InlineImage& image, std::string_view text) {
    std::size_t characters = 0;
    for (std::size_t pos = 0; pos < text.size(); pos += utf8_next(text, pos).length) ++characters;
    return image.width * static_cast<float>(characters);
}

InlineImage fitted_to_width(InlineImage image, float available) {
    // A picture of no width has no proportions to keep.
    if (image.width > 0 && image.width > available) {
        image.height = image.height * available / image.width;
        image.width = available;
    }
    return image;
}

void push_laid_run(LaidLine& line, LaidRun piece) {
    line.width += piece.width;
    if (!line.runs.empty()) {
        LaidRun& last = line.runs.back();
        if (!last.is_tab && !piece.is_tab &&
            static_cast<const LayoutStyle&>(last) == static_cast<const LayoutStyle&>(piece)) {
            last.text += piece.text;
            last.width += piece.width;
            return;
        }
    }
    line.runs.push_back(std::move(piece));
}

LineSpaces count_line_spaces(const std::vector<LaidRun>& runs) {
    LineSpaces result;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (runs[i].is_tab) result.first_run = i + 1;
    }
    for (std::size_t i = result.first_run; i < runs.size(); ++i) {
        result.spaces += static_cast<std::size_t>(std::count(runs[i].text.begin(), runs[i].text.end(), ' '));
    }
    return result;
}

std::vector<LaidLine> layout_lines(const LayoutMeasure& measure, const std::vector<LayoutRun>& runs,
                                   const LineWidths& widths, const std::optional<LayoutTabs>& tabs) {
    std::vector<Segment> segments = cut_segments(runs, tabs.has_value(), measure);
    LineFiller filler{widths, measure, {}, {}, {}};
    for (std::size_t index = 0; index < segments.size(); ++index) {
        Segment& segment = segments[index];
        switch (segment.kind) {
        case SegmentKind::Word: filler.add_word(segment.pieces); break;
        case SegmentKind::Space: filler.add_blanks(segment.pieces); break;
        case SegmentKind::Tab:
            filler.add_tab(*tabs, segment.tab_style, std::span<const Segment>(segments).subspan(index + 1));
            break;
        case SegmentKind::Break: filler.add_break(); break;
        }
    }
    filler.end_line(true);
    return std::move(filler.lines);
}

}  // namespace vantorel
