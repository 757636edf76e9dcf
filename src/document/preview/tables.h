#pragma once
// Word tables of any story read into preview tables: rows with their change
// marks, cells with their own blocks, grid, preferred widths, cell margins,
// indent and header-row flags.

#include <vector>

#include "preview/model.h"
#include "preview/paragraphs.h"
#include "xml/xml.h"

namespace vantorel {

// One w:tbl; never fails (malformed values fall back to defaults).
PreviewTable read_table(const StoryContext& context, const XmlElement& table);

// Appends the rows among the element's children (through w:sdt and w:customXml).
void collect_table_rows(const StoryContext& context, const XmlElement& element, std::vector<PreviewRow>& rows);

// One w:tr; the table-wide values are left at their defaults.
PreviewRow read_table_row(const StoryContext& context, const XmlElement& row);

// Appends the cells among the element's children (through w:sdt and w:customXml).
void read_row_cells(const StoryContext& context, const XmlElement& element, std::vector<PreviewCell>& cells);

}  // namespace vantorel
