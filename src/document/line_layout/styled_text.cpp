/*
 * Joins a paragraph's runs and style spans into one text whose spans carry both change state and
 * formatting, and works out measures for page layout such as cell widths, dominant font and tab
 * stops. layout_paragraph_runs cuts the text wherever either division has an edge and hands each
 * piece to append_styled_piece, which joins equal neighbours again; runs_in_range can later cut a
 * range out of the result. Spans hold lengths and no offsets, so a text and its spans must change
 * together. The functions share no state beyond the objects passed to them.
 */
#include "document/line_layout/styled_text.h"

#include <algorithm>
#include <array>
#include <limits>

#include "document/line_layout/line_layout.h"
#include "support/base/text_rules.h"
#include "support/base/utf8.h"

namespace vantorel {

namespace {

constexpr std::string_view kImagePlaceholder = "[image]";
constexpr std::string_view kObjectReplacement = "\xEF\xBF\xBC";  // U+FFFC
constexpr std::string_view kPilcrow = "\xC2\xB6";                // U+00B6
constexpr std::string_view kNoBreakSpace = "\xC2\xA0";           // U+00A0

// UTF-8 continuation bytes have the form 10xxxxxx, so the mask 0xC0 leaves 0x80 for them alone. An
// offset at or past the end counts as a boundary, which keeps the last cut of a text valid.
bool on_boundary(std::string_view text, std::size_t offset) {
    return offset >= text.size() || (static_cast<unsigned char>(text[offset]) & 0xC0) != 0x80;
}

// The pointer leads into the paragraph's own images and is valid only as long as they are. A
// picture without a format is passed over, so its placeholder stays in the text.
const ImageRef* readable_picture_at(const DisplayParagraph& paragraph, std::size_t offset) {
    for (const auto& image : paragraph.images) {
        if (image.offset == offset && image.format) return &image;
    }
    return nullptr;
}

// A plain cast would wrap a width beyond 32 bits to an unrelated number; here it stops at the
// nearest limit.
std::int32_t clamp_to_i32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// Scales the widths so that they add up to `goal` exactly. The products can
// pass 64 bits for absurd widths, hence the wider type.
void scale_widths(std::vector<std::int64_t>& widths, std::int64_t goal) {
    __extension__ using Wide = __int128;
    std::int64_t sum = 0;
    for (auto w : widths) sum += w;
    // Without a positive sum there is nothing to divide by, and the widths stay as they are.
    if (sum <= 0 || sum == goal) return;
    std::int64_t running = 0;
    std::int64_t previous_scaled = 0;
    for (auto& w : widths) {
        running += w;
        // Scaling the running sum and taking differences keeps rounding errors from adding up.
        // Widths 1, 1, 1 with a goal of 100 have scaled sums of 33, 66 and 100, so they become 33,
        // 33 and 34. At the last width the running sum equals the whole sum, which makes the total
        // exact.
        const auto scaled = static_cast<std::int64_t>(static_cast<Wide>(goal) * running / sum);
        w = scaled - previous_scaled;
        previous_scaled = scaled;
    }
}

}  // namespace

StyledText layout_paragraph_runs(const DisplayParagraph& paragraph, std::string_view tab_text, bool replace_pictures) {
    std::string all;
    std::vector<std::size_t> cuts{0};
    for (const auto& run : paragraph.runs) {
        all += run.text;
        cuts.push_back(all.size());
    }
    const std::size_t length = all.size();
    cuts.push_back(length);
    std::vector<std::size_t> span_ends;
    {
        std::size_t end = 0;
        for (const auto& span : paragraph.style_spans) {
            end += span.length;
            span_ends.push_back(end);
            // An end past the text makes no cut, but it stays in span_ends, whose indices must
            // match those of style_spans.
            if (end <= length) cuts.push_back(end);
        }
    }
    // Sorted and without duplicates, neighbouring cuts enclose pieces that are never empty and lie
    // in one run and one style. Runs of 5 and 3 bytes with spans of 2 and 6 give the cuts 0, 2, 5,
    // 8 and so three pieces.
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

    StyledText styled;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        const std::size_t a = cuts[i];
        const std::size_t b = cuts[i + 1];
        // A piece that begins or ends inside a multi-byte character is left out whole, so that
        // cutting puts no half character into the styled text.
        if (!on_boundary(all, a) || !on_boundary(all, b)) continue;

        RevisionMark change = RevisionMark::None;
        bool formatting_changed = false;
        {
            std::size_t end = 0;
            for (const auto& run : paragraph.runs) {
                end += run.text.size();
                // The first run that ends past the piece's start holds it. Empty runs at that
                // place end at the start itself and are skipped.
                if (end > a) {
                    change = run.mark;
                    formatting_changed = run.formatting_changed;
                    break;
                }
            }
        }
        // Text beyond the last style span takes the style of the paragraph mark.
        const RunStyle* style = &paragraph.mark_style;
        for (std::size_t s = 0; s < span_ends.size(); ++s) {
            if (span_ends[s] > a) {
                style = &paragraph.style_spans[s].style;
                break;
            }
        }

        std::string piece;
        for (std::size_t o = a; o < b;) {
            const char c = all[o];
            if (c == '\t') {
                // The current piece is not yet appended, so its length counts towards the
                // position. This position is in the styled text, while a shift's offset is in the
                // paragraph's own: with four spaces as tab_text, a tab at offset 2 records a shift
                // of 3 bytes at 2.
                const std::size_t at = styled.text.size() + piece.size();
                if (!styled.first_tab) styled.first_tab = std::make_pair(at, at + tab_text.size());
                styled.shifts.push_back({o, static_cast<std::ptrdiff_t>(tab_text.size()) - 1});
                piece += tab_text;
                ++o;
                continue;
            }
            // A placeholder is replaced only when it lies whole within this piece; one split by a
            // run or style edge stays as text.
            if (c == '[' && replace_pictures && o + kImagePlaceholder.size() <= b &&
                std::string_view(all).substr(o, kImagePlaceholder.size()) == kImagePlaceholder) {
                if (const ImageRef* image = readable_picture_at(paragraph, o)) {
                    const std::size_t at = styled.text.size() + piece.size();
                    piece += kObjectReplacement;
                    // The seven bytes of the placeholder become the three of U+FFFC. The number
                    // must follow if either constant changes.
                    styled.shifts.push_back({o, -4});
                    styled.pictures.push_back({at, *image});
                    o += kImagePlaceholder.size();
                    continue;
                }
            }
            piece += c;
            ++o;
        }
        append_styled_piece(styled, piece, *style, change, formatting_changed);
    }

