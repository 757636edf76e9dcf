/*
 * Carries a comparison from the chosen slots to a finished result: the request is made on the UI
 * thread, the documents are read and compared off it, and the result comes back to the UI thread.
 * run_compare builds the request and start_compare marks the view Running, then either takes over
 * the job begun at launch or spawns compare_job. Both ways end in apply_comparison, given the
 * request the job really ran with. The job works from its CompareJobInput and never touches the
 * view, so whatever it needs from the project or the settings has to be put there first.
 */
#include "app/compare_run.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "app/apply.h"
#include "app/copied_comments.h"
#include "app/project_pane.h"
#include "app/saving.h"
#include "app/slots.h"
#include "base/run_beside.h"
#include "base/text.h"
#include "base/time.h"
#include "comment_view/export.h"
#include "compare/build.h"
#include "entry/entry.h"
#include "pptx/compare.h"
#include "prefs/data_folder.h"
#include "prefs/path_equality.h"
#include "preview/reader.h"
#include "project/storage.h"
#include "redline/options.h"
#include "redline/state.h"
#include "review/fingerprint.h"
#include "review/reference_only.h"
#include "untracked/marks.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// The clock in the services wins when one is set, so a caller can fix the date stamped on the
// changes.
std::string run_started_text(const Services& services) {
    return services.now ? utc_text(services.now()) : now_utc_text();
}

Prefs current_prefs(const Services& services) { return services.prefs ? services.prefs() : default_prefs(); }

// The same documents compared the same way; the dates may differ.
bool same_run(const CompareRequest& a, const CompareRequest& b) {
    // The date is left out because the launch request was stamped earlier than the one made when
    // the window first runs; comparing it would keep the launch job from being recognised.
    return a.original == b.original && a.revised == b.revised && a.author == b.author &&
           a.track_formatting == b.track_formatting && a.review_alone == b.review_alone;
}

CompareCounts counts_of(const RedlineSummary& summary) {
    return {summary.insertions,         summary.deletions,        summary.moves,
            summary.formatting_changes, summary.untracked_blocks, summary.untracked_stories};
}

// The lone document is the request's original, yet its comments are opened with the revised side's
// folder. Redline, counts and changes stay empty, and a preview that cannot be read fails the
// whole job, unlike in comparison().
Result<CompareOutcome> review_alone(const CompareJobInput& input) {
    Result<Package> package = open_package(input.request.original);
    if (!package) return std::unexpected(package.error());
    Result<PreviewDocument> preview = read_preview(*package);
    if (!preview) return std::unexpected(preview.error());
    CompareOutcome outcome;
    outcome.text_comments = open_document_comments(input.request.original, input.revised_comments_folder, std::nullopt,
                                                   nullptr, input.tags);
    // Word comments that cannot be read are left out without a word.
    Result<std::vector<WordComment>> comments = read_word_comments(*package);
    if (comments && !comments->empty()) {
        // The document stands on both sides, with an empty comment list for the original, so each
        // comment placed comes from the revised side.
        outcome.word_comments =
            place_word_comments(*preview, CommentedDocument{*preview, {}}, CommentedDocument{*preview, *comments});
        // Reads the text comments through the optional, so they must have been opened before this
        // step.
        outcome.word_comments =
            drop_copied_word_comments(std::move(outcome.word_comments), outcome.text_comments->store.comments);
    }
    outcome.even_and_odd_headers = preview->even_and_odd_headers;
    if (!has_slides(*preview))
        outcome.comment_paragraphs =
            std::make_shared<const CommentParagraphs>(comment_paragraphs(*preview, CommentSide::Revised));
    // Built before the next line moves the preview away; the Word comments move into the view and
    // are not kept in the outcome.
    outcome.full_view = build_full_view(*preview, std::move(outcome.word_comments));
    outcome.view = std::make_shared<const PreviewDocument>(std::move(*preview));
    return outcome;
}

