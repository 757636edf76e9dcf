#include "engine/compare/build.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "document/model/document_model.h"
#include "engine/compare/carried_styles.h"
#include "engine/compare/context.h"
#include "engine/compare/drawings.h"
#include "engine/compare/merged_comments.h"
#include "engine/compare/section_stories.h"
#include "engine/compare/whole_fields.h"
#include "engine/redline/blocks.h"
#include "engine/redline/formatting.h"
#include "engine/redline/story.h"
#include "engine/redline/written_runs.h"
#include "office/rels/importer.h"
#include "office/rels/package_check.h"
#include "office/rels/rels.h"
#include "office/rels/section_refs.h"
#include "office/revisions/revisions.h"
#include "office/styles/styles.h"
#include "support/base/run_beside.h"
#include "support/base/utf8.h"
#include "support/xml/namespaces.h"

namespace vantorel {

namespace {

struct NoteNames {
    std::string_view part;
    std::string_view element;
    std::string_view relationship_type;
    std::string_view content_type;
};

// Indexed by NoteKind.
constexpr NoteNames note_names[2] = {
    {"word/footnotes.xml", "w:footnote",
     "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footnotes",
     "application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml"},
    {"word/endnotes.xml", "w:endnote", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/endnotes",
     "application/vnd.openxmlformats-officedocument.wordprocessingml.endnotes+xml"},
};

// The value of the ASCII digits at the start of the text, when there are
// some and they fit in 64 bits.
std::optional<std::uint64_t> leading_number(std::string_view text) {
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    if (digits == 0) return std::nullopt;
    return unsigned_decimal(text.substr(0, digits));
}

template <class Scan>
void scan_xml_parts(const Package& package, Scan&& scan) {
    for (const Part& part : package.parts) {
        if (!part.name.ends_with(".xml") || !is_valid_utf8(part.data)) continue;
        scan(std::string_view(part.data));
    }
}

const NoteNames& names_of(NoteKind kind) { return note_names[static_cast<std::size_t>(kind)]; }

bool is_note_of(const XmlNode& node, NoteKind kind) {
    const XmlElement* element = node.as_element();
    return element && element->name == names_of(kind).element;
}

const XmlElement* find_note(const XmlElement& root, NoteKind kind, std::string_view id) {
    for (const XmlNode& node : root.children)
        if (is_note_of(node, kind) && attr(node.element(), "w:id") == id) return &node.element();
    return nullptr;
}

struct NoteWork {
    std::vector<std::pair<std::string, std::string>> pairs;
    std::vector<std::string> inserted;
    std::vector<std::pair<std::string, std::string>> renumbered;
};

NoteWork note_work(const RedlineWriter& writer, NoteKind kind) {
    NoteWork work;
    for (const NotePair& pair : writer.note_pairs)
        if (pair.kind == kind) work.pairs.emplace_back(pair.original_id, pair.revised_id);
    for (const NoteRef& ref : writer.inserted_note_refs) {
        if (ref.kind != kind) continue;
        if (std::ranges::any_of(work.pairs, [&](const auto& pair) { return pair.second == ref.id; })) continue;
        if (!work.inserted.empty() && work.inserted.back() == ref.id) continue;
        work.inserted.push_back(ref.id);
    }
    for (const RenumberedNote& note : writer.renumbered_notes)
        if (note.kind == kind) work.renumbered.emplace_back(note.original_id, note.new_id);
    return work;
}

void append_nodes(std::vector<XmlNode>& out, std::vector<XmlNode> more) {
    for (XmlNode& node : more) out.push_back(std::move(node));
}

Status redline_notes(RedlineContext& context, Package& redline, const RedlineWriter& body_writer,
                     const NoteNumbering& numbering, NoteKind kind) {
    const NoteNames& names = names_of(kind);
    NoteWork work = note_work(body_writer, kind);
    if (work.pairs.empty() && work.inserted.empty() && work.renumbered.empty() && numbering.empty()) return {};

    std::optional<XmlElement> original_root;
    if (Result<XmlElement> read = read_xml_part(context.original, names.part)) {
        original_root = std::move(*read);
        resolve_revisions(*original_root, accept_all_cells_kept);
    }

    XmlElement root;
    if (has_part(redline, names.part)) {
        Result<XmlElement> read = read_xml_part(redline, names.part);
        if (!read) return fail(std::move(read.error()));
        root = std::move(*read);
        resolve_revisions(root, accept_all_cells_kept);
    } else {
        if (!original_root) return {};
        root = XmlElement(original_root->name);
        root.attributes = original_root->attributes;
        root.children = original_root->children;
        drop_ordinary_notes(root.children, kind);
        add_part_relationship(redline, context.revised_info.main.name, names.relationship_type, names.part);
        if (Status status = add_content_type_override(redline, names.part, names.content_type); !status) return status;
    }
    if (original_root) merge_namespaces(root, *original_root);

    Result<RelationshipKeys> original_keys = relationship_content_keys(context.original, names.part);
    if (!original_keys) return fail(std::move(original_keys.error()));
    Result<RelationshipKeys> revised_keys = relationship_content_keys(context.revised, names.part);
    if (!revised_keys) return fail(std::move(revised_keys.error()));
    Result<PartImporter> importer = open_part_importer(context.original, redline, names.part, names.part);
    if (!importer) return fail(std::move(importer.error()));
    importer->next_drawing_id = context.next_drawing_id;
    RedlineWriter writer = new_story_writer(context, *importer);

    // The writer keys blocks by identity: every list read stays alive (and
    // in place) until the writer is done.
    std::deque<BlockList> lists;
    const ParseContext revised_context{*revised_keys, context.wrapper_counter, true};
    const ParseContext original_context{*original_keys, context.wrapper_counter, false};

    for (const auto& [original_id, revised_id] : work.pairs) {
        const XmlElement* revised_note = find_note(root, kind, revised_id);
        if (!revised_note) continue;
        const XmlElement revised_copy = *revised_note;
        const XmlElement* original_note = original_root ? find_note(*original_root, kind, original_id) : nullptr;
        BlockList& revised_blocks = lists.emplace_back(blocks_from_xml(revised_context, revised_copy.children));
        std::vector<XmlNode> nodes;
        if (original_note) {
            BlockList& original_blocks = lists.emplace_back(blocks_from_xml(original_context, original_note->children));
            nodes = redline_story(writer, original_blocks.blocks, revised_blocks.blocks);
        } else {
            nodes = mark_blocks_whole(writer, revised_blocks.blocks, RevisionState::Inserted, true);
        }
        track_fields_whole(nodes, writer.next_revision_id);
        append_nodes(nodes, revised_blocks.trailing_markers);
        put_note(root.children, kind, revised_id, std::move(nodes));
    }

    for (const std::string& id : work.inserted) {
        const XmlElement* note = find_note(root, kind, id);
        if (!note) continue;
        const XmlElement copy = *note;
        BlockList& blocks = lists.emplace_back(blocks_from_xml(revised_context, copy.children));
        std::vector<XmlNode> nodes = mark_blocks_whole(writer, blocks.blocks, RevisionState::Inserted, true);
        track_fields_whole(nodes, writer.next_revision_id);
        append_nodes(nodes, blocks.trailing_markers);
        put_note(root.children, kind, id, std::move(nodes));
    }

    if (original_root) {
        for (const auto& [original_id, new_id] : work.renumbered) {
            const XmlElement* note = find_note(*original_root, kind, original_id);
            if (!note) continue;
            BlockList& blocks = lists.emplace_back(blocks_from_xml(original_context, note->children));
            XmlElement copy(std::string(names.element));
            copy.attributes = note->attributes;
            set_attr(copy, "w:id", new_id);
            copy.children = mark_blocks_whole(writer, blocks.blocks, RevisionState::Deleted, true);
            track_fields_whole(copy.children, writer.next_revision_id);
            std::size_t at = root.children.size();
            for (std::size_t i = root.children.size(); i-- > 0;)
                if (is_note_of(root.children[i], kind)) {
                    at = i + 1;
                    break;
                }
            root.children.insert(root.children.begin() + static_cast<std::ptrdiff_t>(at), XmlNode(std::move(copy)));
        }
    }

    context.next_revision_id = writer.next_revision_id;
    if (importer->next_drawing_id) context.next_drawing_id = *importer->next_drawing_id;
    merge_change_summary(context.summary, std::move(writer.summary));
    write_tracked_text_boxes_as_fallback(root.children, TrackedTextBoxes::All);
    renumber_notes(root.children, kind, numbering);
    write_xml_part(redline, names.part, root);
    return commit_relationships(std::move(*importer), redline);
}

// What the namespace merge (merge_namespaces of the revised root and the
// original's) asks of one side. It needs no more than the two roots' start
// tags, so each side is then read whole on a thread of its own.
struct SideNamespaces {
    PrefixMap renames;                                         // the original's tree renamed
    std::optional<std::vector<XmlAttribute>> root_attributes;  // the revised root's, merged
};

// The start tag of a main part's root, its namespaces under their usual
// prefixes as the part's reader gives them.
Result<XmlElement> main_root_start(const Package& package, const PackageInfo& info) {
    const Part* part = find_part(package, info.main.name);
    if (!part) return fail("no main part");
    Result<std::optional<std::string>> utf16 = utf16_part_as_utf8(part->data);
    if (!utf16) return fail(std::move(utf16.error()));
    Result<XmlElement> root = parse_xml_root(*utf16 ? std::string_view(**utf16) : std::string_view(part->data));
    if (root) use_usual_prefixes(*root);
    return root;
}

// The namespace merge of the two main parts' root start tags; nothing when
// either cannot be read (its part then fails to parse: the comparison fails).
std::pair<SideNamespaces, SideNamespaces> merged_namespaces(const Package& original, const PackageInfo& original_info,
                                                            const Package& revised, const PackageInfo& revised_info) {
    const auto root_of = [](const Package& package, const PackageInfo& info) -> Result<XmlElement> {
        return main_root_start(package, info);
    };
    Result<XmlElement> original_root = root_of(original, original_info);
    Result<XmlElement> revised_root = root_of(revised, revised_info);
    std::pair<SideNamespaces, SideNamespaces> sides;
    if (!original_root || !revised_root) return sides;
    sides.first.renames = merge_namespace_declarations(*revised_root, *original_root);
    sides.second.root_attributes = std::move(revised_root->attributes);
    return sides;
}

// One input's body read into its model: parsed, its own tracked changes
// accepted, its section references read, the namespace merge applied, then
// read. Failures are kept for the caller to report in the order of a
// one-by-one reading.
struct BodySide {
    Status parsed;
    Result<SectionStoryRefs> sections = SectionStoryRefs();
    std::uint64_t section_breaks = 0;
    std::vector<bool> title_pages;  // per section
    Result<DocumentModel> model = DocumentModel();
};

// A main part without tracked changes (the usual case: resolving them would
// change nothing) is read while it is parsed, each child of its body as soon as
// it is complete, so that its tree is never whole (about 3% fewer instructions,
// 0.96× the processor time; bench/NOTES.md, "Body read as it is parsed").
BodySide read_body_side(const Package& package, const PackageInfo& info, const SideNamespaces& namespaces,
                        std::uint64_t& wrapper_counter, bool revised) {
    const RelationshipKeys keys = relationship_content_keys(package, info.main.name, info.relationships);
    const ParseContext context{keys, wrapper_counter, revised};
    const auto apply_merge = [&](XmlElement& root) {
        if (!namespaces.renames.empty()) rename_prefixes(root, namespaces.renames);
        if (namespaces.root_attributes) root.attributes = *namespaces.root_attributes;
    };
    BodySide side;
    const Part* main = find_part(package, info.main.name);
    // Read as it is parsed only where the body is found by its usual name:
    // a part in UTF-16 or with other prefixes is read whole.
    std::optional<XmlElement> root_start;
    if (main && !may_hold_revisions(main->data))
        if (Result<XmlElement> start = parse_xml_root(main->data); start && !has_unusual_prefixes(*start))
            root_start = std::move(*start);
    if (root_start) {
        BodyReader reader(context);
        std::vector<XmlElement> breaks;  // the section breaks' properties
        InheritedNamespaces inherited(*root_start);
        // Prefixes are renamed only where the root renames one or the body
        // declares a namespace of its own (the word "xmlns" anywhere in it,
        // text too): most bodies do neither (1.6% fewer instructions;
        // bench/NOTES.md, "Prefixes renamed only where something can be
        // renamed").
        const std::size_t body_at = main->data.find("<w:body");
        const bool renaming = inherited.renames() || body_at == std::string::npos ||
                              main->data.find("xmlns", body_at) != std::string::npos;
        Result<XmlElement> root = read_xml_part_streaming(package, info.main.name, "w:body", [&](XmlNode& node) {
            if (XmlElement* element = node.as_element(); element && renaming) use_usual_prefixes(*element, inherited);
            if (const XmlElement* properties = section_break_properties(node)) breaks.push_back(*properties);
            if (XmlElement* element = node.as_element(); element && !namespaces.renames.empty())
                rename_prefixes(*element, namespaces.renames);
            reader.add(node);
        });
        if (!root) {
            side.parsed = fail(std::move(root.error()));
            return side;
        }
        if (child(*root, "w:body")) {
            std::vector<const XmlElement*> properties;
            for (const XmlElement& element : breaks) properties.push_back(&element);
            side.sections = section_story_refs_of(properties, info);
            side.section_breaks = breaks.size();
            side.title_pages = section_title_pages(properties);
        } else {
            side.sections = section_story_refs_of(*root, info);  // its error
        }
        apply_merge(*root);
        side.model = reader.finish(*root);
        return side;
    }
    Result<XmlElement> root = read_xml_part(package, info.main.name);
    if (!root) {
        side.parsed = fail(std::move(root.error()));
        return side;
    }
    // Sections as the document reads with its own changes accepted, as the
    // redline's body is: a tracked-deleted section break is no section.
    resolve_revisions(*root, accept_all_cells_kept);
    side.sections = section_story_refs_of(*root, info);
    if (const XmlElement* body = child(*root, "w:body")) {
        side.section_breaks = count_section_breaks(*body);
        side.title_pages = section_title_pages(*body);
    }
    apply_merge(*root);
    // The model holds copies of everything it needs: the tree is released while
    // the model is read, so that a side's tree and model are not both whole at
    // once (about 5% less peak memory; bench/NOTES.md, "Tree released while the
    // model is read").
    side.model = parse_document_body(std::move(*root), context);
    return side;
}

// Which of the walks over the written body can find anything: each looks
// for elements whose local names only the two main parts' own bytes can
// give the body (a name that shows in neither part's bytes, in any prefix
// or in text, is in no element of the body).
struct BodyNeeds {
    bool fields = true;      // fldChar, fldSimple, instrText, delInstrText
    bool alternates = true;  // AlternateContent
    bool notes = true;       // footnoteReference, endnoteReference
};

// Whether `needle` shows in `bytes`. glibc's memmem: about two fifths of the
// processor time of a Boyer-Moore-Horspool search (bench/NOTES.md, "Walks over
// the written body left out").
bool contains_bytes(std::string_view bytes, std::string_view needle) {
#if defined(__GLIBC__)
    return ::memmem(bytes.data(), bytes.size(), needle.data(), needle.size()) != nullptr;
#else
    return bytes.find(needle) != std::string_view::npos;
#endif
}

BodyNeeds body_needs(std::span<const std::string_view> parts) {
    const auto holds = [&](std::string_view name) {
        return std::ranges::any_of(parts, [&](std::string_view bytes) { return contains_bytes(bytes, name); });
    };
    BodyNeeds needs;
    needs.fields = holds("fldChar") || holds("fldSimple") || holds("nstrText");
    needs.alternates = holds("AlternateContent");
    needs.notes = holds("noteReference");
    return needs;
}

// The needs of the two main parts, each read as the body readers read it
// (from UTF-16 where it is stored so); all of them where a part is missing.
BodyNeeds main_parts_needs(const Package& original, std::string_view original_main, const Package& revised,
                           std::string_view revised_main) {
    std::vector<std::string> converted;
    converted.reserve(2);
    std::vector<std::string_view> parts;
    for (const auto& [package, name] : {std::pair{&original, original_main}, std::pair{&revised, revised_main}}) {
        const Part* part = find_part(*package, name);
        if (!part || !part_held(*part)) return {};
        Result<std::optional<std::string>> utf16 = utf16_part_as_utf8(part->data);
        if (!utf16) return {};
        if (*utf16) {
            converted.push_back(std::move(**utf16));
            parts.push_back(converted.back());
        } else {
            parts.push_back(part->data);
        }
    }
    return body_needs(parts);
}

constexpr std::uint64_t revised_wrapper_offset = std::uint64_t{1} << 48;

}  // namespace

std::uint64_t starting_revision_id(const Package& package) {
    constexpr std::string_view needle = "w:id=\"";
    std::uint64_t largest = 0;
    scan_xml_parts(package, [&](std::string_view text) {
        for (std::size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + 1)) {
            const std::optional<std::uint64_t> value = leading_number(text.substr(at + needle.size()));
            if (value && *value <= max_revision_id) largest = std::max(largest, *value);
        }
    });
    return largest + 1;
}

