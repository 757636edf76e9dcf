#include "ui/window/exports/report_counts.h"

#include <optional>

#include "ui/window/compare_window/window_state.h"

namespace vantorel {

ChangeCounts comparison_report_counts(const WindowState& view) {
    ChangeCounts counts;
    if (!view.comparison.done) return counts;
    if (const std::optional<ChangeCounts>& c = view.comparison.done->counts) {
        counts.insertions = c->insertions;
        counts.deletions = c->deletions;
        counts.moves = c->moves;
        counts.formatting_changes = c->formatting_changes;
        counts.untracked_blocks = c->untracked_blocks;
        counts.untracked_stories = c->untracked_stories;
    }
    return counts;
}

}  // namespace vantorel