// Compares two documents of one kind. Presentations return early with a view but no redline
// package, listed changes or comments; Word documents go on to build the redline and read it back
// as the preview.
Result<CompareOutcome> comparison(const CompareJobInput& input) {
    const CompareRequest& request = input.request;
    CompareOutcome outcome;
    // Set before the paths part, so that the presentation outcome and the one without a readable
    // view carry it too.
    outcome.review_location =
        comparison_review_location(request.original, request.revised, input.project_review_folder, input.data_reviews);
    Result<Package> original = open_package(request.original);
    if (!original) return std::unexpected(original.error());
    Result<Package> revised = open_package(request.revised);
    if (!revised) return std::unexpected(revised.error());
    Result<DocumentKind> kind = package_kind(*original, *revised);
    if (!kind) return std::unexpected(kind.error());
    const CompareOptions options{request.author, request.date, request.track_formatting};

    if (*kind == DocumentKind::PowerPoint) {
        Result<PresentationComparison> slides = compare_presentations(*original, *revised, options);
        if (!slides) return std::unexpected(slides.error());
        outcome.counts = counts_of(slides->summary);
        // Fingerprints, reference-only changes and the full view all read the document, so they
        // come before it is moved into the outcome.
        outcome.fingerprints = change_fingerprints(slides->document);
        outcome.reference_only_changes = reference_only_changes(slides->document);
        outcome.full_view = build_full_view(slides->document, {});
        outcome.view = std::make_shared<const PreviewDocument>(std::move(slides->document));
        return outcome;
    }

    Result<Redline> redline = build_redline(*original, *revised, options, true);
    if (!redline) return std::unexpected(redline.error());
    outcome.counts = counts_of(redline->summary);
    // Moved out of the summary, not copied; the counts were taken just above. The untracked check
    // below reads this list again.
    outcome.changes = std::make_shared<const std::vector<RedlineChange>>(std::move(redline->summary.changes));
    auto package = std::make_shared<const Package>(std::move(redline->package));
    outcome.redline = package;
    Result<PreviewDocument> preview = read_preview(*package);
    if (!preview) {
        // The redline can still be saved without its view.
        outcome.view = preview.error().to_string();
        // Fingerprints, comments and full view stay empty on this path, as each is built from the
        // preview.
        return outcome;
    }
    // Only the pages drawn from the view need it.
    outcome.even_and_odd_headers = preview->even_and_odd_headers;
    // What needs only the read-back redline goes on beside the comments and
    // the view: the large pair is applied 9 to 16 ms sooner on two cores and
    // 6 ms on eight (medians of 15 launches).
    auto beside = run_beside([&outcome, &preview] {
        // Runs at the same time as the steps down to beside.get(). That holds only while the two
        // sides write different members of the outcome and neither changes the preview: this one
        // fills the fingerprints, the reference-only changes and the comment paragraphs, the other
        // the comments and the full view.
        outcome.fingerprints = change_fingerprints(*preview);
        outcome.reference_only_changes = reference_only_changes(*preview);
        outcome.comment_paragraphs =
            std::make_shared<const CommentParagraphs>(comment_paragraphs(*preview, CommentSide::Revised));
    });
    // Opened before the Word comments, which are checked against this store to drop the copies.
    outcome.text_comments =
        open_document_comments(request.revised, input.revised_comments_folder,
                               EarlierVersion{request.original, input.original_comments_folder}, &*preview, input.tags);
    // Word comments that cannot be read are left out without a word.
    if (Result<std::vector<PlacedComment>> comments = compared_word_comments(*preview, *original, *revised)) {
        outcome.word_comments = drop_copied_word_comments(std::move(*comments), outcome.text_comments->store.comments);
    }
    outcome.full_view = build_full_view(*preview, std::move(outcome.word_comments));
    // The side task refers to local variables, so it has to end before the preview is moved and
    // the outcome returned.
    beside.get();
    // A check that fails leaves the comparison unmarked, without a word.
    if (input.untracked_check)
        if (Result<UntrackedFindings> findings =
                compare_with_untracked(*original, *revised, *preview, *outcome.changes, options))
            outcome.untracked = std::move(findings->marks.rows);
    outcome.view = std::make_shared<const PreviewDocument>(std::move(*preview));
    return outcome;
}

}  // namespace

std::optional<fs::path> application_reviews_folder() { return data_item_path("reviews"); }

// A name of blanks only counts as none: " QA " gives "QA", while "   " gives "vantorel".
std::string change_author(const Prefs& prefs) {
    std::string author = trim_whitespace(prefs.change_author);
    return author.empty() ? std::string("vantorel") : author;
}

CompareJobInput compare_job_input(const CompareRequest& request, const Prefs& prefs, DataReviewsFolder data_reviews) {
    CompareJobInput input;
    input.request = request;
    input.tags = tag_entries_with_colours(prefs.tags, prefs.tag_colours);
    // The open project's folders are the caller's to add.
    input.data_reviews = std::move(data_reviews);
    return input;
}

