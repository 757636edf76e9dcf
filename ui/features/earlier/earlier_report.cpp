/*
 * Offers the versions older than the open comparison's original, keeps the user's ticks and
 * exports the open comparison together with one comparison per ticked version. The offered list is
 * recomputed from the window whenever it is needed, and the ticks live in chosen_earlier_versions
 * as paths, so menu, toggle and start agree on what is ticked. Starting gathers the shown
 * comparison, its review and the ticked versions into EarlierReportInputs, and start_export
 * receives earlier_report_job as a callback. The job works from those inputs and the target path
 * alone, then turns the gaps the writer reports into the notice.
 */
#include "ui/features/earlier/earlier_report.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include <fmt/format.h>

#include "records/project/storage.h"
#include "records/project/versions.h"
#include "support/base/defaults.h"
#include "support/base/paths.h"
#include "ui/window/compare_window/project_versions.h"
#include "ui/window/compare_window/services.h"
#include "ui/window/compare_window/window_state.h"
#include "ui/window/exports/report_counts.h"
#include "use_cases/compare_case/compare_case.h"
#include "use_cases/compare_case/shown_report.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// The preview is checked on its own, because the report renders the open comparison from it and a
// finished comparison without one has nothing to give.
bool done_with_preview(const WindowState& view) {
    return view.comparison.kind == ComparisonState::Kind::Done && view.comparison.done && view.preview;
}

// What the notice adds when comparisons went without what was asked of them.
std::optional<std::string> left_out_sentence(const std::vector<std::string>& without_comments,
                                             const std::vector<std::string>& without_marks) {
    // Each gap becomes a phrase that completes "It leaves out", so one or both can be joined into
    // a single sentence. With no gap there is no sentence and hence no notice.
    std::vector<std::string> parts;
    if (!without_comments.empty())
        parts.push_back(fmt::format("the Word comments of its comparison with {}, which could not be read",
                                    joined_names(without_comments)));
    if (!without_marks.empty())
        parts.push_back(
            fmt::format("the marks of the changes made without tracking against {}, which could not be checked",
                        joined_names(without_marks)));
    if (parts.empty()) return std::nullopt;
    return "It leaves out " + joined_names(parts) + ".";
}

}  // namespace

std::vector<EarlierVersionChoice> earlier_versions_of_comparison(const WindowState& view) {
    std::vector<EarlierVersionChoice> out;
    const std::optional<Project>& project = view.project_pane.project;
    if (view.comparison.kind != ComparisonState::Kind::Done || !view.comparison.done || !project) return out;
    const CompareRequest& request = view.comparison.done->request;
    const std::optional<ProjectVersion> original = find_project_version(view, request.original);
    const std::optional<ProjectVersion> revised = find_project_version(view, request.revised);
    // Version numbers here are indexes from zero in project order, lower being older. A comparison
    // across two documents, or one whose original is the same or a newer version, offers nothing.
    if (!original || !revised || original->document != revised->document || original->version >= revised->version)
        return out;
    const std::size_t document = revised->document;
    const std::vector<Version>& versions = project->documents[document].versions;
    std::optional<std::size_t> sent;
    // Counts down from the version just before the revised one; testing before the decrement keeps
    // the unsigned index from wrapping at zero. With revised at index 4 it looks at 3, 2, 1, 0 and
    // stops at the first from our party. The search starts at the revised version and not at the
    // original, so the hit may be the original or newer; then none of the offered versions is
    // marked as sent.
    for (std::size_t v = revised->version; v-- > 0;)
        if (is_our_party(*project, versions[v].party)) {
            sent = v;
            break;
        }
    // Going down from the original gives the newest first, an order that the default tick, the
    // menu and the report all rely on. With the original at index 2, versions 1 and 0 are offered.
    for (std::size_t v = original->version; v-- > 0;) {
        if (!version_file_exists(*project, document, v)) continue;
        EarlierVersionChoice choice;
        choice.caption = version_caption(*project, document, v) + (sent == v ? " (sent)" : "");
        choice.path = version_path(*project, document, v);
        out.push_back(std::move(choice));
    }
    // An unset optional means the user has not chosen yet, so the newest offered version is
    // ticked. A set but empty list is a choice too: everything was unticked, and it must stay that
    // way.
    if (!view.chosen_earlier_versions) {
        if (!out.empty()) out.front().ticked = true;
        return out;
    }
    // Paths kept from a comparison of another document match none of the offered ones and so tick
    // nothing.
    for (EarlierVersionChoice& choice : out)
        choice.ticked = std::any_of(view.chosen_earlier_versions->begin(), view.chosen_earlier_versions->end(),
                                    [&](const fs::path& path) { return same_path_text(path, choice.path); });
    return out;
}

