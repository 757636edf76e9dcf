#pragma once
// Column widths of a table grid (w:tblGrid).

#include <cstdint>
#include <span>
#include <vector>

#include "support/xml/xml.h"

namespace vantorel {

// One width per "w:gridCol" element among the nodes, in order: its "w:w" as
// a signed 32-bit decimal number, 0 when missing or unreadable. Other nodes
// are passed over.
std::vector<std::int32_t> grid_column_width(std::span<const XmlNode> grid_children);

}  // namespace vantorel
