// Parts found by what they are rather than by their usual names: the
// package relationships and the content types say what a part holds, and
// part names compare without regard to ASCII case.

#include "outputs/sanitize/parts.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "office/rels/rels.h"
#include "outputs/sanitize/metadata.h"
#include "outputs/sanitize/name_parts.h"
#include "outputs/sanitize/names.h"
#include "outputs/sanitize/run.h"
#include "support/base/text_rules.h"

namespace vantorel {
namespace {

using sanitize_text::local_name;

// The content types part has no relationship pointing at it, so the code that walks parts must
// skip it by this name: otherwise remove_unreferenced_parts would judge it unreferenced.
constexpr std::string_view kTypesPart = "[Content_Types].xml";
constexpr std::string_view kPackageRelationships = "_rels/.rels";
// A prefix, tested with starts_with, so the types of the signature origin, the signatures and
// their certificates all match.
constexpr std::string_view kSignatureTypes = "application/vnd.openxmlformats-package.digital-signature-";
// A prefix that also begins types that are not XML, kPrinterSettingsType among them; word_type in
// document_xml_parts therefore asks for a "+xml" ending as well.
constexpr std::string_view kWordprocessingTypes = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
constexpr std::string_view kWordTypes = "application/vnd.ms-word.";
constexpr std::string_view kLabelsType = "application/vnd.ms-office.classificationlabels+xml";
constexpr std::string_view kMacrosType = "application/vnd.ms-office.vbaProject";
constexpr std::array<std::string_view, 2> kActiveXTypes = {"application/vnd.ms-office.activeX+xml",
                                                           "application/vnd.ms-office.activeX"};
// Relationships to documents of their own: embedded objects and packages
// (the first two), and alternative-format chunks (the last).
constexpr std::array<std::string_view, 3> kOwnDocumentLinks = {"/oleObject", "/package", "/aFChunk"};
constexpr std::string_view kPrinterSettingsType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.printerSettings";

// Overrides in the content types write part names with a leading slash, while the package's names
// have none: "/word/document.xml" becomes "word/document.xml". Without this no override would
// match in ContentTypes::of.
std::string without_leading_slashes(std::string_view name) {
    while (name.starts_with('/')) name.remove_prefix(1);
    return std::string(name);
}

// The internal targets of the source part's relationships whose type ends
// with the suffix, resolved to part names.
std::vector<std::string> related(const Package& package, std::string_view source, std::string_view suffix) {
    // An empty source stands for the package itself. An empty suffix matches every relationship
    // type, which signature_parts relies on. The names are not checked against the package, so
    // callers compare them with the parts that exist.
    std::vector<std::string> out;
    const std::string rels_name = source.empty() ? std::string(kPackageRelationships) : relationships_part_name(source);
    if (!has_part(package, rels_name)) return out;
    auto rels = read_named_part(package, rels_name, NameSet::Relationships);
    // A missing or unreadable relationships part gives an empty list rather than an error; callers
    // then fall back on part names and content types.
    if (!rels) return out;
    for (const Relationship& relationship : parse_relationships(rels->root.children))
        if (!relationship.external && relationship.rel_type.ends_with(suffix))
            out.push_back(resolve_part_target(source, relationship.target));
    return out;
}

// The comparison ignores ASCII case because these names may come from relationship targets, whose
// case can differ from that of the stored part.
bool in_names(const std::vector<std::string>& names, std::string_view name) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return equal_ignoring_ascii_case(n, name); });
}

// Removes the parts with the names, their own relationship parts, the
// relationships that point at them and their content types.
Status remove_named_parts(Package& package, const std::vector<std::string>& names) {
    // The parts' own relationship parts are added here because no relationship points at them:
    // left behind, they would describe a source that is gone.
    std::vector<std::string> gone = names;
    for (const std::string& name : names) gone.push_back(relationships_part_name(name));
    return remove_parts_with_links(package, [&](std::string_view name) { return in_names(gone, name); });
}