std::uint64_t starting_drawing_id(const Package& package) {
    constexpr std::string_view needle = "<wp:docPr ";
    std::uint64_t largest = 0;
    bool found = false;
    scan_xml_parts(package, [&](std::string_view text) {
        for (std::size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + 1)) {
            std::string_view rest = text.substr(at + needle.size());
            rest = rest.substr(0, rest.find('>'));
            // A space in front lets an id that is the first attribute match too.
            std::string tag = " ";
            tag += rest;
            const std::size_t id = tag.find(" id=\"");
            if (id == std::string::npos) continue;
            if (const std::optional<std::uint64_t> value = leading_number(std::string_view(tag).substr(id + 5))) {
                largest = std::max(largest, *value);
                found = true;
            }
        }
    });
    return found ? largest + 1 : 1;
}

std::uint64_t max_note_id(const Package& package, NoteKind kind) {
    Result<XmlElement> root = read_xml_part(package, names_of(kind).part);
    if (!root) return 0;
    std::uint64_t largest = 0;
    for (const XmlNode& node : root->children) {
        if (!is_note_of(node, kind)) continue;
        const std::optional<std::string_view> id = attr(node.element(), "w:id");
        if (!id) continue;
        if (const std::optional<std::uint64_t> value = unsigned_decimal(*id)) largest = std::max(largest, *value);
    }
    return largest;
}

