// Parts found by what they are rather than by their usual names: the
// package relationships and the content types say what a part holds, and
// part names compare without regard to ASCII case.

#include <algorithm>
#include <string_view>
#include <utility>

#include "base/text.h"
#include "rels/rels.h"
#include "sanitize/steps.h"
#include "sanitize/text.h"

namespace vantorel {
namespace {

using sanitize_text::local_name;

constexpr std::string_view kTypesPart = "[Content_Types].xml";
constexpr std::string_view kPackageRelationships = "_rels/.rels";
// A prefix, not a full type: the hyphen at its end lets starts_with cover the origin, signature
// and certificate types alike.
constexpr std::string_view kSignatureTypes = "application/vnd.openxmlformats-package.digital-signature-";
constexpr std::string_view kPrinterSettingsType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.printerSettings";

// Content types write part names as "/word/document.xml", while the package lists
// "word/document.xml"; without this no override would match.
std::string without_leading_slashes(std::string_view name) {
    while (name.starts_with('/')) name.remove_prefix(1);
    return std::string(name);
}

// The content types of the package's parts; a package whose content types
// cannot be read gives none here (the steps that edit them report that).
class ContentTypes {
public:
    explicit ContentTypes(const Package& package) {
        if (!has_part(package, kTypesPart)) return;
        auto root = read_xml_part(package, kTypesPart);
        if (!root) return;
        for (const XmlNode& node : root->children) {
            const XmlElement* element = node.as_element();
            if (!element) continue;
            // The type is copied into a string because the parsed tree ends with the constructor,
            // while the lists live on. A missing attribute is stored as empty text.
            const std::string type(attr(*element, "ContentType").value_or(""));
            if (local_name(element->name) == "Override")
                overrides_.emplace_back(without_leading_slashes(attr(*element, "PartName").value_or("")), type);
            else if (local_name(element->name) == "Default")
                defaults_.emplace_back(std::string(attr(*element, "Extension").value_or("")), type);
        }
    }

    // An override for the exact part wins over the default for its extension. "word/x/a.bin" with
    // no override is looked up as "bin". The dot is searched for after the last slash, so a dot in
    // a folder name is not taken for an extension. Gives an empty view when nothing matches;
    // otherwise the view points into this object and must not outlive it.
    std::string_view of(std::string_view part_name) const {
        for (const auto& [name, type] : overrides_)
            if (equal_ignoring_ascii_case(name, part_name)) return type;
        const std::size_t slash = part_name.rfind('/');
        const std::string_view file = slash == std::string_view::npos ? part_name : part_name.substr(slash + 1);
        const std::size_t dot = file.rfind('.');
        if (dot == std::string_view::npos) return {};
        for (const auto& [extension, type] : defaults_)
            if (equal_ignoring_ascii_case(extension, file.substr(dot + 1))) return type;
        return {};
    }

private:
    std::vector<std::pair<std::string, std::string>> overrides_, defaults_;
};

// The internal targets of the source part's relationships whose type ends
// with the suffix, resolved to part names.
std::vector<std::string> related(const Package& package, std::string_view source, std::string_view suffix) {
    std::vector<std::string> out;
    // An empty source stands for the package itself, whose relationships have a fixed part name.
    const std::string rels_name = source.empty() ? std::string(kPackageRelationships) : relationships_part_name(source);
    if (!has_part(package, rels_name)) return out;
    // A relationship part that is absent or cannot be read gives an empty list, not an error, so
    // callers also look for parts in other ways.
    auto rels = read_named_part(package, rels_name, NameSet::Relationships);
    if (!rels) return out;
    // The suffix test ignores how the type's address begins, and an empty suffix accepts every
    // type, which signature_parts uses. External targets are skipped because they name no part of
    // the package.
    for (const Relationship& relationship : parse_relationships(rels->root.children))
        if (!relationship.external && relationship.rel_type.ends_with(suffix))
            out.push_back(resolve_part_target(source, relationship.target));
    return out;
}

bool in_names(const std::vector<std::string>& names, std::string_view name) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return equal_ignoring_ascii_case(n, name); });
}

