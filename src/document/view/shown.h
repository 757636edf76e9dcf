#pragma once
// Which rows of a comparison view a layout draws: every row, or only the
// changed rows with one row of context on each side, the titles and the rows
// that must stay in sight; each run of rows left out becomes one gap.

#include <cstddef>
#include <variant>
#include <vector>

#include "document/view/view.h"

namespace vantorel {

struct ShownRow {
    struct Row {
        std::size_t index = 0;  // into the view's rows
        bool operator==(const Row&) const = default;
    };
    struct Gap {
        std::size_t count = 0;  // consecutive rows left out, at least 1
        bool operator==(const Gap&) const = default;
    };

    std::variant<Row, Gap> value;

    const Row* as_row() const { return std::get_if<Row>(&value); }
    const Gap* as_gap() const { return std::get_if<Gap>(&value); }

    bool operator==(const ShownRow&) const = default;
};

// `change_filter` holds one flag per change and may be shorter than the
// list of changes (the changes past it count as selected); forced rows past
// the end are ignored. Without `only_changes` every row is shown.
std::vector<ShownRow> visible_rows(const ComparisonView& view, bool only_changes,
                                   const std::vector<bool>& change_filter, bool show_comments,
                                   const std::vector<std::size_t>& forced_rows);

}  // namespace vantorel