void put_note(std::vector<XmlNode>& children, NoteKind kind, std::string_view id, std::vector<XmlNode> nodes) {
    for (XmlNode& node : children)
        if (is_note_of(node, kind) && attr(node.element(), "w:id") == id) {
            node.element().children = std::move(nodes);
            return;
        }
}

void drop_ordinary_notes(std::vector<XmlNode>& children, NoteKind kind) {
    std::erase_if(children, [&](const XmlNode& node) {
        return node.is_text() || (is_note_of(node, kind) && !attr(node.element(), "w:type"));
    });
}

namespace {

std::string_view reference_name(NoteKind kind) {
    return kind == NoteKind::Footnote ? "w:footnoteReference" : "w:endnoteReference";
}

// A note's id as a number; none for any other text.
std::optional<std::uint64_t> note_number(const XmlElement& element) {
    const std::optional<std::string_view> id = attr(element, "w:id");
    return id ? unsigned_decimal(*id) : std::nullopt;
}

}  // namespace

NoteNumbering note_numbering(const XmlElement& story, NoteKind kind) {
    std::vector<const XmlElement*> references;
    descendants_named(story, reference_name(kind), references);
    std::vector<std::uint64_t> order;                             // each number once, as first referenced
    std::vector<std::pair<std::string_view, std::uint64_t>> ids;  // each id as written, with its number
    std::unordered_set<std::uint64_t> seen;
    for (const XmlElement* reference : references) {
        const std::optional<std::uint64_t> number = note_number(*reference);
        if (!number) return {};
        if (seen.insert(*number).second) order.push_back(*number);
        ids.emplace_back(*attr(*reference, "w:id"), *number);
    }
    std::vector<std::uint64_t> ascending = order;
    std::ranges::sort(ascending);
    std::unordered_map<std::uint64_t, std::uint64_t> taken;
    for (std::size_t k = 0; k < order.size(); ++k) taken.emplace(order[k], ascending[k]);
    NoteNumbering numbering;
    for (const auto& [id, number] : ids)
        if (std::string now = std::to_string(taken.at(number)); now != id)
            numbering.emplace(std::string(id), std::move(now));
    return numbering;
}

