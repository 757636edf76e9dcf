#include "ui/window/compare_window/compare_run.h"

#include <chrono>
#include <utility>
#include <variant>

#include "support/base/time.h"
#include "ui/window/compare_job/launch_compare.h"
#include "ui/window/compare_window/apply.h"
#include "ui/window/compare_window/saving.h"
#include "ui/window/compare_window/services.h"
#include "ui/window/compare_window/text_comments.h"
#include "ui/window/compare_window/window_state.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

std::string run_started_text(const Services& services) {
    return services.now ? utc_text(services.now()) : now_utc_text();
}

Prefs current_prefs(const Services& services) { return services.prefs ? services.prefs() : default_prefs(); }

// The same documents compared the same way; the dates may differ.
bool same_run(const CompareRequest& a, const CompareRequest& b) {
    return a.original == b.original && a.revised == b.revised && a.author == b.author &&
           a.track_formatting == b.track_formatting && a.review_alone == b.review_alone;
}

}  // namespace

void start_compare_run(WindowState& view, const Services& services) {
    if (view.comparison.running()) return;
    const Prefs prefs = current_prefs(services);
    auto request = comparison_request(view.original_path, view.revised_path, change_author(prefs),
                                      prefs.track_formatting, run_started_text(services));
    if (const SlotRefusal* refusal = std::get_if<SlotRefusal>(&request)) {
        if (services.notify) services.notify({kit::NotificationKind::Warning, slot_validation_message(*refusal)});
        return;
    }
    start_compare(view, services, std::get<CompareRequest>(request));
}

void start_compare(WindowState& view, const Services& services, const CompareRequest& request) {
    view.comparison = ComparisonState{ComparisonState::Kind::Running, {}, std::nullopt};
    ++view.review_state.edit_counter;
    save_review_now(view, services);
    keep_typed_comments(view, services);
    // The job reads the stored comments from their file: an edit still
    // waiting for its delayed save would be read as it was before.
    save_pending_comments(view, services);
    view.comments_edit_at_start = view.text_review.edit_counter;
    if (services.redraw) services.redraw();

    const std::optional<Project>& project = view.project_pane.project;
    CompareJobInput input =
        compare_job_input(request, current_prefs(services), services.data_reviews, project ? &*project : nullptr);
    // The job started at launch for this very run (its own date aside) goes on
    // instead of a second one: it began while the toolkit built the window (the
    // window against the library comparison 1.53× to 1.21×; bench/NOTES.md,
    // "The launch job taken over"). Only while no open project gives the run
    // folders of its own: that job looks for the pair's project itself, as this
    // run would.
    if (std::shared_ptr<LaunchCompare> launch = services.take_launch_compare ? services.take_launch_compare() : nullptr;
        launch && services.schedule && input.find_project && input.project == RunProjectFolders{} &&
        same_run(launch->request(), request)) {
        // The window, idle until the result, shapes the first paragraphs'
        // words meanwhile, which applying the result would shape otherwise
        // (the result applied in about 0.6× the time, drawn about 4 ms
        // sooner of 130 on a lightly loaded machine; bench/NOTES.md, "The
        // first paragraphs' words shaped before the result").
        if (services.shape_first_paragraphs)
            launch->on_first_paragraphs([schedule = services.schedule](LaunchCompare::FirstParagraphs first) {
                schedule(std::chrono::milliseconds(0),
                         [first = std::move(first)](WindowState& view, const Services& services) {
                             services.shape_first_paragraphs(view, services, first);
                         });
            });
        launch->on_finished([schedule = services.schedule, copy = launch->request()](CompareResult result) {
            schedule(std::chrono::milliseconds(0),
                     [copy, result = std::move(result)](WindowState& view, const Services& services) mutable {
                         finish_compare(view, services, copy, std::move(result));
                     });
        });
        return;
    }
    if (!services.spawn) return;
    services.spawn([input = std::move(input)]() mutable -> ViewTask {
        CompareRequest copy = input.request;
        CompareResult result = compare_job(std::move(input));
        return
            [copy = std::move(copy), result = std::move(result)](WindowState& view, const Services& services) mutable {
                finish_compare(view, services, copy, std::move(result));
            };
    });
}

void compare_when_ready(WindowState& view, const Services& services) {
    if (view.comparison.running()) return;
    const auto request =
        comparison_request(view.original_path, view.revised_path, "", true, run_started_text(services));
    if (std::holds_alternative<SlotRefusal>(request)) return;
    start_compare_run(view, services);
}

void finish_compare(WindowState& view, const Services& services, const CompareRequest& request, CompareResult result) {
    switch (apply_comparison(view, services, request, std::move(result))) {
    case ApplyOutcome::Dropped: compare_when_ready(view, services); break;
    case ApplyOutcome::Failed: return;
    case ApplyOutcome::Applied:
        if (services.comparison_applied) services.comparison_applied(view, services);
        break;
    }
    redraw(services);
}

}  // namespace vantorel
