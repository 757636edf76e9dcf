/*
 * Walks the section breaks of a Word body in order and works out which header and footer part each
 * section shows. The entry points narrow step by step, from package to parsed root to list of
 * w:sectPr elements, and the last overload does the resolving with a relationship id map built
 * from the main part. The break lists hold pointers into the parsed tree, so the tree must outlive
 * them unchanged. Section indexes, counts and title page flags all rest on
 * section_break_properties, which keeps them aligned.
 */
#include "office/rels/section_refs.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

namespace vantorel {

const XmlElement* section_break_properties(const XmlNode& node) {
    const XmlElement* element = node.as_element();
    if (!element) return nullptr;
    // The last section's properties stand directly in the body; earlier sections keep theirs in
    // the w:pPr of their closing paragraph.
    if (element->name == "w:sectPr") return element;
    if (element->name != "w:p") return nullptr;
    const XmlElement* properties = child(*element, "w:pPr");
    return properties ? child(*properties, "w:sectPr") : nullptr;
}

namespace {

// The "w:sectPr" of every section break of a body, in body order.
std::vector<const XmlElement*> body_section_breaks(const XmlElement& body) {
    std::vector<const XmlElement*> breaks;
    for (const XmlNode& node : body.children)
        if (const XmlElement* properties = section_break_properties(node)) breaks.push_back(properties);
    return breaks;
}

}  // namespace

std::string header_footer_reference_type(const XmlElement& reference) {
    return std::string(attr(reference, "w:type").value_or("default"));
}

std::map<std::string, std::string, std::less<>> document_part_names(const PackageInfo& info) {
    std::map<std::string, std::string, std::less<>> names;
    for (const Relationship& relationship : info.relationships) {
        if (relationship.external) continue;
        names[relationship.id] = resolve_part_target(info.main.name, relationship.target);
    }
    return names;
}

std::uint64_t count_section_breaks(const XmlElement& body) {
    std::uint64_t count = 0;
    for (const XmlNode& node : body.children)
        if (section_break_properties(node)) ++count;
    return count;
}

std::vector<bool> section_title_pages(std::span<const XmlElement* const> section_breaks) {
    std::vector<bool> title_pages;
    title_pages.reserve(section_breaks.size());
    for (const XmlElement* properties : section_breaks) {
        const XmlElement* title_page = child(*properties, "w:titlePg");
        // A section without w:titlePg gets false: unlike header and footer references, this
        // setting is not carried over from the section before.
        title_pages.push_back(title_page && switch_value(attr(*title_page, "w:val")));
    }
    return title_pages;
}

std::vector<bool> section_title_pages(const XmlElement& body) { return section_title_pages(body_section_breaks(body)); }

Result<SectionStoryRefs> section_story_refs(const Package& package) {
    Result<PackageInfo> info = read_package_info(package);
    if (!info) return fail(std::move(info.error()));
    Result<XmlElement> root = read_xml_part(package, info->main.name);
    if (!root) return fail(std::move(root.error()));
    // The result owns its strings, so it may outlive the local root and info.
    return section_story_refs_of(*root, *info);
}

Result<SectionStoryRefs> section_story_refs_of(const XmlElement& document_root, const PackageInfo& info) {
    const XmlElement* body = child(document_root, "w:body");
    if (!body) return fail("no w:body");
    return section_story_refs_of(body_section_breaks(*body), info);
}

SectionStoryRefs section_story_refs_of(std::span<const XmlElement* const> section_breaks, const PackageInfo& info) {
    const auto part_names = document_part_names(info);

    // Keyed by header or footer and reference type, and deliberately not cleared between sections:
    // what a section leaves unset stays as the previous one had it.
    std::map<std::pair<bool, std::string>, std::string> in_force;
    SectionStoryRefs refs;
    std::uint64_t section = 0;
    for (const XmlElement* properties : section_breaks) {
        for (const XmlNode& item : properties->children) {
            const XmlElement* reference = item.as_element();
            if (!reference) continue;
            const bool is_header = reference->name == "w:headerReference";
            if (!is_header && reference->name != "w:footerReference") continue;
            const std::optional<std::string_view> id = attr(*reference, "r:id");
            if (!id) continue;
            const auto found = part_names.find(*id);
            // An unknown or external id leaves the inherited part in force.
            if (found == part_names.end()) continue;
            in_force[{is_header, header_footer_reference_type(*reference)}] = found->second;
        }
        // Runs after all of the section's references are applied. If section 0 sets a default
        // header to word/header1.xml and section 1 has no references, slots for both sections name
        // that part.
        for (const auto& [kind, part] : in_force)
            refs.emplace(HeaderFooterSlot{section, kind.first, kind.second}, part);
        // Sections without references count too, so the index matches the position in
        // section_breaks.
        ++section;
    }
    return refs;
}

}  // namespace vantorel
