#pragma once
// Word tables of any story read into preview tables: rows with their change
// marks, cells with their own blocks, grid, preferred widths, cell margins,
// indent and header-row flags.

#include <vector>

#include "document/display/display_document.h"
#include "document/display/paragraphs.h"
#include "support/xml/xml.h"

namespace vantorel {

// One w:tbl; never fails (malformed values fall back to defaults).
DisplayTable read_table(const StoryContext& context, const XmlElement& table);

// Appends the rows among the element's children (through w:sdt and w:customXml).
void collect_table_rows(const StoryContext& context, const XmlElement& element, std::vector<DisplayRow>& rows);

// One w:tr; the table-wide values are left at their defaults.
DisplayRow read_table_row(const StoryContext& context, const XmlElement& row);

// Appends the cells among the element's children (through w:sdt and w:customXml).
void read_row_cells(const StoryContext& context, const XmlElement& element, std::vector<DisplayCell>& cells);

}  // namespace vantorel
