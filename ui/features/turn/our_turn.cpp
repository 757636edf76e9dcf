/*
 * Turning the shown comparison into a working copy crosses from the window to a job and back. On
 * the window, a path is found or asked for, then start_our_turn checks it, saves the review and
 * packs what the job needs into a TurnJob. turn_job works on that job alone, and the task returned
 * to the window hands its result to apply_turn_result. view.turn_running spans the whole trip: it
 * is set before the job is spawned, cleared when the result arrives, and makes
 * start_turn_or_save_copy ignore clicks in between.
 */
#include "ui/features/turn/our_turn.h"

#include <fmt/format.h>

#include <system_error>

#include "office/package/package.h"
#include "records/project/versions.h"
#include "records/review/fingerprint.h"
#include "support/base/file.h"
#include "ui/window/compare_window/project_versions.h"
#include "ui/window/compare_window/saving.h"
#include "ui/window/compare_window/services.h"
#include "ui/window/compare_window/shown_rows.h"
#include "ui/window/compare_window/untracked_check.h"
#include "ui/window/compare_window/version_details.h"
#include "ui/window/compare_window/window_state.h"
#include "ui/window/project_issues/project_issues.h"
#include "use_cases/turn_case/shown_turn.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

Result<WrittenTurn> write_working_copy(const TurnJob& job) {
    const CompareRequest& request = job.request;
    // The declined set names changes by the review's keys, which mean something only for the
    // changes on screen; the fingerprints go along so that the run can tell whether it still has
    // the same changes.
    return run_decided_turn(DecidedTurnRequest{request.original,
                                               request.revised,
                                               {request.author, request.date, request.track_formatting},
                                               job.fingerprints,
                                               job.declined,
                                               job.output});
}

// Gives two indexes into the project, documents[document].versions[version], or nothing when no
// version is found for the draft. They hold only for the project as it is now, so they are looked
// up afresh and not carried through the job.
std::optional<DraftVersion> draft_version(const WindowState& view, const fs::path& draft) {
    const std::optional<ProjectVersion> version = find_project_version(view, draft);
    if (!version) return std::nullopt;
    return DraftVersion{version->document, version->version};
}

// The newest version of the draft's document that is a working copy made
// from the draft: named "{stem} - working copy.docx" or, for the later ones,
// "{stem} - working copy ({n}).docx" (the free names our turn takes).
std::optional<std::size_t> earlier_working_copy(const Project& project, const DraftVersion& draft,
                                                const std::string& name) {
    // Five characters come off the end unread, so name has to end in ".docx": "A - working
    // copy.docx" leaves "A - working copy".
    const std::string stem = name.substr(0, name.size() - std::string_view(".docx").size());
    const std::vector<Version>& versions = project.documents[draft.document].versions;
    // Runs from the newest version down to the one just after the draft. With 5 versions and the
    // draft at index 1, v takes 4, 3 and 2; the bound is at least 1, so v cannot wrap inside the
    // loop.
    for (std::size_t v = versions.size(); v-- > draft.version + 1;) {
        const std::string& file = versions[v].file;
        if (file == name || (file.starts_with(stem + " (") && file.ends_with(").docx"))) return v;
    }
    return std::nullopt;
}

}  // namespace

void start_turn_or_save_copy(WindowState& view, const Services& services) {
    // comparison.done is read below without a test of its own, so this guard has to come first.
    if (!deciding_possible(view) || view.turn_running) return;
    const fs::path draft = view.comparison.done->request.revised;
    const std::optional<Project>& project = view.project_pane.project;
    const std::optional<DraftVersion> version = draft_version(view, draft);
    // A path in the result must mean that the draft is a version of the open project: the branch
    // below dereferences both project and version on the strength of it.
    const WorkingCopyPlace place = working_copy_place(draft, project ? &*project : nullptr, version);
    if (place.path) {
        // Pressed again after the turn was taken: a second working copy of
        // the same draft is seldom meant, so it is asked for.
        if (const std::optional<std::size_t> earlier = earlier_working_copy(*project, *version, place.name);
            earlier && services.confirm) {
            services.confirm(fmt::format("{} is already our working copy of this draft. Write another one?",
                                         version_display_name(*project, version->document, *earlier)),
                             "Write another working copy", [](WindowState& view, const Services& services) {
                                 // A free name as things stand when the answer comes.
                                 if (!deciding_possible(view) || view.turn_running) return;
                                 // The lambda captures nothing. Another comparison or project may
                                 // be shown by the time the answer comes, so draft, project and
                                 // version are all read again.
                                 const fs::path draft = view.comparison.done->request.revised;
                                 const std::optional<Project>& project = view.project_pane.project;
                                 const WorkingCopyPlace again = working_copy_place(draft, project ? &*project : nullptr,
                                                                                   draft_version(view, draft));
                                 // If the draft no longer has a place of its own, the answer does
                                 // nothing; it does not fall back to the save dialog.
                                 if (again.path) start_our_turn(view, services, *again.path);
                             });
            return;
        }
        // Also reached when an earlier copy exists but there is no confirm service to ask with.
        start_our_turn(view, services, *place.path);
        return;
    }
    if (!services.save_file) return;
    services.save_file(place.folder, place.name, kWordFilter,
                       [](WindowState& view, const Services& services, std::optional<fs::path> chosen) {
                           // A cancelled dialog gives no path and leaves everything as it was. A
                           // chosen path still has to pass the check in start_our_turn.
                           if (chosen) start_our_turn(view, services, *chosen);
                       });
}

