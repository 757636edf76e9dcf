/*
 * Builds the Word markup for content written whole in one state. mark_blocks_whole sorts out the
 * kinds of block and hands tables and containers to their own functions, which lead back to it
 * through cells and nested blocks, so nesting is followed to its end. The state is passed down as
 * it is, and only a paragraph can switch from inserted or deleted to its moved form. The shared
 * RedlineWriter supplies the importer and the move maps, which are keyed by block address, and
 * collects the summary.
 */
#include "redline/blocks.h"

#include <algorithm>
#include <utility>

#include "redline/marks.h"
#include "redline/pair.h"
#include "redline/run_revisions.h"
#include "rels/importer.h"

namespace vantorel {

namespace {

// The shell copy of content of the original has its relationship ids
// brought into the redline package.
XmlElement shell_copy(RedlineWriter& writer, const XmlElement& shell, RevisionState state) {
    XmlElement copy = shell;
    // Only content in a deleting state comes from the original; inserted and unchanged content
    // keeps its relationship ids.
    if (is_deleting_state(state)) import_relationships(writer.importer, copy);
    return copy;
}

// The first child of this name; a new empty one appended (or inserted first) when missing.
XmlElement& property_child(XmlElement& parent, std::string_view name, bool insert_first) {
    // Both callers use the returned reference at once, before another child is added to the
    // parent, since growth of the vector can move its nodes.
    if (XmlElement* found = child(parent, name)) return *found;
    auto& children = parent.children;
    auto where = insert_first ? children.begin() : children.end();
    return children.insert(where, XmlNode(new_element(name)))->element();
}

// A moved paragraph inside a table or a content control written whole: its
// words that changed on the way are marked as insertions and deletions inside
// the move, as a moved paragraph of the story itself shows them.
XmlElement wrap_moved_paragraph(RedlineWriter& writer, const Block& block, const Paragraph& paragraph,
                                RevisionState state, bool mark_paragraph) {
    // The key is the block's address, so the caller must pass the registered Block itself, not a
    // copy. A partner that is not a paragraph counts as none.
    const auto partner = writer.move_partners.find(&block);
    const Paragraph* other = partner == writer.move_partners.end() ? nullptr : partner->second->as_paragraph();
    std::optional<std::vector<MarkedPiece>> pieces;
    if (other) {
        // The side moved from goes first: for MovedTo that is the partner, otherwise this
        // paragraph.
        pieces = state == RevisionState::MovedTo ? moved_paragraph_pieces(writer, *other, paragraph, state)
                                                 : moved_paragraph_pieces(writer, paragraph, *other, state);
    }
    if (!pieces) return wrap_revision(writer, paragraph, state, mark_paragraph);
    // Must be taken before wrap_revision, so that join_move_changes starts at this paragraph's
    // entries and leaves earlier ones alone.
    const std::size_t first_change = writer.summary.changes.size();
    XmlElement written = wrap_revision(writer, paragraph, state, mark_paragraph, std::nullopt, *pieces);
    if (state == RevisionState::MovedTo) join_move_changes(writer.summary, first_change);
    return written;
}

void put_structure_mark(XmlElement& properties, std::string_view change_name, XmlElement mark) {
    // The schema places the insertion or deletion mark ahead of the change record in these
    // properties. With the old record removed, appending the mark at the end keeps that order.
    remove_children_named(properties.children, change_name);
    push_child(properties, std::move(mark));
}

}  // namespace

std::vector<XmlNode> mark_blocks_whole(RedlineWriter& writer, std::span<const Block> blocks, RevisionState state,
                                       bool whole_story) {
    const bool deleting = is_deleting_state(state);
    std::vector<XmlNode> out;
    for (std::size_t index = 0; index < blocks.size(); ++index) {
        const Block& block = blocks[index];
        // A deleted block's markers are not copied. Only its comment range markers are written,
        // and only when the writer has comment ids.
        if (deleting) {
            if (!writer.comment_ids.empty()) {
                for (XmlNode& node : comment_range_markers(writer, block.leading_markers))
                    out.push_back(std::move(node));
            }
        } else {
            append_copies(out, block.leading_markers);
        }

        if (const Table* table = block.as_table()) {
            out.emplace_back(mark_table_whole(writer, *table, state));
        } else if (const Container* container = block.as_container()) {
            out.emplace_back(mark_container_whole(writer, *container, state));
        } else if (const XmlElement* other = block.as_other()) {
            // Such a block cannot carry a revision mark, so it is counted in every state, then
            // dropped when deleting and copied otherwise.
            ++writer.summary.untracked_blocks;
            if (!deleting) out.emplace_back(*other);
        } else if (const Paragraph* paragraph = block.as_paragraph()) {
            const bool last = index + 1 == blocks.size();
            // In a cell with three deleted paragraphs the first two get their own mark and the
            // third does not, as the story's final paragraph has to remain. When a table comes
            // last, the paragraph before it is not the last block and is marked.
            const bool own_mark = state != RevisionState::Unchanged && (!last || !whole_story);
            RevisionState written_state = state;
            const std::string* move_name = nullptr;
            if (state == RevisionState::Inserted) {
                // A recorded move replaces the plain insertion or deletion. The name is a pointer
                // into the map, so the entry must stay in place until write_move_range has used
                // it.
                if (auto found = writer.moved_to.find(&block); found != writer.moved_to.end()) {
                    written_state = RevisionState::MovedTo;
                    move_name = &found->second;
                }
            } else if (state == RevisionState::Deleted) {
                if (auto found = writer.moved_from.find(&block); found != writer.moved_from.end()) {
                    written_state = RevisionState::MovedFrom;
                    move_name = &found->second;
                }
            }
            XmlElement written = move_name ? wrap_moved_paragraph(writer, block, *paragraph, written_state, own_mark)
                                           : wrap_revision(writer, *paragraph, written_state, own_mark);
            if (move_name) write_move_range(writer, written, written_state, *move_name);
            out.emplace_back(std::move(written));
        }
    }
    return out;
}

XmlElement mark_container_whole(RedlineWriter& writer, const Container& container, RevisionState state) {
    XmlElement shell = shell_copy(writer, container.shell, state);
    // Passes false because a container is only part of a story: its last paragraph is marked like
    // the others.
    std::vector<XmlNode> nodes = mark_blocks_whole(writer, container.blocks, state, false);
    if (!is_deleting_state(state)) append_copies(nodes, container.trailing_markers);
    fill_wrapper_shell(shell, container.content_control, std::move(nodes));
    return shell;
}

XmlElement mark_table_whole(RedlineWriter& writer, const Table& table, RevisionState state) {
    const bool deleting = is_deleting_state(state);
    XmlElement shell = shell_copy(writer, table.shell, state);
    for (const Row& row : table.rows) {
        if (!deleting) append_copies(shell.children, row.leading_markers);
        shell.children.push_back(mark_row(writer, row, state));
    }
    if (!deleting) append_copies(shell.children, table.trailing_markers);
    return shell;
}

XmlNode mark_row(RedlineWriter& writer, const Row& row, RevisionState state) {
    const bool deleting = is_deleting_state(state);
    XmlElement shell = shell_copy(writer, row.shell, state);
    if (state != RevisionState::Unchanged) {
        // The mark goes in before the cells are added: a missing w:trPr is appended, and it has to
        // stand ahead of the w:tc elements.
        XmlElement mark = new_revision_element(writer, deleting ? "w:del" : "w:ins");
        put_structure_mark(property_child(shell, "w:trPr", false), "w:trPrChange", std::move(mark));
    }
    for (const Cell& cell : row.cells) {
        if (!deleting) append_copies(shell.children, cell.leading_markers);
        // The cells get no mark of their own, since the one in w:trPr covers the whole row.
        shell.children.push_back(wrap_in_shell(cell.wrapper, mark_cell(writer, cell, state, false)));
    }
    if (!deleting) append_copies(shell.children, row.trailing_markers);
    return wrap_in_shell(row.wrapper, std::move(shell));
}

XmlElement mark_cell(RedlineWriter& writer, const Cell& cell, RevisionState state, bool mark_cell) {
    const bool deleting = is_deleting_state(state);
    XmlElement shell = shell_copy(writer, cell.shell, state);
    // In this body mark_cell means the flag and hides the function's name. A missing w:tcPr is
    // inserted at the front because it must be the first child of w:tc.
    if (mark_cell && state != RevisionState::Unchanged) {
        XmlElement mark = new_revision_element(writer, deleting ? "w:cellDel" : "w:cellIns");
        put_structure_mark(property_child(shell, "w:tcPr", true), "w:tcPrChange", std::move(mark));
    }
    std::vector<XmlNode> content = mark_blocks_whole(writer, cell.blocks, state, true);
    // A w:tc needs a paragraph, and the content can come out empty, for instance when a deleted
    // cell holds only an untracked block. The search below relies on this step, as it dereferences
    // its result directly.
    ensure_paragraph(content);
    if (!deleting && !cell.trailing_markers.empty()) {
        auto last_paragraph = std::ranges::find_if(content.rbegin(), content.rend(), [](const XmlNode& node) {
            const XmlElement* element = node.as_element();
            return element && element->name == "w:p";
        });
        // These markers go inside the last paragraph, at its end, and not after it as a row's or
        // table's trailing markers do.
        append_copies(last_paragraph->element().children, cell.trailing_markers);
    }
    for (XmlNode& node : content) shell.children.push_back(std::move(node));
    return shell;
}

void append_copies(std::vector<XmlNode>& out, std::span<const XmlNode> nodes) {
    // The nodes must not lie in out itself, because vector::insert does not accept a range from
    // the same vector.
    out.insert(out.end(), nodes.begin(), nodes.end());
}

}  // namespace vantorel
