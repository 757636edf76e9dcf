#include "document/line_layout/changed_space.h"

#include <algorithm>

#include "support/base/text_rules.h"
#include "support/base/utf8.h"

namespace vantorel {

namespace {

// Tabs draw their own width and breaks end lines; every other white space
// character is a blank the layout may drop.
bool is_marked_space(char32_t c) { return is_unicode_white_space(c) && (c < 0x09 || c > 0x0D); }

}  // namespace

std::vector<std::pair<std::size_t, std::size_t>> changed_space_ranges(std::string_view text,
                                                                      const std::vector<StyledSpan>& spans) {
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    std::size_t start = 0;
    for (std::size_t i = 0; i < spans.size();) {
        // The stretch [i, j) of one change and where it ends in the text.
        std::size_t j = i;
        std::size_t end = start;
        while (j < spans.size() && spans[j].change == spans[i].change) end += spans[j++].length;
        end = std::min(end, text.size());
        if (spans[i].change != RevisionMark::None && start < end && is_blank_text(text.substr(start, end - start))) {
            std::size_t span_end = start;
            for (std::size_t k = i; k < j; ++k) {
                const std::size_t span_start = span_end;
                span_end = std::min(span_end + spans[k].length, end);
                std::size_t pos = span_start;
                while (pos < span_end) {
                    const auto [c, length] = utf8_next(text, pos);
                    if (!is_marked_space(c)) {
                        pos += length;
                        continue;
                    }
                    const std::size_t from = pos;
                    while (pos < span_end) {
                        const auto [d, d_length] = utf8_next(text, pos);
                        if (!is_marked_space(d)) break;
                        pos += d_length;
                    }
                    ranges.emplace_back(from, pos);
                }
            }
        }
        start = end;
        i = j;
    }
    return ranges;
}

}  // namespace vantorel
