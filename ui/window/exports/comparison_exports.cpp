/*
 * Runs the exports of the open comparison in two steps. The first takes what it needs out of the
 * view and opens the save dialog; the dialog's callback hands the chosen path to a finish
 * function, which refuses a target that is one of the source documents before anything is written.
 * The PDF report is then written by a spawned job, while the review, the copy with comments and
 * the brief are written within the callback itself. Outcomes reach the user through file_task_done
 * or a notification. Copying the brief to the clipboard needs no dialog and is a single step.
 */
#include "ui/window/exports/comparison_exports.h"

#include <utility>

#include <fmt/format.h>

#include "document/view/view.h"
#include "records/comment_store/listings.h"
#include "records/project/project.h"
#include "records/review/markdown.h"
#include "support/base/defaults.h"
#include "support/base/file.h"
#include "ui/kit/prefs/prefs.h"
#include "ui/window/comment_stores/text_review.h"
#include "ui/window/compare_job/slot_checks.h"
#include "ui/window/compare_window/file_tasks.h"
#include "ui/window/compare_window/services.h"
#include "ui/window/compare_window/window_state.h"
#include "ui/window/exports/report_counts.h"
#include "use_cases/comments_case/shown_comments.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// The kind and the record are separate fields, so both are tested; callers dereference the record,
// and export_review the preview too, on the strength of this check.
bool done_with_preview(const WindowState& view) {
    return view.comparison.kind == ComparisonState::Kind::Done && view.comparison.done && view.preview;
}

// The project open in the pane, whose versions no export replaces.
const Project* open_project(const WindowState& view) {
    // The pointer borrows from the view: use it within the call and do not keep it, as it ends
    // with the project it points to. Null when no project is open.
    return view.project_pane.project ? &*view.project_pane.project : nullptr;
}

}  // namespace

void export_comparison_report(WindowState& view, const Services& services) {
    // Without a save dialog there is no target, so the export stops before it gathers anything.
    if (!done_with_preview(view) || !services.save_file) return;
    const AppliedComparison& done = *view.comparison.done;
    ShownReport job;
    job.view = view.preview;
    job.facts.counts = comparison_report_counts(view);
    job.facts.timestamp = export_timestamp(services);
    job.facts.untracked = view.review_state.untracked;
    job.options = ReportOptions{view.only_changes, view.show_comments};
    // The comments come from the view as shown, not from the preview; with no shown view the job
    // keeps its default.
    if (view.shown_view) job.comments = view.shown_view->comments;
    job.review = view.review_state.review;
    job.facts.original = done.request.original;
    job.facts.revised = done.request.revised;
    // A copy of its own, since the call below moves the job away while the order in which its
    // arguments are evaluated is unspecified. The folder and the file name must therefore not be
    // read from the job.
    const fs::path revised = done.request.revised;
    services.save_file(
        export_start_folder(revised), report_file_name(export_stem(revised)), kPdfFilter,
        [job = std::move(job)](WindowState& view, const Services& services, std::optional<fs::path> chosen) mutable {
            // A dialog closed without a choice ends the export with no file and no notice.
            if (!chosen) return;
            job.target = *chosen;
            finish_comparison_report(view, services, std::move(job));
        });
}

void finish_comparison_report(WindowState& view, const Services& services, ShownReport job) {
    // The target is compared with the documents recorded in the job, not with those in the view,
    // which may hold another comparison by the time the dialog answers.
    if (same_slot_file(job.target, job.facts.original) || same_slot_file(job.target, job.facts.revised)) {
        file_task_done(view, services,
                       {FileTask::ComparisonReport, job.target,
                        std::string("the report would overwrite one of the compared documents")});
        return;
    }
    if (!services.spawn) return;
    // Unlike the rest of the job, the project is taken only now, after the dialog, so the writer
    // is given the one open at this moment.
    job.project = view.project_pane.project;
    // The job works on its captured data alone and never touches the view. Only the task it
    // returns is given the view, to report the outcome.
    services.spawn([job = std::move(job)]() -> ViewTask {
        std::optional<std::string> error = comparison_report_job(job);
        return [target = job.target, error = std::move(error)](WindowState& view, const Services& services) {
            file_task_done(view, services, {FileTask::ComparisonReport, target, error});
        };
    });
}

