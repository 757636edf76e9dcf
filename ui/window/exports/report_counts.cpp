/*
 * Gives the PDF reports the finished comparison's stored counts, or default ones when there is no
 * comparison or no counts.
 */
#include "ui/window/exports/report_counts.h"

#include <optional>

#include "ui/window/compare_window/window_state.h"

namespace vantorel {

ChangeCounts comparison_report_counts(const WindowState& view) {
    ChangeCounts counts;
    if (!view.comparison.done) return counts;
    if (const std::optional<ChangeCounts>& shown = view.comparison.done->counts) counts = *shown;
    return counts;
}

}  // namespace vantorel