    if (paragraph.mark != RevisionMark::None) {
        // When all runs share the mark's change, their text already shows it. The test for no runs
        // is needed because all_of is true for an empty list, which would leave the changed mark
        // of an empty paragraph unseen.
        const bool shared =
            !paragraph.runs.empty() && std::all_of(paragraph.runs.begin(), paragraph.runs.end(),
                                                   [&](const DisplayRun& run) { return run.mark == paragraph.mark; });
        if (!shared) append_styled_piece(styled, kPilcrow, paragraph.mark_style, paragraph.mark, false);
    }
    // Gives the result at least one span, in the mark's style, so that an empty paragraph still
    // has something to measure.
    if (styled.text.empty()) {
        append_styled_piece(styled, kNoBreakSpace, paragraph.mark_style, RevisionMark::None, false);
    }
    return styled;
}

void append_styled_piece(StyledText& styled, std::string_view text, RunStyle style, RevisionMark change,
                         bool formatting_changed) {
    if (text.empty()) return;
    styled.text += text;
    if (!styled.spans.empty()) {
        StyledSpan& last = styled.spans.back();
        // A span with an overlay or a set flag is not extended, since the new text would then be
        // marked along with it.
        if (last.change == change && last.formatting_changed == formatting_changed && !last.overlay &&
            !last.overlay_flag && last.style == style) {
            last.length += text.size();
            return;
        }
    }
    StyledSpan span;
    span.style = std::move(style);
    span.length = text.size();
    span.formatting_changed = formatting_changed;
    span.change = change;
    styled.spans.push_back(std::move(span));
}

