/*
 * Finds out in the background which changes of a finished comparison were made without tracking,
 * and stores one flag per change row in the review state. start_untracked_check records the pair
 * as running and spawns untracked_marking_job, which works only on captured inputs and yields a
 * task that calls untracked_check_done with the view. Because the view can change in between, the
 * completion checks the pair and its base again before it stores anything. Marks that are absent
 * mean no check result, which is different from marks that are all false.
 */
#include "app/untracked_check.h"

#include <fmt/format.h>

#include <algorithm>

#include "app/apply.h"
#include "app/project_pane.h"
#include "app/shown_rows.h"
#include "package/package.h"
#include "prefs/path_equality.h"
#include "untracked/marks.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// The order counts: the same two files with their roles swapped are a different check.
bool same_pair(const std::pair<fs::path, fs::path>& pair, const fs::path& original, const fs::path& revised) {
    return same_path_text(pair.first, original) && same_path_text(pair.second, revised);
}

// The marks changed: the untracked-only limit goes with the old ones.
void marks_replaced(AppView& view) {
    // Callers store or reset the marks before this call, so the refresh and the rebuild below work
    // from the new state.
    view.review_state.untracked_only = false;
    refresh_visible_changes(view.review_state);
    rebuild_change_view(view);
}

}  // namespace

void notify_untracked_changes(const AppView& view, const Services& services, const fs::path& revised) {
    const std::optional<std::vector<bool>>& marks = view.review_state.untracked;
    if (!marks) return;
    // Marks of true, false, true count as 2 and read "2 changes were made"; a single one reads "1
    // change was made". All false gives 0 and no notification.
    const auto marked = static_cast<std::size_t>(std::count(marks->begin(), marks->end(), true));
    if (marked == 0 || !services.notify) return;
    const std::string caption = version_slot_caption(view, revised).value_or("The draft");
    services.notify(
        {kit::NotificationKind::Warning, fmt::format("{}: {} {} made without tracking, marked Untracked in the panel",
                                                     caption, marked, marked == 1 ? "change was" : "changes were")});
}

void start_untracked_check(AppView& view, const Services& services) {
    const ComparisonState& comparison = view.comparison;
    // These cases return without touching existing marks. The test for a preview has to come
    // before has_slides, which dereferences it.
    if (comparison.kind != ComparisonState::Kind::Done || !comparison.done || !view.preview ||
        has_slides(*view.preview) || comparison.done->request.review_alone)
        return;
    const CompareRequest& request = comparison.done->request;
    // The pair is not the last sent base, so marks left from an earlier project state are dropped.
    // The redraw is needed only when there were marks to drop.
    if (!is_last_sent_base(view, request.original, request.revised)) {
        if (!view.review_state.untracked) return;
        view.review_state.untracked.reset();
        marks_replaced(view);
        redraw(services);
        return;
    }
    if (view.review_state.untracked) return;
    // A reference into the view, so the assignment further down records the running pair where
    // later calls and untracked_check_done find it.
    std::optional<std::pair<fs::path, fs::path>>& running = view.project_pane.untracked_pair;
    if (running && same_pair(*running, request.original, request.revised)) return;
    // Tested before the pair is recorded: a pair recorded without a spawned job would have no
    // completion to clear it, and later calls for it would return early.
    if (!comparison.done->changes || !services.spawn) return;
    running = std::pair(request.original, request.revised);
    // The paths and options are captured by value and the preview and changes are handed on as
    // shared pointers, so the job holds no reference to the view and outlives a replaced
    // comparison. The inner lambda is mutable so that it can move the marks out.
    services.spawn([original = request.original, revised = request.revised,
                    options = CompareOptions{request.author, request.date, request.track_formatting},
                    preview = view.preview, changes = comparison.done->changes]() -> ViewTask {
        std::optional<std::vector<bool>> marks = untracked_marking_job(original, revised, options, preview, changes);
        return [marks = std::move(marks), original, revised](AppView& view, const Services& services) mutable {
            untracked_check_done(view, services, std::move(marks), original, revised);
        };
    });
}

std::optional<std::vector<bool>> untracked_marking_job(const fs::path& sent, const fs::path& draft,
                                                       const CompareOptions& options,
                                                       std::shared_ptr<const PreviewDocument> preview,
                                                       std::shared_ptr<const std::vector<RedlineChange>> changes) {
    // Failed results and exceptions alike become an empty value, so the job still returns its task
    // and the completion can clear the running pair.
    try {
        Result<Package> sent_package = open_package(sent);
        if (!sent_package) return std::nullopt;
        Result<Package> draft_package = open_package(draft);
        if (!draft_package) return std::nullopt;
        Result<UntrackedFindings> findings =
            compare_with_untracked(*sent_package, *draft_package, *preview, *changes, options);
        if (!findings) return std::nullopt;
        return std::move(findings->marks.rows);
    } catch (...) {
        // The check reports nothing: the comparison stays without marks.
        return std::nullopt;
    }
}

void untracked_check_done(AppView& view, const Services& services, std::optional<std::vector<bool>> marks,
                          const fs::path& original, const fs::path& revised) {
    // Cleared before the early returns below, so that a failed or outdated check does not block a
    // new one for the same pair.
    view.project_pane.untracked_pair.reset();
    const ComparisonState& comparison = view.comparison;
    if (comparison.kind != ComparisonState::Kind::Done || !comparison.done) return;
    const CompareRequest& request = comparison.done->request;
    // Another comparison may have finished while the job ran; its rows would not match these
    // marks.
    if (!same_path_text(request.original, original) || !same_path_text(request.revised, revised)) return;
    // A failed check leaves the review without marks, so a later start_untracked_check can try the
    // pair again.
    if (view.review_state.untracked || !is_last_sent_base(view, original, revised) || !marks) return;
    view.review_state.untracked = std::move(marks);
    marks_replaced(view);
    // The marks must already be stored, since the count is taken from the view and not from an
    // argument.
    notify_untracked_changes(view, services, revised);
    redraw(services);
}

}  // namespace vantorel
