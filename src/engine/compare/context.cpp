/*
 * Makes XML from one part usable under another part's root, and reduces relationships to strings
 * that can be compared across packages. merge_namespaces lets merge_namespace_declarations settle
 * the two roots, then applies the returned prefix map to the elements below; a caller using
 * merge_namespace_declarations directly must pass that map to rename_prefixes itself. Keys of
 * internal relationships come from the target's content, so equal targets match whatever their ids
 * or part names. No function here keeps state between calls.
 */
#include "engine/compare/context.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "office/rels/rels.h"
#include "support/xml/canonical.h"

namespace vantorel {

namespace {

constexpr std::string_view declaration_prefix = "xmlns:";

// A plain "xmlns" attribute, the default namespace, does not match, so merging neither copies nor
// compares it.
bool is_declaration(const XmlAttribute& attribute) {
    return attribute.name.size() >= declaration_prefix.size() && attribute.name.starts_with(declaration_prefix);
}

bool declares(const XmlElement& element, std::string_view prefix) {
    return std::ranges::any_of(element.attributes, [&](const XmlAttribute& attribute) {
        return is_declaration(attribute) &&
               std::string_view(attribute.name).substr(declaration_prefix.size()) == prefix;
    });
}

std::vector<std::string> split_white_space(std::string_view text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
        const std::size_t start = i;
        while (i < text.size() && !(text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
        if (i > start) words.emplace_back(text.substr(start, i - start));
    }
    return words;
}

void rename_own_prefixes(XmlElement& element, const PrefixMap& renames) {
    map_prefix(renames, element.name);
    for (XmlAttribute& attribute : element.attributes) map_prefix(renames, attribute.name);
}

}  // namespace

void merge_namespaces(XmlElement& target, XmlElement& source) {
    const PrefixMap renames = merge_namespace_declarations(target, source);
    // With no conflict the source's prefixes already mean the same in the target, and the walk
    // over its whole tree is saved.
    if (renames.empty()) return;
    for (XmlNode& node : source.children)
        if (XmlElement* element = node.as_element()) rename_prefixes(*element, renames);
}

void rename_prefixes(XmlElement& element, const PrefixMap& renames) {
    walk_elements(element, [&](XmlElement& each) { rename_own_prefixes(each, renames); });
}

PrefixMap merge_namespace_declarations(XmlElement& target, XmlElement& source) {
    PrefixMap replaced;
    // Copied first: the loop appends to the target, never to the source.
    std::vector<std::pair<std::string, std::string>> source_declarations;
    for (const XmlAttribute& attribute : source.attributes)
        if (is_declaration(attribute))
            source_declarations.emplace_back(attribute.name.substr(declaration_prefix.size()), attribute.value);

    for (const auto& [prefix, uri] : source_declarations) {
        const std::string name = std::string(declaration_prefix) + prefix;
        const std::optional<std::string_view> existing = attr(target, name);
        if (!existing) {
            target.attributes.push_back({name, uri});
            continue;
        }
        // Same prefix, same URI: the source's names can stand as they are.
        if (*existing == uri) continue;
        // Looks for the first numbered prefix free in both roots: a conflicting "a" becomes "a1",
        // or "a2" when either root declares "a1". The source is checked too, because its content
        // may already use "a1" for another namespace.
        for (std::uint64_t n = 1;; ++n) {
            std::string candidate = fmt::format("{}{}", prefix, n);
            if (declares(target, candidate) || declares(source, candidate)) continue;
            target.attributes.push_back({std::string(declaration_prefix) + candidate, uri});
            replaced.emplace_back(prefix, std::move(candidate));
            break;
        }
    }

    // Covers the root alone; elements below it keep their old prefixes until rename_prefixes runs
    // with the returned map.
    if (!replaced.empty()) rename_own_prefixes(source, replaced);

    // The attribute's value is a list of prefixes, so its tokens must follow the same renames as
    // the names do. With "a" renamed to "a1", a target list "w14" and a source list "w14 a" give
    // "w14 a1".
    const std::optional<std::string_view> source_ignorable = attr(source, "mc:Ignorable");
    if (!source_ignorable) return replaced;
    std::vector<std::string> list = split_white_space(attr(target, "mc:Ignorable").value_or(""));
    bool appended = false;
    for (std::string token : split_white_space(*source_ignorable)) {
        for (const auto& [old_prefix, new_prefix] : replaced)
            if (token == old_prefix) {
                token = new_prefix;
                // Stops at the first match so that a token is renamed once, and a new name is not
                // taken for another old one.
                break;
            }
        if (std::ranges::find(list, token) == list.end()) {
            list.push_back(std::move(token));
            appended = true;
        }
    }
    // Nothing new to ignore: the target's attribute stays exactly as written, spacing included.
    if (!appended) return replaced;
    // The attribute's own prefix must be bound on the target; the loop above added it only if the
    // source root declared it.
    if (!attr(target, "xmlns:mc"))
        target.attributes.push_back({"xmlns:mc", std::string(markup_compatibility_namespace)});
    std::string joined;
    for (const std::string& token : list) {
        if (!joined.empty()) joined += ' ';
        joined += token;
    }
    set_attr(target, "mc:Ignorable", joined);
    return replaced;
}

// The writer starts from the context's current revision id. Nothing here advances that counter, so
// the context must be brought up to date between stories for their ids to stay distinct.
RedlineWriter new_story_writer(const RedlineContext& context, PartImporter& importer) {
    RedlineWriter writer = new_redline_writer(context.options, importer, context.next_revision_id);
    writer.original_styles = context.original_styles;
    writer.revised_styles = context.revised_styles;
    writer.effective_formats = context.effective_formats;
    return writer;
}

namespace {

// The XML parts a drawing in the text points to (a chart, the four parts of
// a diagram): two of them equal as XML are one drawing, however each was
// written.
bool drawing_part(const Relationship& relationship) {
    static constexpr std::string_view kinds[] = {
        "/chart", "/diagramData", "/diagramLayout", "/diagramQuickStyle", "/diagramColors", "/diagramDrawing"};
    // Only the end of the type is compared, so the URI before it may differ, as it does between
    // transitional and strict documents.
    return std::ranges::any_of(kinds, [&](std::string_view kind) { return relationship.rel_type.ends_with(kind); });
}

// Falls through from one reading to the next: a drawing part that does not parse is hashed by its
// bytes like any other part, and a part whose bytes cannot be had gets a hash made from its stored
// form.
std::uint64_t content_hash(const Package& package, const Relationship& relationship, std::string_view name,
                           const Part& part) {
    if (drawing_part(relationship))
        if (Result<XmlElement> root = read_xml_part(package, name)) return xml_hash(*root, word_property_element);
    // A picture that stays in its file is read for its hash alone.
    std::string scratch;
    if (Result<std::string_view> bytes = part_bytes(package, part, scratch)) return hash_bytes(*bytes);
    return unreadable_part_hash(*part.stored);
}

}  // namespace

Result<RelationshipKeys> relationship_content_keys(const Package& package, std::string_view part_name) {
    Result<std::vector<Relationship>> relationships = read_relationships(package, part_name);
    if (!relationships) return fail(std::move(relationships.error()));
    return relationship_content_keys(package, part_name, *relationships);
}

RelationshipKeys relationship_content_keys(const Package& package, std::string_view part_name,
                                           std::span<const Relationship> relationships) {
    RelationshipKeys keys;
    for (const Relationship& relationship : relationships) {
        std::string key;
        if (relationship.external) {
            // An external target is compared by its text and never opened.
            key = "ext:" + relationship.target;
        } else {
            // Targets are relative to the part that holds the relationship: "media/image1.png" in
            // "word/document.xml" means "word/media/image1.png".
            const std::string target = resolve_part_target(part_name, relationship.target);
            if (const Part* part = find_part(package, target))
                key = fmt::format("part:{:016x}", content_hash(package, relationship, target, *part));
            else
                key = "missing:" + target;
        }
        // If an id occurs twice, the later relationship's key wins.
        keys.insert_or_assign(relationship.id, std::move(key));
    }
    return keys;
}

}  // namespace vantorel

namespace vantorel {

// "12" and "+12" both give 12; an empty text, "+" alone, "-1", " 12" and values beyond 64 bits
// give nothing.
std::optional<std::uint64_t> unsigned_decimal(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    // from_chars succeeds on "12a" by stopping at the letter, so the end must be checked as well
    // as the error.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace vantorel
