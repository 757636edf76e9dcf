/*
 * Keeps the pane's copy of the project's issues in step with the issues file and leads from an
 * issue's link to the change or group it names. Text typed into the editor is committed before the
 * inputs are filled again or the list is dropped, so most functions here begin with that commit.
 * The carry-over check runs on a copy of the project and comes back through check_issue_drift,
 * which reads the file again when the report has entries. A link whose comparison is not on screen
 * waits in pending_link: open_issue_link stores it and fills the slots, and show_pending_link
 * takes it out.
 */
#include "ui/window/project_issues/project_issues.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

#include "records/project/versions.h"
#include "records/review/review.h"
#include "support/base/paths.h"
#include "ui/kit/prefs/prefs.h"
#include "ui/kit/prefs/prefs_changes.h"
#include "ui/window/compare_window/project_versions.h"
#include "ui/window/compare_window/services.h"
#include "ui/window/compare_window/shown_rows.h"
#include "ui/window/compare_window/slots.h"
#include "ui/window/compare_window/window_state.h"
#include "ui/window/project_issues/issue_labels.h"
#include "use_cases/issues_case/carry_over.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// The filter flags and the rows after a change of the filter.
void filter_changed(WindowState& view) {
    refresh_visible_changes(view.review_state);
    rebuild_change_view(view);
}

// Changes the state alone: the caller must run filter_changed afterwards, or the rows still follow
// the old filter. untracked_only lies outside ReviewFilter, so a fresh filter would not switch it
// off.
void clear_review_filter(ReviewState& state) {
    state.filter = ReviewFilter{};
    state.untracked_only = false;
}

void show_linked_group(WindowState& view, const Services& services, const Link& link, std::uint32_t id) {
    ReviewState& state = view.review_state;
    const bool known = std::any_of(state.review.groups.begin(), state.review.groups.end(),
                                   [id](const GroupEntry& group) { return group.id == id; });
    // Tested before the filter is touched, so a link to a group that is gone leaves the rows as
    // they were.
    if (!known) {
        notify(services, kit::NotificationKind::Warning,
               fmt::format("The group {} is no longer in the review of this comparison", link.group_title));
        return;
    }
    state.filter.group_only = id;
    filter_changed(view);
    place_current_change_at_top(view);
    // A group without changes still becomes the filter; no change of it is then made current.
    const std::vector<std::size_t> changes = group_changes(state.review, id);
    if (!changes.empty()) make_change_current(view, changes.front());
    redraw(services);
}

// The change a link names: by its fingerprint when it has one, else by its
// stored index; none when the comparison no longer has it.
std::optional<std::size_t> linked_change(const ReviewState& state, const Link& link) {
    // With a fingerprint the stored index is only handed to the match, as 0 when the link has
    // none. No match ends in none rather than falling back on the index, which may by now belong
    // to a different change. Of several matches the first is taken.
    if (!link.fingerprint.empty()) {
        const std::vector<std::size_t> found =
            match_fingerprint(state.fingerprints, link.change.value_or(0), link.fingerprint);
        if (found.empty()) return std::nullopt;
        return found.front();
    }
    // The index must lie below the count: with 10 changes, 9 is accepted and 10 gives none.
    if (link.change && *link.change < state.change_count) return static_cast<std::size_t>(*link.change);
    return std::nullopt;
}

}  // namespace

// The order matters: filling the inputs first would replace typed text before it was written.
void refill_issue_inputs(WindowState& view, const Services& services) {
    commit_issue_inputs(view, services);
    sync_issue_inputs(view.project_pane.issues_pane);
}

void load_pane_issues(WindowState& view, const Services& services) {
    ProjectPaneState& pane = view.project_pane;
    // What was typed and not yet written goes into the file before the
    // inputs show the file again.
    commit_issue_inputs(view, services);
    if (!pane.project) {
        pane.issues_pane.issues.reset();
        return;
    }
    Result<IssueList> loaded = load_issues(issues_path(pane.project->path));
    if (loaded) {
        pane.issues_pane.issues = std::move(*loaded);
    } else {
        // An unreadable file is not taken for an empty list: with no list
        // held, nothing the pane does can write over the file.
        pane.issues_pane.issues.reset();
        notify(services, kit::NotificationKind::Warning,
               "The project's issues could not be read: " + loaded.error().to_string());
    }
    // Reached after a failed read too, so the inputs are also brought in line with a pane that
    // holds no list.
    sync_issue_inputs(pane.issues_pane);
}

