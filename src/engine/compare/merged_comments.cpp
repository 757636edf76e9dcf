/*
 * Carries comments that only the original document has into the redline. Matching by author and
 * text comes first and gives unmatched original comments ids above those found in the revised
 * document, for the body to be written with. Merging then scans the body for marks with the new
 * ids, drops range marks that lost a partner, and appends copies of the comments whose reference
 * is present. Paragraph ids tie a comment to its extended data, so the ids kept while copying
 * decide which extended entries follow.
 */
#include "engine/compare/merged_comments.h"

#include <map>
#include <optional>
#include <span>
#include <vector>

#include <fmt/format.h>

#include "engine/compare/context.h"
#include "engine/redline/story.h"
#include "engine/redline/written_runs.h"
#include "office/rels/rels.h"
#include "support/xml/walk.h"

namespace vantorel {

namespace {

constexpr std::string_view comments_part = "word/comments.xml";
constexpr std::string_view extended_part = "word/commentsExtended.xml";
constexpr std::string_view comments_relationship_type =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments";
constexpr std::string_view extended_relationship_type =
    "http://schemas.microsoft.com/office/2011/relationships/commentsExtended";
constexpr std::string_view comments_content_type =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.comments+xml";
constexpr std::string_view extended_content_type =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.commentsExtended+xml";
constexpr std::string_view word_2012_namespace = "http://schemas.microsoft.com/office/word/2012/wordml";

bool is_comment_marker(std::string_view name) {
    return name == "w:commentRangeStart" || name == "w:commentRangeEnd" || name == "w:commentReference";
}

std::optional<XmlElement> read_optional(const Package& package, std::string_view name) {
    Result<XmlElement> root = read_xml_part(package, name);
    if (!root) return std::nullopt;
    return std::move(*root);
}

// Keeps the largest id seen so far. A missing id, or one that is not an unsigned decimal, leaves
// the value alone.
void raise_to(std::optional<std::uint64_t>& highest, const XmlElement& element) {
    const std::optional<std::string_view> id = attr(element, "w:id");
    if (!id) return;
    const std::optional<std::uint64_t> value = unsigned_decimal(*id);
    if (value && (!highest || *value > *highest)) highest = *value;
}

XmlElement empty_copy_of(const XmlElement& root) {
    XmlElement copy(root.name);
    copy.attributes = root.attributes;
    return copy;
}

}  // namespace

// Two comments count as the same when author and text agree; ids and dates play no part. A space
// goes between the texts of child elements, so paragraphs "Please" and "check" give "Please check"
// and not "Pleasecheck".
CommentContentKey comment_content_key(const XmlElement& comment) {
    std::string author(attr(comment, "w:author").value_or(""));
    std::string joined;
    bool first = true;
    for (const XmlNode& node : comment.children) {
        const XmlElement* element = node.as_element();
        if (!element) continue;
        if (!first) joined += ' ';
        first = false;
        shown_descendant_text(*element, joined);
    }
    return {std::move(author), move_text_key(joined)};
}

// Works as a multiset match: the revised comments are counted by key, and an original comment uses
// up one of its key's count. With three equal comments in the original and two in the revised
// document, the first two are taken as shared and the third gets a new id.
CommentIdMap match_word_comments(const Package& original, const Package& revised, std::string_view revised_main) {
    CommentIdMap ids;
    const std::optional<XmlElement> original_comments = read_optional(original, comments_part);
    if (!original_comments) return ids;

    std::map<CommentContentKey, std::uint64_t> counts;
    std::optional<std::uint64_t> highest;
    if (const std::optional<XmlElement> revised_comments = read_optional(revised, comments_part)) {
        for (const XmlNode& node : revised_comments->children) {
            const XmlElement* comment = node.as_element();
            if (!comment || comment->name != "w:comment") continue;
            ++counts[comment_content_key(*comment)];
            raise_to(highest, *comment);
        }
    }
    // The revised body's marks are read only once an id is needed: most
    // comparisons share every comment, or have none.
    std::optional<std::uint64_t> next;
    const auto next_id = [&]() {
        if (!next) {
            if (const std::optional<XmlElement> document = read_optional(revised, revised_main)) {
                // A mark can carry an id the comments part lacks, so the body raises the maximum
                // too.
                walk(*document, [&](const XmlElement& element) {
                    if (is_comment_marker(element.name)) raise_to(highest, element);
                    return WalkStep::Into;
                });
            }
            // If the highest id is 7, the new ones are 8, 9 and so on; with no numeric id anywhere
            // they start at 0.
            next = highest ? *highest + 1 : 0;
        }
        return (*next)++;
    };

    for (const XmlNode& node : original_comments->children) {
        const XmlElement* comment = node.as_element();
        if (!comment || comment->name != "w:comment") continue;
        const std::optional<std::string_view> id = attr(*comment, "w:id");
        if (!id) continue;
        const auto count = counts.find(comment_content_key(*comment));
        if (count != counts.end() && count->second > 0) {
            --count->second;
            continue;
        }
        // An id used twice in the original keeps its first new id, so its marks map to one
        // comment.
        if (ids.contains(*id)) continue;
        ids.emplace(std::string(*id), fmt::format("{}", next_id()));
    }
    return ids;
}

// Flags add up across calls because the map is the caller's. The element passed in is not counted
// itself, just what lies below it, and markers with ids outside the set leave no entry.
void scan_comment_markers(const XmlElement& element, const CommentIdSet& new_ids, CommentMarkerMap& flags) {
    walk(element, [&](const XmlElement& below, std::span<const XmlElement* const> ancestors) {
        if (ancestors.empty() || !is_comment_marker(below.name)) return WalkStep::Into;
        const std::optional<std::string_view> id = attr(below, "w:id");
        if (!id || !new_ids.contains(*id)) return WalkStep::Into;
        CommentMarkerFlags& flag = flags[std::string(*id)];
        if (below.name == "w:commentRangeStart")
            flag.start = true;
        else if (below.name == "w:commentRangeEnd")
            flag.end = true;
        else
            flag.reference = true;
        return WalkStep::Skip;
    });
}

bool keep_comment_marker(std::string_view name, std::string_view id, const CommentIdSet& ids,
                         const CommentMarkerMap& markers) {
    if (!ids.contains(id)) return true;
    if (name == "w:commentReference") return true;
    // A comment of the set that the scan did not find has no entry, so its range marks go. With
    // start and reference found but no end, the start goes and the reference stays.
    const auto found = markers.find(id);
    return found != markers.end() && found->second.start && found->second.end && found->second.reference;
}

// Removes the markers that keep_comment_marker turns down, then the runs this empties. One walk
// does both: a parent's leave step comes after its runs were entered, so it sees which of them
// ended up without children.
void prune_comment_markers(XmlElement& element, const CommentIdSet& new_ids, const CommentMarkerMap& flags) {
    const auto keep = [&](const XmlNode& node) {
        const XmlElement* marker = node.as_element();
        if (!marker || !is_comment_marker(marker->name)) return true;
        return keep_comment_marker(marker->name, attr(*marker, "w:id").value_or(""), new_ids, flags);
    };
    // Markers go before the walk reads an element's children; runs left
    // empty go once all their siblings are done.
    const auto enter = [&](XmlElement& current) {
        // The count tells whether this run lost a marker; a run that held nothing but properties
        // from the start is left as it is.
        const std::size_t before = current.children.size();
        std::erase_if(current.children, [&](const XmlNode& node) { return !keep(node); });
        if (current.name == "w:r" && current.children.size() < before && !current.children.empty()) {
            bool only_properties = true;
            for (const XmlNode& node : current.children)
                if (const XmlElement* below = node.as_element(); below && below->name != "w:rPr")
                    only_properties = false;
            // Clearing the leftover properties makes the run childless, which is the sign leave
            // uses to erase it.
            if (only_properties) current.children.clear();
        }
        return WalkStep::Into;
    };
    const auto leave = [](XmlElement& current) {
        std::erase_if(current.children, [](const XmlNode& node) {
            const XmlElement* run = node.as_element();
            return run && run->name == "w:r" && run->children.empty();
        });
    };
    walk(element, enter, leave);
}

void collect_paragraph_ids(const XmlElement& element, std::set<std::string, std::less<>>& ids) {
    walk(element, [&](const XmlElement& current) {
        for (const XmlAttribute& attribute : current.attributes)
            if (attribute.name == "w14:paraId") ids.insert(attribute.value);
        return WalkStep::Into;
    });
}

// A copied comment does not bring its relationships along, so an "r:" attribute would name an id
// that is absent or means something else in the redline. A hyperlink loses its target this way and
// keeps its text.
void strip_relationship_content(XmlElement& element) {
    walk(element, [](XmlElement& current) {
        std::erase_if(current.attributes,
                      [](const XmlAttribute& attribute) { return attribute.name.starts_with("r:"); });
        std::erase_if(current.children, [](const XmlNode& node) {
            const XmlElement* below = node.as_element();
            return below && (below->name == "w:pict" || below->name == "w:object" || below->name == "w:drawing");
        });
        return WalkStep::Into;
    });
}

Status merge_original_comments(Package& redline, std::string_view redline_main, XmlElement& document_root,
                               const Package& original, const CommentIdMap& comment_ids) {
    CommentIdSet new_ids;
    for (const auto& [original_id, new_id] : comment_ids) new_ids.insert(new_id);

    // The flags describe the tree before pruning, so the scan comes first. They stay right for the
    // reference check below, because pruning leaves every reference in place.
    CommentMarkerMap flags;
    scan_comment_markers(document_root, new_ids, flags);
    prune_comment_markers(document_root, new_ids, flags);

    Result<XmlElement> original_comments = read_xml_part(original, comments_part);
    if (!original_comments) return fail(std::move(original_comments.error()));

    // Noted before the part is written, since afterwards it exists either way and a new part would
    // get no relationship or content type.
    const bool had_comments = has_part(redline, comments_part);
    std::optional<XmlElement> existing = read_optional(redline, comments_part);
    XmlElement comments_root = existing ? std::move(*existing) : empty_copy_of(*original_comments);
    merge_namespaces(comments_root, *original_comments);

    // Ids already taken in the redline's comments and in its main part as stored. Copied
    // paragraphs join the set as they are added, so two original comments cannot bring in the same
    // id either.
    std::set<std::string, std::less<>> known_ids;
    collect_paragraph_ids(comments_root, known_ids);
    if (const std::optional<XmlElement> document = read_optional(redline, redline_main))
        collect_paragraph_ids(*document, known_ids);

    std::set<std::string, std::less<>> kept_ids;
    CommentIdSet added;
    for (const XmlNode& node : original_comments->children) {
        const XmlElement* comment = node.as_element();
        if (!comment || comment->name != "w:comment") continue;
        const std::optional<std::string_view> id = attr(*comment, "w:id");
        if (!id) continue;
        const auto mapped = comment_ids.find(*id);
        if (mapped == comment_ids.end()) continue;
        const std::string& new_id = mapped->second;
        const auto flag = flags.find(new_id);
        // A comment whose reference did not reach the body has nothing there to open it. Original
        // comments that share an id also share the new one, so just the first is added.
        if (flag == flags.end() || !flag->second.reference || added.contains(new_id)) continue;

        XmlElement copy = *comment;
        set_attr(copy, "w:id", new_id);
        strip_relationship_content(copy);
        for (XmlNode& child_node : copy.children) {
            XmlElement* paragraph = child_node.as_element();
            if (!paragraph || paragraph->name != "w:p") continue;
            const std::optional<std::string_view> paragraph_id = attr(*paragraph, "w14:paraId");
            if (!paragraph_id) continue;
            // On a clash the copy gives up its id. It is then missing from kept_ids, so the
            // extended entry for that paragraph is not carried over and cannot attach to the wrong
            // one.
            if (known_ids.contains(*paragraph_id)) {
                remove_paragraph_ids(paragraph->attributes);
            } else {
                std::string value(*paragraph_id);
                known_ids.insert(value);
                kept_ids.insert(std::move(value));
            }
        }
        push_child(comments_root, std::move(copy));
        added.insert(new_id);
    }
    if (added.empty()) return {};

    write_xml_part(redline, comments_part, comments_root);
    if (!had_comments) {
        add_part_relationship(redline, redline_main, comments_relationship_type, comments_part);
        if (Status status = add_content_type_override(redline, comments_part, comments_content_type); !status)
            return status;
    }

    Result<XmlElement> original_extended = read_xml_part(original, extended_part);
    if (!original_extended) return {};
    std::vector<XmlElement> entries;
    for (const XmlNode& node : original_extended->children) {
        const XmlElement* entry = node.as_element();
        if (!entry || entry->name != "w15:commentEx") continue;
        const std::optional<std::string_view> paragraph_id = attr(*entry, "w15:paraId");
        if (paragraph_id && kept_ids.contains(*paragraph_id)) entries.push_back(*entry);
    }
    if (entries.empty()) return {};

    const bool had_extended = has_part(redline, extended_part);
    std::optional<XmlElement> existing_extended = read_optional(redline, extended_part);
    XmlElement extended_root = existing_extended ? std::move(*existing_extended) : empty_copy_of(*original_extended);
    merge_namespaces(extended_root, *original_extended);
    if (!attr(extended_root, "xmlns:w15")) set_attr(extended_root, "xmlns:w15", word_2012_namespace);

    // A reply may hang below a comment copied now or one the redline already lists. With A1 known
    // and B2 unknown, a reply to A1 keeps its parent, while one to B2 loses the link, which would
    // point nowhere, and becomes a comment of its own.
    std::set<std::string, std::less<>> parents = kept_ids;
    for (const XmlNode& node : extended_root.children) {
        const XmlElement* entry = node.as_element();
        if (!entry || entry->name != "w15:commentEx") continue;
        if (const std::optional<std::string_view> paragraph_id = attr(*entry, "w15:paraId"))
            parents.insert(std::string(*paragraph_id));
    }
    for (XmlElement& entry : entries) {
        const std::optional<std::string_view> parent = attr(entry, "w15:paraIdParent");
        if (parent && !parents.contains(*parent)) remove_attr(entry, "w15:paraIdParent");
        push_child(extended_root, std::move(entry));
    }
    write_xml_part(redline, extended_part, extended_root);
    if (!had_extended) {
        add_part_relationship(redline, redline_main, extended_relationship_type, extended_part);
        if (Status status = add_content_type_override(redline, extended_part, extended_content_type); !status)
            return status;
    }
    return {};
}

}  // namespace vantorel
