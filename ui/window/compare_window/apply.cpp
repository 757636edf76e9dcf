/*
 * Brings the result of a finished run into the window's state: waiting edits are saved, the result
 * is checked against the documents now in the slots, and then it is dropped, shown as a failure or
 * applied. Applying keeps a fixed order, because later steps use what earlier ones put into
 * WindowState: the view first, then the review with the outcome's fingerprints, then the
 * comparison record, then the text comments, which are placed in the shown view. Comments edited
 * while the run was under way win over those the job read from the same file. The message
 * functions word the notifications.
 */
#include "ui/window/compare_window/apply.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "support/base/file.h"
#include "support/base/paths.h"
#include "support/base/time.h"
#include "ui/window/compare_window/saving.h"
#include "ui/window/compare_window/services.h"
#include "ui/window/compare_window/shown_rows.h"
#include "ui/window/compare_window/untracked_marks.h"
#include "ui/window/compare_window/window_state.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

std::string applied_at_text(const Services& services) {
    return services.now ? utc_text(services.now()) : now_utc_text();
}

const char* plural(std::uint64_t count, const char* one, const char* many) { return count == 1 ? one : many; }

// The result still belongs to the documents in the slots.
bool belongs_to_slots(const WindowState& view, const Services& services, const CompareRequest& request) {
    // A lone request still fits only while lone_document would build one from the slots, so
    // filling the second slot or removing the file drops the result. The date passed in plays no
    // part, as only the path is compared.
    if (request.review_alone) {
        const std::optional<CompareRequest> lone =
            lone_document(view.original_path, view.revised_path, applied_at_text(services));
        return lone && same_path_text(lone->revised, request.revised);
    }
    // Paths are compared as text alone, and neither the author nor the formatting option is looked
    // at: a changed setting does not drop a result.
    return view.original_path && same_path_text(*view.original_path, request.original) && view.revised_path &&
           same_path_text(*view.revised_path, request.revised);
}

void notify_review_start(const Services& services, const ReviewStart& start) {
    switch (start.outcome) {
    case ReviewStart::Outcome::Loaded:
        notify(services, kit::NotificationKind::Info, review_restored_message(start.annotated, start.unmatched));
        return;
    case ReviewStart::Outcome::Failed:
        notify(services, kit::NotificationKind::Warning, "The stored review could not be read: " + start.error);
        return;
    case ReviewStart::Outcome::NothingStored: return;
    }
}

// The comments edited on screen while the run was under way, with their file.
struct EditedComments {
    CommentFile store;
    std::filesystem::path file;
};

void apply_text_comments(WindowState& view, const Services& services, const CompareRequest& request, DocumentKind kind,
                         std::optional<CommentsOpened> opened, std::optional<EditedComments> edited,
                         std::shared_ptr<const CommentParagraphs> paragraphs) {
    TextReview& review = view.text_review;
    // The reset comes before the early return, so comments of the former documents do not stay
    // when this result has none to show.
    reset_text_review(review);
    if (!view.preview || !opened || kind != DocumentKind::Word) return;
    // The job read the store before those edits were saved: the store on
    // screen is the newer one when both are the same file.
    if (edited && opened->location && !opened->location->read_error && opened->location->file == edited->file)
        opened->store = std::move(edited->store);
    // Paragraphs the job has worked out are reused; without them they are computed here, on the UI
    // thread, from the revised side of the preview.
    review.paragraphs =
        paragraphs ? std::move(paragraphs)
                   : std::make_shared<const CommentParagraphs>(comment_paragraphs(*view.preview, CommentSide::Revised));
    review.store = std::move(opened->store);
    review.location = std::move(opened->location);
    if (view.shown_view) place_comments(review, view.shown_view.get());
    if (opened->problem)
        notify(services, kit::NotificationKind::Warning, "The comments could not be read or kept: " + *opened->problem);
    if (opened->carried) {
        notify(services, kit::NotificationKind::Info, comments_carried_message(*opened->carried));
        if (std::optional<std::string> apart = comments_kept_apart_message(*opened->carried))
            notify(services, kit::NotificationKind::Warning, std::move(*apart));
    } else if (request.review_alone && !review.store->comments.empty()) {
        const auto open = std::count_if(review.store->comments.begin(), review.store->comments.end(),
                                        [](const TextComment& comment) { return !comment.resolved; });
        notify(
            services, kit::NotificationKind::Info,
            fmt::format("Your comments on this document are back: {} open of {}", open, review.store->comments.size()));
    }
    sync_comment_input(review);
}

}  // namespace

