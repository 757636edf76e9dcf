/*
 * Builds the project pane's menus as lists of entries. For versions, documents and the project
 * this takes two steps: an input function gathers what the menu depends on from the view, and a
 * menu function turns that into entries without seeing the view. project_page_menu joins the two
 * for a page element's id and number. The entries' actions run later, on the view passed to them
 * then, so they capture indexes and paths by value, and the functions they call check those
 * indexes again.
 */
#include "ui/features/project_pane/pane_menus.h"

#include <fmt/format.h>

#include <utility>

#include "records/project/documents.h"
#include "records/project/versions.h"
#include "support/base/file.h"
#include "ui/features/project_pane/pane_edits.h"
#include "ui/features/project_pane/project_pane.h"
#include "ui/kit/prefs/prefs.h"
#include "ui/window/compare_window/services.h"
#include "ui/window/compare_window/slots.h"
#include "ui/window/compare_window/untracked_check.h"
#include "ui/window/compare_window/version_details.h"
#include "ui/window/compare_window/window_state.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// Only the extension "docx" in any letter case: the text after the last
// ".", none for a name whose only "." comes first.
bool docx_extension(const fs::path& path) {
    // "Draft.DOCX" passes. ".docx" fails as its only dot comes first, "draft.docx.pdf" because the
    // last dot counts, and "draft." because nothing follows it.
    const std::string name = path.filename().string();
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    std::string extension = name.substr(dot + 1);
    // Folds the letters A to Z by hand, which keeps the result independent of the locale.
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return extension == "docx";
}

// Two versions of one document of the project open when the item is chosen.
void compare_versions(WindowState& view, const Services& services, std::size_t document, std::size_t original,
                      std::size_t revised) {
    // The indexes date from when the menu was built. If the project has since closed or lost one
    // of the versions, the item does nothing rather than index past the end.
    const std::optional<Project>& project = view.project_pane.project;
    if (!project || document >= project->documents.size()) return;
    const std::size_t count = project->documents[document].versions.size();
    if (original >= count || revised >= count) return;
    set_slot_paths(view, services, version_path(*project, document, original),
                   version_path(*project, document, revised));
}

// An entry without an icon: the empty second argument stands where the other entries name one.
MenuEntryModel plain(std::string label, bool enabled, ViewTask action) {
    return menu_item_entry(std::move(label), {}, enabled, std::move(action));
}

}  // namespace

VersionMenuInput version_menu_input(const WindowState& view, std::size_t document, std::size_t version) {
    VersionMenuInput input;
    input.document = document;
    input.version = version;
    input.running = view.comparison.running();
    const std::optional<Project>& project = view.project_pane.project;
    // An early return leaves the path empty and the version count at zero, so version_menu still
    // works and disables the items that need a document's path or a later version.
    if (!project || document >= project->documents.size()) return input;
    input.versions = project->documents[document].versions.size();
    if (version >= input.versions) return input;
    input.path = version_path(*project, document, version);
    // Left unset for a version that is not from the other side, which leaves out both entries that
    // refer to the last one we sent.
    if (is_from_other_side(*project, document, version))
        input.earlier_ours = last_sent_before(*project, document, version);
    return input;
}

DocumentMenuInput document_menu_input(const WindowState& view, std::size_t document) {
    DocumentMenuInput input;
    input.document = document;
    const std::optional<Project>& project = view.project_pane.project;
    if (!project) return input;
    input.documents = project->documents.size();
    // The folder is looked up only for an index in range; otherwise it stays empty while the count
    // of documents is still given.
    if (document < input.documents) input.folder = document_folder_path(*project, document);
    return input;
}

ProjectMenuInput project_menu_input(const WindowState& view, const Services& services, bool in_browser) {
    ProjectMenuInput input;
    input.recent = (services.prefs ? services.prefs() : default_prefs()).recent_projects;
    const std::optional<Project>& project = view.project_pane.project;
    // In the browser the matter stays unset even with a project open, and project_menu then ends
    // after the recent projects. The service's added entries are gathered only along with it.
    if (project && !in_browser) {
        input.matter = project_folder(*project);
        if (services.project_menu_entries) services.project_menu_entries(view, input.added);
    }
    return input;
}

