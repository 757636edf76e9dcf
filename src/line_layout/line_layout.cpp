#include "line_layout/line_layout.h"

#include "base/utf8.h"

namespace vantorel {

std::pair<char32_t, std::size_t> decode_utf8(std::string_view text, std::size_t pos) {
    const Utf8Char c = utf8_next(text, pos);
    return {c.code_point, c.length};
}

std::vector<LaidLine> layout_lines(const LayoutMeasure& measure, const std::vector<LayoutRun>& runs,
                                   const LineWidths& widths, const std::optional<LayoutTabs>& tabs) {
    return layout_lines_generic<LayoutStyle>(runs, widths, tabs, measure, std::equal_to<LayoutStyle>{});
}

}  // namespace vantorel
