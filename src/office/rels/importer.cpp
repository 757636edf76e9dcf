/*
 * Carries the parts that an XML element refers to by relationship id from one package into
 * another, and rewrites the ids so that they hold in the target part. Opening an importer reads
 * both parts' relationships and notes the target's part names; importing an element then gathers
 * copies, content-type entries and new relationships in the importer, leaving the target package
 * untouched. Committing puts all of these into the target and uses up the importer. The source is
 * held by pointer, so it has to outlive every import made through the importer.
 */
#include "office/rels/importer.h"

#include <string>

#include "support/base/text_rules.h"

namespace vantorel {

namespace {

constexpr std::string_view content_types_part = "[Content_Types].xml";
constexpr std::string_view xml_declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

// Position of the "." that starts the extension: the last "." after the last
// "/", or npos when the file name has none.
std::size_t extension_dot(std::string_view name) {
    // In "word/media/image1.png" the result is 17. In "a.b/c" the last dot comes before the last
    // slash, so it belongs to a folder and the result is npos. A leading dot counts: "_rels/.rels"
    // gives 6, with the extension "rels".
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return dot;
    std::size_t slash = name.rfind('/');
    if (slash != std::string_view::npos && slash > dot) return std::string_view::npos;
    return dot;
}

// The n-th fallback name of a copy, always made from the related part's own name.
std::string orig_candidate(std::string_view name, std::uint64_t n) {
    // The suffix goes before the extension, so the copy keeps the extension that its content type
    // may depend on: "word/media/image1.png" with n = 2 gives "word/media/image1_orig2.png". A
    // name without an extension gets the suffix at its end.
    std::string suffix = "_orig" + std::to_string(n);
    std::size_t dot = extension_dot(name);
    if (dot == std::string_view::npos) return std::string(name) + suffix;
    std::string out(name.substr(0, dot));
    out += suffix;
    out += name.substr(dot);
    return out;
}

// The content-type entry a new copy needs, from the source's "[Content_Types].xml".
std::optional<XmlElement> content_type_entry(const XmlElement& source_types, std::string_view related_name,
                                             std::string_view chosen_name) {
    std::size_t dot = extension_dot(chosen_name);
    if (dot != std::string_view::npos) {
        std::string_view extension = chosen_name.substr(dot + 1);
        for (const XmlNode& node : source_types.children) {
            const XmlElement* element = node.as_element();
            if (!element || element->name != "Default") continue;
            std::optional<std::string_view> value = attr(*element, "Extension");
            if (value && equal_ignoring_ascii_case(*value, extension)) return *element;
        }
    }
    // Override entries name a part with a leading "/", while part names in a package are held
    // without one, so it is added for the comparison here and again for the copy's name.
    std::string related_part_name = "/" + std::string(related_name);
    for (const XmlNode& node : source_types.children) {
        const XmlElement* element = node.as_element();
        if (!element || element->name != "Override") continue;
        std::optional<std::string_view> value = attr(*element, "PartName");
        if (value && *value == related_part_name) {
            // The source's entry is copied whole, and only its PartName changes, so the copy is
            // declared with the same content type as the part it came from.
            XmlElement entry = *element;
            set_attr(entry, "PartName", "/" + std::string(chosen_name));
            return entry;
        }
    }
    return std::nullopt;
}

// Whether the target's "[Content_Types].xml" already has an entry equivalent to this one.
bool equivalent_entry(const XmlElement& a, const XmlElement& b) {
    // Only the key of an entry is compared, the extension or the part name, and not the content
    // type. An entry already in the target under the same key therefore stays as it is.
    if (a.name != b.name) return false;
    if (a.name == "Default") {
        std::optional<std::string_view> x = attr(a, "Extension");
        std::optional<std::string_view> y = attr(b, "Extension");
        if (!x || !y) return !x && !y;
        return equal_ignoring_ascii_case(*x, *y);
    }
    std::optional<std::string_view> x = attr(a, "PartName");
    std::optional<std::string_view> y = attr(b, "PartName");
    if (!x || !y) return !x && !y;
    return *x == *y;
}

XmlElement new_relationships_root() {
    XmlElement root("Relationships");
    root.attributes.push_back({"xmlns", std::string(package_relationships_namespace)});
    return root;
}

}  // namespace

// Both lists are read before an importer exists, so an unreadable relationships part on either
// side fails here. The other overload serves callers that already hold the lists, and it cannot
// fail.
Result<PartImporter> open_part_importer(const Package& source, const Package& target, std::string_view source_part_name,
                                        std::string_view target_part_name) {
    Result<std::vector<Relationship>> target_rels = read_relationships(target, target_part_name);
    if (!target_rels) return std::unexpected(std::move(target_rels.error()));
    Result<std::vector<Relationship>> source_rels = read_relationships(source, source_part_name);
    if (!source_rels) return std::unexpected(std::move(source_rels.error()));
    return open_part_importer(source, target, source_part_name, std::move(*source_rels), target_part_name,
                              std::move(*target_rels));
}

PartImporter open_part_importer(const Package& source, const Package& target, std::string_view source_part_name,
                                std::vector<Relationship> source_relationships, std::string_view target_part_name,
                                std::vector<Relationship> target_relationships) {
    PartImporter importer;
    importer.target_relationships = std::move(target_relationships);
    importer.next_relationship_number = next_relationship_number(importer.target_relationships);
    // When the source's content types cannot be read, the field stays unset and parts are still
    // copied, but no content-type entries are gathered for them.
    if (Result<XmlElement> types = read_content_types(source)) {
        importer.source_content_types = std::move(*types);
    }
    importer.source_relationships = std::move(source_relationships);
    // Every part name of the target is taken from the start, so a copy can never replace a part
    // that was there when the importer was opened.
    for (const Part& part : target.parts) importer.taken_names.insert(part.name);
    importer.source_part_name = std::string(source_part_name);
    importer.target_part_name = std::string(target_part_name);
    importer.source_package = &source;
    return importer;
}

void import_relationships(PartImporter& importer, XmlElement& element) {
    walk_elements(element, [&importer](XmlElement& current) {
        // Drawing ids are renumbered only when the caller supplies a counter. With the counter at
        // 7, two drawings get 7 and 8, and 9 is left for the next import.
        if (current.name == "wp:docPr" && importer.next_drawing_id) {
            for (XmlAttribute& attribute : current.attributes) {
                if (attribute.name != "id") continue;
                attribute.value = std::to_string(*importer.next_drawing_id);
                *importer.next_drawing_id += 1;
                break;
            }
        }
        for (XmlAttribute& attribute : current.attributes) {
            // The attribute is recognised by its literal "r:" prefix, and its whole value is taken
            // as one relationship id of the source part.
            if (attribute.name.starts_with("r:")) attribute.value = import_part(importer, attribute.value);
        }
    });
}

namespace {

// Chooses the name under which a related part of the source is copied, or
// the earlier copy to reuse (same name, same bytes). A new copy is recorded
// with its content-type entry and queued so that its own relationships are
// carried along.
std::string copy_related_part(PartImporter& importer, const std::string& related_name, const Part& related,
                              std::vector<std::pair<std::string, std::string>>& queued) {
    // Tries the part's own name, then "_orig1", "_orig2" and so on. If the target already holds
    // "image1.png", the first import yields "image1_orig1.png"; importing the same part again
    // finds that copy with equal bytes and returns its name. A part of the target itself is never
    // reused, even when its bytes are equal, because only copied_parts is searched.
    for (std::uint64_t n = 0;; ++n) {
        std::string candidate = n == 0 ? related_name : orig_candidate(related_name, n);
        if (!importer.taken_names.contains(candidate)) {
            importer.taken_names.insert(candidate);
            if (importer.source_content_types) {
                if (std::optional<XmlElement> entry =
                        content_type_entry(*importer.source_content_types, related_name, candidate)) {
                    importer.content_type_entries.push_back(std::move(*entry));
                }
            }
            Part copy = related;
            copy.name = candidate;
            importer.copied_parts.push_back(std::move(copy));
            // Only a new copy is queued. A reused one was queued when it was made, which is what
            // ends the work on parts that refer to each other.
            queued.emplace_back(related_name, candidate);
            return candidate;
        }
        for (const Part& copied : importer.copied_parts) {
            if (copied.name != candidate) continue;
            if (same_part_bytes(copied, related)) return candidate;
            break;
        }
    }
}

// The target text that names a part from a part in the given folder
// ("" at the root): relative when it lies inside that folder, else from the root.
std::string target_from_folder(std::string_view folder, const std::string& part_name) {
    // From the folder "word", "word/media/image1.png" becomes "media/image1.png", and
    // "customXml/item1.xml" becomes "/customXml/item1.xml". The check for "/" keeps "word2/a.xml"
    // from passing as a part inside "word".
    if (!folder.empty() && part_name.size() > folder.size() && part_name.starts_with(folder) &&
        part_name[folder.size()] == '/') {
        return part_name.substr(folder.size() + 1);
    }
    return "/" + part_name;
}

// A copied part (a chart, a diagram) may have relationships of its own; its
// copy needs a relationships part whose internal targets name copies too,
// or the copy would point at nothing or at an unrelated part of the target.
// Worked from a queue so that chains and cycles of parts cannot deepen the stack.
void copy_own_relationships(PartImporter& importer, std::vector<std::pair<std::string, std::string>>& queued) {
    while (!queued.empty()) {
        // The pair is moved out into values of its own before the pop, since copy_related_part may
        // add to the queue below and reallocate it.
        auto [source_name, copy_name] = std::move(queued.back());
        queued.pop_back();

        Result<std::vector<Relationship>> rels = read_relationships(*importer.source_package, source_name);
        // A damaged relationships part of a copied part cannot be carried.
        if (!rels || rels->empty()) continue;

        XmlElement root = new_relationships_root();
        // Each relationship keeps its id, because the copied part's bytes are not rewritten and
        // still refer to it. Only the target text changes, and only for an internal target found
        // in the source package.
        for (Relationship rel : *rels) {
            if (!rel.external) {
                std::string related_name = resolve_part_target(source_name, rel.target);
                if (const Part* related = find_part(*importer.source_package, related_name)) {
                    std::string chosen = copy_related_part(importer, related_name, *related, queued);
                    rel.target = target_from_folder(folder_of(copy_name), chosen);
                }
            }
            push_child(root, relationship_element(rel));
        }

        std::string source_rels_name = relationships_part_name(source_name);
        std::string copy_rels_name = relationships_part_name(copy_name);
        // Reserves the name of the relationships part as well, so that no later copy is given it.
        importer.taken_names.insert(copy_rels_name);
        if (importer.source_content_types) {
            if (std::optional<XmlElement> entry =
                    content_type_entry(*importer.source_content_types, source_rels_name, copy_rels_name)) {
                importer.content_type_entries.push_back(std::move(*entry));
            }
        }
        std::string bytes(xml_declaration);
        write_xml(root, bytes);
        importer.copied_parts.push_back(Part{std::move(copy_rels_name), std::move(bytes)});
    }
}

}  // namespace

std::string import_part(PartImporter& importer, std::string_view source_id) {
    // An id imported before returns the same new id, so repeated references to one picture share
    // one relationship and one copy.
    if (auto found = importer.id_map.find(source_id); found != importer.id_map.end()) return found->second;

    // Points into source_relationships, which stays unchanged during the import; new relationships
    // go to the target's list, so the pointer remains valid.
    const Relationship* rel = nullptr;
    for (const Relationship& candidate : importer.source_relationships) {
        if (candidate.id == source_id) {
            rel = &candidate;
            break;
        }
    }
    // An id the source part does not define is left as it is.
    if (!rel) return std::string(source_id);

    std::string new_id;
    if (rel->external) {
        new_id = add_relationship(importer, rel->rel_type, rel->target, true);
    } else {
        std::string related_name = resolve_part_target(importer.source_part_name, rel->target);
        const Part* related = find_part(*importer.source_package, related_name);
        if (!related) {
            new_id = std::string(source_id);
        } else {
            // The queue is emptied before the id is returned, so parts reached only through the
            // copied part are gathered in the same call.
            std::vector<std::pair<std::string, std::string>> queued;
            std::string chosen = copy_related_part(importer, related_name, *related, queued);
            copy_own_relationships(importer, queued);
            new_id = add_relationship(importer, rel->rel_type,
                                      target_from_folder(folder_of(importer.target_part_name), chosen), false);
        }
    }

    importer.id_map.emplace(std::string(source_id), new_id);
    return new_id;
}

std::string add_relationship(PartImporter& importer, std::string_view relationship_type, std::string_view target,
                             bool external) {
    // A relationship with the same type, target text and external flag is reused. The text is
    // compared as written, so "media/a.png" and "/word/media/a.png" count as different targets.
    for (const Relationship& rel : importer.target_relationships) {
        if (rel.rel_type == relationship_type && rel.target == target && rel.external == external) return rel.id;
    }
    std::string id;
    while (true) {
        // The counter moves on even when an id is taken: at 5 with "rId5" in use, the result is
        // "rId6" and the counter stands at 7.
        id = "rId" + std::to_string(importer.next_relationship_number);
        importer.next_relationship_number += 1;
        bool taken = false;
        for (const Relationship& rel : importer.target_relationships) {
            if (rel.id == id) {
                taken = true;
                break;
            }
        }
        if (!taken) break;
    }
    importer.target_relationships.push_back({id, std::string(relationship_type), std::string(target), external});
    // Without this flag, commit_relationships leaves the target's relationships part as it is.
    importer.relationships_changed = true;
    return id;
}

Status commit_relationships(PartImporter&& importer, Package& target) {
    // Moving the importer into a local spends the caller's, so its copies cannot be committed
    // twice.
    PartImporter used = std::move(importer);

    for (Part& part : used.copied_parts) put_part(target, std::move(part));

    if (used.relationships_changed) {
        std::string rels_name = relationships_part_name(used.target_part_name);
        Result<XmlElement> read = read_xml_part(target, rels_name);
        // An existing root is kept for whatever else it holds, and its relationships are replaced
        // by the importer's list: those known at opening plus those added since. A relationship
        // put into the target part by other means in between would be lost.
        XmlElement root = read ? std::move(*read) : new_relationships_root();
        remove_relationship_elements(root.children);
        for (const Relationship& rel : used.target_relationships) push_child(root, relationship_element(rel));
        write_xml_part(target, rels_name, root);
    }

    if (!used.content_type_entries.empty()) {
        Result<XmlElement> types = read_content_types(target);
        // This error comes after the copied parts and relationships have been put into the target,
        // so a caller that gets it holds a partly changed package.
        if (!types) return std::unexpected(std::move(types.error()));
        for (XmlElement& entry : used.content_type_entries) {
            bool present = false;
            // Entries added in earlier rounds are searched too. Two copied PNG files can each
            // bring the same Default entry; the first is added and the second is found present.
            for (const XmlNode& node : types->children) {
                const XmlElement* existing = node.as_element();
                if (existing && equivalent_entry(*existing, entry)) {
                    present = true;
                    break;
                }
            }
            if (!present) push_child(*types, std::move(entry));
        }
        write_xml_part(target, content_types_part, *types);
    }
    return {};
}

}  // namespace vantorel