std::vector<MenuEntryModel> version_menu(const VersionMenuInput& input) {
    const std::size_t d = input.document;
    const std::size_t v = input.version;
    // A copy, as the actions below capture it and may run when the input no longer exists.
    const fs::path path = input.path;
    std::vector<MenuEntryModel> menu;
    menu.push_back(menu_item_entry("Review on its own", "icons/message-square.svg",
                                   !input.running && docx_extension(path),
                                   [path](WindowState& view, const Services& s) { open_review_alone(view, s, path); }));
    menu.push_back(menu_item_entry("Compare with previous", "icons/git-compare-arrows.svg", v > 0 && !input.running,
                                   [d, v](WindowState& view, const Services& s) {
                                       // Checked again although the entry is disabled for the
                                       // first version: the indexes are unsigned, and 0 - 1 would
                                       // wrap round to a huge one.
                                       if (v > 0) compare_versions(view, s, d, v - 1, v);
                                   }));
    // The index is shown one higher, so 1 reads "v2". The entry is disabled when that version
    // directly precedes this one, as "Compare with previous" already does the same. For v = 3, an
    // earlier version of 2 disables it, while 1 compares v2 with v4.
    if (const std::optional<std::size_t> ours = input.earlier_ours)
        menu.push_back(menu_item_entry(
            fmt::format("Compare with v{}, the last we sent", *ours + 1), "icons/git-compare-arrows.svg",
            !input.running && *ours + 1 != v,
            [d, v, e = *ours](WindowState& view, const Services& s) { compare_versions(view, s, d, e, v); }));
    if (input.earlier_ours)
        menu.push_back(plain("Check for untracked changes", !input.running,
                             [d, v](WindowState& view, const Services& s) { check_untracked(view, s, d, v); }));
    menu.push_back(plain("Use as original", !input.running,
                         [path](WindowState& view, const Services& s) { put_document_in_slot(view, s, path, true); }));
    // Needs no edit of its own: selecting the version is what opens its details. It stays enabled
    // during a comparison.
    menu.push_back(
        plain("Edit details", true, [d, v](WindowState& view, const Services& s) { select_version(view, s, d, v); }));
    menu.push_back(
        menu_item_entry("Show in folder", "icons/folder-open.svg", true, [path](WindowState&, const Services& s) {
            if (s.show_in_folder) s.show_in_folder(path);
        }));
    menu.push_back(menu_separator_entry());
    menu.push_back(plain("Move earlier", v > 0,
                         [d, v](WindowState& view, const Services& s) { move_version(view, s, d, v, -1); }));
    // Written as v + 1 on the left because the count may be zero, and subtracting one from an
    // unsigned zero would wrap and enable the item.
    menu.push_back(plain("Move later", v + 1 < input.versions,
                         [d, v](WindowState& view, const Services& s) { move_version(view, s, d, v, 1); }));
    menu.push_back(menu_separator_entry());
    menu.push_back(menu_item_entry("Remove from project", "icons/trash.svg", true,
                                   [d, v](WindowState& view, const Services& s) { remove_version(view, s, d, v); }));
    return menu;
}

