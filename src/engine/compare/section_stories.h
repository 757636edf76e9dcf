#pragma once
// Which header and footer story every section of a Word document shows, and
// the redline of those stories: the two documents are paired slot by slot,
// each distinct pair of stories is redlined once, and the redline's section
// properties are pointed at any new part.

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "office/package/package.h"
#include "office/rels/rels.h"
#include "office/rels/section_refs.h"
#include "support/base/result.h"
#include "support/xml/xml.h"

namespace vantorel {

struct RedlineContext;

// The slots that show one pair of stories.
struct SlotGroup {
    std::optional<std::string> original_part;
    std::optional<std::string> revised_part;
    std::vector<HeaderFooterSlot> slots;  // ascending

    bool operator==(const SlotGroup&) const = default;
};

// Pairs the slots of the two documents into groups (both parts first, then
// revised only, then original only). Original parts of sections the revised
// document lacks are added to not_shown, each once. A slot of a section
// past the original's last pairs with the original's story in force in its
// last section, which those sections fold into when their breaks are
// rejected.
std::vector<SlotGroup> pair_section_slots(const SectionStoryRefs& original, const SectionStoryRefs& revised,
                                          std::uint64_t original_section_count, std::uint64_t revised_section_count,
                                          std::set<std::string>& not_shown);

// Where one document gives a section's first page stories of its own
// (w:titlePg) and the other does not, the redline's section has a first
// page of its own: each document's "first" slot of that section becomes
// the story that document shows on that page, its default one where it has
// no first page of its own.
struct FirstPages {
    std::set<std::uint64_t> sections;  // whose "first" slots were set so
    std::set<std::uint64_t> given;     // of those, the ones only the original gives a first page
};
FirstPages first_page_slots(SectionStoryRefs& original, SectionStoryRefs& revised,
                            const std::vector<bool>& original_title_pages, const std::vector<bool>& revised_title_pages,
                            std::uint64_t revised_sections);

// Redlines every header and footer story of the comparison into the redline
// package and counts the original stories that cannot be shown.
Status build_redline_sections(RedlineContext& context, Package& redline_package);

// What build_redline_sections reads of the two inputs, for a caller that has
// parsed them already.
struct SectionInputs {
    Result<SectionStoryRefs> original;
    Result<SectionStoryRefs> revised;
    std::uint64_t revised_sections = 0;
    std::vector<bool> original_title_pages;  // per section: w:titlePg
    std::vector<bool> revised_title_pages;
    std::uint64_t original_sections = 0;
};
Result<SectionInputs> read_section_inputs(const Package& original, const Package& revised);
// The same as build_redline_sections; `redline_document` (optional) is the
// root stored as the redline's "word/document.xml", used in place of reading
// it back (it may be changed).
Status build_redline_sections(RedlineContext& context, Package& redline_package, SectionInputs inputs,
                              XmlElement* redline_document);

// Adds an empty "word/header{n}.xml" or "word/footer{n}.xml" (lowest free n)
// with its content-type override, and gives its name.
Result<std::string> add_header_footer_part(Package& package, bool is_header);

// Adds to not_shown every name that is the original part of an entry of original_only.
void collect_common_names(std::span<const std::string> names,
                          std::span<const std::pair<std::string, std::vector<HeaderFooterSlot>>> original_only,
                          std::set<std::string>& not_shown);

// Removes every part whose name equals either name.
void remove_parts_named(Package& package, std::string_view name, std::string_view other_name);

// Removes every "Override" element whose "PartName" equals part_name.
void remove_content_type_override(std::vector<XmlNode>& children, std::string_view part_name);

}  // namespace vantorel
