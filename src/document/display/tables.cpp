/*
 * Reads a w:tbl from the outside in: read_table collects rows, rows collect cells, and each cell
 * hands its children to read_story_blocks. The context passed down carries the table's style and a
 * depth one higher than the caller's. Table-wide properties are gathered from the style chain and
 * then from the table's own w:tblPr, and are copied into the finished rows at the end. Rows and
 * cells wrapped in content controls or custom XML are found through one shared helper.
 */
#include "document/display/tables.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <span>
#include <utility>

#include "document/display/grid.h"
#include "document/display/reader.h"
#include "office/styles/format.h"
#include "support/base/decimal.h"
#include "support/xml/walk.h"

namespace vantorel {
namespace {

// A missing attribute and an unreadable number give the same empty result.
std::optional<std::int32_t> int_attr(const XmlElement& element, std::string_view name) {
    auto value = attr(element, name);
    if (!value) return std::nullopt;
    return parse_i32(*value);
}

// A missing element is off; for a present one, switch_value decides, also when it has no w:val.
bool on_off(const XmlElement* element) { return element && switch_value(attr(*element, "w:val")); }

// w:w="12.5%": fiftieths of a percent, rounded half away from zero.
std::optional<std::int32_t> percent_value(std::string_view text) {
    double amount = 0;
    // from_chars stops at the first character it cannot use, so without the end check "12x" would
    // pass as 12.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), amount);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    double scaled = std::round(amount * 50);
    // from_chars also accepts "nan" and "inf". NaN would fail both range checks below and reach
    // the cast, which is undefined for it; infinities are caught by the limits.
    if (std::isnan(scaled)) return 0;
    if (scaled >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (scaled <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(scaled);
}

TableWidth table_width(const XmlElement& tbl_w) {
    auto type = attr(tbl_w, "w:type");
    auto w = attr(tbl_w, "w:w");
    if (type == "nil" || type == "auto") return {};
    // Without a percent sign the number is already in fiftieths, so "625" and "12.5%" both give
    // 625.
    if (type == "pct") {
        if (!w) return {};
        std::optional<std::int32_t> value =
            w->ends_with('%') ? percent_value(w->substr(0, w->size() - 1)) : parse_i32(*w);
        if (!value) return {};
        return {TableWidthKind::Pct, *value};
    }
    if (!w) return {};
    auto value = parse_i32(*w);
    // Any other type, or none, is read as twips. Zero counts as no width here, while a percentage
    // of 0 is kept.
    if (!value || *value == 0) return {};
    return {TableWidthKind::Twips, *value};
}

// Collects values over several w:tblPr elements, starting from the built-in defaults.
struct TableProperties {
    TableWidth width;
    CellMargins cell_margins;
    std::int32_t indent = 0;
    bool fixed_layout = false;
    bool right_to_left = false;
};

// Applies what one w:tblPr contains, property by property.
void apply_table_properties(TableProperties& out, const XmlElement& tbl_pr) {
    // A w:tblW replaces the earlier width as a whole, so "auto" on the table cancels a width set
    // by its style. An indent or margin that cannot be read leaves the earlier one standing.
    if (const XmlElement* tbl_w = child(tbl_pr, "w:tblW")) out.width = table_width(*tbl_w);
    if (const XmlElement* ind = child(tbl_pr, "w:tblInd")) {
        if (auto value = int_attr(*ind, "w:w")) out.indent = *value;
    }
    if (const XmlElement* margins = child(tbl_pr, "w:tblCellMar")) {
        // w:start and w:end mean left and right here, whatever the table's direction. If both
        // names of a side occur, the later one wins.
        for (const XmlNode& node : margins->children) {
            const XmlElement* side = node.as_element();
            if (!side) continue;
            auto value = int_attr(*side, "w:w");
            if (!value) continue;
            if (side->name == "w:top")
                out.cell_margins.top = *value;
            else if (side->name == "w:bottom")
                out.cell_margins.bottom = *value;
            else if (side->name == "w:left" || side->name == "w:start")
                out.cell_margins.left = *value;
            else if (side->name == "w:right" || side->name == "w:end")
                out.cell_margins.right = *value;
        }
    }
    if (const XmlElement* layout = child(tbl_pr, "w:tblLayout")) out.fixed_layout = attr(*layout, "w:type") == "fixed";
    if (const XmlElement* bidi = child(tbl_pr, "w:bidiVisual")) out.right_to_left = switch_value(attr(*bidi, "w:val"));
}

// Calls `take` for every element among the children that is not a w:sdt or
// w:customXml, looking through those wrappers (without recursion).
template <typename Take>
void through_wrappers(const XmlElement& element, Take take) {
    walk(element, [&](const XmlElement& item, std::span<const XmlElement* const> ancestors) {
        // An empty ancestor list marks the starting element itself, which is entered whatever its
        // name.
        if (ancestors.empty()) return WalkStep::Into;
        // Into a content control through its content alone.
        if (ancestors.size() > 1 && ancestors.back()->name == "w:sdt")
            return &item == child(*ancestors.back(), "w:sdtContent") ? WalkStep::Into : WalkStep::Skip;
        if (item.name == "w:sdt" || item.name == "w:customXml") return WalkStep::Into;
        take(item);
        // A taken element is not entered, so the rows of a table nested in a cell never show up
        // among the outer table's rows.
        return WalkStep::Skip;
    });
}

DisplayCell read_cell(const StoryContext& context, const XmlElement& tc) {
    DisplayCell cell;
    const XmlElement* tc_pr = child(tc, "w:tcPr");
    // Read before the check for w:tcPr, so a cell without properties still gets its content.
    read_story_blocks(context, tc.children, cell.blocks);
    if (!tc_pr) return cell;
    // An insertion mark wins when both are present.
    if (has_child(*tc_pr, "w:cellIns"))
        cell.mark = RevisionMark::Inserted;
    else if (has_child(*tc_pr, "w:cellDel"))
        cell.mark = RevisionMark::Deleted;
    if (const XmlElement* span = child(*tc_pr, "w:gridSpan")) {
        if (auto text = attr(*span, "w:val")) {
            // A span of 0, or one that does not fit sixteen bits, leaves the default.
            if (auto value = parse_decimal<std::uint16_t>(*text); value && *value > 0) cell.grid_span = *value;
        }
    }
    if (const XmlElement* tc_w = child(*tc_pr, "w:tcW")) {
        auto type = attr(*tc_w, "w:type");
        // Only twips are kept; a cell width given as a percentage or "auto" stays unset.
        if (!type || *type == "dxa") cell.width = int_attr(*tc_w, "w:w");
    }
    // A w:vMerge without a value continues the merge from above.
    if (const XmlElement* merge = child(*tc_pr, "w:vMerge"))
        cell.vertical_merge = attr(*merge, "w:val") == "restart" ? VerticalMerge::Restart : VerticalMerge::Continue;
    if (const XmlElement* shd = child(*tc_pr, "w:shd")) {
        auto fill = attr(*shd, "w:fill");
        // "FF0000" gives 0xFF0000, while "auto" has the wrong length and leaves the shading unset.
        // The end check below rejects text such as "12345G", where parsing stops after five
        // digits.
        if (fill && fill->size() == 6) {
            std::uint32_t colour = 0;
            auto [end, ec] = std::from_chars(fill->data(), fill->data() + 6, colour, 16);
            if (ec == std::errc{} && end == fill->data() + 6 && (*fill)[0] != '+' && (*fill)[0] != '-')
                cell.shading = colour;
        }
    }
    return cell;
}

}  // namespace

DisplayTable read_table(const StoryContext& context, const XmlElement& tbl) {
    DisplayTable table;
    const XmlElement* tbl_pr = child(tbl, "w:tblPr");
    if (tbl_pr) {
        if (const XmlElement* style = child(*tbl_pr, "w:tblStyle")) {
            if (auto value = attr(*style, "w:val")) table.style = std::string(*value);
        }
    }
    // A copy, so the caller's context keeps its own table style and depth for whatever follows
    // this table.
    StoryContext inner = context;
    inner.current_table_style = table.style;
    inner.depth = context.depth + 1;
    collect_table_rows(inner, tbl, table.rows);

    const StyleSheet& sheet = context_style_sheet(context);
    TableProperties properties;
    // The default table style supplies properties when the table names none, but table.style
    // itself stays empty.
    std::optional<std::string> style_id = table.style ? table.style : sheet.default_table_style;
    if (style_id) {
        for (const StyleDefinition* definition : style_chain(sheet, *style_id))
            if (definition->tblpr) apply_table_properties(properties, *definition->tblpr);
    }
    // Applied after the style chain so that the table's own settings win.
    if (tbl_pr) apply_table_properties(properties, *tbl_pr);
    table.width = properties.width;
    table.cell_margins = properties.cell_margins;
    table.indent = properties.indent;
    table.fixed_layout = properties.fixed_layout;
    table.right_to_left = properties.right_to_left;
    if (const XmlElement* grid = child(tbl, "w:tblGrid")) table.grid = grid_column_width(grid->children);

    // The rows were read before these values were known, so they are filled in here. A direct call
    // to read_table_row does not get them.
    for (DisplayRow& row : table.rows) {
        row.grid = table.grid;
        row.width = table.width;
        row.cell_margins = table.cell_margins;
        row.indent = table.indent;
        row.right_to_left = table.right_to_left;
    }
    return table;
}

void collect_table_rows(const StoryContext& context, const XmlElement& element, std::vector<DisplayRow>& rows) {
    through_wrappers(element, [&](const XmlElement& item) {
        if (item.name == "w:tr") rows.push_back(read_table_row(context, item));
    });
}

DisplayRow read_table_row(const StoryContext& context, const XmlElement& tr) {
    DisplayRow row;
    // Cells are read first because a row without w:trPr returns early.
    read_row_cells(context, tr, row.cells);
    const XmlElement* tr_pr = child(tr, "w:trPr");
    if (!tr_pr) return row;
    row.mark = revision_mark_of(tr_pr);
    row.header = on_off(child(*tr_pr, "w:tblHeader"));
    row.cant_split = on_off(child(*tr_pr, "w:cantSplit"));
    if (const XmlElement* height = child(*tr_pr, "w:trHeight")) {
        // An unreadable height leaves the row's height unset. A rule other than "exact", or none,
        // gives a height that is not exact.
        if (auto value = int_attr(*height, "w:val"))
            row.height = RowHeight{*value, attr(*height, "w:hRule") == "exact"};
    }
    return row;
}

void read_row_cells(const StoryContext& context, const XmlElement& element, std::vector<DisplayCell>& cells) {
    through_wrappers(element, [&](const XmlElement& item) {
        // Other children of the row, such as w:trPr, also arrive here and are dropped.
        if (item.name == "w:tc") cells.push_back(read_cell(context, item));
    });
}

}  // namespace vantorel