// Only the text and spans are changed. Offsets kept elsewhere, such as the first tab or the
// picture positions of a StyledText, do not move, so a caller that goes on using them must add the
// prefix's size.
void prepend_run_text(std::string& text, std::vector<StyledSpan>& spans, std::string_view prefix, RunStyle style) {
    if (prefix.empty()) return;
    text.insert(0, prefix);
    StyledSpan span;
    span.style = std::move(style);
    span.length = prefix.size();
    spans.insert(spans.begin(), std::move(span));
}

// Cuts at bytes without looking for character boundaries, so both ends should lie on one.
StyledPiece runs_in_range(const StyledText& styled, std::size_t start, std::size_t end) {
    start = std::min(start, styled.text.size());
    end = std::min(end, styled.text.size());
    end = std::max(start, end);  // a reversed range is empty rather than the rest of the text
    StyledPiece piece;
    piece.text = styled.text.substr(start, end - start);
    std::size_t span_start = 0;
    for (const auto& span : styled.spans) {
        const std::size_t span_end = span_start + span.length;
        // The overlap of span and range. Spans of 4 and 6 bytes cut to [2, 7) give lengths 2 and
        // 3; a span outside the range has no overlap and is skipped.
        const std::size_t from = std::max(span_start, start);
        const std::size_t to = std::min(span_end, end);
        if (from < to) {
            StyledSpan cut = span;
            cut.length = to - from;
            piece.spans.push_back(std::move(cut));
        }
        span_start = span_end;
    }
    return piece;
}

// Each cell first takes a width from the grid or from itself, then cells without one share what
// the row's target leaves over, and last the row is scaled. The sums run in 64 bits and are
// clamped only on the way out.
std::vector<std::int32_t> table_cell_widths(const DisplayRow& row, std::int32_t available) {
    const std::int64_t avail = available < 1 ? 1 : available;
    const std::size_t cells = row.cells.size();
    std::vector<std::int64_t> widths(cells, 0);
    std::vector<bool> settled(cells, false);
    std::size_t column = 0;
    for (std::size_t i = 0; i < cells; ++i) {
        const DisplayCell& cell = row.cells[i];
        const std::size_t span = cell.grid_span == 0 ? 1 : cell.grid_span;
        std::optional<std::int64_t> grid_sum;
        // The grid counts only when it has all the columns the cell spans. In a grid of three
        // columns, a cell that starts at column 2 and spans two uses its own width.
        if (column + span <= row.grid.size()) {
            std::int64_t sum = 0;
            for (std::size_t c = column; c < column + span; ++c) sum += row.grid[c];
            grid_sum = sum;
        }
        if (grid_sum && *grid_sum > 0) {
            widths[i] = *grid_sum;
            settled[i] = true;
        } else {
            widths[i] = cell.width.value_or(0);
            // A stated width of 0 or less counts as missing and is replaced by the share below.
            settled[i] = cell.width && *cell.width > 0;
        }
        column += span;
    }

    const bool percentage = row.width.kind == TableWidthKind::Pct && row.width.value > 0;
    std::int64_t target = avail;
    if (row.width.kind == TableWidthKind::Twips && row.width.value > 0) target = row.width.value;
    // Percentages are in fiftieths of a percent, 5000 being the whole: 2500 of an available 9000
    // gives 4500.
    if (percentage) target = avail * row.width.value / 5000;

    const auto unsettled = static_cast<std::int64_t>(std::count(settled.begin(), settled.end(), false));
    if (unsettled > 0) {
        std::int64_t settled_sum = 0;
        for (std::size_t i = 0; i < cells; ++i) {
            if (settled[i]) settled_sum += widths[i];
        }
        const std::int64_t remaining = target - settled_sum;
        // If fewer than 20 twips were left for each open cell, each takes an even part of the
        // target instead, and the scaling below makes room. With a target of 9000, cells settled
        // at 4000 and 4995 and one open, 5 remain, so the open cell starts at 3000.
        const std::int64_t share =
            remaining < 20 * unsettled ? target / static_cast<std::int64_t>(cells) : remaining / unsettled;
        for (std::size_t i = 0; i < cells; ++i) {
            if (!settled[i]) widths[i] = std::max<std::int64_t>(share, 1);
        }
    }

    // A percentage row is stretched or shrunk to its target. Other rows are only shrunk, when they
    // pass the available width, so a narrow one stays narrow.
    if (percentage) {
        scale_widths(widths, target);
    } else {
        std::int64_t sum = 0;
        for (auto w : widths) sum += w;
        if (sum > avail) scale_widths(widths, avail);
    }

    std::vector<std::int32_t> out;
    out.reserve(cells);
    for (auto w : widths) out.push_back(clamp_to_i32(w));
    return out;
}

