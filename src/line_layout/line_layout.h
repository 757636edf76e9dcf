#pragma once
// The one line-breaking algorithm: styled runs in, lines of measured pieces
// out. The report and the desktop page view differ only in the run style, the
// measuring of a text and the rule for merging neighbouring pieces, so the
// algorithm is a template over those three; `layout_lines` is the report's
// instance over `LayoutStyle`.
//
// All lengths are points in single precision: the fit tolerances below are
// compared in float on purpose, so that every user breaks lines identically.

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantorel {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// Builds a colour from six hexadecimal digits written as 0xRRGGBB.
constexpr Rgb rgb(std::uint32_t value) {
    return Rgb{static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
               static_cast<std::uint8_t>(value)};
}

enum class Decoration : std::uint8_t { None = 0, Underline = 1, DoubleUnderline = 2, StrikeThrough = 3 };

enum class TabAlignment : std::uint8_t { Left = 0, Centre = 1, Right = 2, Decimal = 3 };

struct InlineImage {
    float width = 0;
    std::uint16_t index = 0;  // place in the report's picture list
    float height = 0;
    bool operator==(const InlineImage&) const = default;
};

// Everything of a run but its text. Equality is field by field; floats compare
// by value, so a NaN never equals anything.
struct LayoutStyle {
    std::optional<InlineImage> image;
    std::optional<Rgb> highlight;
    float size = 0;
    float rise = 0;  // baseline shift, positive upwards
    std::uint16_t font = 0;
    Decoration decoration = Decoration::None;
    Rgb colour;
    bool operator==(const LayoutStyle&) const = default;
};

template <class Style>
struct BasicLayoutRun : Style {
    std::string text;
};

template <class Style>
struct BasicLaidRun : Style {
    std::string text;
    std::optional<char32_t> leader;  // only on tab pieces wider than 0
    float width = 0;
    bool is_tab = false;
};

template <class Style>
struct BasicLaidLine {
    std::vector<BasicLaidRun<Style>> runs;
    float width = 0;
    bool hard_break = false;  // ends at a forced break or ends the text
};

using LayoutRun = BasicLayoutRun<LayoutStyle>;
using LaidRun = BasicLaidRun<LayoutStyle>;
using LaidLine = BasicLaidLine<LayoutStyle>;

struct LineWidths {
    float first_width = 0;
    float other_width = 0;
    float first_indent = 0;  // only places tab positions
    float other_indent = 0;
};

struct LayoutTabStop {
    std::optional<char32_t> leader;
    float position = 0;
    TabAlignment alignment = TabAlignment::Left;
};

struct LayoutTabs {
    std::vector<LayoutTabStop> stops;  // ascending by position
    float default_interval = 0;        // 0 or less: no default stops
};

inline constexpr float kLineFitTolerance = 0.05f;
inline constexpr float kTabStopTolerance = 0.01f;

// Unicode White_Space.
constexpr bool is_layout_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// Decodes one UTF-8 scalar value at `pos`; returns it and its byte length. An
// invalid or cut sequence yields U+FFFD over one byte, so every byte is
// consumed exactly once.
std::pair<char32_t, std::size_t> decode_utf8(std::string_view text, std::size_t pos);

// Appends a copy of each piece to `list`, in order.
template <class Style>
void extend_laid_runs(std::vector<BasicLaidRun<Style>>& list, const std::vector<BasicLaidRun<Style>>& pieces) {
    list.insert(list.end(), pieces.begin(), pieces.end());
}

// Adds a piece to a line, merging it into the last piece when neither is a tab
// and `same_style` says their styles are equal.
template <class Style, class SameStyle>
void push_text_run(BasicLaidLine<Style>& line, BasicLaidRun<Style> piece, SameStyle&& same_style) {
    line.width += piece.width;
    if (!line.runs.empty()) {
        auto& last = line.runs.back();
        if (!last.is_tab && !piece.is_tab &&
            same_style(static_cast<const Style&>(last), static_cast<const Style&>(piece))) {
            last.text += piece.text;
            last.width += piece.width;
            return;
        }
    }
    line.runs.push_back(std::move(piece));
}

inline void push_text_run(LaidLine& line, LaidRun piece) {
    push_text_run(line, std::move(piece), std::equal_to<LayoutStyle>{});
}

namespace line_layout_detail {

enum class SegmentKind { Word, Space, Tab, Break };

template <class Style>
struct Segment {
    SegmentKind kind;
    std::vector<BasicLaidRun<Style>> pieces;  // word and space
    Style tab_style{};                         // tab
};

template <class Style>
float sum_widths(const std::vector<BasicLaidRun<Style>>& pieces) {
    float sum = 0;
    for (const auto& piece : pieces) sum += piece.width;
    return sum;
}

}  // namespace line_layout_detail

// The algorithm. `Item` derives from `Style` and has a `text`; `measure` is
// (const Style&, std::string_view) -> float; `same_style` decides merging.
template <class Style, class Item, class Measure, class SameStyle>
std::vector<BasicLaidLine<Style>> layout_lines_generic(const std::vector<Item>& items, const LineWidths& widths,
                                                       const std::optional<LayoutTabs>& tabs, Measure&& measure,
                                                       SameStyle&& same_style) {
    using namespace line_layout_detail;
    using Piece = BasicLaidRun<Style>;
    using Line = BasicLaidLine<Style>;

    // Step 1: cut the runs into word, space, tab and break segments.
    std::vector<Segment<Style>> segments;
    for (const Item& item : items) {
        const Style& style = static_cast<const Style&>(item);
        const std::string_view text = item.text;
        std::string current;
        bool current_space = false;
        auto finish = [&] {
            if (current.empty()) return;
            Piece piece;
            static_cast<Style&>(piece) = style;
            piece.width = measure(style, std::string_view(current));
            piece.text = std::move(current);
            current.clear();
            const SegmentKind kind = current_space ? SegmentKind::Space : SegmentKind::Word;
            if (!segments.empty() && segments.back().kind == kind) {
                segments.back().pieces.push_back(std::move(piece));
            } else {
                segments.push_back(Segment<Style>{kind, {}, {}});
                segments.back().pieces.push_back(std::move(piece));
            }
        };
        for (std::size_t pos = 0; pos < text.size();) {
            const auto [c, length] = decode_utf8(text, pos);
            const std::string_view bytes = text.substr(pos, length);
            pos += length;
            if (c == U'\n' || c == U'\v') {
                finish();
                segments.push_back(Segment<Style>{SegmentKind::Break, {}, {}});
                continue;
            }
            if (c == U'\t') {
                if (tabs) {
                    finish();
                    segments.push_back(Segment<Style>{SegmentKind::Tab, {}, style});
                    continue;
                }
                if (!current.empty() && !current_space) finish();
                current_space = true;
                current += "    ";
                continue;
            }
            const bool space = is_layout_white_space(c);
            if (!current.empty() && space != current_space) finish();
            current_space = space;
            current += bytes;
        }
        finish();
    }

    // Step 2: fill lines.
    std::vector<Line> lines;
    Line line;
    std::vector<Piece> pending;
    auto width_now = [&] { return lines.empty() ? widths.first_width : widths.other_width; };
    auto indent_now = [&] { return lines.empty() ? widths.first_indent : widths.other_indent; };
    auto emit = [&](bool hard) {
        line.hard_break = hard;
        lines.push_back(std::move(line));
        line = Line{};
    };
    auto push = [&](Piece piece) { push_text_run(line, std::move(piece), same_style); };

    for (std::size_t s = 0; s < segments.size(); ++s) {
        Segment<Style>& segment = segments[s];
        switch (segment.kind) {
            case SegmentKind::Word: {
                const float w = sum_widths(segment.pieces);
                const float p = sum_widths(pending);
                if (!line.runs.empty() && p + line.width + w > width_now() + kLineFitTolerance) {
                    emit(false);
                    pending.clear();
                }
                for (auto& piece : pending) push(std::move(piece));
                pending.clear();
                if (line.width + w <= width_now() + kLineFitTolerance) {
                    for (auto& piece : segment.pieces) push(std::move(piece));
                    break;
                }
                // Wider than what is left of an empty line: split by characters.
                for (const Piece& piece : segment.pieces) {
                    const Style& style = static_cast<const Style&>(piece);
                    const std::string_view text = piece.text;
                    for (std::size_t pos = 0; pos < text.size();) {
                        const std::size_t length = decode_utf8(text, pos).second;
                        const std::string_view bytes = text.substr(pos, length);
                        pos += length;
                        const float cw = measure(style, bytes);
                        if (!line.runs.empty() && line.width + cw > width_now() + kLineFitTolerance) emit(false);
                        Piece one;
                        static_cast<Style&>(one) = style;
                        one.text = std::string(bytes);
                        one.width = cw;
                        push(std::move(one));
                    }
                }
                break;
            }
            case SegmentKind::Space:
                if (line.runs.empty()) break;
                extend_laid_runs(pending, segment.pieces);
                break;
            case SegmentKind::Tab: {
                for (auto& piece : pending) push(std::move(piece));
                pending.clear();
                float tab_width = 0;
                std::optional<char32_t> leader;
                for (int attempt = 0; attempt < 2; ++attempt) {
                    const float indent = indent_now();
                    const float x = indent + line.width;
                    const LayoutTabStop* stop = nullptr;
                    for (const auto& candidate : tabs->stops) {
                        if (candidate.position > x + kTabStopTolerance) {
                            stop = &candidate;
                            break;
                        }
                    }
                    float target = 0;
                    TabAlignment alignment = TabAlignment::Left;
                    std::optional<char32_t> stop_leader;
                    if (stop) {
                        target = stop->position;
                        alignment = stop->alignment;
                        stop_leader = stop->leader;
                    } else if (tabs->default_interval <= 0) {
                        tab_width = 0;
                        leader.reset();
                        break;
                    } else {
                        const float interval = tabs->default_interval;
                        float steps = std::floor((x + kTabStopTolerance) / interval) + 1.0f;
                        if (steps < 1.0f) steps = 1.0f;
                        target = steps * interval;
                    }
                    // The width of what follows, up to the next tab or break.
                    float following = 0;
                    if (alignment != TabAlignment::Left) {
                        float sum = 0;
                        std::optional<float> before_point;
                        for (std::size_t n = s + 1; n < segments.size(); ++n) {
                            const auto& next = segments[n];
                            if (next.kind == SegmentKind::Tab || next.kind == SegmentKind::Break) break;
                            for (const Piece& piece : next.pieces) {
                                if (alignment == TabAlignment::Decimal && !before_point) {
                                    const std::size_t point = piece.text.find_first_of(",.");
                                    if (point != std::string::npos) {
                                        before_point = sum + measure(static_cast<const Style&>(piece),
                                                                     std::string_view(piece.text).substr(0, point));
                                    }
                                }
                                sum += piece.width;
                            }
                        }
                        if (alignment == TabAlignment::Right) following = sum;
                        if (alignment == TabAlignment::Centre) following = sum / 2;
                        if (alignment == TabAlignment::Decimal) following = before_point ? *before_point : sum;
                    }
                    if (target <= width_now() + kLineFitTolerance + indent) {
                        tab_width = target - x - following;
                        if (!(tab_width > 0)) tab_width = 0;
                        leader = stop_leader;
                        break;
                    }
                    if (attempt == 0 && !line.runs.empty()) {
                        emit(false);
                        continue;
                    }
                    tab_width = 0;
                    break;
                }
                Piece piece;
                static_cast<Style&>(piece) = segment.tab_style;
                piece.text.push_back('\t');  // (assigning a literal trips a GCC 12 false -Wrestrict)
                piece.width = tab_width;
                piece.is_tab = true;
                if (tab_width > 0) piece.leader = leader;
                push(std::move(piece));
                break;
            }
            case SegmentKind::Break:
                emit(true);
                pending.clear();
                break;
        }
    }
    emit(true);
    return lines;
}

// Measures a text in a style, in points.
using LayoutMeasure = std::function<float(const LayoutStyle&, std::string_view)>;

// The report's instance: merges pieces of equal `LayoutStyle`.
std::vector<LaidLine> layout_lines(const LayoutMeasure& measure, const std::vector<LayoutRun>& runs,
                                   const LineWidths& widths, const std::optional<LayoutTabs>& tabs = std::nullopt);

}  // namespace vantorel
