#pragma once
// The project pane's share of the window's logic: opening a project (given
// by its file, found from a document, chosen in a dialog or created for a
// matter folder), reading it again, and what follows an applied comparison.
// Which slot documents are versions of the open project the window itself
// knows (compare_window/project_versions.h).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "records/project/documents.h"
#include "ui/window/compare_window/project_pane_state.h"

namespace vantorel {

struct WindowState;
struct Services;

// The pane with no project open, its inputs empty with their placeholders.
ProjectPaneState create_project_inputs();

// The open project's party in its input (empty without a project), written
// under the syncing flag.
void sync_our_party_input(ProjectPaneState& pane);

// Reads the project file (or the one project file of a matter folder),
// picks up files saved into its documents' folders, and shows it in the
// pane; it becomes the open project of the settings. A failure is an error
// notification and leaves the open project as it was. A project just
// created is announced as created, not as opened.
void open_project_in_pane(WindowState& view, const Services& services, const std::filesystem::path& path,
                          bool created = false);

// The project header's refresh button: the open project's file read again
// and its folders checked, keeping what the pane has selected; a failure is
// an error notification and leaves the open project as it was.
void reload_project(WindowState& view, const Services& services);

// "{n} new version(s) found in {documents}" and "{n} renamed version(s)
// found again", joined by "; "; none when nothing was added or renamed.
std::optional<std::string> rescan_summary(const Project& project, const FolderChanges& changes);

// The window actions NewProject and OpenProject: the folder dialog for the
// matter folder, the file dialog for a project file.
void new_project(WindowState& view, const Services& services);
void open_project_dialog(WindowState& view, const Services& services);

// What the two dialogs do with their answer: a matter folder opens its
// first project file, or gets a new project; a chosen file opens when it is
// a project file.
void open_or_create_project(WindowState& view, const Services& services, const std::filesystem::path& folder);
void open_chosen_project(WindowState& view, const Services& services, const std::filesystem::path& file);

// After a comparison has been applied: its changes made without tracking
// checked when it is their draft against our last version, and an issue's
// link that waited for it shown (Services::comparison_applied).
void follow_applied_comparison(WindowState& view, const Services& services);

// The dropped paths that name existing folders, in order: their attributes
// can be read, and they are folders, not symbolic links. The documents
// area adds these to the open project and ignores the rest.
std::vector<std::filesystem::path> dropped_folders(const std::vector<std::filesystem::path>& paths);

}  // namespace vantorel
