/*
 * Looks for changes in a returned draft that were made without tracking, along two paths.
 * start_untracked_check works on the shown comparison, and its result reaches
 * untracked_check_done, which stores the marks; check_untracked works on a chosen version and ends
 * in show_untracked_check_result, which either puts the written redline in the slots or notifies.
 * Both copy what the job needs before spawning and return a ViewTask that is handed the window
 * again, so the job itself does not touch WindowState. The project pane's untracked_pair,
 * untracked_generation and untracked_failed keep the first path from repeating a running or failed
 * check.
 */
#include "ui/window/compare_window/untracked_check.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <system_error>
#include <utility>

#include "engine/untracked/untracked.h"
#include "engine/untracked/untracked_matching.h"
#include "records/project/documents.h"
#include "records/project/project.h"
#include "records/project/versions.h"
#include "support/base/file.h"
#include "support/base/paths.h"
#include "ui/window/compare_job/compare_job.h"
#include "ui/window/compare_window/project_versions.h"
#include "ui/window/compare_window/services.h"
#include "ui/window/compare_window/slots.h"
#include "ui/window/compare_window/untracked_marks.h"
#include "ui/window/compare_window/window_state.h"
#include "use_cases/untracked_case/untracked_case.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// Order counts: the same two files with the sides swapped are another pair.
bool same_pair(const std::pair<fs::path, fs::path>& pair, const fs::path& original, const fs::path& revised) {
    return same_path_text(pair.first, original) && same_path_text(pair.second, revised);
}

// May throw as well as return a failure; untracked_check_job turns both into a failed Result.
Result<UntrackedCheckFindings> run_check(const fs::path& sent, const fs::path& draft, const fs::path& output) {
    // The check's own settings, not the user's: it must find every difference.
    UntrackedCheckRequest request{sent, draft, {output, std::nullopt}, default_compare_options(), true};
    Result<UntrackedReport> report = run_untracked_check(request);
    if (!report) return fail(std::move(report.error()));
    UntrackedCheckFindings findings;
    findings.untracked = report->summary.changes.size();
    findings.tracked = report->tracked_changes;
    // The note is set only when the two sides could not be told apart; its presence later turns a
    // success notification into a warning.
    if (report->sides_uncertain) findings.note = std::string(sides_uncertain_note);
    findings.sent = sent;
    return findings;
}

}  // namespace

// Can be called after each project edit: every case with nothing to do returns before any state
// changes. The order of the tests matters, since stale marks are dropped before the tests that
// would end the call early.
void start_untracked_check(WindowState& view, const Services& services) {
    const ComparisonState& comparison = view.comparison;
    if (comparison.kind != ComparisonState::Kind::Done || !comparison.done || !view.preview ||
        comparison.done->kind != DocumentKind::Word || comparison.done->request.review_alone)
        return;
    const CompareRequest& request = comparison.done->request;
    // The check's own redline beside the sent version keeps the marks it came with.
    if (const auto& shown = view.project_pane.untracked_shown;
        shown && same_path_text(shown->sent, request.original) && same_path_text(shown->output, request.revised))
        return;
    if (!is_last_sent_base(view, request.original, request.revised)) {
        // Without marks there is nothing to drop, so the rows are not rebuilt for an unrelated
        // edit of the project.
        if (!view.review_state.untracked) return;
        replace_untracked_marks(view, std::nullopt);
        redraw(services);
        return;
    }
    // Marks that are present but all false also count as a finished check, so a draft with no
    // untracked change is not checked again.
    if (view.review_state.untracked) return;
    // A reference, so the assignment further down records the pair in the pane itself, where
    // untracked_check_done clears it.
    std::optional<std::pair<fs::path, fs::path>>& running = view.project_pane.untracked_pair;
    const std::uint64_t generation = comparison.done->generation;
    // The generation is compared too: the same files compared again may have other changes, and a
    // check begun for the earlier run would be discarded on completion.
    if (running && same_pair(*running, request.original, request.revised) &&
        view.project_pane.untracked_generation == generation)
        return;
    // Told once that it could not be made: the same files are not tried
    // again for this comparison at every edit of the project.
    if (view.project_pane.untracked_failed == generation) return;
    // Tested before the pair is recorded; a pair recorded without a job would never be cleared and
    // would block later calls for this generation.
    if (!comparison.done->changes || !services.spawn) return;
    running = std::pair(request.original, request.revised);
    view.project_pane.untracked_generation = generation;
    // The captures are copies and shared pointers, so the job keeps its preview and changes even
    // when the window moves on to another comparison meanwhile.
    services.spawn([original = request.original, revised = request.revised,
                    options = CompareOptions{request.author, request.date, request.track_formatting},
                    preview = view.preview, changes = comparison.done->changes, generation]() -> ViewTask {
        Result<std::vector<bool>> marks = untracked_marking_job(original, revised, options, preview, changes);
        // The paths and the generation travel with the marks so that untracked_check_done can tell
        // whether the comparison they belong to is still shown.
        return [marks = std::move(marks), original, revised, generation](WindowState& view,
                                                                         const Services& services) mutable {
            untracked_check_done(view, services, std::move(marks), original, revised, generation);
        };
    });
}

