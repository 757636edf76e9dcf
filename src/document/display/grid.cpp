/*
 * Reads a table grid's column widths in one pass over its child nodes.
 */
#include "document/display/grid.h"

#include "support/base/decimal.h"

namespace vantorel {

std::vector<std::int32_t> grid_column_width(std::span<const XmlNode> grid_children) {
    std::vector<std::int32_t> widths;
    for (const XmlNode& node : grid_children) {
        const XmlElement* column = node.as_element();
        if (!column || column->name != "w:gridCol") continue;
        std::optional<std::string_view> width = attr(*column, "w:w");
        // A bad width still takes its place, so later columns keep their index: "100", "x", "300"
        // gives 100, 0, 300.
        widths.push_back(width ? parse_i32(*width).value_or(0) : 0);
    }
    return widths;
}

}  // namespace vantorel
