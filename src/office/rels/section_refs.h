#pragma once
// Which header and footer story every section of a Word document shows:
// the references of each section's properties resolved to part names, with
// Word's inheritance from earlier sections.

#include <compare>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "office/package/package.h"
#include "office/rels/rels.h"
#include "support/base/result.h"
#include "support/xml/xml.h"

namespace vantorel {

// One place where a header or footer is shown. Ordered by section, then
// footers before headers, then reference type byte by byte.
struct HeaderFooterSlot {
    std::uint64_t section = 0;   // index of the section in body order, from 0
    bool is_header = false;      // false for a footer
    std::string reference_type;  // "w:type" as written; "default" when absent

    auto operator<=>(const HeaderFooterSlot&) const = default;
    bool operator==(const HeaderFooterSlot&) const = default;
};

// Slot -> resolved part name ("word/header1.xml").
using SectionStoryRefs = std::map<HeaderFooterSlot, std::string>;

// The header and footer parts every section of the main document shows,
// with Word's inheritance from earlier sections. Errors: those of
// read_package_info and read_xml_part for the main part, "no w:body".
Result<SectionStoryRefs> section_story_refs(const Package& package);

// The same, from the main part already parsed (as it is stored, tracked
// changes included) and its relationships.
Result<SectionStoryRefs> section_story_refs_of(const XmlElement& document_root, const PackageInfo& info);

// The same from the "w:sectPr" of each section break of the body, in body
// order (section_break_properties of its children).
SectionStoryRefs section_story_refs_of(std::span<const XmlElement* const> section_breaks, const PackageInfo& info);

// The "w:sectPr" of a section break among a body's direct children (a
// w:sectPr, or that of a paragraph's w:pPr), or null.
const XmlElement* section_break_properties(const XmlNode& node);

// Relationship id -> resolved part name, for the internal relationships of
// the main part; a later id replaces an earlier one.
std::map<std::string, std::string, std::less<>> document_part_names(const PackageInfo& info);

// The "w:type" of a w:headerReference or w:footerReference, "default" when absent.
std::string header_footer_reference_type(const XmlElement& reference);

// The number of section breaks among the direct children of a body.
std::uint64_t count_section_breaks(const XmlElement& body);

// Whether each section gives its first page a header and footer of its own
// (w:titlePg), from the "w:sectPr" of each section break in body order.
std::vector<bool> section_title_pages(std::span<const XmlElement* const> section_breaks);
// The same for the section breaks among the direct children of a body.
std::vector<bool> section_title_pages(const XmlElement& body);

}  // namespace vantorel
