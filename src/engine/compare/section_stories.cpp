/*
 * Decides which header and footer stories of two documents belong together, has them redlined into
 * parts, and points the redline's sections at the results. Section data is read with each
 * document's own changes accepted; then the original's sections are renumbered to the revised
 * ones, first pages are aligned, and slots showing the same two parts are grouped, in that order,
 * since each step works on the slots the one before left. A group reuses the revised part's name
 * or gets a new part. If the body's sections cannot be matched for repointing, the new parts are
 * taken out again.
 */
#include "engine/compare/section_stories.h"

#include <algorithm>
#include <cassert>

#include <fmt/format.h>

#include "engine/compare/context.h"
#include "engine/compare/headers.h"
#include "office/revisions/revisions.h"

namespace vantorel {

namespace {

constexpr std::string_view content_types_part = "[Content_Types].xml";
constexpr std::string_view header_content_type =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml";
constexpr std::string_view footer_content_type =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml";
constexpr std::string_view header_relationship_type =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/header";
constexpr std::string_view footer_relationship_type =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer";
constexpr std::string_view relationships_namespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// A deletion or outgoing move on the paragraph mark means that the paragraph end, and with it a
// section break it carries, is gone once changes are accepted. Changes to the paragraph's text do
// not count here.
bool paragraph_mark_leaves(const XmlElement& properties) {
    const XmlElement* run_properties = child(properties, "w:rPr");
    return run_properties && (has_child(*run_properties, "w:del") || has_child(*run_properties, "w:moveFrom"));
}

bool paragraph_mark_arrives(const XmlElement& properties) {
    const XmlElement* run_properties = child(properties, "w:rPr");
    return run_properties && (has_child(*run_properties, "w:ins") || has_child(*run_properties, "w:moveTo"));
}

// A section of the redline body: its own "w:sectPr" (no index) or a
// paragraph's at this child index.
using SectionLocation = std::optional<std::size_t>;

// Lists the sections that remain after accepting, in body order, so a position in the list is a
// revised section number. With breaks in paragraphs 3 and 7, the latter with a deleted mark, and
// the body's own properties last, the result is 3 and then no index.
std::vector<SectionLocation> locate_sections(const XmlElement& body) {
    std::vector<SectionLocation> locations;
    for (std::size_t i = 0; i < body.children.size(); ++i) {
        const XmlElement* element = body.children[i].as_element();
        if (!element) continue;
        if (element->name == "w:sectPr") {
            locations.emplace_back(std::nullopt);
        } else if (element->name == "w:p") {
            const XmlElement* properties = child(*element, "w:pPr");
            if (properties && has_child(*properties, "w:sectPr") && !paragraph_mark_leaves(*properties))
                locations.emplace_back(i);
        }
    }
    return locations;
}

// The index was taken from this body, so it holds as long as no child is added to or removed from
// it. A missing step on the way gives null, which rewrite_references turns into an error.
XmlElement* section_properties_at(XmlElement& body, const SectionLocation& location) {
    if (!location) return child(body, "w:sectPr");
    if (*location >= body.children.size()) return nullptr;
    XmlElement* paragraph = body.children[*location].as_element();
    if (!paragraph) return nullptr;
    XmlElement* properties = child(*paragraph, "w:pPr");
    return properties ? child(*properties, "w:sectPr") : nullptr;
}

// The sections that follow a section break the redline inserted. Rejected,
// such a break goes with its properties, and the section after it would
// inherit from an earlier one what it inherited from the break's: these
// sections name every story in force themselves.
std::set<std::uint64_t> sections_after_inserted_breaks(const XmlElement& body,
                                                       const std::vector<SectionLocation>& locations) {
    std::set<std::uint64_t> sections;
    // Section 0 has no break before it, so the loop starts at 1. If the first location is an
    // inserted break, section 1 is collected.
    for (std::size_t s = 1; s < locations.size(); ++s) {
        if (!locations[s - 1]) continue;
        const XmlElement* paragraph = body.children[*locations[s - 1]].as_element();
        const XmlElement* properties = paragraph ? child(*paragraph, "w:pPr") : nullptr;
        if (properties && paragraph_mark_arrives(*properties)) sections.insert(s);
    }
    return sections;
}

// For every section of the revised document, the section of the original
// whose content and properties it carries, read from the section breaks of
// the redline body: a break whose mark is deleted ends a section only the
// original has, which folds into the next one when accepted (so the next
// break's properties, and stories, are the ones both documents share); a
// break whose mark is inserted ends a section only the revised document has,
// which folds into the next original one when rejected. Empty when the
// breaks do not add up to both documents' section counts.
std::vector<std::uint64_t> original_sections_of(const XmlElement& body, std::uint64_t original_sections,
                                                std::uint64_t revised_sections) {
    // Take two sections on each side, with the original's break deleted and another one inserted
    // after it. The deleted break raises the original index to 1, the inserted one records 1
    // without raising it, and the body's own properties record 1 and raise it to 2. The map is 1,
    // 1 and both counts agree.
    std::vector<std::uint64_t> map;
    std::uint64_t original = 0;
    for (const XmlNode& node : body.children) {
        const XmlElement* element = node.as_element();
        if (!element) continue;
        if (element->name == "w:p") {
            const XmlElement* properties = child(*element, "w:pPr");
            if (!properties || !has_child(*properties, "w:sectPr")) continue;
            if (paragraph_mark_leaves(*properties)) {
                ++original;
                continue;
            }
            map.push_back(original);
            if (!paragraph_mark_arrives(*properties)) ++original;
        } else if (element->name == "w:sectPr") {
            map.push_back(original++);
        }
    }
    if (map.size() != revised_sections || original != original_sections) return {};
    return map;
}

// The original's section story references and title pages renumbered by
// the revised sections that carry them (`map`); the stories of original
// sections that no revised section carries go to not_shown.
void carry_original_sections(SectionStoryRefs& refs, std::vector<bool>& title_pages,
                             const std::vector<std::uint64_t>& map, std::set<std::string>& not_shown) {
    // Collected separately, since renumbering in place could overwrite slots still to be read. One
    // original section may serve several revised ones, as in the map 1, 1, and its references are
    // then copied for each.
    SectionStoryRefs carried;
    std::vector<bool> pages;
    for (std::uint64_t section = 0; section < map.size(); ++section) {
        const std::uint64_t from = map[section];
        for (auto it = refs.lower_bound(HeaderFooterSlot{from, false, ""});
             it != refs.end() && it->first.section == from; ++it)
            carried.emplace(HeaderFooterSlot{section, it->first.is_header, it->first.reference_type}, it->second);
        pages.push_back(from < title_pages.size() && title_pages[from]);
    }
    for (const auto& [slot, part] : refs)
        if (std::ranges::find(map, slot.section) == map.end()) not_shown.insert(part);
    refs = std::move(carried);
    title_pages = std::move(pages);
}

bool is_reference_element(const XmlNode& node) {
    const XmlElement* element = node.as_element();
    return element && (element->name == "w:headerReference" || element->name == "w:footerReference");
}

using PartIds = std::map<std::string, std::string, std::less<>>;

// Gives the section properties a first page of their own: a w:titlePg in
// its place among the children (before the elements that follow it).
void give_title_page(XmlElement& section_properties) {
    // An existing w:titlePg goes first, because its value may switch it off and the properties can
    // hold just one.
    std::erase_if(section_properties.children, [](const XmlNode& node) {
        const XmlElement* element = node.as_element();
        return element && element->name == "w:titlePg";
    });
    static constexpr std::string_view later[] = {"w:textDirection",   "w:bidi",        "w:rtlGutter", "w:docGrid",
                                                 "w:printerSettings", "w:sectPrChange"};
    auto& children = section_properties.children;
    // The schema fixes the order of these children. With none of the later ones present the search
    // stops at the end and the new element is appended.
    const auto at = std::ranges::find_if(children, [](const XmlNode& node) {
        const XmlElement* element = node.as_element();
        return element && std::ranges::find(later, element->name) != std::end(later);
    });
    children.insert(at, XmlNode(new_element("w:titlePg")));
}

// Sets the reference of the slot's kind and type in the section properties
// to the relationship id, adding the reference where there is none.
void set_reference(XmlElement& properties, const HeaderFooterSlot& slot, const std::string& id) {
    const std::string_view name = slot.is_header ? "w:headerReference" : "w:footerReference";
    for (XmlNode& node : properties.children) {
        XmlElement* reference = node.as_element();
        if (reference && reference->name == name && header_footer_reference_type(*reference) == slot.reference_type) {
            set_attr(*reference, "r:id", id);
            return;
        }
    }
    XmlElement reference{std::string(name)};
    reference.attributes.push_back({"w:type", slot.reference_type});
    reference.attributes.push_back({"r:id", id});
    // References come before all other section properties, so a new one goes behind those already
    // leading the list: with a header reference, a footer reference and a page size, it is
    // inserted at index 2.
    std::size_t at = 0;
    while (at < properties.children.size() && is_reference_element(properties.children[at])) ++at;
    properties.children.insert(properties.children.begin() + static_cast<std::ptrdiff_t>(at),
                               XmlNode(std::move(reference)));
}

// A reference without an "r:id" names no part, so it does not count as present.
bool has_reference(const XmlElement& properties, bool is_header, std::string_view reference_type) {
    const std::string_view name = is_header ? "w:headerReference" : "w:footerReference";
    for (const XmlNode& node : properties.children) {
        const XmlElement* reference = node.as_element();
        if (reference && reference->name == name && attr(*reference, "r:id") &&
            header_footer_reference_type(*reference) == reference_type)
            return true;
    }
    return false;
}

// Points the redline's sections at the parts assigned to their slots, makes
// the sections in `explicit_sections` name every story in force, and gives
// the sections in `title_pages_given` a first page of their own. Stores the
// main part when it changed anything, or when any part was assigned or any
// first page given.
Status rewrite_references(Package& redline_package, std::string_view redline_main, XmlElement& root, XmlElement& body,
                          const std::vector<SectionLocation>& locations, const SectionStoryRefs& revised_refs,
                          const std::map<HeaderFooterSlot, std::string>& assignments,
                          const std::set<std::uint64_t>& title_pages_given,
                          const std::set<std::uint64_t>& explicit_sections) {
    SectionStoryRefs final_refs = revised_refs;
    for (const auto& [slot, part] : assignments) final_refs[slot] = part;

    Result<std::vector<Relationship>> relationships = read_relationships(redline_package, redline_main);
    if (!relationships) return fail(std::move(relationships.error()));
    // When several relationships lead to the same part, emplace keeps the first id for writing,
    // while id_parts still resolves each of the ids. External targets name no part of the package
    // and are passed over.
    PartIds part_ids;
    PartIds id_parts;
    for (const Relationship& relationship : *relationships) {
        if (relationship.external) continue;
        std::string part = resolve_part_target(redline_main, relationship.target);
        part_ids.emplace(part, relationship.id);
        id_parts.insert_or_assign(relationship.id, std::move(part));
    }
    // A part that serves several slots gets one relationship: after the first slot it is in
    // part_ids and the others are skipped.
    for (const auto& [slot, part] : assignments) {
        if (part_ids.contains(part)) continue;
        std::string id = add_part_relationship(
            redline_package, redline_main, slot.is_header ? header_relationship_type : footer_relationship_type, part);
        part_ids.emplace(part, id);
        id_parts.insert_or_assign(std::move(id), part);
    }

    bool changed = !assignments.empty();
    // The part shown for each kind and type as the sections are walked in order. It is not reset
    // between sections, because in Word a section without a reference of some kind inherits it
    // from the section before.
    std::map<std::pair<bool, std::string>, std::string> in_force;
    for (std::size_t s = 0; s < locations.size(); ++s) {
        XmlElement* properties = section_properties_at(body, locations[s]);
        if (!properties) return fail("section properties");
        // The section's own references are applied first, so the comparison below is against what
        // the section shows now.
        for (const XmlNode& node : properties->children) {
            if (!is_reference_element(node)) continue;
            const XmlElement& reference = node.element();
            const std::optional<std::string_view> id = attr(reference, "r:id");
            if (!id) continue;
            const auto found = id_parts.find(*id);
            if (found == id_parts.end()) continue;
            in_force[{reference.name == "w:headerReference", header_footer_reference_type(reference)}] = found->second;
        }
        const auto first = final_refs.lower_bound(HeaderFooterSlot{s, false, ""});
        for (auto it = first; it != final_refs.end() && it->first.section == s; ++it) {
            const HeaderFooterSlot& slot = it->first;
            const std::string& part = it->second;
            const std::pair<bool, std::string> kind{slot.is_header, slot.reference_type};
            // Nothing is written if the section already shows the part, by its own reference or by
            // inheritance. If sections 0 and 1 both want header2.xml and section 0 was just given
            // it, section 1 needs no reference unless its own names another part.
            if (const auto current = in_force.find(kind); current != in_force.end() && current->second == part)
                continue;
            const auto id = part_ids.find(part);
            if (id == part_ids.end()) continue;  // no relationship reaches it: the reference cannot name it
            set_reference(*properties, slot, id->second);
            in_force[kind] = part;
            changed = true;
        }
        if (explicit_sections.contains(s)) {
            // Copies inherited references into the section, so that it no longer depends on a
            // break that rejecting removes. Its own references, including those just set, are left
            // alone.
            for (const auto& [kind, part] : in_force) {
                if (has_reference(*properties, kind.first, kind.second)) continue;
                const auto id = part_ids.find(part);
                if (id == part_ids.end()) continue;
                set_reference(*properties, HeaderFooterSlot{s, kind.first, kind.second}, id->second);
                changed = true;
            }
        }
        if (title_pages_given.contains(s)) {
            give_title_page(*properties);
            changed = true;
        }
    }
    if (!changed) return {};
    if (!attr(root, "xmlns:r")) root.attributes.push_back({"xmlns:r", std::string(relationships_namespace)});
    write_xml_part(redline_package, redline_main, root);
    return {};
}

// Undoes add_header_footer_part for the assigned parts and removes their relationships parts too.
// It is called where rewrite_references did not run, so no relationship from the main part to them
// was added that would have to go as well.
Status take_out_parts(Package& redline_package, const std::map<HeaderFooterSlot, std::string>& assignments) {
    std::set<std::string> names;
    for (const auto& [slot, part] : assignments) names.insert(part);
    for (const std::string& name : names) {
        remove_parts_named(redline_package, name, relationships_part_name(name));
        Result<XmlElement> types = read_content_types(redline_package);
        if (!types) return fail(std::move(types.error()));
        remove_content_type_override(types->children, "/" + name);
        write_xml_part(redline_package, content_types_part, *types);
    }
    return {};
}

}  // namespace

// Builds the list of distinct pairs of original and revised part with the slots that show them, so
// a pair used by several sections is redlined once. Original stories with no place in the revised
// sections go to not_shown instead.
std::vector<SlotGroup> pair_section_slots(const SectionStoryRefs& original, const SectionStoryRefs& revised,
                                          std::uint64_t original_section_count, std::uint64_t revised_section_count,
                                          std::set<std::string>& not_shown) {
    std::vector<SlotGroup> groups;
    const auto place = [&](const HeaderFooterSlot& slot, std::optional<std::string> o, std::optional<std::string> r) {
        for (SlotGroup& group : groups)
            if (group.original_part == o && group.revised_part == r) {
                group.slots.push_back(slot);
                return;
            }
        groups.push_back(SlotGroup{std::move(o), std::move(r), {slot}});
    };
    // Both maps are sorted by slot: walk their union once, in order.
    auto o_it = original.begin();
    auto r_it = revised.begin();
    while (o_it != original.end() || r_it != revised.end()) {
        const HeaderFooterSlot* slot = nullptr;
        std::optional<std::string> o;
        std::optional<std::string> r;
        if (r_it == revised.end() || (o_it != original.end() && o_it->first < r_it->first)) {
            slot = &o_it->first;
            o = o_it->second;
            ++o_it;
        } else if (o_it == original.end() || r_it->first < o_it->first) {
            slot = &r_it->first;
            r = r_it->second;
            ++r_it;
        } else {
            slot = &r_it->first;
            o = o_it->second;
            r = r_it->second;
            ++o_it;
            ++r_it;
        }
        // A revised section past the original's last is compared with that last section's story.
        // With one original section and three revised ones, a header reference in section 2 pairs
        // with the original header of the same type in section 0.
        if (!o && original_section_count > 0 && slot->section >= original_section_count) {
            const auto last =
                original.find(HeaderFooterSlot{original_section_count - 1, slot->is_header, slot->reference_type});
            if (last != original.end()) o = last->second;
        }
        if (r || slot->section < revised_section_count) {
            place(*slot, std::move(o), std::move(r));
        } else {
            // The original part is set here: a slot without a revised part came from the
            // original's map.
            not_shown.insert(*o);
        }
    }
    // Full pairs come first, then revised-only and original-only groups, with the earlier order
    // kept within each rank. The caller lets the first group with a given revised part keep that
    // part's name, so a group with a counterpart takes precedence over one that is wholly
    // inserted.
    std::stable_sort(groups.begin(), groups.end(), [](const SlotGroup& a, const SlotGroup& b) {
        const auto rank = [](const SlotGroup& g) {
            return g.original_part && g.revised_part ? 0 : g.revised_part ? 1 : 2;
        };
        return rank(a) < rank(b);
    });
    return groups;
}

// Handles sections where just one document has a separate first page. The other document shows its
// default story there, so its first-page slot is made to name that story and the two can be
// compared. If the original's section 0 has a first page and the revised one does not, the revised
// slot takes its default header, and section 0 is reported in given so that the redline gets a
// title page.
FirstPages first_page_slots(SectionStoryRefs& original, SectionStoryRefs& revised,
                            const std::vector<bool>& original_title_pages, const std::vector<bool>& revised_title_pages,
                            std::uint64_t revised_sections) {
    const auto title_page = [](const std::vector<bool>& pages, std::uint64_t section) {
        return section < pages.size() && pages[section];
    };
    FirstPages pages;
    for (std::uint64_t section = 0; section < revised_sections; ++section) {
        const bool original_first = title_page(original_title_pages, section);
        const bool revised_first = title_page(revised_title_pages, section);
        if (original_first == revised_first) continue;
        SectionStoryRefs& plain = original_first ? revised : original;
        for (const bool is_header : {false, true}) {
            const HeaderFooterSlot first{section, is_header, "first"};
            const auto shown = plain.find(HeaderFooterSlot{section, is_header, "default"});
            // Without a default story the page shows nothing of this kind, so a first-page
            // reference that is not in effect must not be compared either.
            if (shown != plain.end())
                plain.insert_or_assign(first, shown->second);
            else
                plain.erase(first);
        }
        pages.sections.insert(section);
        if (original_first) pages.given.insert(section);
    }
    return pages;
}

// Takes the lowest free number: with header1.xml and header2.xml present, the new part is
// header3.xml. It is stored empty at once, so the name counts as taken on the next call;
// redline_header_footer fills it later.
Result<std::string> add_header_footer_part(Package& package, bool is_header) {
    const std::string_view kind = is_header ? "header" : "footer";
    std::string name;
    for (std::uint64_t n = 1;; ++n) {
        name = fmt::format("word/{}{}.xml", kind, n);
        if (!has_part(package, name)) break;
    }
    put_part(package, name, std::string());
    if (Status status = add_content_type_override(package, name, is_header ? header_content_type : footer_content_type);
        !status)
        return fail(std::move(status.error()));
    return name;
}

void collect_common_names(std::span<const std::string> names,
                          std::span<const std::pair<std::string, std::vector<HeaderFooterSlot>>> original_only,
                          std::set<std::string>& not_shown) {
    for (const std::string& name : names)
        for (const auto& entry : original_only)
            if (entry.first == name) {
                not_shown.insert(name);
                break;
            }
}

void remove_parts_named(Package& package, std::string_view name, std::string_view other_name) {
    std::erase_if(package.parts, [&](const Part& part) { return part.name == name || part.name == other_name; });
}

void remove_content_type_override(std::vector<XmlNode>& children, std::string_view part_name) {
    std::erase_if(children, [&](const XmlNode& node) {
        const XmlElement* element = node.as_element();
        return element && element->name == "Override" && attr(*element, "PartName") == part_name;
    });
}

namespace {

struct ResolvedSections {
    SectionStoryRefs refs;
    std::uint64_t breaks = 0;
    std::vector<bool> title_pages;
};

// The sections of a document with its own tracked changes accepted, as the
// redline reads it.
Result<ResolvedSections> resolved_sections(const Package& package) {
    Result<PackageInfo> info = read_package_info(package);
    if (!info) return fail(std::move(info.error()));
    Result<XmlElement> root = read_xml_part(package, info->main.name);
    if (!root) return fail(std::move(root.error()));
    // Accepting comes before counting, so a break deleted by the document's own changes is not
    // taken for a section.
    resolve_revisions(*root, accept_all);
    Result<SectionStoryRefs> refs = section_story_refs_of(*root, *info);
    if (!refs) return fail(std::move(refs.error()));
    const XmlElement& body = *child(*root, "w:body");  // found by section_story_refs_of
    return ResolvedSections{std::move(*refs), count_section_breaks(body), section_title_pages(body)};
}

}  // namespace

Result<SectionInputs> read_section_inputs(const Package& original, const Package& revised) {
    Result<ResolvedSections> original_sections = resolved_sections(original);
    if (!original_sections) return fail(std::move(original_sections.error()));
    Result<ResolvedSections> revised_sections = resolved_sections(revised);
    if (!revised_sections) return fail(std::move(revised_sections.error()));
    // Filled by position: the revised section count stands third and the original's last. Both
    // have the same type, so a swap would still compile.
    return SectionInputs{
        std::move(original_sections->refs),        std::move(revised_sections->refs),        revised_sections->breaks,
        std::move(original_sections->title_pages), std::move(revised_sections->title_pages), original_sections->breaks};
}

Status build_redline_sections(RedlineContext& context, Package& redline_package) {
    Result<SectionInputs> inputs = read_section_inputs(context.original, context.revised);
    if (!inputs) return fail(std::move(inputs.error()));
    return build_redline_sections(context, redline_package, std::move(*inputs), nullptr);
}

// Writes the stories first and repoints the sections afterwards, as the new part names are known
// only then. A document passed in is changed in place; with a null pointer the stored main part is
// read instead. The inputs are taken by value because the steps before pairing alter them.
Status build_redline_sections(RedlineContext& context, Package& redline_package, SectionInputs inputs,
                              XmlElement* redline_document) {
    if (!inputs.original) return fail(std::move(inputs.original.error()));
    if (!inputs.revised) return fail(std::move(inputs.revised.error()));
    // The revised references are seen through a pointer into inputs, so the pairing also sees the
    // slots that first_page_slots changes there.
    const SectionStoryRefs* original_refs = &*inputs.original;
    const SectionStoryRefs* revised_refs = &*inputs.revised;
    const std::uint64_t revised_sections = inputs.revised_sections;
    std::uint64_t original_sections = inputs.original_sections;

    Result<XmlElement> stored = redline_document ? Result<XmlElement>(XmlElement())
                                                 : read_xml_part(redline_package, context.revised_info.main.name);
    if (!stored) return fail(std::move(stored.error()));
    XmlElement* root = redline_document ? redline_document : &*stored;
    std::optional<std::size_t> body_index;
    for (std::size_t i = 0; i < root->children.size(); ++i)
        if (const XmlElement* element = root->children[i].as_element(); element && element->name == "w:body") {
            body_index = i;
            break;
        }
    Result<std::size_t> index = error_unless(body_index, "no w:body");
    if (!index) return fail(std::move(index.error()));
    XmlElement& body = root->children[*index].element();

    std::set<std::string> not_shown;
    // The original's own references stay for the count of stories not shown.
    SectionStoryRefs original_shown = *original_refs;
    // A section break deleted or inserted shifts the sections after it: each
    // revised section is paired with the original one it carries on, not the
    // one at its own index.
    if (original_sections > 1 || revised_sections > 1) {
        // An empty map means the breaks do not add up; the sections are then paired by index after
        // all.
        if (const std::vector<std::uint64_t> map = original_sections_of(body, original_sections, revised_sections);
            !map.empty()) {
            carry_original_sections(original_shown, inputs.original_title_pages, map, not_shown);
            // The references now follow the revised numbering, so pairing must not treat later
            // sections as lying past the original's end.
            original_sections = revised_sections;
        }
    }
    // Runs after the renumbering, since it compares title pages section by section, and before the
    // pairing, which reads the slots it changes.
    const FirstPages first_pages = first_page_slots(original_shown, *inputs.revised, inputs.original_title_pages,
                                                    inputs.revised_title_pages, revised_sections);
    // An original story that only a first page set up so shows, like one
    // written wholly deleted, is not shown when the new parts go.
    const auto on_first_page = [&](const SlotGroup& group) {
        return std::ranges::any_of(group.slots, [&](const HeaderFooterSlot& slot) {
            return slot.reference_type == "first" && first_pages.sections.contains(slot.section);
        });
    };

    const std::vector<SlotGroup> groups =
        pair_section_slots(original_shown, *revised_refs, original_sections, revised_sections, not_shown);

    std::set<std::string, std::less<>> used_revised_parts;
    std::map<HeaderFooterSlot, std::string> assignments;
    std::vector<std::pair<std::string, std::vector<HeaderFooterSlot>>> original_only;
    // Summaries of stories written into new parts, held back until it is
    // known whether those parts stay in the redline.
    std::vector<std::pair<std::string, RedlineSummary>> new_part_summaries;

    for (const SlotGroup& group : groups) {
        assert((group.original_part || group.revised_part) && "a slot shows at least one story");
        // The first group to use a revised part is written under that part's name, so existing
        // references to it still hold. A later group with the same part but another original needs
        // a part of its own, or it would overwrite the first result.
        if (group.revised_part && !used_revised_parts.contains(*group.revised_part)) {
            used_revised_parts.insert(*group.revised_part);
            if (Status status = redline_header_footer(context, redline_package, group.original_part, group.revised_part,
                                                      *group.revised_part);
                !status)
                return status;
            continue;
        }
        Result<std::string> target = add_header_footer_part(redline_package, group.slots.front().is_header);
        if (!target) return fail(std::move(target.error()));
        if (group.revised_part) {
            // The revised content refers to its relationships by id, so the new part needs them
            // before the story is written. They come from the revised package because an earlier
            // group may have changed the redline's copy.
            if (const Part* rels = find_part(context.revised, relationships_part_name(*group.revised_part)))
                put_part(redline_package, relationships_part_name(*target), rels->data);
        }
        for (const HeaderFooterSlot& slot : group.slots) assignments[slot] = *target;
        // The story counts into an empty summary, which is then swapped for the running one. The
        // swap back comes before the status check, so a failure does not lose the running totals.
        RedlineSummary running = std::exchange(context.summary, RedlineSummary{});
        Status status =
            redline_header_footer(context, redline_package, group.original_part, group.revised_part, *target);
        new_part_summaries.emplace_back(*target, std::exchange(context.summary, std::move(running)));
        if (!status) return status;
        // Remembers original stories that depend on the new part to be shown. Should that part be
        // removed, they are candidates for not_shown.
        if (group.original_part && (!group.revised_part || on_first_page(group)))
            original_only.emplace_back(*group.original_part, group.slots);
    }

    bool parts_kept = true;
    const bool repoint = !assignments.empty() || !first_pages.given.empty();
    // With more than one section the references are visited even when no part was assigned, since
    // a section after an inserted break has to name its stories itself.
    if (repoint || revised_sections > 1) {
        const std::vector<SectionLocation> locations = locate_sections(body);
        // Slots are matched to sections by position, so a differing count would put stories in the
        // wrong sections.
        if (locations.size() == revised_sections) {
            if (Status status = rewrite_references(redline_package, context.revised_info.main.name, *root, body,
                                                   locations, *revised_refs, assignments, first_pages.given,
                                                   sections_after_inserted_breaks(body, locations));
                !status)
                return status;
        } else if (repoint) {
            // The sections keep the references they have, and just the new parts go. The names
            // compared below come from the original's unchanged map, so they are the parts as the
            // original itself refers to them.
            parts_kept = false;
            if (Status status = take_out_parts(redline_package, assignments); !status) return status;
            std::vector<std::string> names;
            for (const auto& [slot, part] : *original_refs) names.push_back(part);
            collect_common_names(names, original_only, not_shown);
        }
    }
    // Only stories that stay in the redline count their changes.
    if (parts_kept)
        for (auto& [name, summary] : new_part_summaries) merge_change_summary(context.summary, std::move(summary));

    // Parts are counted here, not slots: an original header used in three sections and not shown
    // adds 1.
    context.summary.untracked_stories += not_shown.size();
    return {};
}

}  // namespace vantorel
