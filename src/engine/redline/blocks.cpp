/*
 * Writes content whole in a single revision state, turning parsed blocks back into XML for a
 * redline. mark_blocks_whole handles a list of blocks and hands containers and tables to their own
 * functions; tables go down through rows to cells, whose blocks come back to mark_blocks_whole. At
 * each level a copy of the stored shell is filled with the finished children. StructureNesting
 * rebuilds the wrappers around rows and cells and expects leave_others, then leading markers, then
 * enter, then add for each item. The shared writer supplies the relationship importer, the move
 * lookups and the change summary, so calls have side effects beyond the XML they return.
 */
#include "engine/redline/blocks.h"

#include <algorithm>
#include <utility>

#include "engine/redline/pair.h"
#include "engine/redline/paragraph_marks.h"
#include "engine/redline/run_revisions.h"
#include "office/rels/importer.h"

namespace vantorel {

namespace {

// The shell copy of content of the original has its relationship ids
// brought into the redline package.
XmlElement shell_copy(RedlineWriter& writer, const XmlElement& shell, RevisionState state) {
    XmlElement copy = shell;
    if (is_deleting_state(state)) import_relationships(writer.importer, copy);
    return copy;
}

// The first child of this name; a new empty one appended (or inserted first) when missing.
XmlElement& property_child(XmlElement& parent, std::string_view name, bool insert_first) {
    // The returned reference points into parent.children, so use it before anything else is added
    // to the parent, which may reallocate the vector.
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
    // Partners are keyed by the address of the block, so the caller must pass the very Block that
    // was registered, not a copy. With no partner, or one that is not a paragraph, the paragraph
    // is written without word-level pieces.
    const auto partner = writer.move_partners.find(&block);
    const Paragraph* other = partner == writer.move_partners.end() ? nullptr : partner->second->as_paragraph();
    std::optional<std::vector<MarkedPiece>> pieces;
    if (other) {
        // The original paragraph goes first and the revised one second. At the destination this
        // paragraph is the revised side, so the partner leads; at the source the order is
        // reversed.
        pieces = state == RevisionState::MovedTo ? moved_paragraph_pieces(writer, *other, paragraph, state)
                                                 : moved_paragraph_pieces(writer, paragraph, *other, state);
    }
    // Remembers where the summary stood before the write, so that join_move_changes starts at the
    // changes this paragraph adds. With 5 changes recorded so far, it starts at index 5.
    const std::size_t first_change = writer.summary.changes.size();
    XmlElement written = pieces ? wrap_revision(writer, paragraph, state, mark_paragraph, std::nullopt, *pieces)
                                : wrap_revision(writer, paragraph, state, mark_paragraph);
    if (state == RevisionState::MovedTo) join_move_changes(writer.summary, first_change);
    return written;
}

// Drops any earlier property change record before appending the mark. The schema puts that record
// after the insertion or deletion mark, so leaving it in place would give an invalid order.
void put_structure_mark(XmlElement& properties, std::string_view change_name, XmlElement mark) {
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
        if (deleting) {
            // Deleted content keeps only what comment_range_markers yields, and nothing when the
            // writer has no comment ids; other states copy every leading marker.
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
            // These blocks carry no revision mark, so they are counted whatever the state. When
            // deleting they are left out of the result, which can therefore be empty even though
            // blocks was not.
            ++writer.summary.untracked_blocks;
            if (!deleting) out.emplace_back(*other);
        } else if (const Paragraph* paragraph = block.as_paragraph()) {
            const bool last = index + 1 == blocks.size();
            // The final paragraph of a whole story gets no mark of its own, since there is no
            // following paragraph for it to merge with. For three paragraphs in a deleted cell,
            // the first two are marked; in a container, which passes false for whole_story, all
            // three are.
            const bool own_mark = state != RevisionState::Unchanged && (!last || !whole_story);
            RevisionState written_state = state;
            const std::string* move_name = nullptr;
            if (state == RevisionState::Inserted) {
                // Only plain Inserted and Deleted are looked up as moves. A hit changes the state
                // for this one paragraph, while its neighbours keep the state passed in.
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
    // The end of a container is not the end of the story around it, so its last paragraph is
    // marked like the others.
    std::vector<XmlNode> nodes = mark_blocks_whole(writer, container.blocks, state, false);
    if (!is_deleting_state(state)) append_copies(nodes, container.trailing_markers);
    fill_wrapper_shell(shell, container.content_control, std::move(nodes));
    return shell;
}

XmlElement mark_table_whole(RedlineWriter& writer, const Table& table, RevisionState state) {
    const bool deleting = is_deleting_state(state);
    XmlElement shell = shell_copy(writer, table.shell, state);
    {
        StructureNesting rows(writer, shell.children);
        for (const Row& row : table.rows) {
            // Wrappers not shared with this row are closed first, so its leading markers land
            // between the old wrappers and the new ones rather than inside either.
            rows.leave_others(row.wrappers);
            if (!deleting) rows.add_copies(row.leading_markers);
            rows.enter(row.wrappers);
            rows.add(mark_row_element(writer, row, state));
        }
    }
    if (!deleting) append_copies(shell.children, table.trailing_markers);
    return shell;
}

XmlElement mark_row_element(RedlineWriter& writer, const Row& row, RevisionState state) {
    const bool deleting = is_deleting_state(state);
    XmlElement shell = shell_copy(writer, row.shell, state);
    if (state != RevisionState::Unchanged) {
        XmlElement mark = new_revision_element(writer, deleting ? "w:del" : "w:ins");
        // The row properties are appended, not put first, because table property exceptions may
        // precede them. This has to happen before the cells are added, or the properties would end
        // up behind them.
        put_structure_mark(property_child(shell, "w:trPr", false), "w:trPrChange", std::move(mark));
    }
    {
        StructureNesting cells(writer, shell.children);
        for (const Cell& cell : row.cells) {
            cells.leave_others(cell.wrappers);
            if (!deleting) cells.add_copies(cell.leading_markers);
            cells.enter(cell.wrappers);
            // The mark on the row already covers its cells, so they get no cell mark of their own.
            cells.add(mark_cell(writer, cell, state, false));
        }
    }
    if (!deleting) append_copies(shell.children, row.trailing_markers);
    return shell;
}

XmlNode mark_row(RedlineWriter& writer, const Row& row, RevisionState state) {
    std::vector<XmlNode> out;
    {
        StructureNesting nesting(writer, out);
        nesting.enter(row.wrappers);
        // With wrappers, the row sits in an open frame and reaches out only once the nesting is
        // closed, hence the inner scope before out is read. The single node is then the outermost
        // wrapper, or the row itself without wrappers.
        nesting.add(mark_row_element(writer, row, state));
    }
    return std::move(out.front());
}

XmlElement mark_cell(RedlineWriter& writer, const Cell& cell, RevisionState state, bool mark_cell) {
    const bool deleting = is_deleting_state(state);
    XmlElement shell = shell_copy(writer, cell.shell, state);
    if (mark_cell && state != RevisionState::Unchanged) {
        XmlElement mark = new_revision_element(writer, deleting ? "w:cellDel" : "w:cellIns");
        // Cell properties must be the first child of a cell, so a missing element is inserted at
        // the front.
        put_structure_mark(property_child(shell, "w:tcPr", true), "w:tcPrChange", std::move(mark));
    }
    std::vector<XmlNode> content = mark_blocks_whole(writer, cell.blocks, state, true);
    // A cell needs a paragraph even when its blocks produced nothing, and the trailing markers
    // below are placed inside the last one.
    ensure_paragraph(content);
    if (!deleting && !cell.trailing_markers.empty())
        append_copies(last_paragraph(content)->children, cell.trailing_markers);
    for (XmlNode& node : content) shell.children.push_back(std::move(node));
    return shell;
}

void append_copies(std::vector<XmlNode>& out, std::span<const XmlNode> nodes) {
    out.insert(out.end(), nodes.begin(), nodes.end());
}

void StructureNesting::leave_others(std::span<const StructureWrapper* const> wrappers) {
    // Wrappers are compared by address from the outside in. With A and B open and A and C wanted,
    // B is closed and A stays open, so neighbouring items share one copy of A.
    std::size_t shared = 0;
    while (shared < open_.size() && shared < wrappers.size() && open_[shared].wrapper == wrappers[shared]) ++shared;
    while (open_.size() > shared) close_last();
}

void StructureNesting::enter(std::span<const StructureWrapper* const> wrappers) {
    // Starts at the current depth and does not compare what is already open, so the open wrappers
    // must be a prefix of the wanted ones; leave_others ensures that.
    for (std::size_t level = open_.size(); level < wrappers.size(); ++level) {
        const StructureWrapper* wrapper = wrappers[level];
        Frame frame{wrapper, wrapper->shell, {}};
        if (!wrapper->revised) import_relationships(writer_.importer, frame.shell);
        open_.push_back(std::move(frame));
    }
}

void StructureNesting::add(XmlNode node) { (open_.empty() ? out_ : open_.back().nodes).push_back(std::move(node)); }

void StructureNesting::add_copies(std::span<const XmlNode> nodes) {
    append_copies(open_.empty() ? out_ : open_.back().nodes, nodes);
}

void StructureNesting::finish() {
    while (!open_.empty()) close_last();
}

void StructureNesting::close_last() {
    Frame frame = std::move(open_.back());
    // The frame is popped before add is called, so the filled shell goes to the enclosing frame,
    // or to the output at the outermost level.
    open_.pop_back();
    const bool content_control = frame.shell.name == "w:sdt";
    fill_wrapper_shell(frame.shell, content_control, std::move(frame.nodes));
    add(XmlNode(std::move(frame.shell)));
}

void WrapperPartners::pair(const StructureWrappers& original, const StructureWrappers& revised) {
    for (std::size_t level = 0; level < original.size() && level < revised.size(); ++level) {
        // Pairing stops at the first level whose element names differ, as deeper levels no longer
        // correspond. try_emplace keeps the first partner a wrapper was given.
        if (original[level]->shell.name != revised[level]->shell.name) break;
        partners_.try_emplace(original[level], revised[level]);
    }
}

StructureWrappers WrapperPartners::translate(const StructureWrappers& original) const {
    StructureWrappers written = original;
    for (const StructureWrapper*& wrapper : written) {
        auto found = partners_.find(wrapper);
        // Stops at the outermost wrapper without a partner and leaves the rest as they were. If A
        // maps to X and B has no partner, A, B, C becomes X, B, C, even if C has one.
        if (found == partners_.end()) break;
        wrapper = found->second;
    }
    return written;
}

}  // namespace vantorel
