// Reading word/comments.xml and the threads and done marks of
// word/commentsExtended.xml.

#include <string>
#include <unordered_map>

#include "document/comments/word_comments.h"
#include "document/display/paragraphs.h"
#include "office/rels/rels.h"
#include "support/base/text_rules.h"

namespace vantorel {

namespace {

// Cuts at the first colon: "w15:commentEx" gives "commentEx", and a name without a prefix comes
// back whole.
std::string_view local_name(std::string_view name) {
    auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The first attribute of this local name that is not a namespace declaration.
std::optional<std::string_view> local_attr(const XmlElement& element, std::string_view local) {
    for (const auto& attribute : element.attributes) {
        // A declaration such as "xmlns:paraId" would otherwise pass for the attribute, as its
        // local name is the same.
        if (attribute.name.starts_with("xmlns")) continue;
        if (local_name(attribute.name) == local) return attribute.value;
    }
    return std::nullopt;
}

// Text in runs marked as removed is left out, so a comment reads as if the deletions tracked
// inside it were accepted.
std::string paragraph_text(const StoryContext& context, const XmlElement& element) {
    DisplayParagraph paragraph = read_paragraph_block(context, element);
    std::string text;
    for (const auto& run : paragraph.runs)
        if (!is_removed(run.mark)) text += run.text;
    return text;
}

}  // namespace

std::optional<std::string> document_part_path(const Package& package, const PackageInfo& info,
                                              std::string_view relationship_type, std::string_view default_part_name) {
    std::string name = related_part_name(info, relationship_type, default_part_name);
    // The name may come from a relationship, which can point to a part the package does not hold.
    if (!has_part(package, name)) return std::nullopt;
    return name;
}

// Works in two passes: the first builds the comments and records the paragraph id of each, the
// second looks those ids up to add done marks and parents. Errors in the first pass end the read,
// while the second only skips what it cannot use.
Result<std::vector<WordComment>> read_word_comments(const Package& package) {
    // The main part has to be known first, because its relationships are what lead to both comment
    // parts. The usual name serves when the package gives none.
    PackageInfo info{main_part(package).value_or(MainPart{std::string(word_main_part)}), {}};
    auto relationships = read_relationships(package, info.main.name);
    if (!relationships) return std::unexpected(std::move(relationships.error()));
    info.relationships = std::move(*relationships);
    const std::optional<std::string> comments_part =
        document_part_path(package, info, comments_relationship_type, default_comments_part);
    std::vector<WordComment> comments;
    if (!comments_part) return comments;

    auto root = read_xml_part(package, *comments_part);
    if (!root) return std::unexpected(std::move(root.error()));

    // Paragraph id of a comment's last paragraph -> its position; replies name
    // their parent by it.
    std::unordered_map<std::string, std::size_t> by_paragraph_id;
    // Comments hold no styles or numbering, so one empty context serves all.
    const StoryContext context = new_story_context();

    for (const auto& node : root->children) {
        const XmlElement* element = node.as_element();
        if (!element || element->name != "w:comment") continue;
        auto id = attr(*element, "w:id");
        // One comment without an id fails the whole read, since ids are what anchors and reply
        // links refer to.
        if (!id) return fail("a comment without an id");

        std::vector<const XmlElement*> paragraphs;
        for (const auto& inner : element->children)
            if (const XmlElement* p = inner.as_element(); p && p->name == "w:p") paragraphs.push_back(p);
        if (!paragraphs.empty())
            if (auto para_id = local_attr(*paragraphs.back(), "paraId"))
                by_paragraph_id[std::string(*para_id)] = comments.size();

        std::string text;
        for (std::size_t i = 0; i < paragraphs.size(); ++i) {
            // Empty paragraphs keep their line: "A", "" and "B" give "A\n\nB". Only white space at
            // the two ends is trimmed afterwards.
            if (i) text += '\n';
            text += paragraph_text(context, *paragraphs[i]);
        }

        WordComment comment;
        comment.id = std::string(*id);
        if (auto author = attr(*element, "w:author")) comment.author = std::string(*author);
        if (auto initials = attr(*element, "w:initials")) comment.initials = std::string(*initials);
        if (auto date = attr(*element, "w:date")) comment.date = std::string(*date);
        comment.text = trim_whitespace(text);
        comments.push_back(std::move(comment));
    }

    const std::optional<std::string> extended_part =
        document_part_path(package, info, comments_extended_relationship_type, default_comments_extended_part);
    if (!extended_part) return comments;
    // Threads and done marks are extras: a damaged part leaves them out.
    auto extended = read_xml_part(package, *extended_part);
    if (!extended) return comments;

    for (const auto& node : extended->children) {
        const XmlElement* element = node.as_element();
        // Elements and attributes of this part are compared by local name, so the prefix chosen
        // for its namespace does not matter.
        if (!element || local_name(element->name) != "commentEx") continue;
        auto para_id = local_attr(*element, "paraId");
        if (!para_id) continue;
        auto found = by_paragraph_id.find(std::string(*para_id));
        // An id that is not that of a comment's last paragraph is passed over.
        if (found == by_paragraph_id.end()) continue;
        // The list no longer grows at this point, so the reference stays valid.
        WordComment& comment = comments[found->second];
        auto done = local_attr(*element, "done");
        comment.done = done && *done == "1";
        // If two entries name the same comment, the last one decides both values, and no parent is
        // left over from the earlier one.
        comment.parent.reset();
        if (auto parent_id = local_attr(*element, "paraIdParent")) {
            auto parent = by_paragraph_id.find(std::string(*parent_id));
            // Stores the parent's comment id in place of its paragraph id. All comments were
            // recorded in the first pass, so a parent may stand later in the list; an unknown one
            // leaves the comment without a parent.
            if (parent != by_paragraph_id.end()) comment.parent = comments[parent->second].id;
        }
    }
    return comments;
}

// Pieces are joined without a separator: "Fo" and "o" give "Foo". Text already in the string is
// kept.
void append_drawing_text(std::span<const XmlNode> nodes, std::string& text) {
    for (const auto& node : nodes)
        if (const XmlElement* element = node.as_element(); element && element->name == "a:t")
            text_content(*element, text);
}

}  // namespace vantorel