// Runs load_checked_issues in a job, which returns a task that hands the outcome to
// check_issue_drift. The pane must already hold its list, since without one nothing starts.
void start_issues_load(WindowState& view, const Services& services) {
    ProjectPaneState& pane = view.project_pane;
    IssuesPane& issues = pane.issues_pane;
    if (!pane.project || issues.carry_over_running || !issues.issues || issues.issues->issues.empty()) return;
    // Set before the job starts, so a second call meanwhile returns at the test above.
    // check_issue_drift clears it, which is why the job returns its task on failure as well, with
    // the error as text.
    issues.carry_over_running = true;
    // The job owns a clone, so it reads nothing of the pane while the user goes on working.
    auto job = [project = clone_project(*pane.project)]() -> ViewTask {
        IssuesCheck result;
        if (Result<CheckedIssues> checked = load_checked_issues(project))
            result.checked = std::move(*checked);
        else
            result.error = checked.error().to_string();
        // The task carries its own copy of the path and takes the view as a parameter, so it
        // depends neither on the job still existing nor on a captured view. It is mutable because
        // the result is moved out of it.
        return [result = std::move(result), file = project.path](WindowState& view, const Services& services) mutable {
            check_issue_drift(view, services, std::move(result), file);
        };
    };
    // Without a spawn function the job and its task run here, one after the other, and the check
    // has ended when this returns.
    if (services.spawn)
        services.spawn(std::move(job));
    else
        job()(view, services);
}

// Ids the list does not hold are skipped: flagged 7, 3, 9 with a list of 3 and 7 gives the label
// of 7, then that of 3.
std::vector<std::string> flagged_issue_labels(const std::vector<std::uint32_t>& flagged, const IssueList& list) {
    std::vector<std::string> labels;
    for (std::uint32_t id : flagged) {
        const auto found =
            std::find_if(list.issues.begin(), list.issues.end(), [id](const Issue& issue) { return issue.id == id; });
        if (found != list.issues.end()) labels.push_back(issue_label(*found));
    }
    return labels;
}

void check_issue_drift(WindowState& view, const Services& services, IssuesCheck result, const fs::path& project_file) {
    ProjectPaneState& pane = view.project_pane;
    // Cleared before the early returns below; a dropped or failed check would otherwise keep later
    // ones from starting.
    pane.issues_pane.carry_over_running = false;
    // The check of a project closed or replaced meanwhile is not this pane's.
    if (!pane.project || !same_path_text(pane.project->path, project_file)) return;
    if (!result.checked) {
        notify(services, kit::NotificationKind::Warning,
               "The issues could not be checked against the new versions: " + result.error);
        return;
    }
    const CheckReport& report = result.checked->report;
    // With all six lists empty the check has nothing to report, and the pane keeps its list and
    // inputs without another read.
    if (!report.carried.empty() || !report.followed.empty() || !report.flagged.empty() || !report.cleared.empty() ||
        !report.lost.empty() || !report.errors.empty()) {
        load_pane_issues(view, services);
        // The labels come from the list the check returned, not from the pane's, so the warning
        // can name the issues even if the reading just above failed.
        if (const std::vector<std::string> labels = flagged_issue_labels(report.flagged, result.checked->list);
            !labels.empty())
            notify(services, kit::NotificationKind::Warning,
                   fmt::format("Agreed clause changed in the new version: {}. See Issues.", fmt::join(labels, ", ")));
        // The issues of a pair of versions that could not be compared were
        // not carried over: the user is told which.
        if (!report.errors.empty())
            notify(services, kit::NotificationKind::Warning,
                   fmt::format("Some issues could not be carried over to the new versions: {}",
                               fmt::join(report.errors, "; ")));
    }
    redraw(services);
}

void open_issue(WindowState& view, const Services& services, std::uint32_t id) {
    ProjectPaneState& pane = view.project_pane;
    pane.issues_tab = true;
    if (view.folder_browser.hidden) {
        view.folder_browser.hidden = false;
        change_prefs(services, folder_pane_change(true));
    }
    // Committed before the id below changes, while the pane still names the issue the text was
    // typed for.
    if (pane.issues_pane.open_issue_id != id) commit_issue_inputs(view, services);
    pane.issues_pane.open_issue_id = id;
    sync_issue_inputs(pane.issues_pane);
    redraw(services);
}

void toggle_open_issue(WindowState& view, const Services& services, std::uint32_t id) {
    commit_issue_inputs(view, services);
    IssuesPane& issues = view.project_pane.issues_pane;
    // With issue 4 open, a click on 4 leaves none open and a click on 6 opens 6 in its place. With
    // none open the comparison is false, so the clicked issue opens.
    if (issues.open_issue_id == id)
        issues.open_issue_id.reset();
    else
        issues.open_issue_id = id;
    sync_issue_inputs(issues);
    redraw(services);
}

void close_issue_details(WindowState& view, const Services& services) {
    IssuesPane& issues = view.project_pane.issues_pane;
    if (issues.open_issue_id) commit_issue_inputs(view, services);
    issues.open_issue_id.reset();
    sync_issue_inputs(issues);
    redraw(services);
}

void toggle_hide_closed(WindowState& view, const Services& services) {
    view.project_pane.issues_pane.hide_closed = !view.project_pane.issues_pane.hide_closed;
    redraw(services);
}

void choose_issues_tab(WindowState& view, const Services& services, bool issues) {
    if (issues) {
        view.project_pane.issues_tab = true;
        load_pane_issues(view, services);
    } else {
        commit_issue_inputs(view, services);
        view.project_pane.issues_tab = false;
    }
    redraw(services);
}

