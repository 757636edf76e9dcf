/*
 * Redlines one header or footer story against its counterpart and stores the result under the
 * target name. Both stories are read with their own tracked changes accepted, parsed into blocks
 * and turned into one node list: compared when both exist, otherwise marked wholly inserted or
 * wholly deleted. The revised root, or an empty one shaped like the original's, then takes those
 * nodes. Revision, wrapper and drawing counters come from the context and go back to it, so that
 * stories written one after another do not reuse numbers.
 */
#include "engine/compare/headers.h"

#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "document/model/document_model.h"
#include "engine/compare/drawings.h"
#include "engine/compare/whole_fields.h"
#include "engine/redline/blocks.h"
#include "engine/redline/story.h"
#include "engine/redline/written_runs.h"
#include "office/rels/importer.h"
#include "office/revisions/revisions.h"

namespace vantorel {

Status redline_header_footer(RedlineContext& context, Package& redline_package,
                             const std::optional<std::string>& original_part,
                             const std::optional<std::string>& revised_part, std::string_view target_part) {
    if (!original_part && !revised_part) return {};

    std::optional<XmlElement> original_root;
    if (original_part) {
        Result<XmlElement> read = read_xml_part(context.original, *original_part);
        if (!read) return fail(std::move(read.error()).context(fmt::format("original story {}", *original_part)));
        original_root = std::move(*read);
        resolve_revisions(*original_root, accept_all_cells_kept);
    }
    XmlElement revised_root;
    if (revised_part) {
        Result<XmlElement> read = read_xml_part(context.revised, *revised_part);
        if (!read) return fail(std::move(read.error()).context(fmt::format("revised story {}", *revised_part)));
        revised_root = std::move(*read);
        resolve_revisions(revised_root, accept_all_cells_kept);
    } else {
        // Without a revised story the output still needs a root of the right kind, so the
        // original's name and attributes are taken without its children.
        revised_root = XmlElement(original_root->name);
        revised_root.attributes = original_root->attributes;
    }
    // Nodes from the original end up below the revised root, so the prefixes they use have to be
    // declared there.
    if (original_root) merge_namespaces(revised_root, *original_root);

    RelationshipKeys revised_keys;
    RelationshipKeys original_keys;
    if (revised_part) {
        Result<RelationshipKeys> keys = relationship_content_keys(context.revised, *revised_part);
        if (!keys) return fail(std::move(keys.error()));
        revised_keys = std::move(*keys);
    }
    if (original_part) {
        Result<RelationshipKeys> keys = relationship_content_keys(context.original, *original_part);
        if (!keys) return fail(std::move(keys.error()));
        original_keys = std::move(*keys);
    }

    // One local counter serves both parses, revised first, so wrappers of the two stories do not
    // share a number. It goes back to the context once the story is built.
    std::uint64_t wrapper_counter = context.wrapper_counter;
    BlockList revised_blocks;
    BlockList original_blocks;
    if (revised_part)
        revised_blocks = blocks_from_xml(ParseContext{revised_keys, wrapper_counter, true}, revised_root.children);
    if (original_root)
        original_blocks = blocks_from_xml(ParseContext{original_keys, wrapper_counter, false}, original_root->children);

    // Content brought over belongs to the original package. With no original story the target name
    // serves as the source name, so an importer exists on this path too.
    Result<PartImporter> importer = open_part_importer(
        context.original, redline_package, original_part ? std::string_view(*original_part) : target_part, target_part);
    if (!importer) return fail(std::move(importer.error()));
    importer->next_drawing_id = context.next_drawing_id;

    RedlineWriter writer = new_story_writer(context, *importer);
    std::vector<XmlNode> nodes;
    if (original_root && revised_part) {
        nodes = redline_story(writer, original_blocks.blocks, revised_blocks.blocks);
        track_fields_whole(nodes, writer.next_revision_id);
        for (XmlNode& marker : revised_blocks.trailing_markers) nodes.push_back(std::move(marker));
    } else if (revised_part) {
        nodes = mark_blocks_whole(writer, revised_blocks.blocks, RevisionState::Inserted, true);
        track_fields_whole(nodes, writer.next_revision_id);
        for (XmlNode& marker : revised_blocks.trailing_markers) nodes.push_back(std::move(marker));
    } else {
        nodes = mark_blocks_whole(writer, original_blocks.blocks, RevisionState::Deleted, true);
        track_fields_whole(nodes, writer.next_revision_id);
        // A header or footer needs at least one block-level element, so an empty paragraph is
        // added when the marking yields no top-level paragraph, for instance from an original
        // story without blocks.
        bool has_paragraph = false;
        for (const XmlNode& node : nodes)
            if (const XmlElement* element = node.as_element(); element && element->name == "w:p") has_paragraph = true;
        if (!has_paragraph) nodes.emplace_back(XmlElement("w:p"));
    }

    RedlineSummary story_summary = std::move(writer.summary);
    context.wrapper_counter = wrapper_counter;
    context.next_revision_id = writer.next_revision_id;
    merge_change_summary(context.summary, std::move(story_summary));

    write_tracked_text_boxes_as_fallback(nodes, TrackedTextBoxes::Groups);
    revised_root.children = std::move(nodes);
    write_xml_part(redline_package, target_part, revised_root);

    // Read before the importer is moved into the commit below; an importer without a drawing id
    // leaves the context's value alone.
    if (importer->next_drawing_id) context.next_drawing_id = *importer->next_drawing_id;
    return commit_relationships(std::move(*importer), redline_package);
}

}  // namespace vantorel
