// SVG pictures carry their editors' records: RDF metadata with the
// creator, Inkscape's export paths and document name, Illustrator's
// private data. A renderer draws only SVG's own elements (and what a
// foreignObject holds) with SVG's and XLink's attributes; everything of
// another namespace, and the metadata element, goes without changing what
// the picture shows.

#include "outputs/sanitize/svg.h"

#include <algorithm>
#include <array>
#include <set>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "outputs/sanitize/metadata.h"
#include "outputs/sanitize/name_parts.h"
#include "outputs/sanitize/names.h"
#include "outputs/sanitize/parts.h"
#include "outputs/sanitize/run.h"
#include "support/base/text_rules.h"

namespace vantorel {
namespace {

using sanitize_text::local_name;

constexpr std::string_view kSvg = "http://www.w3.org/2000/svg";
constexpr std::array<std::string_view, 2> kDrawnAttributeSpaces = {kSvg, "http://www.w3.org/1999/xlink"};

bool is_svg_part(const ContentTypes& types, std::string_view name) {
    return types.of(name) == "image/svg+xml" || unicode_lower(name).ends_with(".svg");
}

// The namespace of a name where the scope ends; none for an unbound prefix
// (and for an unprefixed attribute, which is in no namespace).
std::optional<std::string_view> name_space(const NamespaceScope& scope, std::string_view name, bool attribute) {
    const std::string_view prefix = prefix_of(name);
    if (attribute && prefix.empty()) return std::nullopt;
    if (prefix == "xml") return std::nullopt;
    return namespace_of(scope, prefix);
}

// True when something went.
bool clean_svg(XmlElement& root) {
    std::set<const XmlElement*> gone, drawn_inside;
    std::vector<std::pair<XmlElement*, std::vector<std::string>>> attributes_gone;
    walk_in_scope(root, [&](XmlElement& element, const NamespaceScope& scope) {
        // What a foreignObject holds is drawn by other rules; it stays whole.
        if (drawn_inside.contains(&element)) {
            for (XmlNode& node : element.children)
                if (const XmlElement* e = node.as_element()) drawn_inside.insert(e);
            return;
        }
        const std::optional<std::string_view> space = name_space(scope, element.name, false);
        if (&element != &root && space && (*space != kSvg || local_name(element.name) == "metadata")) {
            gone.insert(&element);
            return;
        }
        if (space == kSvg && local_name(element.name) == "foreignObject")
            for (XmlNode& node : element.children)
                if (const XmlElement* e = node.as_element()) drawn_inside.insert(e);
        std::vector<std::string> names;
        for (const XmlAttribute& attribute : element.attributes) {
            if (attribute.name == "xmlns" || attribute.name.starts_with("xmlns:")) continue;
            const std::optional<std::string_view> attribute_space = name_space(scope, attribute.name, true);
            if (attribute_space && !contains_name(kDrawnAttributeSpaces, *attribute_space))
                names.push_back(attribute.name);
        }
        if (!names.empty()) attributes_gone.emplace_back(&element, std::move(names));
    });
    for (auto& [element, names] : attributes_gone)
        for (const std::string& name : names) remove_attr(*element, name);
    // Elements below one that goes are gone with it.
    remove_elements_if(root, [&](const XmlElement& element) { return gone.contains(&element); });
    return !gone.empty() || !attributes_gone.empty();
}

}  // namespace

void clean_svg_pictures(SanitizeRun& run) {
    const ContentTypes types(run.package);
    std::vector<std::string> names;
    for (const Part& part : run.package.parts)
        if (is_svg_part(types, part.name)) names.push_back(part.name);
    for (const std::string& name : names) {
        auto root = read_xml_part_as_written(run.package, name);
        if (!root) {
            run.picture_warnings.push_back(
                fmt::format("The picture {} could not be read as SVG, so any metadata it holds is kept.", name));
            continue;
        }
        std::string read;
        const Result<std::string_view> data = part_bytes(run.package, *find_part(run.package, name), read);
        const bool commented = data && data->find("<!--") != std::string::npos;
        const std::size_t size = data ? data->size() : 0;
        if (!clean_svg(*root) && !commented) continue;
        write_xml_part(run.package, name, *root, size);
        run.report.image_metadata.push_back(name);
    }
}

}  // namespace vantorel
