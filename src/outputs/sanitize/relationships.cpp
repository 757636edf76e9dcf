// The package's relationships and content types judged by what the
// sanitizer knows. A relationship of a kind it does not know goes when its
// source does not refer to it (no reader follows a relationship by a type
// it does not know), and is named when the source does; one of a known kind
// that only an id brings to a reader (a header, a picture, a link) goes
// when nothing refers to it; the parts those leave unreached go after them.
// Ids that hold words are renumbered with every reference to them, and the
// relationship parts and the content types keep only their own markup.

#include "outputs/sanitize/relationships.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "office/rels/rels.h"
#include "outputs/sanitize/known.h"
#include "outputs/sanitize/metadata.h"
#include "outputs/sanitize/name_parts.h"
#include "outputs/sanitize/names.h"
#include "outputs/sanitize/parts.h"
#include "outputs/sanitize/places.h"
#include "outputs/sanitize/run.h"
#include "outputs/sanitize/telling.h"
#include "support/base/text_rules.h"
#include "support/xml/walk.h"

namespace vantorel {
namespace {

using sanitize_text::local_name;

constexpr std::string_view kContentTypesPart = "[Content_Types].xml";

// Which of the ids a part refers to: an id is referred to when one of the
// part's attributes has it as its value. None when the part is no XML the
// sanitizer can read, or is missing (it may refer to anything).
std::optional<std::set<std::string>> ids_referred_to(const Package& package, std::string_view part,
                                                     const std::set<std::string, std::less<>>& ids) {
    // An empty set and no set mean opposite things to the caller: the first says that none of the
    // ids is used, the second that nothing is known, and then each id counts as used.
    std::set<std::string> out;
    if (part.empty() || ids.empty()) return out;  // the package itself refers to nothing by id
    if (!find_part(package, part)) return std::nullopt;
    auto root = read_xml_part_as_written(package, part);
    if (!root) return std::nullopt;
    walk(*root, [&](const XmlElement& element) {
        // The whole value is compared and the attribute's name is not asked, so r:id, r:embed or
        // an attribute unknown here counts alike. A chance match only keeps a relationship; text
        // between the tags is not searched.
        for (const XmlAttribute& attribute : element.attributes)
            if (const auto it = ids.find(std::string_view(attribute.value)); it != ids.end()) out.insert(*it);
        return WalkStep::Into;
    });
    return out;
}

std::string source_label(std::string_view source) {
    return source.empty() ? std::string("the package") : std::string(source);
}

// Word's own ids: "rId7", "R3a9f0c21d4e64b7c" and the like.
bool generic_id(std::string_view id) {
    // The cap leaves room for a stem with a 32-digit hexadecimal number, such as "R" and a GUID
    // without its hyphens, 33 characters in all.
    if (id.empty() || id.size() > 40) return false;
    for (std::string_view stem : {"rId", "rid", "RID", "Id", "id", "rel", "Rel", "R", "r"}) {
        // A stem that matches but leaves a rest of another form does not end the search, as a
        // shorter stem may follow: "re12" is no "rel", but passes as "r" and "e12".
        if (!id.starts_with(stem)) continue;
        const std::string_view rest = id.substr(stem.size());
        // The rest must be hexadecimal and hold at least one decimal digit, since some words are
        // spelled in hexadecimal letters alone. "rId7" passes with "7"; "Rdecade" leaves "decade",
        // which has no digit, and so counts as a word.
        if (!rest.empty() && rest.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos &&
            rest.find_first_of("0123456789") != std::string_view::npos)
            return true;
    }
    return false;
}

bool relationship_attribute(std::string_view name) {
    return name == "Id" || name == "Type" || name == "Target" || name == "TargetMode";
}

}  // namespace

Status judge_relationships(SanitizeRun& run) {
    Package& package = run.package;
    // The names are copied first, so that the loop does not lean on package.parts staying as it is
    // while parts are written back.
    std::vector<std::string> rels_parts;
    for (const Part& part : package.parts)
        if (std::string_view(part.name).ends_with(".rels")) rels_parts.push_back(part.name);
    bool removed_any = false;
    const std::optional<MainPart> main = main_part(package);
    for (const std::string& rels_name : rels_parts) {
        const std::string source = relationship_source(rels_name);
        VANTOREL_ASSIGN_OR_RETURN(auto root, read_xml_part_as_written(package, rels_name));
        // Only ids whose relationship needs a reference to stay are looked for. When all are
        // implied the set is empty, and the source part is not even parsed.
        std::set<std::string, std::less<>> ids;
        for (const XmlNode& node : root.children)
            if (const XmlElement* element = node.as_element())
                if (relationship_use(attr(*element, "Type").value_or("")) != RelationshipUse::Implied)
                    ids.emplace(attr(*element, "Id").value_or(""));
        const std::optional<std::set<std::string>> referred_ids = ids_referred_to(package, source, ids);
        const auto referred = [&](std::string_view id) {
            // A source that could not be read is taken to refer to each id, so doubt keeps a
            // relationship and never removes it.
            return !referred_ids || referred_ids->contains(std::string(id));
        };
        bool changed = false;
        // Returning true drops the node. The order of the tests matters: foreign markup first,
        // then the relationships that stay whatever refers to them, and only then those that hang
        // on a reference. Text between the elements stays.
        std::erase_if(root.children, [&](const XmlNode& node) {
            const XmlElement* element = node.as_element();
            if (!element) return false;
            if (local_name(element->name) != "Relationship") {
                tell_removed(run, rels_name, "markup that is no relationship");
                changed = true;
                return true;
            }
            const std::string_view id = attr(*element, "Id").value_or("");
            const std::string_view type = attr(*element, "Type").value_or("");
            const std::string_view target = attr(*element, "Target").value_or("");
            const RelationshipUse use = relationship_use(type);
            // This must come before any question to referred(): implied ids were left out of the
            // set above, so for a readable source the answer would be no even where the id is
            // used.
            if (use == RelationshipUse::Implied) return false;
            // The document itself is reached whatever its relationship's type says.
            if (main && attr(*element, "TargetMode") != "External" &&
                part_named(package, resolve_part_target(source, target)) == find_part(package, main->name))
                return false;
            // The main document's test has to stand above this one. For the package's own
            // relationships referred() is false for each id, so the link to the document could
            // otherwise be dropped here or as an unknown kind below.
            if (use == RelationshipUse::Referenced) {
                if (referred(id)) return false;
                tell_removed(run, source_label(source),
                             fmt::format("relationships nothing in it refers to (to {})", quoted_text(target)));
                changed = true;
                return true;
            }
            // Taking this one away would leave an id in the source that leads nowhere, so it stays
            // and the user is told where it goes.
            if (referred(id)) {
                add_once(run.unknown_warnings,
                         fmt::format("The relationship {} of {}, of a kind the sanitizer does not know ({}), is kept, "
                                     "as {} refers to it; it leads to {}{}",
                                     quoted_text(id), source_label(source), quoted_text(type), source_label(source),
                                     quoted_text(target), kCheck));
                return false;
            }
            // Left here are unknown kinds without a reference. Among the package's own
            // relationships that is each unknown kind that does not lead to the main document.
            tell_removed(run, source_label(source),
                         fmt::format("the relationship of a kind the sanitizer does not know ({}) to {}",
                                     quoted_text(type), quoted_text(target)));
            changed = true;
            return true;
        });
        // A relationship holds its four attributes alone.
        for (XmlNode& node : root.children)
            if (XmlElement* element = node.as_element()) {
                const auto before = element->attributes.size();
                std::erase_if(element->attributes, [](const XmlAttribute& a) {
                    // Namespace declarations stay because the names of the element and its
                    // attributes may depend on them; without its xmlns an element could fall into
                    // another namespace.
                    return !relationship_attribute(a.name) && a.name != "xmlns" && !a.name.starts_with("xmlns:");
                });
                if (element->attributes.size() != before) {
                    changed = true;
                    tell_removed(run, rels_name, "attributes a relationship does not have");
                }
            }
        // Parts without a change are not written again. The flag for the sweep is also set when
        // only attributes went, so the sweep can run although no relationship was removed.
        if (changed) {
            write_xml_part(package, rels_name, root);
            removed_any = true;
        }
    }
    // The sweep waits until all relationship parts are judged. A part may be reached from several
    // sources, and a sweep inside the loop could remove a part whose name is still waiting in
    // rels_parts.
    if (removed_any)
        if (auto s = remove_unreferenced_parts(run); !s) return s;
    return {};
}

Status renumber_relationship_ids(SanitizeRun& run) {
    Package& package = run.package;
    std::vector<std::string> rels_parts;
    for (const Part& part : package.parts)
        if (std::string_view(part.name).ends_with(".rels")) rels_parts.push_back(part.name);
    for (const std::string& rels_name : rels_parts) {
        VANTOREL_ASSIGN_OR_RETURN(auto root, read_xml_part_as_written(package, rels_name));
        // All ids of the part are gathered before the first new one is made, so that a new id
        // cannot meet one that stands further down.
        std::set<std::string> taken;
        for (const XmlNode& node : root.children)
            if (const XmlElement* element = node.as_element()) taken.emplace(attr(*element, "Id").value_or(""));
        std::map<std::string, std::string> renamed;
        // Numbering starts again for each relationship part, since an id has to be unique only
        // within its own.
        std::size_t counter = 0;
        for (XmlNode& node : root.children) {
            XmlElement* element = node.as_element();
            if (!element) continue;
            const std::string id(attr(*element, "Id").value_or(""));
            if (generic_id(id)) continue;
            std::string fresh;
            // The first candidate is "rId1001". With the ids "Logo" and "rId1001" in the part,
            // that one is taken, so "Logo" becomes "rId1002".
            do fresh = fmt::format("rId{}", ++counter + 1000);
            while (taken.contains(fresh));
            taken.insert(fresh);
            // The new id is only planned here. The tree keeps the old ids until the source part is
            // known to be readable, so that both sides change or neither does.
            renamed[id] = fresh;
        }
        if (renamed.empty()) continue;
        const std::string source = relationship_source(rels_name);
        // The source part's references follow; one that cannot be read
        // keeps its ids, and they are told.
        if (!source.empty() && has_part(package, source)) {
            auto written = read_xml_part_as_written(package, source);
            if (!written) {
                for (const auto& [old, fresh] : renamed)
                    add_once(run.unknown_warnings,
                             fmt::format("The relationship id {} of {} is kept, as the sanitizer cannot read the part "
                                         "that refers to it{}",
                                         quoted_text(old), source, kCheck));
                // Leaving now drops the plan: neither part has been written, and the old ids still
                // match their references.
                continue;
            }
            bool changed = false;
            walk(*written, [&](XmlElement& element) {
                // References are found by value alone, the same rule ids_referred_to follows. Each
                // attribute is looked up once, so a value just replaced is not replaced again.
                for (XmlAttribute& attribute : element.attributes)
                    if (const auto it = renamed.find(attribute.value); it != renamed.end()) {
                        attribute.value = it->second;
                        changed = true;
                    }
                return WalkStep::Into;
            });
            // A source that uses none of the renamed ids is left as it is; its relationships still
            // get their new ids below.
            if (changed) write_xml_part(package, source, *written);
        }
        for (XmlNode& node : root.children)
            if (XmlElement* element = node.as_element())
                if (const auto it = renamed.find(std::string(attr(*element, "Id").value_or(""))); it != renamed.end())
                    set_attr(*element, "Id", it->second);
        write_xml_part(package, rels_name, root);
        // The count is of ids renamed, not of the references that followed them.
        count_cleaned(run, "relationship ids that held words", renamed.size());
    }
    return {};
}

// Entries are judged against the parts the package holds at this moment, so this belongs after the
// steps that remove or rename parts; an entry for a part that goes later would stay behind.
Status clean_content_types(SanitizeRun& run) {
    Package& package = run.package;
    if (!has_part(package, kContentTypesPart)) return {};
    VANTOREL_ASSIGN_OR_RETURN(auto root, read_xml_part_as_written(package, kContentTypesPart));
    std::set<std::string> extensions;  // lower-cased
    for (const Part& part : package.parts) {
        const std::string_view name = part.name;
        const std::size_t slash = name.rfind('/');
        // The dot is sought in the file name alone, so one in a folder's name does not count.
        // "word/media/image1.PNG" gives "png", "_rels/.rels" gives "rels", and a name without a
        // dot adds nothing.
        const std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
        const std::size_t dot = file.rfind('.');
        if (dot != std::string_view::npos) extensions.insert(unicode_lower(file.substr(dot + 1)));
    }
    bool changed = false;
    std::erase_if(root.children, [&](const XmlNode& node) {
        const XmlElement* element = node.as_element();
        if (!element) return false;
        const std::string_view local = local_name(element->name);
        if (local == "Default") {
            // Unused, it names nothing; the parts removed are told. The two
            // every package has stay.
            const std::string extension = unicode_lower(attr(*element, "Extension").value_or(""));
            if (extensions.contains(extension) || extension == "rels" || extension == "xml") return false;
        } else if (local == "Override") {
            // Content types write part names with a leading slash and the package holds them
            // without: "/word/document.xml" is looked up as "word/document.xml".
            std::string_view name = attr(*element, "PartName").value_or("");
            while (name.starts_with('/')) name.remove_prefix(1);
            if (part_named(package, name)) return false;
        } else {
            // Only foreign markup is told from here; an unused Default or an Override without its
            // part goes silently.
            tell_removed(run, kContentTypesPart, "markup that is no content type");
        }
        changed = true;
        return true;
    });
    for (XmlNode& node : root.children)
        if (XmlElement* element = node.as_element()) {
            const auto before = element->attributes.size();
            // One list serves both kinds of entry. The attributes of the root element are not
            // touched, as only its children are visited.
            std::erase_if(element->attributes, [](const XmlAttribute& a) {
                return a.name != "Extension" && a.name != "PartName" && a.name != "ContentType" && a.name != "xmlns" &&
                       !a.name.starts_with("xmlns:");
            });
            if (element->attributes.size() != before) {
                changed = true;
                tell_removed(run, kContentTypesPart, "attributes a content type does not have");
            }
        }
    if (changed) write_xml_part(package, kContentTypesPart, root);
    return {};
}

}  // namespace vantorel