void reset_issues_tab(WindowState& view, const Services& services) {
    // Comes before the resets: once the list and the open id are gone, the pane no longer says
    // which issue the typed text belongs to.
    commit_issue_inputs(view, services);
    ProjectPaneState& pane = view.project_pane;
    pane.issues_pane.issues.reset();
    pane.issues_pane.open_issue_id.reset();
    pane.issues_tab = false;
    // A link left waiting would otherwise be looked at again when a comparison of the next project
    // is applied.
    pane.pending_link.reset();
}

// Looks up both compared files among the project's versions and requires the same document index
// on both sides. The result holds copies of the names, but document_index is a position in
// project->documents and holds only while that list is unchanged.
std::optional<ComparisonLinkContext> comparison_link_context(const WindowState& view) {
    const ComparisonState& comparison = view.comparison;
    if (comparison.kind != ComparisonState::Kind::Done || !comparison.done) return std::nullopt;
    const std::optional<Project>& project = view.project_pane.project;
    if (!project) return std::nullopt;
    const std::optional<ProjectVersion> original = find_project_version(view, comparison.done->request.original);
    const std::optional<ProjectVersion> revised = find_project_version(view, comparison.done->request.revised);
    if (!original || !revised || original->document != revised->document) return std::nullopt;
    const Document& document = project->documents[original->document];
    return ComparisonLinkContext{document.folder, document.name, document.versions[original->version].file,
                                 document.versions[revised->version].file, original->document};
}

void show_linked_change(WindowState& view, const Services& services, const Link& link) {
    if (link.group) {
        show_linked_group(view, services, link, *link.group);
        return;
    }
    const std::optional<std::size_t> target = linked_change(view.review_state, link);
    if (!target) {
        notify(services, kit::NotificationKind::Warning, "The linked change is no longer in this comparison");
        return;
    }
    // Filters that already let the target through are kept; only a hidden target costs the user
    // their filter.
    if (!change_shown(view, *target)) {
        // Untracked only goes too: a change it hides would stay hidden
        // under an otherwise cleared filter.
        clear_review_filter(view.review_state);
        filter_changed(view);
    }
    make_change_current(view, *target);
    redraw(services);
}

void open_issue_link(WindowState& view, const Services& services, std::uint32_t issue, std::size_t index) {
    const ProjectPaneState& pane = view.project_pane;
    if (!pane.project || !pane.issues_pane.issues) return;
    const std::vector<Issue>& issues = pane.issues_pane.issues->issues;
    const auto found =
        std::find_if(issues.begin(), issues.end(), [issue](const Issue& candidate) { return candidate.id == issue; });
    if (found == issues.end() || index >= found->links.size()) return;
    // A copy, because the calls below may change the view, and a reference into the pane's list
    // would not outlive a reload of it.
    const Link link = found->links[index];
    const Project& project = *pane.project;
    const auto document = std::find_if(project.documents.begin(), project.documents.end(),
                                       [&](const Document& candidate) { return candidate.folder == found->document; });
    if (document == project.documents.end()) {
        notify(services, kit::NotificationKind::Warning, "The issue's document is no longer in the project");
        return;
    }
    // Finds a version by its exact file name and gives its position, the form version_path takes
    // below.
    const auto version_of = [&](const std::string& file) -> std::optional<std::size_t> {
        for (std::size_t v = 0; v < document->versions.size(); ++v)
            if (document->versions[v].file == file) return v;
        return std::nullopt;
    };
    const std::optional<std::size_t> original = version_of(link.original);
    const std::optional<std::size_t> revised = version_of(link.revised);
    if (!original || !revised) {
        notify(services, kit::NotificationKind::Warning,
               fmt::format("{} or {} is no longer a version of {}", link.original, link.revised, document->name));
        return;
    }
    const auto document_index = static_cast<std::size_t>(document - project.documents.begin());
    // The sides must agree in order: a link from version 1 to version 2 is not met by a comparison
    // of 2 with 1, which goes on to fill the slots instead.
    if (const std::optional<ComparisonLinkContext> context = comparison_link_context(view);
        context && context->document_index == document_index && context->original == link.original &&
        context->revised == link.revised) {
        show_linked_change(view, services, link);
        return;
    }
    const fs::path original_path = version_path(project, document_index, *original);
    const fs::path revised_path = version_path(project, document_index, *revised);
    // Stored before the slots change, so the link is in place however soon their comparison is
    // applied.
    view.project_pane.pending_link = link;
    set_slot_paths(view, services, original_path, revised_path);
}

void show_pending_link(WindowState& view, const Services& services) {
    // Taken out before any test, so a link gets one chance: if this comparison is not its own, a
    // later one does not bring it up.
    std::optional<Link> link = std::exchange(view.project_pane.pending_link, std::nullopt);
    if (!link) return;
    const std::optional<ComparisonLinkContext> context = comparison_link_context(view);
    if (context && context->original == link->original && context->revised == link->revised)
        show_linked_change(view, services, *link);
}

void show_every_change(WindowState& view, const Services& services) {
    clear_review_filter(view.review_state);
    filter_changed(view);
    reveal_current_change(view);
    redraw(services);
}

}  // namespace vantorel
