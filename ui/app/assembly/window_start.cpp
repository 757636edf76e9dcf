#include "ui/app/assembly/window_start.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <system_error>
#include <tuple>
#include <utility>

#include "support/base/file.h"
#include "support/base/paths.h"
#include "ui/features/project_pane/project_pane.h"
#include "ui/kit/prefs/prefs.h"
#include "ui/window/compare_job/slot_checks.h"
#include "ui/window/compare_window/compare_run.h"
#include "ui/window/compare_window/folder_browser.h"
#include "ui/window/compare_window/project_versions.h"
#include "ui/window/compare_window/services.h"
#include "ui/window/compare_window/slots.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

bool names_regular_file(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// The revised document's folder, else the original's, when it names an existing file.
void show_folder_of_slots(WindowState& view) {
    for (const std::optional<fs::path>* path : {&view.revised_path, &view.original_path}) {
        if (*path && names_regular_file(**path)) {
            show_folder_of(view.folder_browser, **path);
            return;
        }
    }
}

void warn_all(const Services& services, const std::vector<std::string>& lines) {
    if (services.warn)
        for (const std::string& line : lines) services.warn(line);
}

}  // namespace

WindowState build_app_view(const std::vector<fs::path>& documents, const std::optional<fs::path>& review,
                           const Services& services) {
    WindowState view;
    read_folders_in_background(view.folder_browser, services);
    const Prefs prefs = services.prefs ? services.prefs() : default_prefs();
    view.layout = prefs.layout;
    view.only_changes = prefs.only_changes;
    view.show_comments = prefs.show_comments;
    view.show_formatting = prefs.show_formatting;
    view.folder_browser.hidden = !prefs.folder_pane;
    if (prefs.side_panel_width) resize_side_panel(view.folder_browser, static_cast<float>(*prefs.side_panel_width));
    view.review_state.review = fresh_review();
    std::vector<std::string> fonts = services.installed_fonts ? services.installed_fonts() : std::vector<std::string>();
    std::sort(fonts.begin(), fonts.end());
    fonts.erase(std::unique(fonts.begin(), fonts.end()), fonts.end());
    view.installed_fonts = std::make_shared<const std::vector<std::string>>(std::move(fonts));
    if (services.ui_font_family) view.ui_font_family = services.ui_font_family();
    view.explorer_entry = registered_entry(services);
    view.menu_place = menu_place_of(services);
    view.project_pane = create_project_inputs();

    const auto [projects, others] = split_dropped_paths(documents);
    std::optional<fs::path> project;
    if (!projects.empty()) {
        project = projects.front();
    } else {
        for (const fs::path& document : others) {
            std::vector<std::string> warnings;
            std::optional<Project> found = project_for_path(document, &warnings);
            warn_all(services, warnings);
            if (found) {
                project = found->path;
                break;
            }
        }
        if (!project && documents.empty() && prefs.open_project && names_regular_file(*prefs.open_project))
            project = prefs.open_project;
    }
    // Opened once the window holds the finished view.
    if (project) {
        if (services.schedule)
            services.schedule(std::chrono::milliseconds(0),
                              [file = *project](WindowState& view, const Services& services) {
                                  // The launch comparison, when it ended first, may have opened it.
                                  if (const std::optional<Project>& open = view.project_pane.project;
                                      open && same_path_text(open->path, file))
                                      return;
                                  open_project_in_pane(view, services, file);
                              });
        else
            open_project_in_pane(view, services, *project);
    }

    std::tie(view.original_path, view.revised_path) = launch_slot_paths(documents, review);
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

// A request of more documents than this is told in one notice, not one per
// document: a file manager hands over thousands at once.
constexpr std::size_t kNoticedDocuments = 3;

// The project that holds a document just placed, looked for off the UI
// thread (it reads the project files of every folder above it); opened only when no project
// has been opened meanwhile and a slot still holds the document.
void open_project_of(WindowState& view, const Services& services, const fs::path& document) {
    if (view.project_pane.project) return;
    auto job = [document]() -> ViewTask {
        auto warnings = std::make_shared<std::vector<std::string>>();
        std::optional<Project> found = project_for_path(document, warnings.get());
        std::optional<fs::path> file;
        if (found) file = found->path;
        return [document, file, warnings](WindowState& view, const Services& services) {
            warn_all(services, *warnings);
            if (!file || view.project_pane.project) return;
            if (view.original_path != document && view.revised_path != document) return;
            open_project_in_pane(view, services, *file);
        };
    };
    if (services.spawn)
        services.spawn(std::move(job));
    else
        job()(view, services);
}

}  // namespace

void add_dropped_documents(WindowState& view, const Services& services, const std::vector<fs::path>& paths) {
    std::vector<const fs::path*> documents;
    for (const fs::path& path : paths) {
        if (names_project(path))
            open_project_in_pane(view, services, path);
        else
            documents.push_back(&path);
    }
    if (documents.empty()) return;
    // Placed one by one, the documents would end thus: alone, the original
    // slot when it is empty, else the revised one; two or more together are
    // a new pair, the first in the original slot and the last in the revised
    // one (those between each replaced by the next). The slots take that at
    // once, so that the work is linear in the documents and the slots change,
    // and the comparison starts, once.
    const bool pair = documents.size() >= 2;
    const bool alone_original = !pair && !view.original_path;
    if (pair) {
        view.original_path = *documents.front();
        view.revised_path = *documents.back();
    } else {
        (alone_original ? view.original_path : view.revised_path) = *documents.front();
    }
    // The folder pane shows the folder of the last that names a file, as
    // one by one each in turn.
    for (auto it = documents.rbegin(); it != documents.rend(); ++it)
        if (names_regular_file(**it)) {
            show_folder_of(view.folder_browser, **it);
            break;
        }
    discard_comparison(view, services);
    sync_slot_input(view, Slot::Original);
    sync_slot_input(view, Slot::Revised);
    if (services.notify) {
        if (documents.size() <= kNoticedDocuments) {
            for (std::size_t i = 0; i < documents.size(); ++i) {
                const bool original = pair ? i == 0 : alone_original;
                services.notify({kit::NotificationKind::Info,
                                 fmt::format("Added as the {} document", original ? "original" : "revised")});
            }
        } else {
            services.notify({kit::NotificationKind::Info,
                             fmt::format("Added {} documents: the first as the original, the last as the revised "
                                         "document",
                                         documents.size())});
        }
    }
    update_next_slot(view, services);
    compare_when_ready(view, services);
    open_project_of(view, services, *documents.front());
    if (pair) open_project_of(view, services, *documents.back());
    redraw(services);
}

void apply_instance_request(WindowState& view, const Services& services, const InstanceRequest& request) {
    switch (request.kind) {
    case InstanceRequest::Kind::Activate: return;
    case InstanceRequest::Kind::Add: add_dropped_documents(view, services, request.paths); return;
    case InstanceRequest::Kind::Review:
        if (request.paths.empty()) return;
        // While a comparison runs the review would be dropped unseen: it is said.
        if (view.comparison.running()) {
            notify(services, kit::NotificationKind::Warning,
                   fmt::format("{} was not opened for review: a comparison is running; try again when it is done",
                               display_path(request.paths.front().filename())));
            return;
        }
        open_review_alone(view, services, request.paths.front());
        return;
    }
}

}  // namespace vantorel
