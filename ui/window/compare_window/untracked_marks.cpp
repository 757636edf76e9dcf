/*
 * Holds the step from a finished automatic check to what the user sees. untracked_check_done drops
 * a result whose comparison is no longer the one shown, then passes the marks to
 * replace_untracked_marks, which stores them and rebuilds the rows, and then to
 * notify_untracked_changes, which reads them back from review_state to count them. The order
 * store, notify, redraw is therefore fixed.
 */
#include "ui/window/compare_window/untracked_marks.h"

#include "document/view/view.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

#include "support/base/paths.h"
#include "ui/window/compare_window/project_versions.h"
#include "ui/window/compare_window/services.h"
#include "ui/window/compare_window/shown_rows.h"
#include "ui/window/compare_window/window_state.h"

namespace vantorel {

namespace fs = std::filesystem;

// Both fields are set before refresh_visible_changes, which works from review_state, and the rows
// are rebuilt after it. The callers here and in start_untracked_check redraw afterwards.
void replace_untracked_marks(WindowState& view, std::optional<std::vector<bool>> marks) {
    view.review_state.untracked = std::move(marks);
    view.review_state.untracked_only = false;
    refresh_visible_changes(view.review_state);
    rebuild_change_view(view);
}

void notify_untracked_changes(const WindowState& view, const Services& services, const fs::path& revised) {
    const std::optional<std::vector<bool>>& marks = view.review_state.untracked;
    if (!marks) return;
    const auto marked = static_cast<std::size_t>(std::count(marks->begin(), marks->end(), true));
    // Marks that are all false give no message, although they stay stored as the sign of a
    // finished check.
    if (marked == 0 || !services.notify) return;
    // When the revised file is the redline written by the check asked for, the message uses the
    // captions and the note saved with it, as that file is not the draft the user picked.
    if (const auto& shown = view.project_pane.untracked_shown; shown && same_path_text(shown->output, revised)) {
        services.notify(
            {kit::NotificationKind::Warning,
             fmt::format("{}: {} {} against {} made without tracking, marked Untracked in the panel{}", shown->caption,
                         marked, marked == 1 ? "change" : "changes", shown->sent_caption, shown->suffix)});
        return;
    }
    const std::string caption = version_slot_caption(view, revised).value_or("The draft");
    // In the report's unit too, the paragraphs or rows that hold them, so
    // that the two counts read alike.
    std::string rows;
    if (view.shown_view) {
        // A set, so several changes in one row count once: marks true, true, false, true on rows
        // 4, 4, 5, 9 give 3 changes in 2 paragraphs or rows.
        std::set<std::size_t> held;
        // Bounded by both lengths, as the marks and the view's rows are separate lists.
        for (std::size_t change = 0; change < marks->size() && change < view.shown_view->change_rows.size(); ++change)
            if ((*marks)[change]) held.insert(view.shown_view->change_rows[change]);
        rows = fmt::format(", in {} {},", held.size(), held.size() == 1 ? "paragraph or row" : "paragraphs or rows");
    }
    services.notify({kit::NotificationKind::Warning,
                     fmt::format("{}: {} {}{} {} made without tracking, marked Untracked in the panel", caption, marked,
                                 marked == 1 ? "change" : "changes", rows, marked == 1 ? "was" : "were")});
}

void untracked_check_done(WindowState& view, const Services& services, Result<std::vector<bool>> marks,
                          const fs::path& original, const fs::path& revised, std::uint64_t generation) {
    // Cleared before the tests below, so that a discarded result also frees the pair. The
    // generation test leaves the pair of a newer check in place.
    if (view.project_pane.untracked_generation == generation) view.project_pane.untracked_pair.reset();
    const ComparisonState& comparison = view.comparison;
    if (comparison.kind != ComparisonState::Kind::Done || !comparison.done) return;
    if (comparison.done->generation != generation) return;
    const CompareRequest& request = comparison.done->request;
    if (!same_path_text(request.original, original) || !same_path_text(request.revised, revised)) return;
    // The project can be edited while the job runs, so the base is tested again here and not only
    // at the start.
    if (view.review_state.untracked || !is_last_sent_base(view, original, revised)) return;
    if (!marks) {
        // start_untracked_check reads this and does not try the same generation again; a new
        // comparison has another generation and is tried.
        view.project_pane.untracked_failed = generation;
        notify(services, kit::NotificationKind::Warning,
               fmt::format("{}: the check for changes made without tracking could not be made: {}",
                           version_slot_caption(view, revised).value_or("The draft"), marks.error().to_string()));
        return;
    }
    replace_untracked_marks(view, std::move(*marks));
    notify_untracked_changes(view, services, revised);
    redraw(services);
}

}  // namespace vantorel
