#pragma once
// Content without a partner on the other side, written whole as inserted or
// deleted (or unchanged, for a revised table or container copied as it is):
// block lists, tables with their rows and cells, containers, single rows and
// single cells. Content of the original passes through the part importer.

#include <span>
#include <unordered_map>
#include <vector>

#include "document/model/document_model.h"
#include "engine/redline/state.h"
#include "engine/redline/written_runs.h"
#include "support/xml/xml.h"

namespace vantorel {

// The blocks in `state`. With `whole_story` (the whole content of a story or
// cell) the last paragraph's own mark is not marked.
std::vector<XmlNode> mark_blocks_whole(RedlineWriter& writer, std::span<const Block> blocks, RevisionState state,
                                       bool whole_story);

// The w:sdt or w:customXml element with its blocks in `state`.
XmlElement mark_container_whole(RedlineWriter& writer, const Container& container, RevisionState state);

// The w:tbl; its rows carry the marks, the table itself none.
XmlElement mark_table_whole(RedlineWriter& writer, const Table& table, RevisionState state);

// The w:tr, marked in its w:trPr (inside copies of the row's wrappers when it has them).
XmlNode mark_row(RedlineWriter& writer, const Row& row, RevisionState state);
// The same w:tr without its wrappers, for a table writer that puts its rows
// back into them (StructureNesting).
XmlElement mark_row_element(RedlineWriter& writer, const Row& row, RevisionState state);

// The w:tc; with `mark_cell` the cell itself is marked w:cellIns / w:cellDel.
XmlElement mark_cell(RedlineWriter& writer, const Cell& cell, RevisionState state, bool mark_cell);

// Appends copies of the nodes.
void append_copies(std::vector<XmlNode>& out, std::span<const XmlNode> nodes);

// Puts the rows of a table (the cells of a row) back into the content
// controls and custom XML that held them, in writing order: consecutive
// ones inside the same wrapper share one copy of it, nested as they were
// read, so a repeating section keeps its items together. Wrappers of the
// original pass through the part importer.
class StructureNesting {
public:
    StructureNesting(RedlineWriter& writer, std::vector<XmlNode>& out) : writer_(writer), out_(out) {}
    StructureNesting(const StructureNesting&) = delete;
    StructureNesting& operator=(const StructureNesting&) = delete;
    ~StructureNesting() { finish(); }

    // Closes the open wrappers that `wrappers` does not begin with.
    void leave_others(std::span<const StructureWrapper* const> wrappers);
    // Opens the rest of `wrappers`; call leave_others first.
    void enter(std::span<const StructureWrapper* const> wrappers);
    // Appends at the innermost open wrapper (or to the output).
    void add(XmlNode node);
    void add_copies(std::span<const XmlNode> nodes);
    // Closes every open wrapper.
    void finish();

private:
    struct Frame {
        const StructureWrapper* wrapper;
        XmlElement shell;
        std::vector<XmlNode> nodes;
    };
    void close_last();

    RedlineWriter& writer_;
    std::vector<XmlNode>& out_;
    std::vector<Frame> open_;
};

// Deleted rows (cells) are written inside the revised document's copy of a
// wrapper when a paired row (cell) showed which one stands for the
// original's: a row deleted from a repeating section stays in that section.
class WrapperPartners {
public:
    // Records the pair level by level from the outermost, while both have
    // a level and the two elements have the same name; a wrapper keeps the
    // first partner found.
    void pair(const StructureWrappers& original, const StructureWrappers& revised);
    // The original's wrappers, the outer ones that have a partner replaced by it.
    StructureWrappers translate(const StructureWrappers& original) const;

private:
    std::unordered_map<const StructureWrapper*, const StructureWrapper*> partners_;  // only looked up
};

}  // namespace vantorel