std::optional<std::string> comparison_report_job(const ShownReport& job) {
    // A failure can come as a Status or as a thrown exception. Both become the returned text, so
    // that the job still returns its task and the user gets a notice.
    try {
        if (Status written = write_shown_report(job); !written) return written.error().to_string();
        return std::nullopt;
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
}

void export_review(WindowState& view, const Services& services) {
    if (!done_with_preview(view) || !services.save_file) return;
    const CompareRequest& request = view.comparison.done->request;
    // The text is finished before the dialog opens, so edits made meanwhile do not reach the file.
    // Of the timestamp only the first ten characters go in.
    std::string text =
        review_markdown(view.review_state.review, *view.preview, display_path(request.original.filename()),
                        display_path(request.revised.filename()), export_timestamp(services).substr(0, 10));
    // Both paths are captured beside the text, so that the later check concerns the documents this
    // text was made from, whatever the view holds then.
    services.save_file(export_start_folder(request.revised), export_stem(request.revised) + "-review.md",
                       kMarkdownFilter,
                       [text = std::move(text), original = request.original, revised = request.revised](
                           WindowState& view, const Services& services, std::optional<fs::path> chosen) {
                           if (chosen) finish_review_export(view, services, *chosen, text, original, revised);
                       });
}

void finish_review_export(WindowState& view, const Services& services, const fs::path& target, const std::string& text,
                          const fs::path& original, const fs::path& revised) {
    // Starts without an error. The chain below either sets one or writes the file, and the single
    // call at the end reports both cases.
    FileTaskResult result{FileTask::ReviewExport, target, std::nullopt};
    // A review written over one of its documents would lose that document.
    if (same_slot_file(target, original) || same_slot_file(target, revised))
        result.error = "the review would overwrite one of the compared documents";
    else if (Status written = write_shown_review(original, revised, text, target, open_project(view)); !written)
        result.error = written.error().to_string();
    file_task_done(view, services, result);
}

namespace {

// The document a single-document review shows: the original slot's.
std::optional<fs::path> reviewed_document(const WindowState& view) {
    // The original wins when both paths are filled, the revised one serves when the original is
    // empty, and with neither there is no document. The preview is not looked at, so a caller that
    // needs it tests it itself.
    if (view.comparison.kind != ComparisonState::Kind::Done || !view.comparison.done) return std::nullopt;
    const CompareRequest& request = view.comparison.done->request;
    if (!request.original.empty()) return request.original;
    if (!request.revised.empty()) return request.revised;
    return std::nullopt;
}

std::string comments_brief(const WindowState& view) {
    const TextReview& review = view.text_review;
    // No store gives an empty text. A store without a location is still listed, under the name
    // "the document".
    if (!review.store) return {};
    const std::string name = review.location ? review.location->document_name : std::string("the document");
    // The last argument is true here and false in copy_comments_brief, so the two calls cannot be
    // merged without passing that flag along.
    return format_comment_list(*review.store, name, true);
}

}  // namespace

void save_copy_with_comments(WindowState& view, const Services& services) {
    const std::optional<fs::path> document = reviewed_document(view);
    if (!document || !view.preview || !services.save_file) return;
    // The store is copied, so comments edited while the dialog is open do not change the copy
    // being saved.
    std::optional<CommentFile> store = view.text_review.store;
    // Without a preferences service the author's name is worked out from default preferences.
    const Prefs prefs = services.prefs ? services.prefs() : Prefs{};
    services.save_file(export_start_folder(*document), export_stem(*document) + " - comments.docx", kWordFilter,
                       [document = *document, store = std::move(store), author = reviewer_name(prefs)](
                           WindowState& view, const Services& services, std::optional<fs::path> chosen) {
                           if (chosen) finish_copy_with_comments(view, services, document, store, author, *chosen);
                       });
}

void finish_copy_with_comments(WindowState& view, const Services& services, const fs::path& document,
                               const std::optional<CommentFile>& store, const std::string& author,
                               const fs::path& target) {
    FileTaskResult result{FileTask::CopyWithComments, target, std::nullopt};
    // Refused before the write, with a notification of its own in place of the file task's notice,
    // hence the early return past file_task_done.
    if (same_slot_file(target, document)) {
        notify(services, kit::NotificationKind::Error, std::string(kCopyOverDocumentMessage));
        return;
    }
    // A copy saved into a document's folder of a project is no new version
    // of that document: it is kept out of the folder's scans, as the other
    // exports are, before it is written.
    if (Result<std::size_t> written = save_comments_copy({.document = document,
                                                          .comments_folder = export_start_folder(document),
                                                          .comments = store,
                                                          .author = author,
                                                          .target = target,
                                                          .project = open_project(view)});
        written)
        result.count = *written;
    else
        result.error = written.error().to_string();
    // Reached after a success, with the count filled in, and after a failed write, with the error
    // filled in.
    file_task_done(view, services, result);
}

void copy_comments_brief(WindowState& view, const Services& services) {
    const TextReview& review = view.text_review;
    std::string text;
    if (review.store)
        text = format_comment_list(
            *review.store, review.location ? review.location->document_name : std::string("the document"), false);
    if (services.copy_text) services.copy_text(std::move(text));
    // Counted apart from the text, for the notice alone: 1 gives "1 open comment", 0 and 3 give "0
    // open comments" and "3 open comments".
    const std::size_t open = open_comment_count(review);
    notify(services, kit::NotificationKind::Success,
           fmt::format("Copied {} open {} as a brief, to paste into a chat or a message", open,
                       open == 1 ? "comment" : "comments"));
}

void export_comments_brief(WindowState& view, const Services& services) {
    const std::optional<fs::path> document = reviewed_document(view);
    if (!document || !services.save_file) return;
    // The brief is built in the capture list, before the dialog answers, so it holds the comments
    // as they stood when the export was asked for.
    services.save_file(export_start_folder(*document), export_stem(*document) + " - comments.md", kMarkdownFilter,
                       [document = *document, text = comments_brief(view)](WindowState& view, const Services& services,
                                                                           std::optional<fs::path> chosen) {
                           if (chosen) finish_comments_brief(view, services, document, text, *chosen);
                       });
}

void finish_comments_brief(WindowState& view, const Services& services, const fs::path& document,
                           const std::string& text, const fs::path& target) {
    // As the copy with comments: the brief never replaces the document it describes.
    if (same_slot_file(target, document)) {
        notify(services, kit::NotificationKind::Error, std::string(kBriefOverDocumentMessage));
        return;
    }
    // The outcome is told by plain notifications, since the brief has no FileTask result here; a
    // success names the path written.
    if (Status written = save_comments_brief(document, text, target, open_project(view)); !written)
        notify(services, kit::NotificationKind::Error, written.error().to_string());
    else
        notify(services, kit::NotificationKind::Success, "Comments written to " + display_path(target));
}

}  // namespace vantorel
