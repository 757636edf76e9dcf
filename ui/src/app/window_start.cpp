/*
 * Builds the first view from preferences, services and launch paths, and takes in documents that
 * arrive later by drop or from another instance. Both routes set slot paths first, then bring the
 * folder pane and slot inputs in line, and only then ask whether a comparison can run. Later
 * arrivals all go through add_document one at a time, so a batch is a series of single additions.
 * Project files never take a slot; they open in the project pane.
 */
#include "app/window_start.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <system_error>
#include <tuple>
#include <utility>

#include "browser/folder_browser.h"
#include "compare_job/slot_checks.h"
#include "compare_window/compare_run.h"
#include "compare_window/project_versions.h"
#include "compare_window/services.h"
#include "compare_window/slots.h"
#include "prefs/prefs.h"
#include "project_pane/project_pane.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// The overload with an error code makes an unreadable or invalid path count as false instead of
// throwing.
bool names_regular_file(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// The revised document's folder, else the original's, when it names an existing file.
void show_folder_of_slots(AppView& view) {
    // The order of the list is the preference. The loop stops at the first usable path, so at most
    // one folder is listed.
    for (const std::optional<fs::path>* path : {&view.revised_path, &view.original_path}) {
        if (*path && names_regular_file(**path)) {
            show_folder_of(view.folder_browser, **path);
            return;
        }
    }
}

}  // namespace

AppView build_app_view(const std::vector<fs::path>& documents, const std::optional<fs::path>& review,
                       const Services& services) {
    AppView view;
    // Each service used here may be absent, and then a default stands in, so a view can be built
    // with no services at all.
    const Prefs prefs = services.prefs ? services.prefs() : default_prefs();
    view.layout = prefs.layout;
    view.only_changes = prefs.only_changes;
    view.show_comments = prefs.show_comments;
    view.show_formatting = prefs.show_formatting;
    view.folder_browser.hidden = !prefs.folder_pane;
    view.review_state.review = fresh_review();
    std::vector<std::string> fonts = services.installed_fonts ? services.installed_fonts() : std::vector<std::string>();
    // std::unique removes only neighbouring duplicates, so the sort must come first: B, A, B
    // becomes A, B, B and then A, B.
    std::sort(fonts.begin(), fonts.end());
    fonts.erase(std::unique(fonts.begin(), fonts.end()), fonts.end());
    view.installed_fonts = std::make_shared<const std::vector<std::string>>(std::move(fonts));
    if (services.ui_font_family) view.ui_font_family = services.ui_font_family();
    view.explorer_entry = registered_entry(services);
    view.project_pane = create_project_inputs();

    // A project file among the paths wins, the first if there are several. Otherwise the first
    // document that belongs to a project decides. The project remembered in the preferences is
    // used only when nothing was passed in and its file still exists.
    const auto [projects, others] = split_dropped_paths(documents);
    std::optional<fs::path> project;
    if (!projects.empty()) {
        project = projects.front();
    } else {
        for (const fs::path& document : others)
            if (std::optional<Project> found = find_project_containing(document)) {
                project = found->path;
                break;
            }
        if (!project && documents.empty() && prefs.open_project && names_regular_file(*prefs.open_project))
            project = prefs.open_project;
    }
    // Opened once the window holds the finished view.
    if (project) {
        // The view is still a local variable here, so the callback captures only a copy of the
        // path and receives the view when it runs. Without a scheduler the project opens at once,
        // before the slots are filled.
        if (services.schedule)
            services.schedule(std::chrono::milliseconds(0), [file = *project](AppView& view, const Services& services) {
                open_project_in_pane(view, services, file);
            });
        else
            open_project_in_pane(view, services, *project);
    }

    // Both slots are assigned before the folder pane and the inputs are synchronised, because
    // those steps read them.
    std::tie(view.original_path, view.revised_path) = launch_slot_paths(documents, review);
    // A launch for review ends here: it neither picks a next slot nor starts a comparison of two
    // documents.
    if (review) {
        show_folder_of_slots(view);
        sync_slot_input(view, Slot::Original);
        sync_slot_input(view, Slot::Revised);
        review_slot_alone(view, services);
        return view;
    }
    show_folder_of_slots(view);
    sync_slot_input(view, Slot::Original);
    sync_slot_input(view, Slot::Revised);
    update_next_slot(view, services);
    compare_when_ready(view, services);
    return view;
}

namespace {

// add_dropped_document, into the original slot when told even while it is filled.
void add_document(AppView& view, const Services& services, const fs::path& path, bool as_original) {
    // A project file leaves the slots and the current comparison as they are.
    if (is_project_file(path)) {
        open_project_in_pane(view, services, path);
        return;
    }
    // Looked up only while no project is open, so a document from another project does not replace
    // the open one.
    if (!view.project_pane.project)
        if (std::optional<Project> found = find_project_containing(path))
            open_project_in_pane(view, services, found->path);
    show_folder_of(view.folder_browser, path);
    // Kept in a variable because the next statement fills the slot: testing original_path again
    // for the notification would then give the wrong name. With both slots empty the document
    // becomes the original; with the original filled it goes to the revised slot, replacing what
    // is there.
    const bool original = as_original || !view.original_path;
    (original ? view.original_path : view.revised_path) = path;
    // The old result belongs to the previous pair, so it is dropped before compare_when_ready
    // looks at the new one.
    discard_comparison(view, services);
    sync_slot_input(view, Slot::Original);
    sync_slot_input(view, Slot::Revised);
    if (services.notify)
        services.notify(
            {kit::NotificationKind::Info, fmt::format("Added as the {} document", original ? "original" : "revised")});
    update_next_slot(view, services);
    compare_when_ready(view, services);
    redraw(services);
}

}  // namespace

void add_dropped_document(AppView& view, const Services& services, const fs::path& path) {
    add_document(view, services, path, false);
}

void add_dropped_documents(AppView& view, const Services& services, const std::vector<fs::path>& paths) {
    // Two documents handed over together are meant as one pair: placed one
    // by one, both went into the revised slot while a pair was open.
    const std::size_t documents = split_dropped_paths(paths).second.size();
    bool first = true;
    for (const fs::path& path : paths) {
        const bool document = !is_project_file(path);
        // For a project file followed by a.docx and b.docx, the count is 2. The project file
        // passes false, a.docx is forced into the original slot, and b.docx then goes to the
        // revised slot. A single document follows the usual rule for filling slots.
        add_document(view, services, path, document && first && documents >= 2);
        // Cleared by the first document and not by the first path, so a leading project file does
        // not use up the original slot.
        if (document) first = false;
    }
}

void apply_instance_request(AppView& view, const Services& services, const InstanceRequest& request) {
    // Requests of other kinds are ignored here.
    if (request.kind != InstanceRequest::Kind::Add) return;
    add_dropped_documents(view, services, request.paths);
}

}  // namespace vantorel
