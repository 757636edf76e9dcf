/*
 * Starts and carries out the check for untracked changes. start_untracked_check() compares the
 * view's state with the shown comparison and either drops marks, leaves things alone or spawns a
 * job. The job runs untracked_marking_job() on its own copies and returns a task that passes the
 * marks to untracked_check_done() with the view. The pair and generation noted in project_pane
 * keep repeated calls from starting the same check twice.
 */
#include "project_pane/untracked_check.h"

#include <utility>

#include "compare_job/compare_job.h"
#include "compare_window/app_view.h"
#include "compare_window/project_versions.h"
#include "compare_window/services.h"
#include "compare_window/untracked_marks.h"
#include "pipeline/pipeline.h"
#include "prefs/path_equality.h"
#include "untracked/marks.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// The order counts: the same two files with their roles swapped are another pair.
bool same_pair(const std::pair<fs::path, fs::path>& pair, const fs::path& original, const fs::path& revised) {
    return same_path_text(pair.first, original) && same_path_text(pair.second, revised);
}

}  // namespace

void start_untracked_check(AppView& view, const Services& services) {
    const ComparisonState& comparison = view.comparison;
    if (comparison.kind != ComparisonState::Kind::Done || !comparison.done || !view.preview ||
        has_slides(*view.preview) || comparison.done->request.review_alone)
        return;
    const CompareRequest& request = comparison.done->request;
    if (!is_last_sent_base(view, request.original, request.revised)) {
        // Without marks there is nothing to drop, so the redraw is spared.
        if (!view.review_state.untracked) return;
        replace_untracked_marks(view, std::nullopt);
        redraw(services);
        return;
    }
    if (view.review_state.untracked) return;
    std::optional<std::pair<fs::path, fs::path>>& running = view.project_pane.untracked_pair;
    // Comparing the same two files again under another generation is not held back by a check
    // noted for the earlier one.
    const std::uint64_t generation = comparison.done->generation;
    if (running && same_pair(*running, request.original, request.revised) &&
        view.project_pane.untracked_generation == generation)
        return;
    // Tested before the pair is noted, so that no check is recorded as running when none could be
    // started.
    if (!comparison.done->changes || !services.spawn) return;
    running = std::pair(request.original, request.revised);
    view.project_pane.untracked_generation = generation;
    // The paths and options are copied and the preview and changes shared, so the job does not
    // depend on the view staying as it is.
    services.spawn([original = request.original, revised = request.revised,
                    options = CompareOptions{request.author, request.date, request.track_formatting},
                    preview = view.preview, changes = comparison.done->changes, generation]() -> ViewTask {
        std::optional<std::vector<bool>> marks = untracked_marking_job(original, revised, options, preview, changes);
        return
            [marks = std::move(marks), original, revised, generation](AppView& view, const Services& services) mutable {
                untracked_check_done(view, services, std::move(marks), original, revised, generation);
            };
    });
}

// `preview` and `changes` are dereferenced unchecked and must not be null; start_untracked_check()
// tests both before it spawns the job.
std::optional<std::vector<bool>> untracked_marking_job(const fs::path& sent, const fs::path& draft,
                                                       const CompareOptions& options,
                                                       std::shared_ptr<const PreviewDocument> preview,
                                                       std::shared_ptr<const std::vector<RedlineChange>> changes) {
    try {
        Result<OpenedPair> pair = open_pair(sent, draft, false);
        if (!pair) return std::nullopt;
        Result<UntrackedFindings> findings =
            compare_with_untracked(pair->original, pair->revised, *preview, *changes, options);
        if (!findings) return std::nullopt;
        return std::move(findings->marks.rows);
    } catch (...) {
        // The check reports nothing: the comparison stays without marks.
        return std::nullopt;
    }
}

}  // namespace vantorel
