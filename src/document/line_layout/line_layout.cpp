#include "document/line_layout/line_layout.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>

#include "document/line_layout/utf16.h"
#include "support/base/text_rules.h"
#include "support/base/utf8.h"

namespace vantorel {

namespace {

// What a tab stands for when the caller gives no tab stops.
constexpr std::string_view kTabAsSpaces = "    ";

constexpr char32_t kSoftHyphen = 0x00AD;
constexpr char32_t kZeroWidthSpace = 0x200B;
constexpr char32_t kIdeographicSpace = 0x3000;
constexpr std::string_view kSoftHyphenBytes = "\u00AD";
// What a soft hyphen shows where a line breaks at it.
constexpr std::string_view kShownHyphen = "-";

// White space, where lines break and blanks vanish at a line's ends; the
// ideographic space is a character of full width instead, which Chinese and
// Japanese text indents with and keeps at the start of a line.
bool is_blank(char32_t c) { return is_unicode_white_space(c) && c != kIdeographicSpace; }

// Chinese and Japanese characters, which break between one another where no
// blank stands (Korean, written with blanks, breaks at them).
bool breaks_as_wide(char32_t c) {
    const auto width = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_EAST_ASIAN_WIDTH);
    if (width != U_EA_WIDE && width != U_EA_FULLWIDTH) return false;
    UErrorCode status = U_ZERO_ERROR;
    return uscript_getScript(static_cast<UChar32>(c), &status) != USCRIPT_HANGUL;
}

bool may_break_inside_word(char32_t c) { return c == kSoftHyphen || c == kZeroWidthSpace || breaks_as_wide(c); }

struct BreakIteratorDeleter {
    void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
};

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

// Where a word may break although no blank stands there, by run: the byte
// offsets at which a new part of a word begins. Only Chinese and Japanese
// text, soft hyphens and zero-width spaces give such places, where the line
// breaking rules of Unicode allow a break (so that no line begins with a
// closing bracket or a full stop, nor ends with an opening bracket, and a
// line breaks after a soft hyphen); a text without them gives none.
std::vector<std::vector<std::size_t>> breaks_inside_words(const std::vector<LayoutRun>& runs) {
    std::vector<std::vector<std::size_t>> breaks(runs.size());
    bool any = false;
    for (const LayoutRun& run : runs)
        for (std::size_t pos = 0; pos < run.text.size() && !any;) {
            const auto [c, length] = utf8_next(run.text, pos);
            pos += length;
            any = may_break_inside_word(c);
        }
    if (!any) return breaks;

    // The runs' text in UTF-16, each unit remembering its character.
    std::vector<std::string_view> texts;
    texts.reserve(runs.size());
    for (const LayoutRun& run : runs) texts.push_back(run.text);
    const auto [text, at_unit] = joined_utf16(texts);
    if (text.empty() || text.size() > static_cast<std::size_t>(INT32_MAX)) return breaks;
    // One iterator per thread, opened once: opening one reads the rules anew.
    thread_local std::unique_ptr<UBreakIterator, BreakIteratorDeleter> iterator;
    UErrorCode status = U_ZERO_ERROR;
    if (!iterator) iterator.reset(ubrk_open(UBRK_LINE, "ja", nullptr, 0, &status));
    if (!iterator || U_FAILURE(status)) {
        iterator.reset();
        return breaks;
    }
    ubrk_setText(iterator.get(), reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()),
                 &status);
    if (U_FAILURE(status)) return breaks;
    for (int32_t unit = ubrk_following(iterator.get(), 0);
         unit != UBRK_DONE && unit < static_cast<int32_t>(text.size()); unit = ubrk_next(iterator.get())) {
        const Utf16Origin& after = at_unit[static_cast<std::size_t>(unit)];
        const Utf16Origin& before = at_unit[static_cast<std::size_t>(unit) - 1];
        if (is_blank(before.c) || is_blank(after.c)) continue;  // blanks break anyway
        if (!may_break_inside_word(before.c) && !breaks_as_wide(after.c)) continue;
        breaks[after.text].push_back(after.byte);
    }
    return breaks;
}

// What cutting carries from run to run: whether the next word piece begins
// a part of its own.
struct CutState {
    bool new_part = false;
};