float line_height_factor(std::string_view family) {
    std::string lower;
    lower.reserve(family.size());
    // The lists below are in lower case and compared with the whole name, so new entries must be
    // in lower case too. "Arial Narrow" matches none of them and gets 1.17.
    for (char c : family) lower += ascii_lower(c);
    static constexpr std::array<std::string_view, 8> kCompact{
        "times", "tinos", "arial", "arimo", "helvetica", "times new roman", "liberation sans", "liberation serif"};
    static constexpr std::array<std::string_view, 3> kTall{"calibri", "carlito", "calibri light"};
    if (std::find(kCompact.begin(), kCompact.end(), lower) != kCompact.end()) return 1.15f;
    if (std::find(kTall.begin(), kTall.end(), lower) != kTall.end()) return 1.22f;
    // The system's usual stand-ins for a missing family: ascender and
    // descender of 1901 and 483 units of 2048. With 1.17 the long benchmark
    // document in Georgia had 67 of 214 listed pages within one of
    // LibreOffice's; with their own height, 115.
    static constexpr std::array<std::string_view, 2> kDejaVu{"dejavu sans", "dejavu serif"};
    if (std::find(kDejaVu.begin(), kDejaVu.end(), lower) != kDejaVu.end()) return 1.164f;
    return 1.17f;
}

namespace {

// The value of `key` that covers the most bytes, first met on a tie.
template <class Value, class Key>
std::optional<Value> dominant_value(const DisplayParagraph& paragraph, Key&& key) {
    std::vector<std::pair<Value, std::size_t>> sums;
    for (const auto& span : paragraph.style_spans) {
        // Without this, a paragraph holding only empty spans would yield one of their values, and
        // the callers would not fall back to the mark's style.
        if (span.length == 0) continue;
        // For the font this refers to the span's own string and copies nothing; for the size the
        // key returns a value, which the reference keeps alive for this round.
        const Value& value = key(span.style);
        auto found = std::find_if(sums.begin(), sums.end(), [&](const auto& entry) { return entry.first == value; });
        if (found == sums.end()) {
            sums.emplace_back(value, span.length);
        } else {
            found->second += span.length;
        }
    }
    if (sums.empty()) return std::nullopt;
    const auto* best = &sums.front();
    for (const auto& entry : sums) {
        // The comparison must stay strict, as the sums are in first-met order and >= would give a
        // tie to the last.
        if (entry.second > best->second) best = &entry;
    }
    return best->first;
}

}  // namespace

std::uint16_t dominant_font_size(const DisplayParagraph& paragraph) {
    auto size = dominant_value<std::uint16_t>(paragraph, [](const RunStyle& style) { return style.size; });
    return size ? *size : paragraph.mark_style.size;
}

