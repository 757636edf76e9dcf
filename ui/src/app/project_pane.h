#pragma once
// The project pane's share of the window's logic: opening a project (given
// by its file, found from a document, chosen in a dialog or created for a
// matter folder), and recognising the documents in the slots as versions of
// the open project: their captions and whether a pair is a draft from the
// other side against the last version we sent.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/app_view.h"
#include "project/documents.h"

namespace vantorel {

// The pane with no project open, its inputs empty with their placeholders.
ProjectPaneState create_project_inputs();

// The open project's party in its input (empty without a project), written
// under the syncing flag.
void sync_our_party_input(ProjectPaneState& pane);

// Reads the project file (or the one project file of a matter folder),
// picks up files saved into its documents' folders, and shows it in the
// pane; it becomes the open project of the settings. A failure is an error
// notification and leaves the open project as it was.
void open_project_in_pane(AppView& view, const Services& services, const std::filesystem::path& path);

// The project header's refresh button: the open project's file read again
// and its folders checked, keeping what the pane has selected; a failure is
// an error notification and leaves the open project as it was.
void reload_project(AppView& view, const Services& services);

// "{n} new version(s) found in {documents}" and "{n} renamed version(s)
// found again", joined by "; "; none when nothing was added or renamed.
std::optional<std::string> rescan_summary(const Project& project, const FolderChanges& changes);

// The window actions NewProject and OpenProject: the folder dialog for the
// matter folder, the file dialog for a project file.
void new_project(AppView& view, const Services& services);
void open_project_dialog(AppView& view, const Services& services);

// What the two dialogs do with their answer: a matter folder opens its
// first project file, or gets a new project; a chosen file opens when it is
// a project file.
void open_or_create_project(AppView& view, const Services& services, const std::filesystem::path& folder);
void open_chosen_project(AppView& view, const Services& services, const std::filesystem::path& file);

// The dropped paths that name existing folders, in order: their attributes
// can be read, and they are folders, not symbolic links. The documents
// area adds these to the open project and ignores the rest.
std::vector<std::filesystem::path> dropped_folders(const std::vector<std::filesystem::path>& paths);

// The version stored at that path: the path's folder is a document's folder
// (equal by components, letter case counting) and its file name, exactly,
// one of that document's version files.
std::optional<ProjectVersion> find_version_in_project(const Project& project, const std::filesystem::path& path);

// The same in the open project; none without one.
std::optional<ProjectVersion> find_project_version(const AppView& view, const std::filesystem::path& path);

// A project file in the document's folder or in one of the folders above it
// that holds the document among its versions.
std::optional<Project> find_project_containing(const std::filesystem::path& document);

// Both paths are versions of one document of the open project, the revised
// one came from the other side and the original is the newest version from
// our party before it.
bool is_last_sent_base(const AppView& view, const std::filesystem::path& original,
                       const std::filesystem::path& revised);

// "v{number} {label} ({document})", or "v{number} ({document})" for a blank label.
std::string version_caption_text(const Project& project, ProjectVersion version);

// The caption of a slot's document when it is a version of the open project.
std::optional<std::string> version_slot_caption(const AppView& view, const std::filesystem::path& path);

}  // namespace vantorel
