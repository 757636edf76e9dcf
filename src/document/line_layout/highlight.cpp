/*
 * Changes the style of a byte range by rebuilding the span list so that the range starts and ends
 * on span borders. The two public functions differ only in the edit they hand to restyle_range,
 * which maps the range through display_offset first. Text, shifts and the sum of span lengths stay
 * as they were, so further calls can use the same offsets.
 */
#include "document/line_layout/highlight.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace vantorel {

namespace {

template <typename Inside>
void restyle_range(StyledText& styled, std::size_t start, std::size_t end, Inside inside) {
    const std::size_t from = display_offset(styled.shifts, start);
    const std::size_t to = display_offset(styled.shifts, end);
    if (from >= to) return;
    std::vector<StyledSpan> spans;
    spans.reserve(styled.spans.size() + 2);
    std::size_t offset = 0;
    for (StyledSpan& span : styled.spans) {
        const std::size_t span_start = offset;
        const std::size_t span_end = offset + span.length;
        offset = span_end;
        // A span 10 to 20 with a range 13 to 16 gives pieces of 3, 3 and 4 bytes. For a span
        // outside the range both cuts clamp to the same end, which leaves it whole.
        const std::size_t cut_start = std::clamp(from, span_start, span_end);
        const std::size_t cut_end = std::clamp(to, span_start, span_end);
        const auto piece = [&](std::size_t length, bool in_range) {
            if (length == 0) return;
            StyledSpan copy = span;
            copy.length = length;
            if (in_range) inside(copy);
            spans.push_back(std::move(copy));
        };
        piece(cut_start - span_start, false);
        piece(cut_end - cut_start, true);
        piece(span_end - cut_end, false);
    }
    styled.spans = std::move(spans);
}

}  // namespace

std::size_t display_offset(const std::vector<TextShift>& shifts, std::size_t position) {
    constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
    std::size_t mapped = position;
    for (const TextShift& shift : shifts) {
        // Shifts must be sorted by offset for this early stop. One at the position itself does not
        // count: with a change of +3 at offset 5, position 5 stays 5 and 6 becomes 9.
        if (shift.offset >= position) break;
        if (shift.change >= 0) {
            const auto grow = static_cast<std::size_t>(shift.change);
            mapped = mapped > kMax - grow ? kMax : mapped + grow;
        } else {
            // Adding one before negating avoids overflow at the most negative value; -4 still
            // gives 4.
            const auto shrink = static_cast<std::size_t>(-(shift.change + 1)) + 1;
            mapped = mapped < shrink ? 0 : mapped - shrink;
        }
    }
    return mapped;
}

void highlight_run_range(StyledText& styled, std::size_t start, std::size_t end, std::uint32_t colour) {
    restyle_range(styled, start, end, [&](StyledSpan& span) { span.overlay = colour; });
}

void mark_run_range(StyledText& styled, std::size_t start, std::size_t end) {
    restyle_range(styled, start, end, [](StyledSpan& span) { span.overlay_flag = true; });
}

}  // namespace vantorel
