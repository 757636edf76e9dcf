#pragma once
// Content without a partner on the other side, written whole as inserted or
// deleted (or unchanged, for a revised table or container copied as it is):
// block lists, tables with their rows and cells, containers, single rows and
// single cells. Content of the original passes through the part importer.

#include <span>
#include <vector>

#include "model/model.h"
#include "redline/runs.h"
#include "redline/state.h"
#include "xml/xml.h"

namespace vantorel {

// The blocks in `state`. With `whole_story` (the whole content of a story or
// cell) the last paragraph's own mark is not marked.
std::vector<XmlNode> mark_blocks_whole(RedlineWriter& writer, std::span<const Block> blocks, RevisionState state,
                                       bool whole_story);

// The w:sdt or w:customXml element with its blocks in `state`.
XmlElement mark_container_whole(RedlineWriter& writer, const Container& container, RevisionState state);

// The w:tbl; its rows carry the marks, the table itself none.
XmlElement mark_table_whole(RedlineWriter& writer, const Table& table, RevisionState state);

// The w:tr, marked in its w:trPr (inside a copy of the row's wrapper when it has one).
XmlNode mark_row(RedlineWriter& writer, const Row& row, RevisionState state);

// The w:tc; with `mark_cell` the cell itself is marked w:cellIns / w:cellDel.
XmlElement mark_cell(RedlineWriter& writer, const Cell& cell, RevisionState state, bool mark_cell);

// Appends copies of the nodes.
void append_copies(std::vector<XmlNode>& out, std::span<const XmlNode> nodes);

}  // namespace vantorel