// Only the text after the last slash counts, so a dot in a folder name is not taken for an
// extension: "docProps/thumbnail.emf" gives "emf", "a.b/c" gives nothing. The result is a view
// into the name and must not outlive it.
std::string_view extension_of(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    const std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
    const std::size_t dot = file.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : file.substr(dot + 1);
}

// Drops the content-type defaults of the removed parts' extensions that no
// part left in the package has.
Status drop_unused_defaults(Package& package, const std::vector<std::string>& removed) {
    // Call this after the parts are removed: it looks for the extensions among the parts still in
    // the package, and a part not yet removed would keep its own default in use.
    if (!has_part(package, kTypesPart)) return {};
    std::vector<std::string> unused;
    for (const std::string& name : removed) {
        const std::string_view extension = extension_of(name);
        // An empty extension never enters the unused list, so a Default element without an
        // Extension attribute, read as "" further down, is not erased by accident.
        if (extension.empty()) continue;
        // If an .emf thumbnail went but an .emf picture remains, the picture still needs the "emf"
        // default for its type, so that default stays.
        if (std::none_of(package.parts.begin(), package.parts.end(), [&](const Part& part) {
                return equal_ignoring_ascii_case(extension_of(part.name), extension);
            }))
            unused.emplace_back(extension);
    }
    if (unused.empty()) return {};
    VANTOREL_ASSIGN_OR_RETURN(auto root, read_xml_part_as_written(package, kTypesPart));
    const std::size_t before = root.children.size();
    std::erase_if(root.children, [&](const XmlNode& node) {
        const XmlElement* element = node.as_element();
        return element && local_name(element->name) == "Default" &&
               in_names(unused, attr(*element, "Extension").value_or(""));
    });
    // The part is written back only when an element was erased; otherwise its bytes stay as they
    // were.
    if (root.children.size() != before) write_xml_part(package, kTypesPart, root);
    return {};
}

// An exact comparison is enough here: the callers add names taken from the package's own parts, so
// one part comes with one spelling.
void add_unique(std::vector<std::string>& names, std::string name) {
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
}

}  // namespace

// Copies the types as they are at this moment; later changes to the package do not show. A missing
// or unreadable types part leaves both lists empty, and of() then answers with an empty type for
// every name.
ContentTypes::ContentTypes(const Package& package) {
    if (!has_part(package, kTypesPart)) return;
    auto root = read_xml_part_as_written(package, kTypesPart);
    if (!root) return;
    for (const XmlNode& node : root->children) {
        const XmlElement* element = node.as_element();
        if (!element) continue;
        const std::string type(attr(*element, "ContentType").value_or(""));
        if (local_name(element->name) == "Override")
            overrides_.emplace_back(without_leading_slashes(attr(*element, "PartName").value_or("")), type);
        else if (local_name(element->name) == "Default")
            defaults_.emplace_back(std::string(attr(*element, "Extension").value_or("")), type);
    }
}

// An override for the exact part wins over the default for its extension, as the package format
// requires. With neither, the result is empty and fails the prefix and suffix tests of the
// callers. The view points into this object, which must outlive it.
std::string_view ContentTypes::of(std::string_view part_name) const {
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

// Tries the exact name first, so that a part spelled just so wins over one that differs in case or
// escaping. The pointer leads into package.parts and must not be kept across a change to that
// list.
const Part* part_named(const Package& package, std::string_view name) {
    if (const Part* exact = find_part(package, name)) return exact;
    std::string decoded;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        // Two hex digits must follow the percent sign: "a%20b" becomes "a b", since 2 * 16 + 0 =
        // 32 is a space. In "a%2" the test 1 + 2 < 3 fails, so the sign is kept as it stands, as
        // it is in "%zz".
        if (name[i] == '%' && i + 2 < name.size() && hex(name[i + 1]) >= 0 && hex(name[i + 2]) >= 0) {
            decoded += static_cast<char>(hex(name[i + 1]) * 16 + hex(name[i + 2]));
            i += 2;
        } else {
            // A backslash written as a path separator is read as a slash; one that comes from the
            // escape %5C is not converted.
            decoded += name[i] == '\\' ? '/' : name[i];
        }
    }
    // The name as given is compared as well as the decoded one, because a part may be stored with
    // the escapes in its name. With several matches the first in package order is returned.
    for (const Part& part : package.parts)
        if (equal_ignoring_ascii_case(part.name, name) || equal_ignoring_ascii_case(part.name, decoded)) return &part;
    return nullptr;
}

