// Properties, custom XML and the settings part.

#include "outputs/sanitize/metadata.h"

#include <algorithm>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "office/rels/rels.h"
#include "outputs/sanitize/name_parts.h"
#include "outputs/sanitize/parts.h"
#include "outputs/sanitize/places.h"
#include "outputs/sanitize/run.h"
#include "support/base/text_rules.h"
#include "support/xml/walk.h"

namespace vantorel {
namespace {

using sanitize_text::local_name;

// Strips metadata from an Office package: custom XML, custom properties, core and extended
// properties, and settings such as document variables, revision ids and the attached template. The
// steps share a SanitizeRun, edit its package in place and record in its report what they took
// out. Steps that drop whole parts go through remove_parts_with_links, so that relationships and
// content-type overrides go with them. Steps that edit a property part parse it, copy the tree,
// change it and let write_back store a difference. clean_settings instead edits a tree its caller
// writes back. Values are read for the report before the nodes that hold them are erased.
constexpr std::string_view kContentTypes = "[Content_Types].xml";

// The program that saved the document, and its version, go too: a
// company's own build or add-in may name it, and no reader sees them.
constexpr std::array<PropertyLabel, 7> kExtendedTable = {{
    {"Company", "Company"},
    {"Manager", "Manager"},
    {"Template", "Template"},
    {"HyperlinkBase", "Hyperlink base"},
    {"TotalTime", "Total editing time (minutes)"},
    {"Application", "Application"},
    {"AppVersion", "Application version"},
}};

// These go at any depth and without a report entry of their own, so clean_settings has to count or
// copy what it reports from them before it removes them.
constexpr std::array<std::string_view, 5> kSettingsRemoved = {"w:docVars", "w:rsids", "w14:docId", "w15:docId",
                                                              "w:attachedTemplate"};
// Counted together with the children of w:rsids as revision ids. They are a separate list because
// each id is one element, while w:rsids is a container whose children are counted.
constexpr std::array<std::string_view, 2> kDocumentIds = {"w14:docId", "w15:docId"};

// Drops the root's children whose local name is in the table, reporting
// those with a trimmed text; `silent` may spare one kind from the report.
// With `others`, every other element but the kept core properties goes too,
// reported under its own name.
void drop_properties(XmlElement& root, std::span<const PropertyLabel> table, std::vector<RemovedProperty>& report,
                     const std::function<bool(std::string_view reported, std::string_view value)>& silent,
                     bool others = false) {
    // The predicate does the reporting as well as the choosing, so the report follows the order of
    // the elements in the part. Text nodes between elements stay.
    std::erase_if(root.children, [&](const XmlNode& node) {
        const XmlElement* element = node.as_element();
        if (!element) return false;
        const std::string_view local = local_name(element->name);
        const auto row =
            std::find_if(table.begin(), table.end(), [&](const PropertyLabel& r) { return r.local == local; });
        // A table row removes the element whatever `others` says. Without a row, "publisher" goes
        // when `others` is set, "title" stays because it is a kept core property, and with
        // `others` unset an unlisted name such as "Pages" stays for the caller to judge.
        if (row == table.end() && (!others || is_kept_core_property(local))) return false;
        const std::string reported = row == table.end() ? property_display_name(local) : std::string(row->label);
        std::string value = trim_whitespace(element_text(*element));
        // An element with no text but whitespace is still removed; it is just not reported, since
        // it told a reader nothing. `silent` may be null, hence the test before the call.
        if (!value.empty() && !(silent && silent(reported, value))) report.push_back({reported, std::move(value)});
        return true;
    });
}

// Inserts an empty element after the rearmost child named in `after`,
// else before the first child element, else at the end.
void insert_flag(XmlElement& root, std::string_view name, std::span<const std::string_view> after) {
    // The settings schema fixes the order of its elements, so the flag cannot simply be appended:
    // `after` lists those that must come before it.
    if (child(root, name) != nullptr) return;
    auto& children = root.children;
    std::size_t place = children.size();
    bool found = false;
    // Searching from the back finds the last of the predecessors in one pass. With
    // w:writeProtection, w:zoom and w:trackRevisions as children 0 to 2, the match is at 1 and the
    // flag goes in at 2, ahead of w:trackRevisions.
    for (std::size_t i = children.size(); i-- > 0;) {
        const XmlElement* element = children[i].as_element();
        if (element && contains_name(after, element->name)) {
            place = i + 1;
            found = true;
            break;
        }
    }
    if (!found) {
        // With no predecessor present the flag belongs ahead of every other element. In a root
        // without elements find_if gives end(), so the place is the end of the children.
        const auto first =
            std::find_if(children.begin(), children.end(), [](const XmlNode& n) { return n.is_element(); });
        place = static_cast<std::size_t>(first - children.begin());
    }
    children.insert(children.begin() + static_cast<std::ptrdiff_t>(place), XmlNode(XmlElement(std::string(name))));
}

}  // namespace

std::string relationship_source(std::string_view rels_name) {
    std::string_view folder, file = rels_name;
    if (const std::size_t slash = rels_name.rfind('/'); slash != std::string_view::npos) {
        folder = rels_name.substr(0, slash);
        file = rels_name.substr(slash + 1);
    }
    // Only the five characters of "_rels" go, so the slash before it stays and joins folder and
    // file: "word/_rels" becomes "word/", to which "document.xml" is added.
    if (folder.ends_with("_rels")) folder.remove_suffix(5);
    if (file.ends_with(".rels")) file.remove_suffix(5);
    return std::string(folder) + std::string(file);
}

bool is_kept_core_property(std::string_view local) { return local == "title" || local == "revision"; }

// Uses the tables the cleaning steps use, so both give a property the same name: core "creator"
// gives "Author", core "publisher" has no row and gives "Publisher", core "title" gives none.
std::optional<std::string> removed_property_name(std::string_view local, bool core) {
    const std::span<const PropertyLabel> table =
        core ? std::span<const PropertyLabel>(kCoreProperties) : std::span<const PropertyLabel>(kExtendedTable);
    const auto row = std::find_if(table.begin(), table.end(), [&](const PropertyLabel& r) { return r.local == local; });
    if (row != table.end()) return std::string(row->label);
    if (core && !is_kept_core_property(local)) return property_display_name(local);
    return std::nullopt;
}

std::string property_display_name(std::string_view local) {
    std::string out;
    for (const char c : local) {
        // Works on ASCII letters alone, where the two cases lie 32 apart; other characters pass
        // unchanged. Each capital after the first character starts a new word, so a run of
        // capitals is split: "HLinks" gives "H links".
        const bool upper = c >= 'A' && c <= 'Z';
        if (out.empty())
            out += upper ? c : static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        else if (upper)
            out += {' ', static_cast<char>(c + 32)};
        else
            out += c;
    }
    return out;
}

bool is_story_root(std::string_view name) { return contains_name(kStoryRoots, name); }

std::uint64_t count_named(std::span<const std::string_view> names, const XmlElement& element) {
    std::uint64_t count = 0;
    walk(element, [&](const XmlElement& current) {
        if (contains_name(names, current.name)) ++count;
        return WalkStep::Into;
    });
    return count;
}

void visit_elements(const XmlElement& root, const std::function<void(const XmlElement&)>& visitor) {
    walk(root, [&](const XmlElement& current) {
        visitor(current);
        return WalkStep::Into;
    });
}

void remove_elements_if(XmlElement& element, const std::function<bool(const XmlElement&)>& removed) {
    walk(element, [&](XmlElement& current) {
        // Erases among the children of the current element and not the element itself, so the
        // reference the walk holds stays valid. This is also why the element passed in is never
        // tested.
        std::erase_if(current.children, [&](const XmlNode& node) {
            const XmlElement* e = node.as_element();
            return e && removed(*e);
        });
        return WalkStep::Into;
    });
}

void remove_elements_named(XmlElement& element, std::span<const std::string_view> names) {
    remove_elements_if(element, [&](const XmlElement& e) { return contains_name(names, e.name); });
}

bool write_back(Package& package, std::string_view part_name, const XmlElement& root, const XmlElement& before) {
    // A comparison of whole trees, so callers need no record of whether they changed something,
    // but they must take the copy before their first edit.
    if (root == before) return false;
    write_xml_part(package, part_name, root);
    return true;
}

// The predicate is asked about names from three sources: the package's own list, resolved
// relationship targets and content-type overrides. Spelling may differ between them in case, which
// a predicate has to allow for if it is to match them all. An error can return after the parts are
// already erased, leaving the package partly edited.
Status remove_parts_with_links(Package& package, const std::function<bool(std::string_view)>& removed) {
    // The parts go first, so relationship parts that are themselves removed are not read or
    // rewritten below.
    std::erase_if(package.parts, [&](const Part& part) { return removed(part.name); });

    std::vector<std::string> rels_names;
    for (const Part& part : package.parts)
        if (part.name.ends_with(".rels")) rels_names.push_back(part.name);
    // The names were copied beforehand, so the loop holds no reference into package.parts while
    // parts are being written.
    for (const std::string& name : rels_names) {
        // Targets are relative to the part that owns the relationships. From "word/document.xml",
        // the target "../customXml/item1.xml" resolves to "customXml/item1.xml", the form in which
        // the predicate knows it.
        const std::string source = relationship_source(name);
        auto root = read_xml_part_as_written(package, name);
        if (!root) return fail(std::move(root.error()));
        const std::size_t before = root->children.size();
        std::erase_if(root->children, [&](const XmlNode& node) {
            const XmlElement* element = node.as_element();
            // An external target is an address outside the package; resolving it as a part name
            // could make it match a removed part by accident.
            if (!element || attr(*element, "TargetMode") == "External") return false;
            return removed(resolve_part_target(source, attr(*element, "Target").value_or("")));
        });
        // Erasing is the only edit, so comparing the number of children is enough to tell whether
        // the part needs writing.
        if (root->children.size() != before) write_xml_part(package, name, *root);
    }

    if (has_part(package, kContentTypes)) {
        VANTOREL_ASSIGN_OR_RETURN(auto root, read_xml_part_as_written(package, kContentTypes));
        const std::size_t before = root.children.size();
        std::erase_if(root.children, [&](const XmlNode& node) {
            const XmlElement* element = node.as_element();
            // Default entries give a type to a file extension, not to one part, so they stay even
            // when the last part with that extension is gone.
            if (!element || local_name(element->name) != "Override") return false;
            std::string_view part_name = attr(*element, "PartName").value_or("");
            while (part_name.starts_with('/')) part_name.remove_prefix(1);
            // Overrides write part names from the root with a leading slash, the package without
            // one: "/customXml/item1.xml" is tested as "customXml/item1.xml".
            return removed(part_name);
        });
        if (root.children.size() != before) write_xml_part(package, kContentTypes, root);
    }
    return {};
}

std::vector<RemovedProperty> read_custom_properties(const XmlElement& root) {
    std::vector<RemovedProperty> out;
    for (const XmlNode& node : root.children) {
        const XmlElement* element = node.as_element();
        if (!element || local_name(element->name) != "property") continue;
        // Unlike drop_properties, this lists a property even when its value is empty, since the
        // name alone can tell something.
        out.push_back(
            {std::string(attr(*element, "name").value_or("(unnamed)")), trim_whitespace(element_text(*element))});
    }
    return out;
}

std::vector<std::string> document_variable_names(std::span<const XmlElement* const> variables) {
    std::vector<std::string> out;
    out.reserve(variables.size());
    for (const XmlElement* variable : variables) out.emplace_back(attr(*variable, "w:name").value_or("(unnamed)"));
    return out;
}

Status remove_custom_xml(SanitizeRun& run) {
    // Custom XML is what the "customXml/" folder holds (its name compared
    // without regard to case) and whatever a custom XML relationship or
    // content type makes custom XML, wherever it is stored.
    constexpr std::array<std::string_view, 2> item_links = {"/customXml", "/customXmlProps"};
    // Relationships and content types have to be consulted before anything is removed: they are
    // the sole evidence for custom XML stored outside its usual folder.
    const ContentTypes types(run.package);
    std::set<std::string> elsewhere;
    for (std::string& name : targets_of_types(run.package, item_links)) elsewhere.insert(std::move(name));
    for (const Part& part : run.package.parts)
        if (types.of(part.name) == "application/vnd.openxmlformats-officedocument.customXmlProperties+xml")
            elsewhere.insert(part.name);
    // Removing a part must take its own relationship part along. The loop runs over a copy because
    // the set grows meanwhile, and a name inserted further on in its order would be visited too,
    // asking for the relationships of a relationship part.
    for (const std::string& name : std::set<std::string>(elsewhere)) elsewhere.insert(relationships_part_name(name));
    const auto custom_xml = [&](std::string_view name) {
        return starts_with_ignoring_case(name, "customXml/") || elsewhere.contains(std::string(name));
    };
    constexpr std::array<std::string_view, 1> data_links = {"/customXml"};
    // Only the data links are asked for here, without the properties links, because the report
    // counts data items and not the property parts that accompany them.
    const std::vector<std::string> data_items = targets_of_types(run.package, data_links);
    bool any = false;
    // Counting has to come before the removal, which erases the parts being counted.
    for (const Part& part : run.package.parts) {
        const std::string_view name = part.name;
        if (!custom_xml(name)) continue;
        any = true;
        // "customXml/item1.xml" counts. "customXml/itemProps1.xml" is excluded by its prefix, and
        // "customXml/_rels/item1.xml.rels" does not begin with "customXml/item"; both are removed
        // all the same.
        const bool in_folder_item = starts_with_ignoring_case(name, "customXml/item") && name.size() >= 4 &&
                                    equal_ignoring_ascii_case(name.substr(name.size() - 4), ".xml") &&
                                    !starts_with_ignoring_case(name, "customXml/itemProps");
        const bool linked_item = !starts_with_ignoring_case(name, "customXml/") &&
                                 std::find(data_items.begin(), data_items.end(), part.name) != data_items.end();
        if (in_folder_item || linked_item) ++run.report.custom_xml_parts;
    }
    // Without custom XML nothing is read or rewritten, and the run's flag stays as it was.
    if (!any) return {};
    if (auto s = remove_parts_with_links(run.package, custom_xml); !s) return s;
    // Set after the removal has succeeded, so later steps can take the flag to mean that the parts
    // are gone.
    run.custom_xml_removed = true;
    return {};
}

Status remove_custom_properties(SanitizeRun& run) {
    // There may be several such parts; the properties of all of them go into one list.
    const std::vector<std::string> parts = parts_of_kind(run.package, kCustomPropertiesKind);
    if (parts.empty()) return {};
    // An unreadable part is removed all the same; only its listing is lost.
    for (const std::string& name : parts)
        if (auto root = read_xml_part_as_written(run.package, name))
            for (RemovedProperty& property : read_custom_properties(*root))
                run.report.custom_properties.push_back(std::move(property));
    // The list is complete before the removal starts, because the predicate is called again for
    // relationship targets and overrides when the parts themselves no longer exist.
    std::vector<std::string> gone = parts;
    for (const std::string& name : parts) gone.push_back(relationships_part_name(name));
    return remove_parts_with_links(run.package, [&](std::string_view name) {
        return std::any_of(gone.begin(), gone.end(),
                           [&](const std::string& g) { return equal_ignoring_ascii_case(g, name); });
    });
}

namespace {

// Several core parts may carry the same title, which would otherwise repeat the same warning.
void add_warning_once(std::vector<std::string>& warnings, std::string warning) {
    if (std::find(warnings.begin(), warnings.end(), warning) == warnings.end()) warnings.push_back(std::move(warning));
}

Status clean_core_part(SanitizeRun& run, std::string_view name) {
    VANTOREL_ASSIGN_OR_RETURN(auto root, read_xml_part_as_written(run.package, name));
    // write_back compares against this copy, so it has to be taken before drop_properties.
    const XmlElement before = root;
    // Elements outside the table (dc:contributor, dc:publisher, dc:rights
    // and the rest) name people as those in it do; only the title and the
    // revision number stay.
    drop_properties(root, kCoreProperties, run.report.document_properties, nullptr, true);
    // Runs on what drop_properties left, so the elements met here are the title and the revision.
    for (XmlNode& node : root.children) {
        XmlElement* element = node.as_element();
        if (!element) continue;
        const std::string_view local = local_name(element->name);
        if (local == "title") {
            const std::string title = trim_whitespace(element_text(*element));
            if (!title.empty())
                add_warning_once(
                    run.report.warnings,
                    fmt::format("The title {} is kept; check that it names no one who should not be named.",
                                quoted_text(title)));
        } else if (local == "revision") {
            std::string revision = trim_whitespace(element_text(*element));
            // A high number shows how often the document was saved, so "7" is reported and becomes
            // "1". A missing text also differs from "1" and is reported with an empty value. A
            // part already at "1" is left alone.
            if (revision != "1") {
                run.report.document_properties.push_back({"Revision number", std::move(revision)});
                // The old content may consist of several nodes, so all of them go before the
                // single text node is added.
                element->children.clear();
                element->children.emplace_back(std::string("1"));
            }
        }
    }
    write_back(run.package, name, root, before);
    return {};
}

// The extended properties that stay: the document's statistics and
// Word's flags.
constexpr std::array<std::string_view, 11> kKeptExtendedProperties = {
    "Pages",     "Words",         "Characters", "CharactersWithSpaces", "Lines", "Paragraphs", "DocSecurity",
    "ScaleCrop", "LinksUpToDate", "SharedDoc",  "HyperlinksChanged"};

// Lists of the extended properties that Word rebuilds when it saves: the
// hyperlinks ("HLinks", a cache of the document's link targets, local
// paths among them) and the titles of the document's parts
// ("TitlesOfParts", with the headings that count them), reported with
// their texts. An empty reported name drops the list unreported.
struct PropertyList {
    std::string_view local;
    std::string_view reported;
};
constexpr std::array<PropertyList, 3> kPropertyLists = {{
    {"HLinks", "Hyperlinks"},
    {"TitlesOfParts", "Titles of parts"},
    {"HeadingPairs", ""},
}};

// Has to run before the last filter of clean_extended_part, which would otherwise report these
// lists under names made from their elements, "HLinks" as "H links", and HeadingPairs as well,
// with all their text run together.
void drop_property_lists(XmlElement& root, std::vector<RemovedProperty>& report) {
    std::erase_if(root.children, [&](const XmlNode& node) {
        const XmlElement* element = node.as_element();
        if (!element) return false;
        const auto list = std::find_if(kPropertyLists.begin(), kPropertyLists.end(),
                                       [&](const PropertyList& l) { return l.local == local_name(element->name); });
        if (list == kPropertyLists.end()) return false;
        std::string texts;
        visit_elements(*element, [&](const XmlElement& e) {
            const std::string_view local = local_name(e.name);
            // The lists are vectors of typed values. Taking just the string types leaves out the
            // numbers stored between them; the strings "Intro" and "Summary" are reported as
            // "Intro Summary".
            if (local != "lpwstr" && local != "lpstr") return;
            const std::string text = trim_whitespace(element_text(e));
            if (text.empty()) return;
            if (!texts.empty()) texts += ' ';
            texts += text;
        });
        if (!texts.empty() && !list->reported.empty())
            report.push_back({std::string(list->reported), std::move(texts)});
        return true;
    });
}

// Works in three passes, from the specific to the general: the table with its labels, the lists
// with their joined texts, then whatever is not on the list of kept names. Each pass removes what
// it reports, so no element is reported twice.
Status clean_extended_part(SanitizeRun& run, std::string_view name) {
    VANTOREL_ASSIGN_OR_RETURN(auto root, read_xml_part_as_written(run.package, name));
    const XmlElement before = root;
    // No editing time at all says nothing about anyone.
    drop_properties(root, kExtendedTable, run.report.document_properties,
                    [](std::string_view reported, std::string_view value) {
                        // The value is compared after trimming. A total time of "0" is removed
                        // without a report entry; "42" is removed and reported.
                        return reported.starts_with("Total") && value == "0";
                    });
    drop_property_lists(root, run.report.document_properties);
    // What is left stays only when it is one of the statistics and flags
    // Word keeps, which name no one; anything else is reported and goes.
    std::erase_if(root.children, [&](const XmlNode& node) {
        const XmlElement* element = node.as_element();
        if (!element) return false;
        const std::string_view local = local_name(element->name);
        if (contains_name(kKeptExtendedProperties, local)) return false;
        // The content of a signature is encoded data of no use in a report, so a fixed text stands
        // for it, whether or not the element holds text.
        if (local == "DigSig")
            run.report.document_properties.push_back({"Digital signature", "(signature data)"});
        else if (std::string value = trim_whitespace(element_text(*element)); !value.empty())
            run.report.document_properties.push_back({property_display_name(local), std::move(value)});
        return true;
    });
    write_back(run.package, name, root, before);
    return {};
}

}  // namespace

// Every part that holds core properties: a package may carry a second one,
// or the older "package/services/metadata/core-properties/*.psmdcp" form.
Status clean_core_properties(SanitizeRun& run) {
    // Stops at the first part that fails; parts cleaned before it have already been written to the
    // package.
    for (const std::string& name : parts_of_kind(run.package, kCorePropertiesKind))
        if (auto s = clean_core_part(run, name); !s) return s;
    return {};
}

Status clean_extended_properties(SanitizeRun& run) {
    for (const std::string& name : parts_of_kind(run.package, kExtendedPropertiesKind))
        if (auto s = clean_extended_part(run, name); !s) return s;
    return {};
}

Status clean_settings(SanitizeRun& run, XmlElement& root, std::string_view part_name) {
    SanitizeReport& report = run.report;
    // Every settings part adds its variables: a glossary document has a
    // settings part of its own, and its variables are removed too.
    std::vector<const XmlElement*> variables;
    // The pointers lead into the tree and are valid only until w:docVars is removed below, so the
    // names are copied out at once.
    descendants_named(static_cast<const XmlElement&>(root), "w:docVar", variables);
    for (std::string& name : document_variable_names(variables)) report.document_variables.push_back(std::move(name));

    // Counts element children and skips whitespace text. A w:rsidRoot with three w:rsid gives 4;
    // with one w14:docId and one w15:docId elsewhere in the tree the total becomes 6.
    if (const XmlElement* rsids = child(root, "w:rsids"))
        report.revision_ids += static_cast<std::uint64_t>(std::count_if(
            rsids->children.begin(), rsids->children.end(), [](const XmlNode& n) { return n.is_element(); }));
    report.revision_ids += count_named(kDocumentIds, root);

    // Held as strings of their own, because the elements whose attributes they come from are
    // erased before the relationships are looked up.
    std::optional<std::string> template_id, transform_id;
    if (const XmlElement* attached = child(root, "w:attachedTemplate"))
        if (auto id = attr(*attached, "r:id")) template_id = std::string(*id);
    // Saving through a transform names its file (a path, as a rule) and the
    // solution it belongs to; neither changes the document.
    if (const XmlElement* transform = child(root, "w:saveThroughXslt")) {
        if (auto id = attr(*transform, "r:id")) transform_id = std::string(*id);
        std::erase_if(root.children, [](const XmlNode& node) {
            const XmlElement* element = node.as_element();
            return element && element->name == "w:saveThroughXslt";
        });
        count_cleaned(run, "save-through-transform settings");
    }

    remove_elements_named(root, kSettingsRemoved);

    // The setting refers to its file by relationship id, and the path itself is in the
    // relationship part. Removing the element alone would leave the path in the package.
    if (transform_id) {
        const std::string rels_name = relationships_part_name(part_name);
        if (has_part(run.package, rels_name)) {
            auto rels = read_xml_part(run.package, rels_name);
            if (!rels) return fail(std::move(rels.error()));
            const auto before = rels->children.size();
            std::erase_if(rels->children, [&](const XmlNode& node) {
                const XmlElement* element = node.as_element();
                return element && attr(*element, "Id") == *transform_id;
            });
            if (rels->children.size() != before) write_xml_part(run.package, rels_name, *rels);
        }
    }

    // Done after the transform's relationship and on a fresh read of the part, so the earlier
    // removal is kept when this one is written.
    if (template_id) {
        const std::string rels_name = relationships_part_name(part_name);
        if (has_part(run.package, rels_name)) {
            VANTOREL_ASSIGN_OR_RETURN(auto rels, read_xml_part_as_written(run.package, rels_name));
            std::erase_if(rels.children, [&](const XmlNode& node) {
                const XmlElement* element = node.as_element();
                if (!element || attr(*element, "Id") != *template_id) return false;
                const auto target = attr(*element, "Target");
                // The target is the template's path, taken into the report at the last moment
                // before its relationship is erased. A relationship without a target leaves the
                // report without a template.
                report.attached_template = target ? std::optional<std::string>(*target) : std::nullopt;
                return true;
            });
            write_xml_part(run.package, rels_name, rels);
        }
    }

    constexpr std::array<std::string_view, 3> personal_after = {"w:writeProtection", "w:view", "w:zoom"};
    // The same predecessors plus the flag inserted just before, so w:removeDateAndTime comes after
    // w:removePersonalInformation. Swapping the two calls would put them in the wrong order when
    // neither exists yet.
    constexpr std::array<std::string_view, 4> date_after = {"w:writeProtection", "w:view", "w:zoom",
                                                            "w:removePersonalInformation"};
    insert_flag(root, "w:removePersonalInformation", personal_after);
    insert_flag(root, "w:removeDateAndTime", date_after);
    return {};
}

bool contains_name(std::span<const std::string_view> names, std::string_view name) {
    // An exact comparison, case and prefix included. Lists with prefixes such as "w:rsids"
    // therefore need a tree read under the sanitizer's prefixes; for trees read as written,
    // callers pass the local name.
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace vantorel