// Removes the parts with the names, their own relationship parts, the
// relationships that point at them and their content types.
Status remove_named_parts(Package& package, const std::vector<std::string>& names) {
    // The relationship parts are added by name whether or not they exist; a name with no part
    // behind it matches nothing.
    std::vector<std::string> gone = names;
    for (const std::string& name : names) gone.push_back(relationships_part_name(name));
    return remove_parts_with_links(package, [&](std::string_view name) { return in_names(gone, name); });
}

}  // namespace

// The length test comes first, so a text shorter than the prefix is simply no match.
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equal_ignoring_ascii_case(text.substr(0, prefix.size()), prefix);
}

// A part qualifies by a package relationship, by its usual name or by its content type, so one
// that was renamed or lost its link is still found. The loop runs over the package's parts, so a
// part that qualifies in several ways is listed once, with the spelling the package uses. The
// kind's content type must not be empty, or it would equal the empty result for parts without a
// type.
std::vector<std::string> parts_of_kind(const Package& package, const PartKind& kind) {
    const ContentTypes types(package);
    std::vector<std::string> wanted = related(package, "", kind.relationship_suffix);
    wanted.emplace_back(kind.usual_name);
    std::vector<std::string> out;
    for (const Part& part : package.parts)
        if (in_names(wanted, part.name) || types.of(part.name) == kind.content_type) out.push_back(part.name);
    return out;
}

std::vector<std::string> signature_parts(const Package& package) {
    const ContentTypes types(package);
    std::vector<std::string> wanted;
    // Follows two levels of links: from the package to the signature origin, then from the origin
    // to all its internal targets. The folder and content type tests below also catch signature
    // parts that no link reaches.
    for (const std::string& origin : related(package, "", "/digital-signature/origin")) {
        wanted.push_back(origin);
        for (std::string& signature : related(package, origin, "")) wanted.push_back(std::move(signature));
    }
    std::vector<std::string> out;
    for (const Part& part : package.parts)
        if (in_names(wanted, part.name) || starts_with_ignoring_case(part.name, "_xmlsignatures/") ||
            types.of(part.name).starts_with(kSignatureTypes))
            out.push_back(part.name);
    return out;
}

// Does nothing, and leaves the flag unset, when there is no signature. The flag is set only after
// each removal has succeeded.
Status remove_signatures(SanitizeRun& run) {
    const std::vector<std::string> parts = signature_parts(run.package);
    if (parts.empty()) return {};
    if (auto s = remove_named_parts(run.package, parts); !s) return s;
    // The signature origin's extension keeps a default content type of its
    // own; with the parts gone it names nothing.
    if (has_part(run.package, kTypesPart)) {
        auto root = read_xml_part(run.package, kTypesPart);
        if (!root) return fail(std::move(root.error()));
        // Erasing can only shrink the list, so comparing sizes shows whether the content types
        // need writing at all.
        const std::size_t before = root->children.size();
        std::erase_if(root->children, [](const XmlNode& node) {
            const XmlElement* element = node.as_element();
            return element && local_name(element->name) == "Default" &&
                   attr(*element, "ContentType").value_or("").starts_with(kSignatureTypes);
        });
        if (root->children.size() != before) write_xml_part(run.package, kTypesPart, *root);
    }
    run.signature_removed = true;
    return {};
}

// Relationship parts are left out of the list since the folder test would match them too;
// remove_named_parts adds them itself. The list is stored in the run only after the removal
// worked, so it names parts that are really gone.
Status remove_printer_settings(SanitizeRun& run) {
    const ContentTypes types(run.package);
    std::vector<std::string> parts;
    for (const Part& part : run.package.parts)
        if (!part.name.ends_with(".rels") && (types.of(part.name) == kPrinterSettingsType ||
                                              starts_with_ignoring_case(part.name, "word/printerSettings/")))
            parts.push_back(part.name);
    if (parts.empty()) return {};
    if (auto s = remove_named_parts(run.package, parts); !s) return s;
    run.printer_settings = std::move(parts);
    return {};
}

}  // namespace vantorel
