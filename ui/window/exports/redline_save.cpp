/*
 * Takes the redline of a finished comparison to a file and records how the save went in
 * redline_save. save_command and save_redline both lead to ask_for_target, whose dialog callback
 * calls save_redline_to. That checks the target, marks the state Saving, gathers the job's inputs
 * from the window and spawns write_redline_copy; the task it returns ends in redline_saved, which
 * sets Saved or SaveFailed. The generation carried by the job ties the outcome to its comparison.
 */
#include "ui/window/exports/redline_save.h"

#include <fmt/format.h>

#include <exception>
#include <system_error>
#include <utility>

#include "records/project/documents.h"
#include "support/base/file.h"
#include "support/base/time.h"
#include "support/base/utf8.h"
#include "ui/kit/prefs/prefs.h"
#include "ui/window/compare_window/services.h"
#include "ui/window/compare_window/window_state.h"
#include "ui/window/exports/annotations.h"
#include "ui/window/exports/comparison_exports.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

Prefs current_prefs(const Services& services) { return services.prefs ? services.prefs() : default_prefs(); }

// The pointer leads into the window's state and holds only while that comparison stays, so each
// step asks for it again instead of passing it to a callback.
AppliedComparison* done_of(WindowState& view) {
    return view.comparison.kind == ComparisonState::Kind::Done && view.comparison.done ? &*view.comparison.done
                                                                                       : nullptr;
}

// The dialog asks where to write, starting from the default target.
void ask_for_target(WindowState& view, const Services& services) {
    if (!services.save_file) return;
    const fs::path target = default_redline_target(view, current_prefs(services).redline_suffix);
    fs::path folder = target.parent_path();
    // A revised document given as a bare name leaves the target without a folder; the current one
    // is used, or "." when it cannot be read.
    if (folder.empty()) {
        std::error_code error;
        folder = fs::current_path(error);
        if (error) folder = ".";
    }
    const std::string name = target.has_filename() ? display_path(target.filename()) : std::string("redline.docx");
    services.save_file(folder, name, kWordFilter,
                       [](WindowState& view, const Services& services, std::optional<fs::path> chosen) {
                           // The window may have changed while the dialog was open, so
                           // save_redline_to looks up the comparison again.
                           if (chosen) save_redline_to(view, services, *chosen);
                       });
}

}  // namespace

// Reads comparison.done without a test: the caller must have made sure that it holds a value, as
// done_of does.
fs::path default_redline_target(const WindowState& view, const std::string& suffix) {
    const AppliedComparison& done = *view.comparison.done;
    // Only a finished save moves the default; while Saving or after SaveFailed it is again derived
    // from the revised document.
    if (done.redline_save.kind == RedlineSave::Kind::Saved) return done.redline_save.path;
    return redline_path_for(done.request.revised, file_name_safe(suffix));
}

void save_command(WindowState& view, const Services& services) {
    const AppliedComparison* done = done_of(view);
    if (!done) return;
    // The order decides: a document reviewed alone is served before the redline is looked at, and
    // a missing redline leads to the report. A save under way holds back only the redline's own
    // dialog below.
    if (done->request.review_alone) {
        save_copy_with_comments(view, services);
        return;
    }
    if (!done->redline) {
        export_comparison_report(view, services);
        return;
    }
    if (done->redline_save.kind == RedlineSave::Kind::Saving) return;
    ask_for_target(view, services);
}

void save_redline(WindowState& view, const Services& services) {
    const AppliedComparison* done = done_of(view);
    // Unlike save_command, this has no other export to fall back on: without a redline nothing
    // happens.
    if (!done || !done->redline || done->redline_save.kind == RedlineSave::Kind::Saving) return;
    ask_for_target(view, services);
}

void save_redline_to(WindowState& view, const Services& services, const fs::path& target) {
    AppliedComparison* done = done_of(view);
    if (!done || !done->redline) return;
    if (const std::optional<SlotRefusal> refusal = check_save_target(done->request, target)) {
        // A refused target leaves redline_save as it was, so an earlier Saved and its path stay in
        // force.
        notify(services, kit::NotificationKind::Warning, slot_validation_message(*refusal));
        return;
    }
    // redilne_saved accepts an outcome only in this state, so it must be set before the job can
    // report back.
    done->redline_save = RedlineSave{RedlineSave::Kind::Saving, {}, true, {}};
    redraw(services);

    const Prefs prefs = current_prefs(services);
    SaveRedlineJob job;
    job.save.author = reviewer_name(prefs);
    // Comments are placed by means of the preview; without one the job's list keeps its initial
    // value.
    if (view.preview) {
        const std::optional<CommentFile>& store = view.text_review.store;
        job.save.comments = redline_comments(
            *view.preview, annotation_pairs(review_annotation_comments(view.review_state.review.entries)),
            store ? &*store : nullptr, view.text_review.paragraphs.get(), job.save.author);
    }
    job.save.target = target;
    job.save.date = services.now ? utc_text(services.now()) : now_utc_text();
    job.save.redline = done->redline;
    job.save.original = done->request.original;
    job.save.revised = done->request.revised;
    job.save.project = view.project_pane.project;
    // Lets redline_saved tell this comparison from one that has taken its place by the time the
    // job ends.
    job.generation = done->generation;
    if (!services.spawn) return;
    services.spawn([job = std::move(job)]() -> ViewTask {
        std::optional<std::string> error = write_redline_copy(job);
        // Only the generation, the target and the error go back to the window; the rest of the
        // job's data stays behind.
        return [generation = job.generation, target = job.save.target, error = std::move(error)](
                   WindowState& view, const Services& services) {
            redline_saved(view, services, generation, target, error);
        };
    });
}

// A returned error and a thrown exception both become text, so the caller has a single failure to
// handle.
std::optional<std::string> write_redline_copy(const SaveRedlineJob& job) {
    try {
        if (Status written = save_shown_redline(job.save); !written) return written.error().to_string();
        return std::nullopt;
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
}

void redline_saved(WindowState& view, const Services& services, std::uint64_t generation, const fs::path& target,
                   const std::optional<std::string>& error) {
    AppliedComparison* done = done_of(view);
    // A comparison replaced or discarded meanwhile, or another outcome
    // already recorded: the file is written, the window says nothing.
    if (!done || done->generation != generation || done->redline_save.kind != RedlineSave::Kind::Saving) return;
    if (error) {
        // The failed target is not kept, only the reason, so the next dialog does not start from
        // it.
        done->redline_save = RedlineSave{RedlineSave::Kind::SaveFailed, {}, true, *error};
        redraw(services);
        return;
    }
    // The path stored here is what default_redline_target offers for the next save.
    done->redline_save = RedlineSave{RedlineSave::Kind::Saved, target, is_valid_utf8(target.native()), {}};
    const std::string name = target.has_filename() ? display_path(target.filename()) : display_path(target);
    notify(services, kit::NotificationKind::Success, fmt::format("Redline saved as {}", name));
    refresh_folder_after_write(view.folder_browser, target);
    redraw(services);
}

}  // namespace vantorel
