#include "ui/features/project_pane/project_pane.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <system_error>
#include <vector>

#include "records/project/edits.h"
#include "records/project/storage.h"
#include "records/project/trust.h"
#include "records/project/versions.h"
#include "support/base/paths.h"
#include "ui/kit/prefs/prefs.h"
#include "ui/kit/prefs/prefs_changes.h"
#include "ui/window/compare_window/compare_run.h"
#include "ui/window/compare_window/project_versions.h"
#include "ui/window/compare_window/services.h"
#include "ui/window/compare_window/untracked_check.h"
#include "ui/window/compare_window/version_details.h"
#include "ui/window/compare_window/window_state.h"
#include "ui/window/project_issues/project_issues.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

Prefs current_prefs(const Services& services) { return services.prefs ? services.prefs() : default_prefs(); }

const char* plural(std::size_t count, const char* one, const char* many) { return count == 1 ? one : many; }

// The folder check: files saved into the documents' folders become versions
// and the project is saved with them. The summary of what was found, none
// when nothing was or it could not be saved.
std::optional<std::string> rescan_project_folders(Project& project, const Services& services) {
    // A folder that others may add files to is not looked in: said each
    // time, as a listing of the project says it, so that the versions
    // missing from the pane are not taken for none saved.
    for (std::string doubt : doubted_document_folders(project)) {
        doubt[0] = 'D';
        notify(services, kit::NotificationKind::Warning, std::move(doubt));
    }
    const std::string suffix = file_name_safe(current_prefs(services).redline_suffix);
    Result<std::optional<FolderChanges>> changes = pick_up_folder_changes(project, suffix);
    if (!changes) {
        notify(services, kit::NotificationKind::Warning,
               "New versions were found, but the project could not be saved: " + changes.error().to_string());
        return std::nullopt;
    }
    if (!*changes) return std::nullopt;
    return rescan_summary(project, **changes);
}

// A comparison of two of the project's versions that keeps its review
// elsewhere (applied before the project was open, or before a rescan made
// the files versions) is compared again: the run moves the review into the
// project's reviews folder, so that what is decided from now on stays with
// the project.
void compare_again_in_project(WindowState& view, const Services& services) {
    const std::optional<Project>& project = view.project_pane.project;
    const ComparisonState& comparison = view.comparison;
    if (!project || comparison.kind != ComparisonState::Kind::Done || !comparison.done ||
        comparison.done->request.review_alone)
        return;
    const CompareRequest& request = comparison.done->request;
    const std::optional<ReviewLocation>& location = view.review_state.location;
    if (!location || !holds_request(*project, request) ||
        same_file(location->path.parent_path(), reviews_dir(*project)))
        return;
    start_compare_run(view, services);
}

}  // namespace

ProjectPaneState create_project_inputs() { return ProjectPaneState{}; }

void sync_our_party_input(ProjectPaneState& pane) {
    const std::string party = pane.project ? pane.project->our_party : std::string();
    if (pane.our_party_input.text == party) return;
    pane.inputs_syncing = true;
    pane.our_party_input.text = party;
    pane.inputs_syncing = false;
}

std::optional<std::string> rescan_summary(const Project& project, const FolderChanges& changes) {
    std::vector<std::string> parts;
    if (!changes.added.empty()) {
        std::vector<std::string> names;
        std::optional<std::size_t> last;
        for (const FolderChanges::Added& added : changes.added) {
            if (added.document >= project.documents.size() || added.document == last) continue;
            last = added.document;
            names.push_back(project.documents[added.document].name);
        }
        parts.push_back(fmt::format("{} new {} found in {}", changes.added.size(),
                                    plural(changes.added.size(), "version", "versions"), fmt::join(names, ", ")));
    }
    if (!changes.renamed.empty())
        parts.push_back(fmt::format("{} renamed {} found again", changes.renamed.size(),
                                    plural(changes.renamed.size(), "version", "versions")));
    if (parts.empty()) return std::nullopt;
    return fmt::format("{}", fmt::join(parts, "; "));
}

void open_project_in_pane(WindowState& view, const Services& services, const fs::path& path, bool created) {
    Result<Project> loaded = load_project(path);
    if (!loaded) {
        notify(services, kit::NotificationKind::Error,
               "The project could not be opened: " + loaded.error().to_string());
        // The next start must not try this project again.
        const Prefs prefs = current_prefs(services);
        if (prefs.open_project && same_path_text(*prefs.open_project, path))
            change_prefs(services, clear_open_project_change());
        return;
    }
    Project project = std::move(*loaded);
    const std::optional<std::string> summary = rescan_project_folders(project, services);
    change_prefs(services, remember_open_project_change(project.path));

    ProjectPaneState& pane = view.project_pane;
    const std::string name = project.name;
    pane.project = std::move(project);
    pane.folded_documents.clear();
    pane.selected_version.reset();
    pane.pending_party_question.reset();
    pane.awaiting_party_entry.reset();
    pane.adding_document = false;
    sync_our_party_input(pane);
    reset_issues_tab(view, services);
    load_pane_issues(view, services);
    // New versions may have moved the clauses the issues are anchored to.
    if (summary) start_issues_load(view, services);
    if (view.folder_browser.hidden) {
        view.folder_browser.hidden = false;
        change_prefs(services, folder_pane_change(true));
        redraw(services);
    }
    const char* verb = created ? "Created" : "Opened";
    notify(services, kit::NotificationKind::Info,
           summary ? fmt::format("{} {}: {}", verb, name, *summary) : fmt::format("{} {}", verb, name));
    start_untracked_check(view, services);
    compare_again_in_project(view, services);
    redraw(services);
}