// Must build its request from the slots and settings just as run_compare does, or same_run fails
// and the launch job's work is lost. A refused pair gives none silently; run_compare is the one
// that notifies.
std::optional<CompareRequest> launch_compare_request(const std::vector<fs::path>& documents,
                                                     const std::optional<fs::path>& review, const Prefs& prefs,
                                                     const std::string& now) {
    const auto [original, revised] = launch_slot_paths(documents, review);
    if (review) return lone_document(original, revised, now);
    auto request = comparison_request(original, revised, change_author(prefs), prefs.track_formatting, now);
    if (CompareRequest* accepted = std::get_if<CompareRequest>(&request)) return std::move(*accepted);
    return std::nullopt;
}

// Does nothing while a comparison is running, so a second request is dropped, not queued.
void run_compare(AppView& view, const Services& services) {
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

// Has no check of its own for a run already going; run_compare makes that check before calling it.
void start_compare(AppView& view, const Services& services, const CompareRequest& request) {
    // Replaces the whole state, so the previous comparison's redline and counts are let go here,
    // not when the new result arrives.
    view.comparison = ComparisonState{ComparisonState::Kind::Running, {}, std::nullopt};
    ++view.review_state.edit_counter;
    save_review_now(view, services);
    view.comments_edit_at_start = view.text_review.edit_counter;
    if (services.redraw) services.redraw();

    // The job started at launch for this very run (its own date aside) goes
    // on instead of a second one: on the large pair it began about 105 ms
    // before this point, while the toolkit built the window (window against
    // library comparison 1.53x -> 1.21x). Not with a project open: that job
    // knows none of the project's folders.
    if (std::shared_ptr<LaunchCompare> launch = services.take_launch_compare ? services.take_launch_compare() : nullptr;
        launch && services.schedule && !view.project_pane.project && same_run(launch->request(), request)) {
        // The launch job is handed out once, so one that fails the conditions above is used up as
        // well and a fresh job starts below. The result may already be there, in which case the
        // continuation runs at once; scheduling it with no delay makes applying a separate step
        // that receives the view then, instead of holding a reference to it.
        launch->on_finished([schedule = services.schedule, copy = launch->request()](CompareResult result) {
            schedule(std::chrono::milliseconds(0),
                     [copy, result = std::move(result)](AppView& view, const Services& services) mutable {
                         // Uses the launch job's own request, whose date is the one stamped on its
                         // changes.
                         apply_comparison(view, services, copy, std::move(result));
                     });
        });
        return;
    }
    CompareJobInput input = compare_job_input(request, current_prefs(services), services.data_reviews);
    if (const std::optional<Project>& project = view.project_pane.project) {
        const bool original_version = find_project_version(view, request.original).has_value();
        const bool revised_version = find_project_version(view, request.revised).has_value();
        const fs::path reviews = reviews_dir(*project);
        // The comparison's review goes to the project only when both documents are its versions,
        // while each side's comments folder depends on that side alone. With a version as original
        // and an outside file as revised, only original_comments_folder is set.
        if (original_version && revised_version && !request.review_alone) input.project_review_folder = reviews;
        if (original_version && !request.review_alone) input.original_comments_folder = reviews;
        if (revised_version) input.revised_comments_folder = reviews;
        input.untracked_check = !request.review_alone && is_last_sent_base(view, request.original, request.revised);
    }
    // With no executor nothing is started, and the view stays Running.
    if (!services.spawn) return;
    services.spawn([input = std::move(input)]() mutable -> ViewTask {
        // Copied before the input is moved into the job, since apply_comparison needs the request
        // to tell whether the slots still hold these documents.
        CompareRequest copy = input.request;
        CompareResult result = compare_job(std::move(input));
        return [copy = std::move(copy), result = std::move(result)](AppView& view, const Services& services) mutable {
            apply_comparison(view, services, copy, std::move(result));
        };
    });
}

// Turns an error or an exception into the text alternative of the result, so nothing is thrown
// into the executor and the UI thread gets an answer either way.
CompareResult compare_job(CompareJobInput input) {
    try {
        Result<CompareOutcome> outcome = input.request.review_alone ? review_alone(input) : comparison(input);
        if (!outcome) return outcome.error().to_string();
        return std::move(*outcome);
    } catch (...) {
        return std::string("the comparison panicked");
    }
}

}  // namespace vantorel