std::string dominant_font(const DisplayParagraph& paragraph) {
    auto font =
        dominant_value<std::string>(paragraph, [](const RunStyle& style) -> const std::string& { return style.font; });
    return font ? std::move(*font) : paragraph.mark_style.font;
}

bool short_text_fits(std::string_view text, float size, float space) {
    std::size_t characters = 0;
    for (std::size_t pos = 0; pos < text.size(); pos += utf8_next(text, pos).length) ++characters;
    if (characters < 1 || characters > 12) return false;
    // Takes a character to be half the size wide: 4 characters at size 10 need a space of 20.
    return space >= size * static_cast<float>(characters) * 0.5f;
}

ContextualSpacing same_paragraph_style(const DisplayParagraph& paragraph, const DisplayParagraph* previous,
                                       const DisplayParagraph* next) {
    // The test gives the same answer from either side, so a paragraph's join_next agrees with the
    // join_previous of the one after it.
    auto joins = [&](const DisplayParagraph* other) {
        if (!other) return false;
        if (paragraph.style_id != other->style_id) return false;
        return paragraph.format.contextual_spacing || other->format.contextual_spacing;
    };
    return {joins(previous), joins(next)};
}

std::optional<std::uint32_t> highlight_colour_rgb(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, std::uint32_t>, 16> kColours{{
        {"black", 0x000000},
        {"blue", 0x0000FF},
        {"cyan", 0x00FFFF},
        {"green", 0x00FF00},
        {"magenta", 0xFF00FF},
        {"red", 0xFF0000},
        {"yellow", 0xFFFF00},
        {"white", 0xFFFFFF},
        {"darkBlue", 0x000080},
        {"darkCyan", 0x008080},
        {"darkGreen", 0x008000},
        {"darkMagenta", 0x800080},
        {"darkRed", 0x800000},
        {"darkYellow", 0x808000},
        {"darkGray", 0x808080},
        {"lightGray", 0xC0C0C0},
    }};
    // Callers must test for presence and not for a nonzero colour, since black is 0.
    for (const auto& [known, colour] : kColours) {
        if (known == name) return colour;
    }
    return std::nullopt;
}

LayoutTabs paragraph_tab_stops(const std::vector<TabStop>& tabs, std::int32_t default_tab, bool hanging,
                               float indent_left, const std::function<float(std::int32_t)>& length) {
    LayoutTabs out;
    // The stops keep their distance from the margin and the origin moves them into the line: with
    // an indent of 36, a stop at 72 lies at 36 in the line's own x.
    out.origin = -indent_left;
    bool at_indent = false;
    for (const TabStop& tab : tabs) {
        if (tab.kind == TabKind::Bar) continue;
        LayoutTabStop stop;
        stop.leader = tab.leader;
        stop.position = length(tab.position);
        switch (tab.kind) {
        case TabKind::Center: stop.alignment = TabAlignment::Centre; break;
        case TabKind::Right: stop.alignment = TabAlignment::Right; break;
        case TabKind::Decimal: stop.alignment = TabAlignment::Decimal; break;
        default: stop.alignment = TabAlignment::Left; break;
        }
        // The floats are compared exactly, so indent_left should come from the same conversion as
        // the stops; otherwise a second stop may be added almost on top of the first.
        at_indent = at_indent || stop.position == indent_left;
        out.stops.push_back(stop);
    }
    // A hanging indent stops a tab at the left indent.
    if (hanging && !at_indent) out.stops.push_back(LayoutTabStop{std::nullopt, indent_left, TabAlignment::Left});
    // Must follow the added stop, which was put at the end. Stops at equal positions keep their
    // order.
    std::stable_sort(out.stops.begin(), out.stops.end(),
                     [](const LayoutTabStop& a, const LayoutTabStop& b) { return a.position < b.position; });
    out.default_interval = length(default_tab >= 1 ? default_tab : 720);
    return out;
}

}  // namespace vantorel
