/*
 * Reads and writes relationships, which a package keeps as XML in a ".rels" part next to each
 * source part. parse_relationships turns the elements into plain records and relationship_element
 * turns a record back into an element; the readers build on the first, and add_part_relationship
 * uses both to append under a fresh id. Nothing is kept between calls: the functions work from the
 * package they are given, and those that add an entry write the whole XML part back, so the next
 * read sees it.
 */
#include "office/rels/rels.h"

#include <charconv>
#include <cstdint>
#include <optional>

#include <fmt/format.h>

namespace vantorel {

namespace {

// The number n of an id "rId{n}" with n all decimal digits, else none.
std::optional<std::uint64_t> numeric_rid(std::string_view id) {
    // Matched in exactly this case: "rId12" gives 12 and "rId007" gives 7, while "rId", "rid5" and
    // "rId-1" give none.
    constexpr std::string_view prefix = "rId";
    if (!id.starts_with(prefix)) return std::nullopt;
    std::string_view digits = id.substr(prefix.size());
    if (digits.empty()) return std::nullopt;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // An absurdly long number cannot be the largest usable one; ignore it
    // rather than wrap around.
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

}  // namespace

// Counts on from the largest number and does not fill gaps: "rId1", "rId4" and "logo" give 5, and
// an empty list gives 1. Ids of another form cannot clash with "rId{n}", so they are ignored.
std::uint64_t next_relationship_number(std::span<const Relationship> relationships) {
    std::uint64_t largest = 0;
    for (const Relationship& rel : relationships) {
        if (auto n = numeric_rid(rel.id); n && *n > largest) largest = *n;
    }
    return largest + 1;
}

// "word/document.xml" gives "word/_rels/document.xml.rels". The empty name, which stands for the
// package itself, takes the branch without a slash and gives "_rels/.rels".
std::string relationships_part_name(std::string_view part_name) {
    std::size_t slash = part_name.rfind('/');
    if (slash == std::string_view::npos) return "_rels/" + std::string(part_name) + ".rels";
    std::string out(part_name.substr(0, slash));
    out += "/_rels/";
    out += part_name.substr(slash + 1);
    out += ".rels";
    return out;
}

Result<std::vector<Relationship>> read_relationships(const Package& package, std::string_view part_name) {
    std::string rels_name = relationships_part_name(part_name);
    // Having no relationships part is normal and means no relationships; only one that is there
    // but cannot be read is an error.
    if (!has_part(package, rels_name)) return std::vector<Relationship>{};
    Result<XmlElement> root = read_xml_part(package, rels_name);
    if (!root) return std::unexpected(std::move(root.error()));
    return parse_relationships(root->children);
}

// Strict counterpart of lenient_package_info: either a missing main part or unreadable
// relationships fail the call.
Result<PackageInfo> read_package_info(const Package& package) {
    std::optional<MainPart> main = main_part(package);
    if (!main)
        return fail(fmt::format("not a Word document or PowerPoint presentation: missing {} and {}", word_main_part,
                                powerpoint_main_part));
    Result<std::vector<Relationship>> relationships = read_relationships(package, main->name);
    if (!relationships) return fail(std::move(relationships.error()));
    return PackageInfo{std::move(*main), std::move(*relationships)};
}

PackageInfo lenient_package_info(const Package& package) {
    // The main part is settled first because the relationships are looked up by its name. Without
    // one the usual Word name is assumed, and whatever cannot be read leaves the list empty, so
    // callers get no sign that a fallback was used.
    PackageInfo info{main_part(package).value_or(MainPart{std::string(word_main_part), DocumentKind::Word}), {}};
    if (Result<std::vector<Relationship>> read = read_relationships(package, info.main.name))
        info.relationships = std::move(*read);
    return info;
}

// The first internal relationship whose full type URI matches wins. Neither its target nor the
// default name is checked against the package, so the caller must expect a name without a part.
std::string related_part_name(const PackageInfo& info, std::string_view relationship_type,
                              std::string_view default_name) {
    for (const Relationship& relationship : info.relationships)
        if (!relationship.external && relationship.rel_type == relationship_type)
            return resolve_part_target(info.main.name, relationship.target);
    return std::string(default_name);
}

std::vector<Relationship> parse_relationships(std::span<const XmlNode> children) {
    std::vector<Relationship> out;
    for (const XmlNode& node : children) {
        const XmlElement* element = node.as_element();
        if (!element || element->name != "Relationship") continue;
        Relationship rel;
        // A missing attribute becomes an empty string and the relationship is kept, which lets
        // callers see and report it.
        rel.id = std::string(attr(*element, "Id").value_or(""));
        rel.rel_type = std::string(attr(*element, "Type").value_or(""));
        rel.target = std::string(attr(*element, "Target").value_or(""));
        std::optional<std::string_view> mode = attr(*element, "TargetMode");
        // Only the exact value "External" counts; an absent or different mode means the target is
        // inside the package.
        rel.external = mode && *mode == "External";
        out.push_back(std::move(rel));
    }
    return out;
}

XmlElement relationship_element(const Relationship& relationship) {
    XmlElement element("Relationship");
    element.attributes.push_back({"Id", relationship.id});
    element.attributes.push_back({"Type", relationship.rel_type});
    element.attributes.push_back({"Target", relationship.target});
    // TargetMode is left out for an internal target, as its absence means the same;
    // parse_relationships then gives back an equal record.
    if (relationship.external) element.attributes.push_back({"TargetMode", "External"});
    return element;
}

// Appends without looking for an equal relationship, so calling it twice with the same values
// gives two ids. The target part need not exist yet, since only its name is used.
std::string add_part_relationship(Package& package, std::string_view source_part_name,
                                  std::string_view relationship_type, std::string_view target_part_name) {
    std::string rels_name = relationships_part_name(source_part_name);
    Result<XmlElement> read = read_xml_part(package, rels_name);
    XmlElement root;
    if (read) {
        root = std::move(*read);
    } else {
        // A missing or damaged relationships part is replaced by a new one.
        root = XmlElement("Relationships");
        root.attributes.push_back({"xmlns", std::string(package_relationships_namespace)});
    }

    std::vector<Relationship> existing = parse_relationships(root.children);
    // Numbered from the relationships just read, so the id is new within this part; ids are unique
    // per source part, not across the package.
    std::string id = "rId" + std::to_string(next_relationship_number(existing));

    std::string target;
    bool source_has_folder = source_part_name.find('/') != std::string_view::npos;
    bool target_has_folder = target_part_name.find('/') != std::string_view::npos;
    // A bare file name is resolved against the folder of the source, so it is used only when both
    // share one: from "word/document.xml", "word/comments.xml" becomes "comments.xml" and
    // "customXml/item1.xml" becomes "/customXml/item1.xml". Both names need a slash, as folder_of
    // gives an empty string without one.
    if (source_has_folder && target_has_folder && folder_of(source_part_name) == folder_of(target_part_name)) {
        target = std::string(target_part_name.substr(target_part_name.rfind('/') + 1));
    } else {
        target = "/" + std::string(target_part_name);
    }

    push_child(root, relationship_element({id, std::string(relationship_type), std::move(target), false}));
    write_xml_part(package, rels_name, root);
    return id;
}

Status add_content_type_override(Package& package, std::string_view part_name, std::string_view content_type) {
    constexpr std::string_view content_types_name = "[Content_Types].xml";
    Result<XmlElement> root = read_content_types(package);
    // Unlike a relationships part, unreadable content types are not replaced: the error goes back
    // and the package stays untouched.
    if (!root) return std::unexpected(std::move(root.error()));

    std::string wanted = "/" + std::string(part_name);
    for (const XmlNode& node : root->children) {
        const XmlElement* element = node.as_element();
        if (!element || element->name != "Override") continue;
        std::optional<std::string_view> existing = attr(*element, "PartName");
        // An override already there is kept whatever type it states, and the call succeeds without
        // writing.
        if (existing && *existing == wanted) return {};
    }

    XmlElement override_element("Override");
    override_element.attributes.push_back({"PartName", std::move(wanted)});
    override_element.attributes.push_back({"ContentType", std::string(content_type)});
    push_child(*root, std::move(override_element));
    write_xml_part(package, content_types_name, *root);
    return {};
}

// Takes out only the "Relationship" elements; text and other nodes keep their places, and the
// root's attributes are not touched.
void remove_relationship_elements(std::vector<XmlNode>& nodes) {
    std::erase_if(nodes, [](const XmlNode& node) {
        const XmlElement* element = node.as_element();
        return element && element->name == "Relationship";
    });
}

// The result has no slash at its end: "word/media/image1.png" gives "word/media". A name at the
// root gives an empty view. The view points into the argument, so it must not outlive that string.
std::string_view folder_of(std::string_view name) {
    std::size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : name.substr(0, slash);
}

}  // namespace vantorel