std::vector<EarlierVersionChoice> keep_chosen_versions(const std::vector<EarlierVersionChoice>& versions) {
    std::vector<EarlierVersionChoice> kept;
    std::copy_if(versions.begin(), versions.end(), std::back_inserter(kept),
                 [](const EarlierVersionChoice& choice) { return choice.ticked; });
    return kept;
}

std::vector<fs::path> collect_earlier_versions(const std::vector<EarlierVersionChoice>& versions) {
    std::vector<fs::path> paths;
    for (const EarlierVersionChoice& choice : keep_chosen_versions(versions)) paths.push_back(choice.path);
    return paths;
}

void toggle_earlier_version(WindowState& view, const Services& services, const fs::path& path) {
    // Starts from the ticks as shown, including the default one, so the first toggle adds to it
    // instead of replacing it. With v3, v2 and v1 offered and v3 ticked by default, toggling v1
    // keeps v3 and v1, while toggling v3 keeps an empty list. Kept paths that are not offered now
    // are dropped, since the list is rebuilt from the offered versions.
    std::vector<fs::path> ticked = collect_earlier_versions(earlier_versions_of_comparison(view));
    const auto found =
        std::find_if(ticked.begin(), ticked.end(), [&](const fs::path& kept) { return same_path_text(kept, path); });
    if (found != ticked.end())
        ticked.erase(found);
    else
        ticked.push_back(path);
    view.chosen_earlier_versions = std::move(ticked);
    redraw(services);
}

std::vector<EarlierReportEntry> earlier_report_entries(const WindowState& view,
                                                       const std::vector<EarlierVersionChoice>& kept) {
    std::vector<EarlierReportEntry> entries;
    if (!view.comparison.done) return entries;
    const fs::path& revised = view.comparison.done->request.revised;
    const std::optional<Project>& project = view.project_pane.project;
    const bool revised_in_project = find_project_version(view, revised).has_value();
    for (const EarlierVersionChoice& choice : kept) {
        EarlierReportEntry entry;
        entry.path = choice.path;
        const std::optional<ProjectVersion> found = find_project_version(view, choice.path);
        // The caption is built afresh from the project, because the one in the choice may carry
        // the " (sent)" suffix.
        if (found && project) entry.caption = version_caption(*project, found->document, found->version);
        entry.mark_untracked = is_last_sent_base(view, choice.path, revised);
        // Both files have to be versions of the project; otherwise the entry names no reviews
        // folder.
        if (found && project && revised_in_project) entry.reviews = reviews_dir(*project);
        entries.push_back(std::move(entry));
    }
    return entries;
}

