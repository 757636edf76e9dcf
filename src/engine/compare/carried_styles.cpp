#include "engine/compare/carried_styles.h"

#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "support/xml/walk.h"

namespace vantorel {

namespace {

constexpr std::string_view styles_relationship_type =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";

// The names of the styles the tree refers to.
void named_styles(const XmlElement& root, std::set<std::string, std::less<>>& names) {
    walk(root, [&](const XmlElement& element) {
        if (&element == &root ||
            (element.name != "w:pStyle" && element.name != "w:rStyle" && element.name != "w:tblStyle"))
            return WalkStep::Into;
        if (const std::optional<std::string_view> value = attr(element, "w:val")) names.emplace(*value);
        return WalkStep::Skip;
    });
}

}  // namespace

void carry_original_styles(Package& redline, const XmlElement& document, const Package& original,
                           const PackageInfo& original_info, const PackageInfo& revised_info) {
    const std::string redline_part = related_part_name(revised_info, styles_relationship_type, "word/styles.xml");
    const std::string original_part = related_part_name(original_info, styles_relationship_type, "word/styles.xml");
    if (!find_part(redline, redline_part) || !find_part(original, original_part)) return;

    Result<XmlElement> styles = read_xml_part(redline, redline_part);
    if (!styles) return;
    std::set<std::string, std::less<>> defined;
    for (const XmlNode& node : styles->children)
        if (const XmlElement* style = node.as_element(); style && style->name == "w:style")
            if (const std::optional<std::string_view> id = attr(*style, "w:styleId")) defined.emplace(*id);
    Result<XmlElement> source = read_xml_part(original, original_part);
    if (!source) return;
    std::unordered_map<std::string_view, const XmlElement*> by_id;
    bool original_defines_more = false;
    for (const XmlNode& node : source->children)
        if (const XmlElement* style = node.as_element(); style && style->name == "w:style")
            if (const std::optional<std::string_view> id = attr(*style, "w:styleId")) {
                by_id.emplace(*id, style);
                original_defines_more = original_defines_more || !defined.contains(*id);
            }
    // Only a style the original defines and the redline does not can be
    // carried: without one the tree is not searched (searched anyway, about
    // 1.6% more instructions; bench/NOTES.md, "Styles searched only when one
    // can be carried").
    if (!original_defines_more) return;

    std::set<std::string, std::less<>> wanted;
    named_styles(document, wanted);
    std::vector<std::string> missing;
    for (const std::string& name : wanted)
        if (!defined.contains(name)) missing.push_back(name);
    if (missing.empty()) return;

    bool added = false;
    while (!missing.empty()) {
        const std::string name = std::move(missing.back());
        missing.pop_back();
        if (defined.contains(name)) continue;
        const auto found = by_id.find(name);
        if (found == by_id.end()) continue;  // neither document defines it: the editor falls back as before
        defined.insert(name);
        push_child(*styles, *found->second);
        added = true;
        // A style reads its formatting through the styles it is based on.
        for (const std::string_view link : {"w:basedOn", "w:next", "w:link"})
            if (const XmlElement* reference = child(*found->second, link))
                if (const std::optional<std::string_view> value = attr(*reference, "w:val"))
                    if (!defined.contains(*value)) missing.emplace_back(*value);
    }
    if (added) write_xml_part(redline, redline_part, *styles);
}

}  // namespace vantorel
