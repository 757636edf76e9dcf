/*
 * Builds the choices for a report over the project's documents and starts the export that writes
 * it. The entries and the export both take their pairs from default_comparisons, and both match a
 * document against the window's excluded set by its folder text, so a toggle changes the next menu
 * and the next export alike. Starting copies the project and the settings into
 * DocumentsReportInputs and passes documents_report_job to start_export as a callback. The job
 * reads nothing but those inputs and the target path, so later changes in the window do not reach
 * it.
 */
#include "ui/features/documents_report/documents_report_export.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "records/project/storage.h"
#include "support/base/defaults.h"
#include "ui/kit/prefs/prefs.h"
#include "ui/window/compare_job/compare_job.h"
#include "ui/window/compare_window/services.h"
#include "ui/window/compare_window/window_state.h"
#include "use_cases/documents_report_case/documents_report_case.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// The caption up to its first " · ": the version's number.
std::string_view caption_head(std::string_view caption) {
    // When there is no separator, find gives npos, the largest value, so min picks the size and
    // the whole caption is kept. "v2 · Their comments" gives "v2". The result points into the
    // caption, which must outlive it.
    return caption.substr(0, std::min(caption.find(" \u00B7 "), caption.size()));
}

}  // namespace

std::vector<DocumentsReportEntry> documents_report_entries(const Project& project,
                                                           const std::set<std::string>& excluded) {
    std::vector<DocumentsReportEntry> entries;
    // The empty list asks for the pairs of all documents, so an excluded one still gets an entry
    // and can be ticked again.
    for (const DocumentPair& compared : default_comparisons(project, {}).pairs) {
        const VersionPair& pair = compared.pair;
        DocumentsReportEntry entry;
        entry.folder = project.documents[compared.document].folder;
        entry.label = fmt::format("{} ({} with {})", pair.document, caption_head(pair.revised_caption),
                                  caption_head(pair.original_caption));
        entry.included = !excluded.contains(entry.folder);
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<DocumentsReportEntry> documents_report_entries(const WindowState& view) {
    const std::optional<Project>& project = view.project_pane.project;
    if (!project) return {};
    return documents_report_entries(*project, view.excluded_report_folders);
}

void toggle_report_folder(WindowState& view, const Services& services, const std::string& folder) {
    // erase returns how many items it removed: 1 means the folder was left out and is now back in,
    // 0 means it was included and has to be inserted.
    if (!view.excluded_report_folders.erase(folder)) view.excluded_report_folders.insert(folder);
    redraw(services);
}

void start_documents_report(WindowState& view, const Services& services) {
    const std::optional<Project>& project = view.project_pane.project;
    if (!project) return;
    std::vector<std::size_t> chosen;
    // The indexes point into project->documents. Folders in the set that belong to no document of
    // this project match nothing and do no harm here.
    for (std::size_t d = 0; d < project->documents.size(); ++d)
        if (!view.excluded_report_folders.contains(project->documents[d].folder)) chosen.push_back(d);
    // An empty choice would mean every document.
    if (chosen.empty()) return;
    DocumentsReportInputs inputs{*project, {}};
    DocumentsReportRequest& request = inputs.request;
    request.comparisons = default_comparisons(*project, chosen);
    // Chosen documents may have no two versions to compare; then there is nothing to report and no
    // dialog opens.
    if (request.comparisons.pairs.empty()) return;
    request.title = project->name;
    // As a comparison started in the window.
    const Prefs prefs = services.prefs ? services.prefs() : Prefs{};
    // The timestamp is taken once, before the job exists, so all the comparisons share it however
    // long the job runs.
    request.options = CompareOptions{change_author(prefs), export_timestamp(services), prefs.track_formatting};
    request.report = ReportOptions{view.only_changes, view.show_comments};

    ExportPlan plan;
    plan.task = FileTask::DocumentsReport;
    plan.folder = project_start_folder(*project);
    plan.name = suggested_file_name(report_file_name(project->name));
    plan.refusal = kReportOverwriteRefusal;
    // Both files of each pair are listed, so three pairs give six paths here while the count below
    // stays three.
    for (const DocumentPair& compared : request.comparisons.pairs) {
        plan.compared.push_back(compared.pair.original);
        plan.compared.push_back(compared.pair.revised);
    }
    plan.project = project;
    plan.count = request.comparisons.pairs.size();
    // Moving inputs into the callback empties what request refers to, so the plan has to be
    // complete before this call.
    start_export(view, services, std::move(plan),
                 [inputs = std::move(inputs)](const fs::path& target) { return documents_report_job(inputs, target); });
}

ExportOutcome documents_report_job(const DocumentsReportInputs& inputs, const fs::path& target) {
    // The inputs are const, so the target is set on a copy of the request.
    DocumentsReportRequest request = inputs.request;
    request.pdf = target;
    auto summaries = run_documents_report(inputs.project, request);
    if (!summaries) return {summaries.error().to_string(), {}};
    const std::vector<DocumentPair>& pairs = request.comparisons.pairs;
    std::vector<std::string> without_comments;
    // Summary i belongs to pair i; stopping at the shorter list keeps both lookups in range.
    for (std::size_t i = 0; i < summaries->size() && i < pairs.size(); ++i)
        if ((*summaries)[i].comments_unread) without_comments.push_back(pairs[i].pair.document);
    if (without_comments.empty()) return {};
    return {std::nullopt, fmt::format("It leaves out the Word comments of {}, which could not be read",
                                      joined_names(without_comments)) +
                              "."};
}

void documents_report_menu(std::vector<MenuEntryModel>& menu, const std::vector<DocumentsReportEntry>& entries) {
    if (entries.empty()) return;
    std::vector<ReportChoiceEntry> choices;
    // Each action holds its own copy of the folder text, because it runs after the entries may be
    // gone.
    for (const DocumentsReportEntry& entry : entries)
        choices.push_back(
            {entry.label, entry.included, [folder = entry.folder](WindowState& view, const Services& services) {
                 toggle_report_folder(view, services, folder);
             }});
    menu.push_back(report_choices_submenu("Export PDF of documents",
                                          "Each document's latest version with the one it answers", choices,
                                          start_documents_report));
}

}  // namespace vantorel