void start_our_turn(WindowState& view, const Services& services, const fs::path& output) {
    // Asked again here because a dialog's answer can arrive after the comparison has changed.
    if (view.comparison.kind != ComparisonState::Kind::Done || !view.comparison.done) return;
    const CompareRequest request = view.comparison.done->request;
    // Checked before anything is altered, so a refusal leaves the review unsaved and turn_running
    // untouched.
    if (const std::optional<SlotRefusal> refusal = check_save_target(request, output)) {
        notify(services, kit::NotificationKind::Warning, slot_validation_message(*refusal));
        return;
    }
    ++view.review_state.edit_counter;
    save_review_now(view, services);
    TurnJob job{request, view.review_state.fingerprints, output, {}};
    // Only declined changes are gathered. An entry with another decision is left out just like a
    // change with no entry, and so counts as accepted.
    for (const auto& [change, entry] : view.review_state.review.entries)
        if (entry.decision == ChangeDecision::Decline) job.declined.insert(change);
    view.turn_running = true;
    redraw(services);
    if (!services.spawn) return;
    // The job is moved into the closure, which then holds no reference to the window state and can
    // run while the user goes on working.
    services.spawn([job = std::move(job)]() -> ViewTask {
        const fs::path draft = job.request.revised;
        const fs::path output = job.output;
        std::variant<WrittenTurn, std::string> result = turn_job(job);
        // Draft and output travel as paths, by value; the view is the one handed in when the task
        // runs.
        return [draft, output, result = std::move(result)](WindowState& view, const Services& services) {
            apply_turn_result(view, services, draft, output, result);
        };
    });
}

// An error Result and a thrown std::exception both end as the string, so a failed turn still
// reaches apply_turn_result and clears turn_running.
std::variant<WrittenTurn, std::string> turn_job(TurnJob job) {
    try {
        Result<WrittenTurn> written = write_working_copy(job);
        if (!written) return written.error().to_string();
        return *written;
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
}

void apply_turn_result(WindowState& view, const Services& services, const fs::path& draft, const fs::path& output,
                       const std::variant<WrittenTurn, std::string>& result) {
    // Cleared before the outcome is looked at, so that every return below leaves the button usable
    // again.
    view.turn_running = false;
    if (const std::string* error = std::get_if<std::string>(&result)) {
        notify(services, kit::NotificationKind::Error, "The working copy could not be written: " + *error);
        redraw(services);
        return;
    }
    // A path that ends in a separator has no file name and is shown whole.
    const std::string name = output.has_filename() ? display_path(output.filename()) : display_path(output);
    std::optional<Project>& project = view.project_pane.project;
    const std::optional<DraftVersion> version = draft_version(view, draft);
    Result<KeptWorkingCopy> kept =
        keep_working_copy(output, std::get<WrittenTurn>(result), project ? &*project : nullptr, version);
    // The file is already on disk at this point, hence a warning that names it and not an error.
    if (!kept) {
        notify(services, kit::NotificationKind::Warning,
               fmt::format("{} was written but not added to the project: {}", name, kept.error().to_string()));
        redraw(services);
        return;
    }
    std::string message = fmt::format("Working copy saved as {}: {}", name, kept->summary);
    // Set when the copy became a version of the project, which is what allows project and version
    // to be dereferenced here. Otherwise the message with the plain file name stands.
    if (kept->version) {
        message = fmt::format("{} added: {}", version_display_name(*project, version->document, *kept->version),
                              kept->summary);
        start_untracked_check(view, services);
        // The turn may have moved issues on: the pane reads them again, and
        // they are carried over to the new version.
        load_pane_issues(view, services);
        start_issues_load(view, services);
        select_version(view, services, version->document, *kept->version);
    }
    notify(services, kit::NotificationKind::Success, message);
    // Done for copies inside and outside the project alike, since both put a new file in some
    // folder.
    refresh_folder_after_write(view.folder_browser, output);
    redraw(services);
}

}  // namespace vantorel
