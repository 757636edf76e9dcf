#pragma once
// The section and the document pages of every shown row, worked out once so
// that a page layout can walk the rows and start a page where the section or
// the page changes.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "document/display/section_layouts.h"
#include "document/pages/page_numbers.h"
#include "document/view/shown.h"
#include "document/view/view.h"

namespace vantorel {

// The section value of a body row when the document has no sections.
inline constexpr std::size_t kNoSection = std::numeric_limits<std::size_t>::max();

struct RowSection {
    std::vector<PageStart> page_starts;  // body paragraph rows only
    std::uint32_t in_body = 0;           // 1 for a paragraph or table row of the body
    std::uint32_t first_page = 0;        // meaningful only in the body
    std::uint8_t column = 0;             // of that page, where the row begins
    std::size_t section = 0;
    std::size_t previous_section = 0;
    std::uint32_t previous_last_page = 0;
    bool first_body_row = false;
    bool last_body_row = false;

    bool operator==(const RowSection&) const = default;
};

// One entry per shown row, in the same order. Of the sections only
// `last_paragraph` is read. Rows before the view's first title row are the
// body's; a title among them cannot occur, because the body has none.
std::vector<RowSection> assign_row_sections(const ComparisonView& view, const std::vector<ShownRow>& shown,
                                            const std::vector<SectionLayout>& sections);

}  // namespace vantorel
