/*
 * Collects the faults of a package as findings and goes on after each one instead of stopping.
 * check_package first sets the content types against the parts, then parses the parts whose names
 * mark them as XML and hands each tree to one of two checks: the relationships check for a ".rels"
 * part in a "_rels" folder, the reference check for the rest. The checks share nothing but the
 * findings vector they append to, so content type faults come before the others.
 * new_package_findings runs the same check over the sources and subtracts by equality, so the
 * wording of a message decides what counts as inherited.
 */
#include "office/rels/package_check.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "office/rels/rels.h"
#include "support/base/text_rules.h"
#include "support/xml/xml.h"

namespace vantorel {

namespace {

constexpr std::string_view checked_types_part = "[Content_Types].xml";

// The kinds of relationship an element's reference may name, by the last
// segment of the relationship type's URI (so that the transitional and the
// strict namespaces both count). A reference not listed here must resolve,
// to a relationship of any kind.
struct ReferenceKind {
    // Element and attribute are compared as written, prefix included; no namespace is looked up.
    std::string_view element;
    std::string_view attribute;
    std::string_view kinds;  // "|"-separated
};

// Searched from the top, and the first row that matches decides. An element and attribute pair
// therefore belongs in one row with its kinds joined by "|"; a second row for the same pair would
// not be reached.
constexpr ReferenceKind reference_kinds[] = {
    {"w:headerReference", "r:id", "header"},
    {"w:footerReference", "r:id", "footer"},
    {"w:hyperlink", "r:id", "hyperlink"},
    {"a:hlinkClick", "r:id", "hyperlink|slide|media|audio|video"},
    {"a:hlinkHover", "r:id", "hyperlink|slide|media|audio|video"},
    {"a:blip", "r:embed", "image"},
    {"a:blip", "r:link", "image"},
    {"v:imagedata", "r:id", "image"},
    {"v:fill", "r:id", "image"},
    {"c:chart", "r:id", "chart"},
    {"dgm:relIds", "r:dm", "diagramData"},
    {"dgm:relIds", "r:lo", "diagramLayout"},
    {"dgm:relIds", "r:qs", "diagramQuickStyle"},
    {"dgm:relIds", "r:cs", "diagramColors"},
    {"o:OLEObject", "r:id", "oleObject|package"},
    {"w:altChunk", "r:id", "aFChunk"},
    {"w:control", "r:id", "control"},
    {"w:subDoc", "r:id", "subDocument"},
    {"w:attachedTemplate", "r:id", "attachedTemplate"},
    {"w:printerSettings", "r:id", "printerSettings"},
    {"w:embedRegular", "r:id", "font"},
    {"w:embedBold", "r:id", "font"},
    {"w:embedItalic", "r:id", "font"},
    {"w:embedBoldItalic", "r:id", "font"},
};

// None means that any kind will do, not that the reference is wrong; check_references skips the
// kind test then.
std::optional<std::string_view> needed_kinds(std::string_view element, std::string_view attribute) {
    for (const ReferenceKind& kind : reference_kinds)
        if (kind.element == element && kind.attribute == attribute) return kind.kinds;
    return std::nullopt;
}

// A type without a slash is returned whole, so it can still match a listed kind.
std::string_view last_segment(std::string_view type) {
    const std::size_t slash = type.rfind('/');
    return slash == std::string_view::npos ? type : type.substr(slash + 1);
}

// Compares whole kinds, not substrings. With "hyperlink|slide|media" and a type ending in
// "/slide", the first pass compares "hyperlink", finds the bar at 9 and drops 10 characters; the
// second compares "slide" and succeeds.
bool kind_fits(std::string_view kinds, std::string_view type) {
    const std::string_view kind = last_segment(type);
    while (!kinds.empty()) {
        const std::size_t bar = kinds.find('|');
        if (kinds.substr(0, bar) == kind) return true;
        // After the last kind there is no bar, and npos + 1 wraps to 0: without this break nothing
        // would be removed and the loop would not end.
        if (bar == std::string_view::npos) break;
        kinds.remove_prefix(bar + 1);
    }
    return false;
}

// A part turned away here is not parsed, but check_content_types still looks at it.
bool is_checked_xml_part(std::string_view name) { return name.ends_with(".xml") || name.ends_with(".rels"); }

// The part whose relationships a ".rels" part holds ("word/document.xml" for
// "word/_rels/document.xml.rels", "" for the package's "_rels/.rels"), or
// none when the name is not that of a relationships part.
std::optional<std::string> source_of_relationships(std::string_view rels_name) {
    if (!rels_name.ends_with(".rels")) return std::nullopt;
    const std::size_t slash = rels_name.rfind('/');
    const std::string_view folder = slash == std::string_view::npos ? "" : rels_name.substr(0, slash);
    const std::string_view file = rels_name.substr(slash == std::string_view::npos ? 0 : slash + 1);
    // The slash in the second test keeps a folder such as "my_rels" from counting. A name without
    // a folder leaves here too, since its folder is empty.
    if (folder != "_rels" && !folder.ends_with("/_rels")) return std::nullopt;
    // Only the five characters of "_rels" are cut, so "word/_rels" leaves "word/" and the file
    // name can be appended directly.
    const std::string_view source_folder = folder.substr(0, folder.size() - std::string_view("_rels").size());
    std::string source(source_folder);  // ends with "/" unless at the root
    source += file.substr(0, file.size() - std::string_view(".rels").size());
    return source;
}

// One matching entry is enough, either an override for the full name or a default for the
// extension. Entries that lack the attribute are passed over.
bool has_content_type(const XmlElement& types, std::string_view name) {
    const std::string part_name = "/" + std::string(name);
    const std::size_t dot = name.rfind('.');
    const std::size_t slash = name.rfind('/');
    // A dot before the last slash belongs to a folder: "a.b/item" has its dot at 1 and its slash
    // at 3, so it has no extension and only an override can cover it.
    const std::string_view extension = dot == std::string_view::npos || (slash != std::string_view::npos && slash > dot)
                                           ? std::string_view()
                                           : name.substr(dot + 1);
    for (const XmlNode& node : types.children) {
        const XmlElement* entry = node.as_element();
        if (!entry) continue;
        if (entry->name == "Override") {
            const std::optional<std::string_view> named = attr(*entry, "PartName");
            if (named && equal_ignoring_ascii_case(*named, part_name)) return true;
        } else if (entry->name == "Default" && !extension.empty()) {
            const std::optional<std::string_view> named = attr(*entry, "Extension");
            if (named && equal_ignoring_ascii_case(*named, extension)) return true;
        }
    }
    return false;
}

// Looks both ways: from each part to an entry that gives its type, then from each override back to
// a part that exists. Defaults are not checked backwards, as an extension no part uses does no
// harm.
void check_content_types(const Package& package, std::vector<PackageFinding>& findings) {
    Result<XmlElement> types = read_content_types(package);
    if (!types) {
        findings.push_back({std::string(checked_types_part), "cannot be read: " + types.error().to_string()});
        // Without this return there would be no entries to compare the parts with.
        return;
    }
    for (const Part& part : package.parts) {
        // The content types part is not expected to list itself.
        if (equal_ignoring_ascii_case(part.name, checked_types_part)) continue;
        if (!has_content_type(*types, part.name)) findings.push_back({part.name, "has no content type"});
    }
    for (const XmlNode& node : types->children) {
        const XmlElement* entry = node.as_element();
        if (!entry || entry->name != "Override") continue;
        const std::optional<std::string_view> named = attr(*entry, "PartName");
        // The order matters: the empty test guards front(), and the slash is known to be there
        // before substr(1) drops it. A missing PartName is reported with an empty name.
        if (!named || named->empty() || named->front() != '/' || !find_part(package, named->substr(1))) {
            findings.push_back({std::string(checked_types_part),
                                "an override names a missing part " + std::string(named.value_or(""))});
        }
    }
}

// The relationships part itself: unique ids, internal targets that exist.
void check_relationships_part(const Package& package, const Part& part, const std::string& source,
                              const XmlElement& root, std::vector<PackageFinding>& findings) {
    std::set<std::string, std::less<>> ids;
    for (const Relationship& rel : parse_relationships(root.children)) {
        // Each repeat is reported, so an id used three times gives two findings. A missing Id is
        // read as an empty string, so two relationships without one count as a repeat.
        if (!ids.insert(rel.id).second) findings.push_back({part.name, "relationship id " + rel.id + " is used twice"});
        // An external target lies outside the package, so there is no part to look for.
        if (rel.external) continue;
        const std::string target = resolve_part_target(source, rel.target);
        if (!find_part(package, target))
            findings.push_back({part.name, "relationship " + rel.id + " names a missing part " + target});
    }
}

// Every "r:" attribute of the part's XML names a relationship of the part
// of the kind its element needs.
void check_references(const Package& package, const Part& part, XmlElement& root,
                      std::vector<PackageFinding>& findings) {
    // Filled at the first reference that is not empty and kept for the rest of the part, so a part
    // without references costs no lookup.
    std::optional<std::vector<Relationship>> rels;
    walk_elements(root, [&](XmlElement& element) {
        for (const XmlAttribute& attribute : element.attributes) {
            if (!attribute.name.starts_with("r:")) continue;
            // An empty reference is how a drawing says "no link".
            if (attribute.value.empty()) continue;
            if (!rels) {
                Result<std::vector<Relationship>> read = read_relationships(package, part.name);
                // Unreadable relationships count as none, so each reference of the part is then
                // reported as naming no relationship.
                rels = read ? std::move(*read) : std::vector<Relationship>{};
            }
            const auto found = std::find_if(rels->begin(), rels->end(),
                                            [&](const Relationship& rel) { return rel.id == attribute.value; });
            const std::string where = element.name + " " + attribute.name + "=\"" + attribute.value + "\"";
            if (found == rels->end()) {
                findings.push_back({part.name, where + " names no relationship"});
                continue;
            }
            const std::optional<std::string_view> kinds = needed_kinds(element.name, attribute.name);
            if (kinds && !kind_fits(*kinds, found->rel_type)) {
                findings.push_back({part.name, where + " names a relationship of the kind " +
                                                   std::string(last_segment(found->rel_type)) + ", not " +
                                                   std::string(*kinds)});
            }
        }
    });
}

}  // namespace

std::vector<PackageFinding> check_package(const Package& package) {
    std::vector<PackageFinding> findings;
    check_content_types(package, findings);
    for (const Part& part : package.parts) {
        // The content types part ends in ".xml" too, but check_content_types has already dealt
        // with it.
        if (!is_checked_xml_part(part.name) || equal_ignoring_ascii_case(part.name, checked_types_part)) continue;
        Result<XmlElement> root = parse_xml(part.data);
        if (!root) {
            findings.push_back({part.name, "cannot be parsed: " + root.error().to_string()});
            continue;
        }
        // The optional is tested, not the string: the package's own "_rels/.rels" gives an empty
        // source, which is still a source.
        if (const std::optional<std::string> source = source_of_relationships(part.name)) {
            check_relationships_part(package, part, *source, *root, findings);
        } else {
            check_references(package, part, *root, findings);
        }
    }
    return findings;
}

// The pointers in sources are followed without a test, so none may be null. With no sources, all
// findings stay.
std::vector<PackageFinding> new_package_findings(const Package& package, std::span<const Package* const> sources) {
    std::vector<PackageFinding> found = check_package(package);
    std::vector<PackageFinding> known;
    for (const Package* source : sources) {
        std::vector<PackageFinding> inherited = check_package(*source);
        known.insert(known.end(), std::make_move_iterator(inherited.begin()), std::make_move_iterator(inherited.end()));
    }
    // Equality ignores how often a finding occurs: one occurrence in a source drops each equal one
    // here. A fault inherited under a new part name differs in its part and stays.
    std::erase_if(found, [&](const PackageFinding& finding) {
        return std::find(known.begin(), known.end(), finding) != known.end();
    });
    return found;
}

// The last line ends with a newline as well, and no findings give an empty string.
std::string describe_findings(const std::vector<PackageFinding>& findings) {
    std::string out;
    for (const PackageFinding& finding : findings) {
        out += finding.part;
        out += ": ";
        out += finding.message;
        out += '\n';
    }
    return out;
}

}  // namespace vantorel
