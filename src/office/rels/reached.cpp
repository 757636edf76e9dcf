/*
 * Finds the parts that cannot be arrived at by following relationships from the package root, and
 * can remove them. unreferenced_parts works through a list of source names that starts with "" for
 * the package itself; a part joins the list only when first reached, so circular relationships
 * end. What remains is listed, except for the content types and the relationships parts of reached
 * sources. remove_unreferenced_parts erases the listed parts and then the overrides that name
 * them. When the walk gives no basis for judging, the list is empty and nothing is removed.
 */
#include "office/rels/reached.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string_view>

#include "office/rels/rels.h"
#include "support/base/text_rules.h"
#include "support/xml/xml.h"

namespace vantorel {

namespace {

constexpr std::string_view kContentTypes = "[Content_Types].xml";
constexpr std::string_view kRelationshipsEnd = ".rels";

// The part of the name in any ASCII letter case.
const Part* part_in_any_case(const Package& package, std::string_view name) {
    // find_part goes first, so the part it finds wins over an earlier one whose name differs only
    // in case.
    if (const Part* exact = find_part(package, name)) return exact;
    for (const Part& part : package.parts)
        if (equal_ignoring_ascii_case(part.name, name)) return &part;
    return nullptr;
}

// The name with its %-escapes decoded and backslashes read as slashes.
std::string decoded_target(std::string_view name) {
    const auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string decoded;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // The bound makes sure both digits are there, so a cut-off "%2" at the end is copied as it
        // is. In "a%20b" the digits give 2 * 16 + 0 = 32, a space, and the index skips them.
        // Decoding is a single pass: "%2541" becomes "%41" and no further.
        if (name[i] == '%' && i + 2 < name.size() && hex(name[i + 1]) >= 0 && hex(name[i + 2]) >= 0) {
            decoded += static_cast<char>(hex(name[i + 1]) * 16 + hex(name[i + 2]));
            i += 2;
        } else {
            decoded += name[i] == '\\' ? '/' : name[i];
        }
    }
    return decoded;
}

// The source part of a relationships part ("word/document.xml" for
// "word/_rels/document.xml.rels", "" for "_rels/.rels"); none for a name
// of no relationships part.
std::optional<std::string> relationships_source(std::string_view name) {
    if (!name.ends_with(kRelationshipsEnd)) return std::nullopt;
    const std::size_t slash = name.rfind('/');
    const std::string_view folder = slash == std::string_view::npos ? std::string_view() : name.substr(0, slash);
    if (folder != "_rels" && !folder.ends_with("/_rels")) return std::nullopt;
    // A name without a slash has already left, so slash is a real position. For
    // "word/_rels/document.xml.rels" the length is 28 - 10 - 1 - 5 = 12, which is "document.xml".
    const std::string_view file = name.substr(slash + 1, name.size() - slash - 1 - kRelationshipsEnd.size());
    const std::string_view above = folder.substr(0, folder.size() - std::string_view("_rels").size());
    return std::string(above) + std::string(file);
}

}  // namespace

std::vector<std::string> unreferenced_parts(const Package& package) {
    const std::optional<MainPart> main = main_part(package);
    if (!main || !part_in_any_case(package, relationships_part_name(""))) return {};
    std::set<std::string> reached;
    std::vector<std::string> pending{""};
    while (!pending.empty()) {
        const std::string source = std::move(pending.back());
        pending.pop_back();
        const Part* rels = part_in_any_case(package, relationships_part_name(source));
        // A part without relationships leads nowhere further but stays reached.
        if (!rels) continue;
        Result<XmlElement> root = read_xml_part(package, rels->name);
        // What an unreadable part leads to is not known: nothing is judged.
        if (!root) return {};
        for (const Relationship& relationship : parse_relationships(root->children)) {
            if (relationship.external) continue;
            const Part* target = part_in_any_case(package, resolve_part_target(source, relationship.target));
            // The decoded form is tried only after the target as written, so a part whose stored
            // name really contains a "%" is still found.
            if (!target)
                target = part_in_any_case(package, resolve_part_target(source, decoded_target(relationship.target)));
            // The stored name is recorded, not the spelling of the target, so two spellings of one
            // part count once and the part is queued once.
            if (target && reached.insert(target->name).second) pending.push_back(target->name);
        }
    }
    if (!reached.contains(main->name)) return {};
    std::vector<std::string> out;
    for (const Part& part : package.parts) {
        if (reached.contains(part.name) || equal_ignoring_ascii_case(part.name, kContentTypes)) continue;
        if (const std::optional<std::string> source = relationships_source(part.name)) {
            const Part* source_part = source->empty() ? nullptr : part_in_any_case(package, *source);
            // A relationships part shares the fate of its source: "word/_rels/old.xml.rels" is
            // listed when "word/old.xml" is absent or unreached, unless a relationship reaches it
            // directly.
            if (source->empty() || (source_part && reached.contains(source_part->name))) continue;
        }
        out.push_back(part.name);
    }
    return out;
}

std::vector<std::string> remove_unreferenced_parts(Package& package) {
    std::vector<std::string> gone = unreferenced_parts(package);
    if (gone.empty()) return gone;
    const auto is_gone = [&](std::string_view name) {
        return std::any_of(gone.begin(), gone.end(),
                           [&](const std::string& part) { return equal_ignoring_ascii_case(part, name); });
    };
    std::erase_if(package.parts, [&](const Part& part) { return is_gone(part.name); });
    // When the content types cannot be read the parts are gone all the same, and the overrides
    // stay as they are.
    if (Result<XmlElement> types = read_content_types(package)) {
        const std::size_t before = types->children.size();
        std::erase_if(types->children, [&](const XmlNode& node) {
            const XmlElement* element = node.as_element();
            if (!element || element->name != "Override") return false;
            std::string_view name = attr(*element, "PartName").value_or("");
            while (name.starts_with('/')) name.remove_prefix(1);
            return is_gone(name);
        });
        // Looked up for its stored spelling, so that the write goes to that name and not to one in
        // another case.
        const Part* part = part_in_any_case(package, kContentTypes);
        if (part && types->children.size() != before) write_xml_part(package, std::string(part->name), *types);
    }
    return gone;
}

}  // namespace vantorel
