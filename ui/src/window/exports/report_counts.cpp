/*
 * Copies the change counts of a finished comparison for a report, field by field. Without a
 * finished comparison, or without counts in it, the result is a default ChangeCounts.
 */
#include "exports/report_counts.h"

#include <optional>

#include "compare_window/app_view.h"

namespace vantorel {

ChangeCounts comparison_report_counts(const AppView& view) {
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