// Follows internal relationships from the sources through a list of pending parts. Sources that
// are parts of the package are in the result themselves, and the result is in package order
// whatever order the links were followed in.
std::vector<std::string> reached_parts(const Package& package, const std::vector<std::string>& sources) {
    std::set<std::string> reached(sources.begin(), sources.end());
    std::vector<std::string> pending = sources;
    while (!pending.empty()) {
        const std::string source = std::move(pending.back());
        pending.pop_back();
        const std::string rels_name = relationships_part_name(source);
        if (!has_part(package, rels_name)) continue;
        auto rels = read_named_part(package, rels_name, NameSet::Relationships);
        if (!rels) continue;
        for (const Relationship& relationship : parse_relationships(rels->root.children)) {
            if (relationship.external) continue;
            const Part* target = part_named(package, resolve_part_target(source, relationship.target));
            // A part is queued only the first time it is inserted, so parts that link to each
            // other in a circle do not keep the loop running. The stored name is used, not the
            // target's spelling, so later lookups match exactly.
            if (target && reached.insert(target->name).second) pending.push_back(target->name);
        }
    }
    std::vector<std::string> out;
    for (const Part& part : package.parts)
        if (reached.contains(part.name)) out.push_back(part.name);
    return out;
}

// Without a main part nothing counts as reached, and a part is then taken only by its place under
// word/ or by a Word content type.
std::vector<std::string> document_xml_parts(const Package& package) {
    const ContentTypes types(package);
    std::vector<std::string> from_main;
    if (const std::optional<MainPart> main = main_part(package)) from_main = reached_parts(package, {main->name});
    // Documents of their own are no part of this one, whatever they are
    // typed: Word gives a chunk that is a .docx its main part's type.
    const std::vector<std::string> own = targets_of_types(package, kOwnDocumentLinks);
    const auto word_type = [&](std::string_view name) {
        const std::string_view type = types.of(name);
        return type.ends_with("+xml") && (type.starts_with(kWordprocessingTypes) || type.starts_with(kWordTypes));
    };
    // Skips a UTF-8 byte order mark and white space, then wants "<" as the first character. Empty
    // or blank data fail, since no such character is found.
    const auto looks_like_xml = [](std::string_view data) {
        if (data.starts_with("\xEF\xBB\xBF")) data.remove_prefix(3);
        const std::size_t first = data.find_first_not_of(" \t\r\n");
        return first != std::string_view::npos && data[first] == '<';
    };
    std::vector<std::string> out;
    for (const Part& part : package.parts) {
        const std::string_view name = part.name;
        if (name.ends_with(".rels") || name == kTypesPart) continue;
        // These parts are taken by name alone, before the tests for documents of their own,
        // content type and bytes that follow.
        if (name.starts_with("word/") && name.ends_with(".xml")) {
            out.push_back(part.name);
            continue;
        }
        if (std::find(own.begin(), own.end(), part.name) != own.end()) continue;
        const bool reached = std::find(from_main.begin(), from_main.end(), part.name) != from_main.end();
        // Pictures are XML at times (SVG); they are cleaned as pictures.
        const bool xml = unicode_lower(name).ends_with(".xml") ||
                         (types.of(name).ends_with("+xml") && !types.of(name).starts_with("image/"));
        // A Word content type is enough by itself; a plain XML type or name counts only if the
        // main part leads there. So custom XML that the document links to is included, and a stray
        // .xml file elsewhere is not.
        if (!word_type(name) && !(reached && xml)) continue;
        // A part that stays in its file is read here only when it may be one.
        std::string read;
        // The bytes may lie in the local string read, so the view is used only within this turn of
        // the loop.
        const Result<std::string_view> data = part_bytes(package, part, read);
        if (!data || !looks_like_xml(*data)) continue;
        out.push_back(part.name);
    }
    return out;
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equal_ignoring_ascii_case(text.substr(0, prefix.size()), prefix);
}

