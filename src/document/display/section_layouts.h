#pragma once
// Page setup of the sections of a Word document's body.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "support/xml/xml.h"

namespace vantorel {

// The w:type of a header or footer reference.
enum class HeaderFooterType : std::uint8_t { Default, First, Even };

// How a section begins (w:type of its w:sectPr).
enum class SectionStart : std::uint8_t {
    NewPage,     // nextPage, any unknown value, or none
    Continuous,  // continuous or nextColumn: starts no page
    OddPage,
    EvenPage,
};

// One section; lengths in twips. The default value is a US Letter page with
// one-inch margins, as Word assumes for an empty w:sectPr.
struct SectionLayout {
    // Index, in body paragraph order, of the paragraph that ends the section.
    std::optional<std::size_t> last_paragraph;
    // (reference type, story index) of the section's header and footer stories.
    std::vector<std::pair<HeaderFooterType, std::size_t>> headers;
    std::vector<std::pair<HeaderFooterType, std::size_t>> footers;
    std::int32_t page_width = 12240;
    std::int32_t page_height = 15840;
    bool landscape = false;  // size is kept as written, never swapped
    std::int32_t margin_top = 1440;
    std::int32_t margin_right = 1440;
    std::int32_t margin_bottom = 1440;
    std::int32_t margin_left = 1440;
    std::int32_t header_distance = 720;
    std::int32_t footer_distance = 720;
    std::int32_t gutter = 0;
    bool title_page = false;  // the first page has its own header and footer
    SectionStart start = SectionStart::NewPage;
    std::uint8_t columns = 1;         // 1 to 255
    std::int32_t column_space = 720;  // between two columns (w:cols w:space)
    // The line grid (w:docGrid of a type with lines, w:linePitch): the
    // height, in twips, every line of a paragraph that snaps to it takes a
    // whole number of; 0 without one.
    std::int32_t line_pitch = 0;

    bool operator==(const SectionLayout&) const = default;
};

// One layout per w:sectPr found among the body's children: a direct
// w:sectPr, or the w:sectPr inside a paragraph's w:pPr; in document order.
// Section properties nested deeper (content controls, tables) are not seen.
std::vector<SectionLayout> collect_section_layouts(std::span<const XmlNode> body_children);

// The page setup of one w:sectPr; no last paragraph, headers or footers.
SectionLayout read_section_layout(const XmlElement& sect_pr);

}  // namespace vantorel