void renumber_note_references(XmlElement& story, NoteKind kind, const NoteNumbering& numbering) {
    if (numbering.empty()) return;
    std::vector<XmlElement*> references;
    descendants_named(story, reference_name(kind), references);
    for (XmlElement* reference : references)
        if (const std::optional<std::string_view> id = attr(*reference, "w:id"))
            if (const auto found = numbering.find(std::string(*id)); found != numbering.end())
                set_attr(*reference, "w:id", found->second);
}

void renumber_notes(std::vector<XmlNode>& children, NoteKind kind, const NoteNumbering& numbering) {
    if (numbering.empty()) return;
    for (XmlNode& node : children) {
        if (!is_note_of(node, kind)) continue;
        XmlElement& note = node.element();
        if (const std::optional<std::string_view> id = attr(note, "w:id"))
            if (const auto found = numbering.find(std::string(*id)); found != numbering.end())
                set_attr(note, "w:id", found->second);
    }
}

namespace {

constexpr std::string_view settings_relationship_type =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings";

bool is_on(std::optional<std::string_view> value) {
    return value && (*value == "1" || *value == "true" || *value == "on");
}

// The document's settings part and whether it enforces editing protection
// (read only, comments only, tracked changes only, or filling in forms).
struct ProtectedSettings {
    std::string part;
    std::optional<XmlElement> root;  // read only when it enforces protection
};

ProtectedSettings protected_settings(const Package& package, const PackageInfo& info) {
    ProtectedSettings found{related_part_name(info, settings_relationship_type, "word/settings.xml"), std::nullopt};
    const Part* part = find_part(package, found.part);
    // Most documents are not protected: the text is searched before it is
    // parsed (a part that stays in its file is parsed).
    if (!part || (part_held(*part) && part->data.find("documentProtection") == std::string::npos)) return found;
    Result<XmlElement> root = read_xml_part(package, found.part);
    if (!root) return found;
    const XmlElement* protection = child(*root, "w:documentProtection");
    if (protection && is_on(attr(*protection, "w:enforcement"))) found.root = std::move(*root);
    return found;
}

// The reader of a redline must be able to accept and reject its changes,
// which no editor allows in a document that enforces protection: the
// redline's settings (the revised document's) lose it, and the summary says
// that a source was protected.
void lift_editing_protection(Package& redline, const Package& original, const PackageInfo& original_info,
                             const PackageInfo& revised_info, RedlineSummary& summary) {
    ProtectedSettings settings = protected_settings(redline, revised_info);
    if (settings.root) {
        remove_children_named(settings.root->children, "w:documentProtection");
        write_xml_part(redline, settings.part, *settings.root);
        summary.source_protected = true;
    }
    if (protected_settings(original, original_info).root) summary.source_protected = true;
}

}  // namespace