void start_earlier_report(WindowState& view, const Services& services) {
    if (!done_with_preview(view)) return;
    const std::vector<EarlierVersionChoice> kept = keep_chosen_versions(earlier_versions_of_comparison(view));
    if (kept.empty()) return;
    const CompareRequest& request = view.comparison.done->request;
    EarlierReportInputs inputs;
    inputs.revised = request.revised;
    inputs.earlier = earlier_report_entries(view, kept);
    // The earlier comparisons use the author, date and formatting choice of the open comparison,
    // not the current settings, so the parts of the report match even if the settings changed
    // since.
    inputs.options = CompareOptions{request.author, request.date, request.track_formatting};
    inputs.timestamp = export_timestamp(services);
    // Uses inputs.timestamp, so that has to be set first.
    ShownComparisonFacts shown{request.original, request.revised, inputs.timestamp};
    shown.untracked = view.review_state.untracked;
    shown.counts = comparison_report_counts(view);
    const std::optional<Project>& project = view.project_pane.project;
    if (const std::optional<ProjectVersion> original = find_project_version(view, request.original);
        original && project)
        shown.original_caption = version_caption(*project, original->document, original->version);
    inputs.open = shown_report_entry(shown);
    // Shares the preview by pointer rather than copying the document; it is const, and the job's
    // share keeps it alive if the window moves on to another comparison.
    inputs.preview = view.preview;
    if (view.shown_view) inputs.comments = view.shown_view->comments;
    inputs.review = view.review_state.review;
    inputs.report = ReportOptions{view.only_changes, view.show_comments};

    ExportPlan plan;
    plan.task = FileTask::ComparisonReport;
    plan.folder = export_start_folder(request.revised);
    plan.name = suggested_file_name(report_file_name(export_stem(request.revised)));
    plan.refusal = kReportOverwriteRefusal;
    plan.compared = {request.original, request.revised};
    // The plan names all the files the report reads: the open pair first, then each ticked
    // version.
    for (const EarlierVersionChoice& choice : kept) plan.compared.push_back(choice.path);
    plan.project = project;
    start_export(view, services, std::move(plan),
                 [inputs = std::move(inputs)](const fs::path& target) { return earlier_report_job(inputs, target); });
}

ExportOutcome earlier_report_job(const EarlierReportInputs& inputs, const fs::path& target) {
    // The preview is dereferenced below, so the job checks it for itself and does not lean on the
    // check made at the start.
    if (!inputs.preview) return {std::string("the comparison has no view to report"), {}};
    ShownComparisonReport request;
    request.revised = inputs.revised;
    // This assignment replaces the whole entry, so the preview, comments and review must be filled
    // in after it or they would be lost.
    request.shown = inputs.open;
    request.shown.preview = *inputs.preview;
    request.shown.comments = inputs.comments;
    request.shown.review = inputs.review;
    for (const EarlierReportEntry& entry : inputs.earlier) {
        const UntrackedChanges untracked = entry.mark_untracked ? UntrackedChanges::Marked : UntrackedChanges::Unmarked;
        request.earlier.push_back({EarlierVersion{entry.path, entry.caption, untracked}, entry.reviews});
    }
    request.options = inputs.options;
    // Every comparison of the report is dated as the export started.
    request.date = inputs.timestamp;
    request.report = inputs.report;
    request.pdf = target;
    Result<ShownReportGaps> gaps = write_shown_comparison_report(std::move(request));
    // A failed write ends with the error alone; gaps are reported only for a report that was
    // written.
    if (!gaps) return {gaps.error().to_string(), {}};
    return {std::nullopt, left_out_sentence(gaps->without_comments, gaps->without_marks)};
}

void earlier_versions_menu(std::vector<MenuEntryModel>& menu, const std::vector<EarlierVersionChoice>& versions) {
    if (versions.empty()) return;
    std::vector<ReportChoiceEntry> choices;
    // Each action owns its path, because it runs after this list of choices may be gone.
    for (const EarlierVersionChoice& choice : versions)
        choices.push_back(
            {choice.caption, choice.ticked, [path = choice.path](WindowState& view, const Services& services) {
                 toggle_earlier_version(view, services, path);
             }});
    menu.push_back(
        report_choices_submenu("Export PDF with earlier versions", "Also compare with", choices, start_earlier_report));
}

}  // namespace vantorel