void cut_run(const LayoutRun& run, bool tab_stops, const LayoutMeasure& measure,
             const std::vector<std::size_t>& word_breaks, CutState& state, std::vector<Segment>& segments) {
    const LayoutStyle& style = run;
    const std::string_view text = run.text;
    std::string stretch;  // the word or blanks being read
    bool stretch_blank = false;
    auto finish_stretch = [&] {
        if (stretch.empty()) return;
        const SegmentKind kind = stretch_blank ? SegmentKind::Space : SegmentKind::Word;
        if (kind == SegmentKind::Word && state.new_part) segments.push_back(Segment{kind, {}, {}});
        state.new_part = false;
        append_piece(segments, kind, measured_piece(style, std::move(stretch), measure));
        stretch.clear();
    };
    auto next_break = word_breaks.begin();
    for (std::size_t pos = 0; pos < text.size();) {
        const auto [c, length] = utf8_next(text, pos);
        const std::string_view bytes = text.substr(pos, length);
        if (next_break != word_breaks.end() && *next_break == pos) {
            finish_stretch();
            state.new_part = true;
            ++next_break;
        }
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
            const bool blank = is_blank(c);
            if (!stretch.empty() && blank != stretch_blank) finish_stretch();
            stretch_blank = blank;
            stretch += bytes;
        }
    }
    finish_stretch();
}

// A word that may break inside is cut into parts, one word segment each, with
// no space segment between them.
std::vector<Segment> cut_segments(const std::vector<LayoutRun>& runs, bool tab_stops, const LayoutMeasure& measure) {
    const std::vector<std::vector<std::size_t>> word_breaks = breaks_inside_words(runs);
    std::vector<Segment> segments;
    CutState state;
    for (std::size_t r = 0; r < runs.size(); ++r) cut_run(runs[r], tab_stops, measure, word_breaks[r], state, segments);
    return segments;
}

bool ends_with_soft_hyphen(const Segment& part) {
    return !part.pieces.empty() && part.pieces.back().text.ends_with(kSoftHyphenBytes);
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
    float available_width() const {
        const float width = on_first_line() ? widths.first_width : widths.other_width;
        return lines.size() < widths.narrowed_lines ? width - widths.narrowing : width;
    }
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

    // How much wider a part of a word gets where the line breaks after it: by
    // the hyphen its soft hyphen shows then.
    float break_extra(const Segment& part) const {
        if (!ends_with_soft_hyphen(part)) return 0;
        const LaidRun& last = part.pieces.back();
        return measure(last, kShownHyphen) - measure(last, kSoftHyphenBytes);
    }

    void put_part(Segment& part, bool line_breaks_after) {
        if (line_breaks_after && ends_with_soft_hyphen(part)) {
            LaidRun& last = part.pieces.back();
            last.width += break_extra(part);
            last.text.resize(last.text.size() - kSoftHyphenBytes.size());
            last.text += kShownHyphen;
        }
        for (LaidRun& piece : part.pieces) put(std::move(piece));
    }

    // A word in parts (most words are one): as many parts as fit go on the
    // line, which breaks only between two parts; a part wider than a whole
    // line goes character by character.
    void add_word(std::span<Segment> parts) {
        std::size_t next = 0;
        while (next < parts.size()) {
            const float before = total_width(pending) + line.width;
            float width = 0;
            bool all_fit = false;
            std::size_t fitting = next;  // parts [next, fitting) fit with the line breaking after them
            for (std::size_t k = next; k < parts.size(); ++k) {
                width += total_width(parts[k].pieces);
                if (k + 1 == parts.size()) {
                    all_fit = fits(before + width);
                    break;
                }
                if (overflows(before + width)) break;
                if (fits(before + width + break_extra(parts[k]))) fitting = k + 1;
            }
            if (all_fit || fitting > next) {
                put_pending();
                const std::size_t end = all_fit ? parts.size() : fitting;
                for (std::size_t k = next; k < end; ++k) put_part(parts[k], !all_fit && k + 1 == end);
                if (all_fit) return;
                end_line(false);
                next = end;
                continue;
            }
            if (!line.runs.empty()) {
                end_line(false);
                pending.clear();
                continue;
            }
            split_word(parts[next].pieces);
            ++next;
        }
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
        case SegmentKind::Word: {
            std::size_t end = index + 1;
            while (end < segments.size() && segments[end].kind == SegmentKind::Word) ++end;
            filler.add_word(std::span<Segment>(segments).subspan(index, end - index));
            index = end - 1;
            break;
        }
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