// With 3 annotated and 1 unmatched the text ends "3 annotated changes; 1 no longer matched a
// change and was dropped"; with none unmatched it stops after "changes".
std::string review_restored_message(std::size_t annotated, std::size_t unmatched) {
    std::string text = fmt::format("Your review of these documents is back: {} annotated {}", annotated,
                                   plural(annotated, "change", "changes"));
    if (unmatched != 0)
        text +=
            fmt::format("; {} no longer matched a change and {} dropped", unmatched, plural(unmatched, "was", "were"));
    return text;
}

// Counts of zero are left out, and the colon comes only with the first piece: 3 carried, 1 on
// changed and 2 on deleted text give "3 open comments carried from {name}: 1 on changed text, 2 on
// deleted text".
std::string comments_carried_message(const CarriedComments& carried) {
    const CarryReport& report = carried.report;
    std::string text = fmt::format("{} open {} carried from {}", report.carried,
                                   plural(report.carried, "comment", "comments"), carried.from_name);
    std::vector<std::string> pieces;
    if (report.changed != 0) pieces.push_back(fmt::format("{} on changed text", report.changed));
    if (report.not_changed != 0) pieces.push_back(fmt::format("{} on text that did not change", report.not_changed));
    if (report.deleted != 0) pieces.push_back(fmt::format("{} on deleted text", report.deleted));
    for (std::size_t i = 0; i < pieces.size(); ++i) text += (i == 0 ? ": " : ", ") + pieces[i];
    return text;
}

std::optional<std::string> comments_kept_apart_message(const CarriedComments& carried) {
    if (!carried.kept_apart) return std::nullopt;
    const CommentsKeptApart& apart = *carried.kept_apart;
    const std::size_t count = carried.report.carried;
    return fmt::format("The {} {} carried from {} {} kept in {}{} apart from {}", count,
                       plural(count, "comment", "comments"), carried.from_name, plural(count, "is", "are"),
                       display_path(apart.folder), apart.application ? ", the application's data folder," : "",
                       display_path(apart.from_folder));
}

