/*
 * Turns w:sectPr elements into SectionLayout values. collect_section_layouts picks them out of the
 * body's children and passes each one to read_section_layout, which starts from the struct's
 * defaults and overwrites what the element states. An element or number that is missing leaves its
 * default in place.
 */
#include "document/display/section_layouts.h"

#include <algorithm>

#include "office/styles/format.h"
#include "support/base/decimal.h"

namespace vantorel {
namespace {

// Leaves the field alone when the attribute is absent or does not parse, so an unreadable w:w
// keeps page_width at 12240.
void set_number(std::int32_t& field, const XmlElement& element, std::string_view name) {
    if (auto value = attr(element, name))
        if (auto number = parse_i32(*value)) field = *number;
}

// An absent value equals none of the literals and so falls through to NewPage.
SectionStart section_start(std::optional<std::string_view> value) {
    if (value == "oddPage") return SectionStart::OddPage;
    if (value == "evenPage") return SectionStart::EvenPage;
    if (value == "continuous" || value == "nextColumn") return SectionStart::Continuous;
    return SectionStart::NewPage;
}

}  // namespace

SectionLayout read_section_layout(const XmlElement& sect_pr) {
    SectionLayout layout;
    if (const XmlElement* size = child(sect_pr, "w:pgSz")) {
        set_number(layout.page_width, *size, "w:w");
        set_number(layout.page_height, *size, "w:h");
        layout.landscape = attr(*size, "w:orient") == "landscape";
    }
    if (const XmlElement* margins = child(sect_pr, "w:pgMar")) {
        set_number(layout.margin_top, *margins, "w:top");
        set_number(layout.margin_right, *margins, "w:right");
        set_number(layout.margin_bottom, *margins, "w:bottom");
        set_number(layout.margin_left, *margins, "w:left");
        set_number(layout.header_distance, *margins, "w:header");
        set_number(layout.footer_distance, *margins, "w:footer");
        set_number(layout.gutter, *margins, "w:gutter");
    }
    if (const XmlElement* cols = child(sect_pr, "w:cols")) {
        // Clamped before the narrowing cast: 0 becomes 1 and 300 becomes 255, where a bare cast of
        // 300 to eight bits would give 44.
        if (auto value = attr(*cols, "w:num"))
            if (auto count = parse_i32(*value)) layout.columns = static_cast<std::uint8_t>(std::clamp(*count, 1, 255));
        set_number(layout.column_space, *cols, "w:space");
    }
    if (const XmlElement* grid = child(sect_pr, "w:docGrid")) {
        const std::optional<std::string_view> type = attr(*grid, "w:type");
        // For another grid type, or none, the pitch stays 0 whatever w:linePitch says. A negative
        // pitch is raised to 0, which means no grid.
        if (type == "lines" || type == "linesAndChars" || type == "snapToChars") {
            set_number(layout.line_pitch, *grid, "w:linePitch");
            layout.line_pitch = std::max(layout.line_pitch, 0);
        }
    }
    if (const XmlElement* type = child(sect_pr, "w:type")) layout.start = section_start(attr(*type, "w:val"));
    if (const XmlElement* title = child(sect_pr, "w:titlePg")) layout.title_page = switch_value(attr(*title, "w:val"));
    return layout;
}

std::vector<SectionLayout> collect_section_layouts(std::span<const XmlNode> body_children) {
    std::vector<SectionLayout> layouts;
    for (const XmlNode& node : body_children) {
        const XmlElement* element = node.as_element();
        if (!element) continue;
        const XmlElement* sect_pr = nullptr;
        // Stays null for a paragraph that ends no section, which then adds no layout.
        if (element->name == "w:sectPr") {
            sect_pr = element;
        } else if (element->name == "w:p") {
            if (const XmlElement* ppr = child(*element, "w:pPr")) sect_pr = child(*ppr, "w:sectPr");
        }
        if (sect_pr) layouts.push_back(read_section_layout(*sect_pr));
    }
    return layouts;
}

}  // namespace vantorel