Result<Redline> build_redline(const Package& original, const Package& revised, const CompareOptions& options,
                              bool merge_comments) {
    VANTOREL_TRY(require_word_document(original, "A redline"));
    VANTOREL_TRY(require_word_document(revised, "A redline"));
    Result<PackageInfo> original_info = read_package_info(original);
    if (!original_info) return fail(std::move(original_info.error()));
    Result<PackageInfo> revised_info = read_package_info(revised);
    if (!revised_info) return fail(std::move(revised_info.error()));

    Redline redline;
    // A copy of the revised package but for the bytes of its main part,
    // which only the redline's own take the place of (written below; nothing
    // reads the part from the redline before). On the four-times pair it
    // saves the copy of 5 MB and that much of the peak memory.
    std::size_t main_size = 0;
    redline.package.parts.reserve(revised.parts.size());
    for (const Part& part : revised.parts) {
        if (part.name != revised_info->main.name) {
            redline.package.parts.push_back(part);
        } else {
            redline.package.parts.push_back(Part{part.name, {}});
            main_size = part.data.size();
        }
    }

    // The two bodies are read side by side, the original on a second thread:
    // until its future is asked, that thread alone touches the original's side
    // (its keys and wrapper counter), and this one the revised side; both only
    // read the packages. On two cores about 0.8× the time, for about 12% more
    // peak memory (bench/NOTES.md, "Bodies read side by side").
    // Wrapper ids need only be distinct within the comparison: the revised
    // reading numbers its wrappers from far above any count the original
    // can reach, so the two readings share no counter.
    const auto [original_namespaces, revised_namespaces] =
        merged_namespaces(original, *original_info, revised, *revised_info);
    std::uint64_t original_wrappers = 0;
    std::uint64_t revised_wrappers = revised_wrapper_offset;
    std::future<BodySide> original_read = run_beside(
        [&] { return read_body_side(original, *original_info, original_namespaces, original_wrappers, false); });
    BodySide revised_side = read_body_side(revised, *revised_info, revised_namespaces, revised_wrappers, true);
    // The id scans read every part of the revised package: done here, they
    // fill this thread's wait for the original's reading.
    const std::uint64_t first_revision_id = starting_revision_id(revised);
    const std::uint64_t first_drawing_id = starting_drawing_id(revised);
    BodySide original_side = original_read.get();
    if (!original_side.parsed) return fail(std::move(original_side.parsed.error()));
    if (!revised_side.parsed) return fail(std::move(revised_side.parsed.error()));
    RedlineContext context{options,
                           {},
                           original,
                           revised,
                           first_revision_id,
                           first_drawing_id,
                           revised_wrappers,
                           merge_comments,
                           std::move(*original_info),
                           std::move(*revised_info)};
    const StyleSheet original_styles = read_document_styles(original, context.original_info);
    const StyleSheet revised_styles = read_document_styles(revised, context.revised_info);
    context.original_styles = &original_styles;
    context.revised_styles = &revised_styles;
    EffectiveFormatMemo effective_formats;
    context.effective_formats = &effective_formats;
    // Read from the stored bodies now, so that the header and footer step
    // need not parse them again; any error waits for that step.
    SectionInputs sections{std::move(original_side.sections),   std::move(revised_side.sections),
                           revised_side.section_breaks,         std::move(original_side.title_pages),
                           std::move(revised_side.title_pages), original_side.section_breaks};
    Result<DocumentModel>& original_model = original_side.model;
    Result<DocumentModel>& revised_model = revised_side.model;
    if (!original_model) return fail(std::move(original_model.error()).context("original document"));
    if (!revised_model) return fail(std::move(revised_model.error()).context("revised document"));
    // The redline is still a copy of the revised package: its main part has
    // the revised document's relationships.
    PartImporter importer = open_part_importer(original, redline.package, context.original_info.main.name,
                                               context.original_info.relationships, context.revised_info.main.name,
                                               context.revised_info.relationships);
    importer.next_drawing_id = context.next_drawing_id;

    const std::pair<std::uint64_t, std::uint64_t> note_numbers{max_note_id(revised, NoteKind::Footnote) + 1,
                                                               max_note_id(revised, NoteKind::Endnote) + 1};
    CommentIdMap comment_ids =
        merge_comments ? match_word_comments(original, revised, context.revised_info.main.name) : CommentIdMap{};

    RedlineWriter writer = with_comment_ids(new_story_writer(context, importer), comment_ids);
    writer.note_numbers = note_numbers;
    // Searched beside the story, which leaves the second processor idle:
    // without fields, text boxes or notes the three walks below are left out
    // (about 0.89× the wall time; bench/NOTES.md, "Walks over the written body
    // left out").
    std::future<BodyNeeds> needs_found =
        run_beside([&original, &revised, original_main = context.original_info.main.name,
                    revised_main = context.revised_info.main.name] {
            return main_parts_needs(original, original_main, revised, revised_main);
        });
    std::vector<XmlNode> body = redline_story(writer, original_model->blocks, revised_model->blocks);
    const BodyNeeds needs = needs_found.get();
    if (needs.fields) track_fields_whole(body, writer.next_revision_id);
    if (needs.alternates) write_tracked_text_boxes_as_fallback(body, TrackedTextBoxes::All);
    // Freed on a thread of its own while the rest of the redline is built
    // and written: its frees leave this thread, and the wall time moves
    // within the noise (bench/NOTES.md, "The original's model freed beside").
    const std::future<void> original_freed = free_beside(std::move(*original_model));
    original_model = DocumentModel();

    merge_change_summary(context.summary, std::move(writer.summary));
    writer.summary = RedlineSummary{};
    context.next_revision_id = writer.next_revision_id;

    // Copies: the model is not changed once read (its root holds an empty body).
    XmlElement document = revised_model->root;
    {
        XmlElement& body_element = document.children[revised_model->body_index].element();
        body_element.children = std::move(body);
        append_copies(body_element.children, revised_model->trailing_markers);
        if (revised_model->section_properties) body_element.children.emplace_back(*revised_model->section_properties);
    }

    // The body's references take their notes' new ids before it is written;
    // the notes step gives the notes theirs.
    NoteNumbering numberings[2];
    for (NoteKind kind : {NoteKind::Footnote, NoteKind::Endnote}) {
        NoteNumbering& numbering = numberings[static_cast<std::size_t>(kind)];
        if (!needs.notes) continue;
        numbering = note_numbering(document, kind);
        renumber_note_references(document, kind, numbering);
    }

    // Committed before the comments step adds its relationships to the same
    // relationships part, which the importer would otherwise overwrite.
    if (importer.next_drawing_id) context.next_drawing_id = *importer.next_drawing_id;
    VANTOREL_TRY(commit_relationships(std::move(importer), redline.package));

    if (!comment_ids.empty()) {
        if (Status status = merge_original_comments(redline.package, context.revised_info.main.name, document, original,
                                                    comment_ids);
            !status)
            return fail(std::move(status.error()));
    }
    // Room for the revised text up front: the redline is written once, not
    // through a doubling buffer (with the room for the body's blocks, about 12%
    // fewer page faults; see read_document_body and bench/NOTES.md, "Block and
    // text room up front").
    write_xml_part(redline.package, context.revised_info.main.name, document, main_size + 64 * 1024);

    for (NoteKind kind : {NoteKind::Footnote, NoteKind::Endnote})
        if (Status status =
                redline_notes(context, redline.package, writer, numberings[static_cast<std::size_t>(kind)], kind);
            !status)
            return fail(std::move(status.error()));

    VANTOREL_TRY(build_redline_sections(context, redline.package, std::move(sections), &document));

#ifndef NDEBUG
    // A redline an editor cannot open is this writer's fault, not its inputs'.
    const Package* sources[] = {&original, &revised};
    if (const std::vector<PackageFinding> broken = new_package_findings(redline.package, sources); !broken.empty()) {
        std::fputs(("the redline's package is unsound:\n" + describe_findings(broken)).c_str(), stderr);
        std::abort();
    }
#endif

    carry_original_styles(redline.package, document, original, context.original_info, context.revised_info);
    lift_editing_protection(redline.package, original, context.original_info, context.revised_info, context.summary);
    redline.summary = std::move(context.summary);
    redline.main_root = std::move(document);
    redline.revised_model = std::move(*revised_model);
    return redline;
}

}  // namespace vantorel