// Each way out replaces view.comparison, which start_compare set to Running. start_compare_run and
// compare_when_ready do nothing while it runs, so a return that left it alone would block later
// runs. `request` must be the one the run was started with, as the slots are checked against it.
ApplyOutcome apply_comparison(WindowState& view, const Services& services, const CompareRequest& request,
                              CompareResult result) {
    // Edits still waiting for their delayed save would be lost with the
    // records that are replaced below: they are saved first.
    save_pending_review(view, services);
    save_pending_comments(view, services);

    if (!belongs_to_slots(view, services, request)) {
        // finish_compare may start a new run right after a drop, so the old state is cleared here
        // and the redraw is left to it.
        view.comparison = ComparisonState{};
        reset_review(view.review_state);
        build_comparison_view(view, nullptr, {});
        return ApplyOutcome::Dropped;
    }
    if (std::string* message = std::get_if<std::string>(&result)) {
        reset_review(view.review_state);
        build_comparison_view(view, nullptr, {});
        view.comparison = ComparisonState{ComparisonState::Kind::Failed, std::move(*message), std::nullopt};
        // The comparison a link waited for has ended: the link must not
        // surface on some later comparison of the same versions.
        view.project_pane.pending_link.reset();
        redraw(services);
        return ApplyOutcome::Failed;
    }
    CompareOutcome& outcome = std::get<CompareOutcome>(result);
    // start_compare recorded the edit counter after saving, so a different count now, say 8
    // against 7, means an edit made since. The store is copied because apply_text_comments resets
    // the text review before it uses the edits.
    std::optional<EditedComments> edited;
    if (const TextReview& text = view.text_review;
        text.edit_counter != view.comments_edit_at_start && text.store && text.location)
        edited = EditedComments{*text.store, text.location->file};

    view.even_and_odd_headers = outcome.even_and_odd_headers;
    std::optional<std::string> view_error;
    // The view is either a document or an error text. Without a document the comparison still ends
    // as Done, with the error kept in AppliedComparison beside the redline and the changes.
    if (auto* preview = std::get_if<std::shared_ptr<const DisplayDocument>>(&outcome.view)) {
        if (outcome.full_view)
            install_comparison_view(view, *preview, std::move(*outcome.full_view));
        else
            build_comparison_view(view, *preview, std::move(outcome.word_comments));
    } else {
        view_error = std::move(std::get<std::string>(outcome.view));
        build_comparison_view(view, nullptr, {});
    }

    // The shown view is chosen above; the review's start empties its
    // formatting flags, so they are kept aside rather than computed again.
    std::vector<bool> formatting_only = std::move(view.review_state.formatting_only);
    const Prefs prefs = services.prefs ? services.prefs() : default_prefs();
    // The fingerprints are handed over here, so code below reads them from the review state and
    // not from `outcome`, as the untracked flags do to get one flag for each.
    const ReviewStart start = start_review(view.review_state, std::move(outcome.review_location),
                                           std::move(outcome.fingerprints), std::move(outcome.reference_only_changes),
                                           tag_entries_with_colours(prefs.tags, prefs.tag_colours));
    notify_review_start(services, start);
    view.review_state.untracked = std::move(outcome.untracked);
    // The sent version beside the redline of the changes made without
    // tracking that the check wrote: each of its changes is one.
    if (const auto& shown = view.project_pane.untracked_shown; shown && !view.review_state.untracked &&
                                                               same_path_text(shown->sent, request.original) &&
                                                               same_path_text(shown->output, request.revised))
        view.review_state.untracked = std::vector<bool>(view.review_state.fingerprints.size(), true);
    view.review_state.untracked_only = false;
    view.review_state.formatting_only = std::move(formatting_only);
    // The formatting flags kept aside go back before this call, so the visible changes are worked
    // out with this result's flags and not with emptied ones.
    refresh_visible_changes(view.review_state);
    notify_untracked_changes(view, services, request.revised);

    // Of the three outcomes only this one raises comparisons_applied; a dropped or failed result
    // leaves the number as it was.
    view.comparison =
        ComparisonState{ComparisonState::Kind::Done,
                        {},
                        AppliedComparison{std::move(view_error), RedlineSave{}, request, std::move(outcome.redline),
                                          outcome.counts, std::move(outcome.changes), ++view.comparisons_applied,
                                          std::move(outcome.project_file), outcome.kind}};

    apply_text_comments(view, services, request, outcome.kind, std::move(outcome.text_comments), std::move(edited),
                        std::move(outcome.comment_paragraphs));
    if (request.review_alone) view.text_review.show_resolved = true;

    rebuild_change_view(view);
    sync_note_input(view);
    sync_rationale_input(view);
    // The view takes the focus only when nothing has it, so a result arriving while someone types
    // elsewhere does not move it.
    if (view.focus == Focus::Nothing) view.focus = Focus::View;
    lay_out_pages_later(view, services);
    // No redraw is asked for at this point: finish_compare first calls comparison_applied, when it
    // is set, and then redraws.
    return ApplyOutcome::Applied;
}

}  // namespace vantorel
