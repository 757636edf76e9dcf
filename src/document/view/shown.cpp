/*
 * Flags the rows to keep, then walks the flags once, turning kept rows into entries and the
 * stretches between them into gaps. Each reason to keep a row only sets its flag, so overlapping
 * reasons never show a row twice. The result stays in row order.
 */
#include "document/view/shown.h"

#include <algorithm>

namespace vantorel {

std::vector<ShownRow> visible_rows(const ComparisonView& view, bool only_changes,
                                   const std::vector<bool>& change_filter, bool show_comments,
                                   const std::vector<std::size_t>& forced_rows) {
    const std::size_t n = view.rows.size();
    std::vector<ShownRow> shown;
    if (!only_changes) {
        shown.reserve(n);
        for (std::size_t i = 0; i < n; ++i) shown.push_back(ShownRow{ShownRow::Row{i}});
        return shown;
    }

    std::vector<bool> keep(n, false);
    for (std::size_t j = 0; j < view.change_rows.size(); ++j) {
        if (j < change_filter.size() && !change_filter[j]) continue;
        const std::size_t c = view.change_rows[j];
        if (c >= n) continue;
        const std::size_t first = c == 0 ? 0 : c - 1;
        // The check above leaves c below n, so n is at least 1 and n - 1 cannot wrap. With n = 5,
        // c = 4 keeps rows 3 and 4.
        const std::size_t last = std::min(c + 1, n - 1);
        for (std::size_t r = first; r <= last; ++r) keep[r] = true;
    }
    for (std::size_t r = 0; r < n; ++r)
        if (view.rows[r].as_title()) keep[r] = true;
    if (show_comments) {
        for (const auto& [row, entries] : view.row_comments)
            if (row < n && !entries.empty()) keep[row] = true;
    }
    for (std::size_t row : forced_rows)
        if (row < n) keep[row] = true;

    std::size_t hidden = 0;
    // Flags 1, 0, 0, 1 give row 0, a gap of 2 and row 3; a stretch at the end is written after the
    // loop.
    for (std::size_t i = 0; i < n; ++i) {
        if (!keep[i]) {
            ++hidden;
            continue;
        }
        if (hidden > 0) {
            shown.push_back(ShownRow{ShownRow::Gap{hidden}});
            hidden = 0;
        }
        shown.push_back(ShownRow{ShownRow::Row{i}});
    }
    if (hidden > 0) shown.push_back(ShownRow{ShownRow::Gap{hidden}});
    return shown;
}

}  // namespace vantorel