// Both pointers are dereferenced unchecked; start_untracked_check passes them only when they are
// set. The returned flags are read by change index in notify_untracked_changes.
Result<std::vector<bool>> untracked_marking_job(const fs::path& sent, const fs::path& draft,
                                                const CompareOptions& options,
                                                std::shared_ptr<const DisplayDocument> preview,
                                                std::shared_ptr<const std::vector<RedlineChange>> changes) {
    try {
        Result<UntrackedFindings> findings = mark_shown_comparison(sent, draft, *preview, *changes, options);
        if (!findings) return fail(std::move(findings.error()));
        return std::move(findings->marks.rows);
    } catch (const std::exception& error) {
        // An escaping exception would leave no ViewTask to return, and the running pair would stay
        // set.
        return fail(error.what());
    }
}

// The document index must be in range, which check_untracked tests first; the version index is
// clamped to the list's size.
std::optional<std::size_t> sent_version_before(const Project& project, std::size_t document, std::size_t version) {
    const std::vector<Version>& versions = project.documents[document].versions;
    // The decrement sits in the condition, so the version itself is skipped: for version 3 the
    // indices tried are 2, 1 and 0, and for version 0 the body does not run.
    for (std::size_t i = std::min(versions.size(), version); i-- > 0;)
        if (is_our_party(project, versions[i].party)) return i;
    return std::nullopt;
}

fs::path untracked_check_output(const Project& project, const fs::path& draft) {
    const std::string stem = path_stem(draft).value_or("draft");
    return project_folder(project) / ".vantorel" / "checks" / (stem + " (tracked changes only).docx");
}

// The indices come from a menu and are tested against the project as it is now.
void check_untracked(WindowState& view, const Services& services, std::size_t document, std::size_t version) {
    const std::optional<Project>& project = view.project_pane.project;
    if (!project || document >= project->documents.size() || version >= project->documents[document].versions.size())
        return;
    const std::optional<std::size_t> base = sent_version_before(*project, document, version);
    if (!base) {
        notify(services, kit::NotificationKind::Warning,
               "No version we sent comes before this one: set \"From\" on the version we sent to the party we act "
               "for");
        return;
    }
    // Paths and captions are worked out here, while the indices are known to be valid; the project
    // may be edited before the job ends.
    const fs::path sent = version_path(*project, document, *base);
    const fs::path draft = version_path(*project, document, version);
    const fs::path output = untracked_check_output(*project, draft);
    const std::string checked_caption = version_caption_text(*project, ProjectVersion{document, version});
    // Versions are counted from 0 in the project and from 1 in the caption, so a base of 1 reads
    // "v2".
    const std::string sent_caption = fmt::format("v{}", *base + 1);
    if (!services.spawn) return;
    services.spawn([sent, draft, output, checked_caption, sent_caption]() -> ViewTask {
        Result<UntrackedCheckFindings> outcome = untracked_check_job(sent, draft, output);
        return [outcome = std::move(outcome), checked_caption, sent_caption, output](WindowState& view,
                                                                                     const Services& services) {
            show_untracked_check_result(view, services, outcome, checked_caption, sent_caption, output);
        };
    });
}

Result<UntrackedCheckFindings> untracked_check_job(const fs::path& sent, const fs::path& draft,
                                                   const fs::path& output) {
    try {
        return run_check(sent, draft, output);
    } catch (const std::exception& error) {
        return fail(error.what());
    }
}

void show_untracked_check_result(WindowState& view, const Services& services,
                                 const Result<UntrackedCheckFindings>& outcome, const std::string& checked_caption,
                                 const std::string& sent_caption, const fs::path& output) {
    if (!outcome) {
        notify(services, kit::NotificationKind::Error,
               fmt::format("The check could not be made: {}", outcome.error().to_string()));
        return;
    }
    // Begins with its own full stop, since it is appended directly to the end of a message.
    const std::string suffix = outcome->note ? ". " + *outcome->note : std::string();
    if (outcome->untracked >= 1) {
        // Told once the comparison is shown, counted as its changes are, as
        // the automatic check counts them: the check's own count takes each
        // insertion, deletion, move and formatting change apart.
        view.project_pane.untracked_shown =
            ProjectPaneState::UntrackedCheckShown{outcome->sent, output, checked_caption, sent_caption, suffix};
        // The slots are set after untracked_shown, because start_untracked_check and
        // notify_untracked_changes recognise this redline by the output path stored there.
        set_slot_paths(view, services, outcome->sent, output);
        return;
    }
    // Reached with no untracked change found. For 4 tracked changes and no note it reads "...is
    // tracked (4 tracked changes)" and counts as a success.
    notify(services, outcome->note ? kit::NotificationKind::Warning : kit::NotificationKind::Success,
           fmt::format("{}: every change against {} is tracked ({} tracked changes){}", checked_caption, sent_caption,
                       outcome->tracked, suffix));
}

}  // namespace vantorel