std::vector<MenuEntryModel> document_menu(const DocumentMenuInput& input) {
    const std::size_t d = input.document;
    // Copied for the action that shows it, which may outlive the input.
    const fs::path folder = input.folder;
    std::vector<MenuEntryModel> menu;
    menu.push_back(menu_item_entry("Add version\u2026", "icons/file-plus.svg", true,
                                   [d](WindowState& view, const Services& s) { add_version_dialog(view, s, d); }));
    menu.push_back(
        menu_item_entry("Show in folder", "icons/folder-open.svg", true, [folder](WindowState&, const Services& s) {
            if (s.show_in_folder) s.show_in_folder(folder);
        }));
    menu.push_back(menu_separator_entry());
    // The first document cannot move up and the last cannot move down. With three documents, index
    // 2 fails 2 + 1 < 3 and has "Move down" disabled.
    menu.push_back(
        plain("Move up", d > 0, [d](WindowState& view, const Services& s) { move_document(view, s, d, -1); }));
    menu.push_back(plain("Move down", d + 1 < input.documents,
                         [d](WindowState& view, const Services& s) { move_document(view, s, d, 1); }));
    menu.push_back(menu_separator_entry());
    menu.push_back(menu_item_entry("Remove from project", "icons/trash.svg", true,
                                   [d](WindowState& view, const Services& s) { remove_document(view, s, d); }));
    return menu;
}

std::vector<MenuEntryModel> project_menu(const ProjectMenuInput& input) {
    std::vector<MenuEntryModel> menu;
    menu.push_back(menu_item_entry("New project\u2026", "icons/folder-plus.svg", true,
                                   [](WindowState& view, const Services& s) { new_project(view, s); }));
    menu.push_back(menu_item_entry("Open project\u2026", "icons/folder-open.svg", true,
                                   [](WindowState& view, const Services& s) { open_project_dialog(view, s); }));
    if (!input.recent.empty()) menu.push_back(menu_separator_entry());
    // The capture copies each path, although the loop variable is a reference, so the action does
    // not depend on the input's list staying alive.
    for (const fs::path& recent : input.recent)
        menu.push_back(plain(recent_project_label(recent), true, [recent](WindowState& view, const Services& s) {
            open_project_in_pane(view, s, recent);
        }));
    // Without a matter folder the menu ends here, before the entries that make sense only for an
    // open project.
    if (!input.matter) return menu;
    const fs::path matter = *input.matter;
    menu.push_back(menu_separator_entry());
    // The added entries stand between the separator and the matter folder's own items, in the
    // order the service gave them.
    menu.insert(menu.end(), input.added.begin(), input.added.end());
    menu.push_back(
        menu_item_entry("Show matter folder", "icons/folder-open.svg", true, [matter](WindowState&, const Services& s) {
            if (s.show_in_folder) s.show_in_folder(matter);
        }));
    menu.push_back(plain("Close project", true, [](WindowState& view, const Services& s) { close_project(view, s); }));
    return menu;
}

// Needs no input, as neither entry depends on the view. With no project open, the functions behind
// them add nothing.
std::vector<MenuEntryModel> add_document_menu() {
    std::vector<MenuEntryModel> menu;
    menu.push_back(menu_item_entry("New document\u2026", "icons/folder-plus.svg", true,
                                   [](WindowState& view, const Services& s) { start_adding_document(view, s); }));
    menu.push_back(menu_item_entry("Add a folder\u2026", "icons/folder-open.svg", true,
                                   [](WindowState& view, const Services& s) { add_document_folder_dialog(view, s); }));
    return menu;
}

std::vector<MenuEntryModel> project_page_menu(const WindowState& view, const Services& services, const std::string& id,
                                              std::size_t number) {
    if (id == "project-menu") return project_menu(project_menu_input(view, services, false));
    if (id == "project-add-document") return add_document_menu();
    if (id == "project-document-menu") return document_menu(document_menu_input(view, number));
    // The number packs both indexes, the document's times 10000 plus the version's: 20003 is
    // document 2, version 3. Whatever builds the number must use the same factor, and a version
    // index has to stay below 10000.
    if (id == "project-version-menu") return version_menu(version_menu_input(view, number / 10000, number % 10000));
    // An unknown id gives an empty menu rather than an error.
    return {};
}

// Falls back to the whole path, as it is displayed, when path_stem yields no name.
std::string recent_project_label(const fs::path& path) { return path_stem(path).value_or(display_path(path)); }

}  // namespace vantorel