void reload_project(WindowState& view, const Services& services) {
    ProjectPaneState& pane = view.project_pane;
    if (!pane.project) return;
    Result<Project> loaded = load_project(pane.project->path);
    if (!loaded) {
        notify(services, kit::NotificationKind::Error, "The project could not be read: " + loaded.error().to_string());
        return;
    }
    Project project = std::move(*loaded);
    const std::optional<std::string> summary = rescan_project_folders(project, services);
    // The selected version is found again by its file and its details
    // shown as the file now has them: the inputs still showing the old
    // ones would be written over the newer file at the next blur.
    std::optional<fs::path> selected_file;
    if (const std::optional<ProjectVersion> chosen = pane.selected_version;
        chosen && chosen->document < pane.project->documents.size() &&
        chosen->version < pane.project->documents[chosen->document].versions.size())
        selected_file = version_path(*pane.project, chosen->document, chosen->version);
    pane.project = std::move(project);
    pane.selected_version.reset();
    if (selected_file)
        if (const std::optional<ProjectVersion> found = find_version_in_project(*pane.project, *selected_file))
            select_version(view, services, found->document, found->version);
    sync_our_party_input(pane);
    load_pane_issues(view, services);
    if (summary) start_issues_load(view, services);
    start_untracked_check(view, services);
    compare_again_in_project(view, services);
    if (summary) notify(services, kit::NotificationKind::Info, *summary);
    redraw(services);
}

void new_project(WindowState&, const Services& services) {
    if (!services.choose_folder) return;
    services.choose_folder("Choose the matter folder",
                           [](WindowState& view, const Services& services, std::optional<fs::path> folder) {
                               if (folder) open_or_create_project(view, services, *folder);
                           });
}

void open_project_dialog(WindowState&, const Services& services) {
    if (!services.open_file) return;
    services.open_file("Open project", kProjectFilter,
                       [](WindowState& view, const Services& services, std::optional<fs::path> file) {
                           if (file) open_chosen_project(view, services, *file);
                       });
}

void open_or_create_project(WindowState& view, const Services& services, const fs::path& folder) {
    // A folder that has a project already is opened, not given a second one;
    // an error while listing it is left to the creation to report.
    if (Result<std::vector<fs::path>> existing = list_project_files(folder); existing && !existing->empty()) {
        open_project_in_pane(view, services, existing->front());
        return;
    }
    Result<std::string> name = project_name_from_folder(folder);
    Result<Project> created = create_project_file(folder, name ? *name : std::string("Project"));
    if (!created) {
        notify(services, kit::NotificationKind::Error,
               "The project could not be created: " + created.error().to_string());
        return;
    }
    open_project_in_pane(view, services, created->path, true);
    const std::optional<Project>& open = view.project_pane.project;
    if (open && open->path == created->path && open->documents.empty()) {
        // So that the first document can be named at once.
        view.project_pane.adding_document = true;
        view.focus = Focus::NewDocumentInput;
        redraw(services);
    }
}

void open_chosen_project(WindowState& view, const Services& services, const fs::path& file) {
    if (is_project_file(file))
        open_project_in_pane(view, services, file);
    else
        notify(services, kit::NotificationKind::Warning, "Choose a Vantorel project, a .vantorel file");
}

void follow_applied_comparison(WindowState& view, const Services& services) {
    // The pane follows the pair: the project that keeps its review opens
    // (in place of one that holds neither document); a pair of no project
    // leaves the open project, but not an issue of it in the editor.
    if (const ComparisonState& comparison = view.comparison;
        comparison.done && !comparison.done->request.review_alone) {
        const std::optional<Project>& open = view.project_pane.project;
        const std::optional<fs::path>& found = comparison.done->project_file;
        if (found && (!open || !same_file(open->path, *found)))
            open_project_in_pane(view, services, *found);
        else if (!found && open && !find_version_in_project(*open, comparison.done->request.original) &&
                 !find_version_in_project(*open, comparison.done->request.revised))
            close_issue_details(view, services);
    } else if (comparison.done && comparison.done->project_file && !view.project_pane.project) {
        open_project_in_pane(view, services, *comparison.done->project_file);
    }
    start_untracked_check(view, services);
    show_pending_link(view, services);
}

std::vector<fs::path> dropped_folders(const std::vector<fs::path>& paths) {
    std::vector<fs::path> folders;
    for (const fs::path& path : paths) {
        std::error_code error;
        const fs::file_status status = fs::symlink_status(path, error);
        if (!error && fs::is_directory(status)) folders.push_back(path);
    }
    return folders;
}

}  // namespace vantorel