// A part qualifies by any one of three signs: a package relationship of the kind, its usual name,
// or its content type. A renamed part is thus still found by the first or the last, and one
// without a relationship by the other two.
std::vector<std::string> parts_of_kind(const Package& package, const PartKind& kind) {
    const ContentTypes types(package);
    std::vector<std::string> wanted = related(package, "", kind.relationship_suffix);
    wanted.emplace_back(kind.usual_name);
    std::vector<std::string> out;
    for (const Part& part : package.parts)
        if (in_names(wanted, part.name) || types.of(part.name) == kind.content_type) out.push_back(part.name);
    return out;
}

// Goes from the package to the signature origin and from there to whatever the origin links to,
// one step deep. Parts further on, such as certificates, are found by the _xmlsignatures/ folder
// or by their content type, as are signatures whose relationships are missing.
std::vector<std::string> signature_parts(const Package& package) {
    const ContentTypes types(package);
    std::vector<std::string> wanted;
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

Status remove_signatures(SanitizeRun& run) {
    const std::vector<std::string> parts = signature_parts(run.package);
    if (parts.empty()) return {};
    if (auto s = remove_named_parts(run.package, parts); !s) return s;
    // The signature origin's extension keeps a default content type of its
    // own; with the parts gone it names nothing.
    if (has_part(run.package, kTypesPart)) {
        VANTOREL_ASSIGN_OR_RETURN(auto root, read_xml_part_as_written(run.package, kTypesPart));
        const std::size_t before = root.children.size();
        // The default is matched by its content type, not by extension as in drop_unused_defaults:
        // every signature part has just been removed, so no default of these types is still
        // needed.
        std::erase_if(root.children, [](const XmlNode& node) {
            const XmlElement* element = node.as_element();
            return element && local_name(element->name) == "Default" &&
                   attr(*element, "ContentType").value_or("").starts_with(kSignatureTypes);
        });
        if (root.children.size() != before) write_xml_part(run.package, kTypesPart, root);
    }
    // Set only after every removal has succeeded; a package without signatures returns earlier and
    // leaves the flag alone.
    run.signature_removed = true;
    return {};
}

Status remove_printer_settings(SanitizeRun& run) {
    const ContentTypes types(run.package);
    std::vector<std::string> parts;
    // Relationship parts are left out of the list, which is also what the run records;
    // remove_named_parts takes them along with the parts they belong to.
    for (const Part& part : run.package.parts)
        if (!part.name.ends_with(".rels") && (types.of(part.name) == kPrinterSettingsType ||
                                              starts_with_ignoring_case(part.name, "word/printerSettings/")))
            parts.push_back(part.name);
    if (parts.empty()) return {};
    if (auto s = remove_named_parts(run.package, parts); !s) return s;
    run.printer_settings = std::move(parts);
    return {};
}

// Reads the relationships of every source in the package, unlike related, which reads those of
// one. Types are matched by their ending because the transitional and strict forms of a type
// differ in front of it. External, unreadable or dangling links add nothing, and a part linked
// twice is listed once.
std::vector<std::string> targets_of_types(const Package& package, std::span<const std::string_view> suffixes) {
    std::set<std::string> found;
    for (const Part& part : package.parts) {
        if (!part.name.ends_with(".rels")) continue;
        auto rels = read_named_part(package, part.name, NameSet::Relationships);
        if (!rels) continue;
        const std::string source = relationship_source(part.name);
        for (const Relationship& relationship : parse_relationships(rels->root.children)) {
            if (relationship.external || std::none_of(suffixes.begin(), suffixes.end(), [&](std::string_view suffix) {
                    return relationship.rel_type.ends_with(suffix);
                }))
                continue;
            if (const Part* target = part_named(package, resolve_part_target(source, relationship.target)))
                found.insert(target->name);
        }
    }
    std::vector<std::string> out;
    for (const Part& part : package.parts)
        if (found.contains(part.name)) out.push_back(part.name);
    return out;
}

// A picture of the first page as it was last saved: after accepting
// changes or removing comments it still shows them, and a vector thumbnail
// holds the page's text.
Status remove_thumbnails(SanitizeRun& run) {
    constexpr std::array<std::string_view, 1> types = {"/metadata/thumbnail"};
    std::vector<std::string> parts = targets_of_types(run.package, types);
    // Catches a thumbnail that has the usual name but no relationship; add_unique keeps one found
    // both ways from being listed twice.
    for (const Part& part : run.package.parts)
        if (starts_with_ignoring_case(part.name, "docProps/thumbnail.")) add_unique(parts, part.name);
    if (parts.empty()) return {};
    if (auto s = remove_named_parts(run.package, parts); !s) return s;
    if (auto s = drop_unused_defaults(run.package, parts); !s) return s;
    // The list is moved only now, since both the removal and the clean-up of defaults above still
    // read it.
    run.thumbnails = std::move(parts);
    return {};
}

// A sensitivity label: its ids name the organisation's tenant.
Status remove_labels(SanitizeRun& run) {
    constexpr std::array<std::string_view, 1> types = {"/classificationlabels"};
    const ContentTypes content_types(run.package);
    // Three signs are joined here, the relationship, the usual name and the content type, so a
    // label part that lacks one or two of them is still removed.
    std::vector<std::string> parts = targets_of_types(run.package, types);
    for (const Part& part : run.package.parts)
        if (!part.name.ends_with(".rels") && (equal_ignoring_ascii_case(part.name, "docMetadata/LabelInfo.xml") ||
                                              content_types.of(part.name) == kLabelsType))
            add_unique(parts, part.name);
    if (parts.empty()) return {};
    if (auto s = remove_named_parts(run.package, parts); !s) return s;
    run.labels = std::move(parts);
    return {};
}

// Parts that no relationship reaches from the package are never shown,
// yet they may be earlier versions of parts, or anything else.
Status remove_unreferenced_parts(SanitizeRun& run) {
    const std::optional<MainPart> main = main_part(run.package);
    // Without a main part or the package relationships there is no starting point, and every part
    // would look unreferenced; nothing is removed then.
    if (!main || !has_part(run.package, kPackageRelationships)) return {};
    const std::vector<std::string> reached_list = reached_parts(run.package, {""});
    const std::set<std::string> reached(reached_list.begin(), reached_list.end());
    // A package whose relationships do not lead to its document is read
    // by its names; nothing is judged unreferenced there.
    if (!reached.contains(main->name)) return {};
    std::vector<std::string> gone;
    for (const Part& part : run.package.parts) {
        if (part.name == kTypesPart || reached.contains(part.name)) continue;
        // Relationship parts are not the target of any relationship, so they are judged by their
        // source: kept when it is the package or a reached part, dropped when the source is
        // missing or unreached.
        if (part.name.ends_with(".rels")) {
            const std::string source = relationship_source(part.name);
            const Part* source_part = part_named(run.package, source);
            if (source.empty() || (source_part && reached.contains(source_part->name))) continue;
        }
        gone.push_back(part.name);
    }
    if (gone.empty()) return {};
    // The names are compared exactly, not ignoring case as in remove_named_parts: a reached part
    // whose name differs from a removed one only in case must stay.
    if (auto s = remove_parts_with_links(
            run.package,
            [&](std::string_view name) { return std::find(gone.begin(), gone.end(), name) != gone.end(); });
        !s)
        return s;
    // The list may hold .rels names, yet the "rels" default survives: _rels/.rels was required
    // above and is still there with that extension.
    if (auto s = drop_unused_defaults(run.package, gone); !s) return s;
    for (std::string& name : gone) run.unreferenced.push_back(std::move(name));
    return {};
}

// Removes nothing and only gathers sentences for parts that stay. A part gets one sentence, from
// the first group that claims it, so the order of the groups matters: a chunk stored under
// word/embeddings/ is told as an embedded file, not as a chunk.
std::vector<std::string> kept_document_warnings(const Package& package) {
    const ContentTypes types(package);
    std::vector<std::string> told, out;
    const auto tell = [&](const std::vector<std::string>& parts, std::string_view sentence) {
        for (const std::string& part : parts) {
            if (std::find(told.begin(), told.end(), part) != told.end()) continue;
            told.push_back(part);
            // The sentence is known only at run time, so fmt cannot check it when compiling. It
            // must hold a single {} for the part name; a second one would throw.
            out.push_back(fmt::format(fmt::runtime(sentence), part));
        }
    };
    const auto parts_where = [&](const std::function<bool(const Part&)>& test) {
        std::vector<std::string> names;
        for (const Part& part : package.parts)
            if (!part.name.ends_with(".rels") && test(part)) names.push_back(part.name);
        return names;
    };
    constexpr std::array<std::string_view, 1> macro_links = {"/vbaProject"};
    std::vector<std::string> macros = targets_of_types(package, macro_links);
    for (std::string& name : parts_where([&](const Part& part) {
             return types.of(part.name) == kMacrosType || unicode_lower(part.name).ends_with("vbaproject.bin");
         }))
        add_unique(macros, std::move(name));
    tell(macros,
         "The macros {} are kept; their code and project may name people, paths or the computer they were "
         "written on.");
    constexpr std::array<std::string_view, 2> control_links = {"/control", "/activeXControlBinary"};
    std::vector<std::string> controls = targets_of_types(package, control_links);
    for (std::string& name :
         parts_where([&](const Part& part) { return contains_name(kActiveXTypes, types.of(part.name)); }))
        add_unique(controls, std::move(name));
    tell(controls, "The ActiveX control data {} are kept; they may name people or paths.");
    // Relies on the order of kOwnDocumentLinks: the first two entries are embedded files, the last
    // one chunks. A new entry there means adjusting first(2) here and last(1) below.
    std::vector<std::string> embedded = targets_of_types(package, std::span(kOwnDocumentLinks).first(2));
    for (std::string& name :
         parts_where([](const Part& part) { return std::string_view(part.name).starts_with("word/embeddings/"); }))
        add_unique(embedded, std::move(name));
    tell(embedded,
         "The embedded file {} is kept with its own metadata (authors, paths, comments); check it before "
         "sharing the document.");
    tell(targets_of_types(package, std::span(kOwnDocumentLinks).last(1)),
         "The alternative-format chunk {} is a document of its own and is kept with its metadata (authors, "
         "titles); check it before sharing the document.");
    return out;
}

// Either the name or the content type is enough, so an XML part with an unusual extension and an
// .xml part without a type both count. Relationship parts are included, as they can hold comments
// too.
bool is_xml_part(const ContentTypes& types, std::string_view name) {
    const std::string lower = unicode_lower(name);
    const std::string_view type = types.of(name);
    return lower.ends_with(".xml") || lower.ends_with(".rels") || lower.ends_with(".vml") || lower.ends_with(".svg") ||
           type.ends_with("+xml") || type == "application/xml" || type == "text/xml";
}

namespace {

// Whether the data hold a processing instruction other than the XML
// declaration.
bool has_instruction(std::string_view data) {
    // A plain text search that needs no parsing, so it also works on data that are not
    // well-formed.
    for (std::size_t at = data.find("<?"); at != std::string_view::npos; at = data.find("<?", at + 2)) {
        const std::string_view rest = data.substr(at + 2);
        // The character after "xml" decides: "<?xml version" is the declaration and is passed
        // over, while "<?xml-stylesheet" has a hyphen there and counts as an instruction. The size
        // test keeps rest[3] within the data when they end right after "<?xml".
        if (!(rest.starts_with("xml") && rest.size() > 3 &&
              (rest[3] == ' ' || rest[3] == '\t' || rest[3] == '\r' || rest[3] == '\n' || rest[3] == '?')))
            return true;
    }
    return false;
}

}  // namespace

Status remove_xml_comments(SanitizeRun& run) {
    const ContentTypes types(run.package);
    // Comments, processing instructions (a program's own notes), and
    // document type declarations: one that names an outside resource
    // makes a reader that fetches it report the opening (a beacon).
    std::vector<std::string> names;
    std::string read;
    // The first pass only collects names; the rewriting waits for the second, so that the package
    // is not changed while its parts are being walked. Parts without a match are not rewritten.
    for (const Part& part : run.package.parts) {
        if (!is_xml_part(types, part.name)) continue;
        Result<std::string_view> bytes = part_bytes(run.package, part, read);
        // Bytes that cannot be read end the whole step with an error, while bytes that are read
        // but do not parse as XML, further down, only earn a warning.
        if (!bytes) return fail(std::move(bytes.error()));
        if (bytes->find("<!--") != std::string::npos || bytes->find("<!DOCTYPE") != std::string::npos ||
            has_instruction(*bytes))
            names.push_back(part.name);
    }
    for (const std::string& name : names) {
        // The part is looked up again by name and its bytes read afresh. The view may lie in the
        // shared string read, so it holds only until the next call of part_bytes.
        const Result<std::string_view> bytes = part_bytes(run.package, *find_part(run.package, name), read);
        if (!bytes) return fail(std::move(bytes.error()));
        const std::string_view data = *bytes;
        const bool comments = data.find("<!--") != std::string::npos;
        const bool doctype = data.find("<!DOCTYPE") != std::string::npos;
        // Neither mark was found, so the part is listed for has_instruction alone. A part that
        // holds instructions besides a comment or a declaration takes the path below, where the
        // warning names just the latter two.
        if (!comments && !doctype) {
            auto root = read_xml_part_as_written(run.package, name);
            if (!root) {
                run.comment_warnings.push_back(fmt::format(
                    "{} holds processing instructions but could not be read as XML, so they are kept; check it "
                    "before sharing the document.",
                    name));
                continue;
            }
            // The size is taken from the old bytes before the write replaces them; the view must
            // not be used afterwards.
            write_xml_part(run.package, name, *root, data.size());
            run.comment_warnings.push_back(
                fmt::format("Removed the processing instructions in {}, which no reader shows.", name));
            continue;
        }
        const std::string_view what = comments && doctype ? "XML comments and a document type declaration"
                                      : comments          ? "XML comments"
                                                          : "a document type declaration";
        // Parsing drops both; the tree written back is the same.
        auto root = read_xml_part_as_written(run.package, name);
        if (!root) {
            run.comment_warnings.push_back(fmt::format(
                "{} holds {} but could not be read as XML, so they are kept; check it before sharing the document.",
                name, what));
            continue;
        }
        write_xml_part(run.package, name, *root, data.size());
        run.comment_warnings.push_back(
            doctype ? fmt::format("Removed {} in {}, which no reader shows; a document type declaration may name "
                                  "an outside resource that tells who opened the document.",
                                  what, name)
                    : fmt::format("Removed the XML comments in {}, which no reader shows.", name));
    }
    return {};
}

}  // namespace vantorel
