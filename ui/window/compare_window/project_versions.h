#pragma once
// The open project as the window sees it: whether a path is one of its
// versions, the caption a slot shows for one, the project that holds a
// dropped document, and whether a pair is a draft from the other side
// against the last version we sent (which the compare run and the check for
// changes made without tracking go by).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ui/window/compare_window/project_pane_state.h"

namespace vantorel {

struct WindowState;

// The version stored at that path: the path's folder is a document's folder
// (equal by components, letter case counting) and its file name, exactly,
// one of that document's version files.
std::optional<ProjectVersion> find_version_in_project(const Project& project, const std::filesystem::path& path);

// The same in the open project; none without one.
std::optional<ProjectVersion> find_project_version(const WindowState& view, const std::filesystem::path& path);

// The project a document belongs to: looking upwards from the document's
// folder to the root, the first project (in each folder's sorted listing)
// that has a document in that very folder, whether or not the file is one
// of its versions; else the first project met in the document's own folder,
// its parent or its grandparent; else none. Only believed project files
// are read (load_found_project; one past the size limit adds a line to
// `warnings`). It reads files: the window calls it off the UI thread.
std::optional<Project> project_for_path(const std::filesystem::path& document,
                                        std::vector<std::string>* warnings = nullptr);

// Both paths are versions of one document of the open project, the revised
// one came from the other side and the original is the newest version from
// our party before it.
bool is_last_sent_base(const WindowState& view, const std::filesystem::path& original,
                       const std::filesystem::path& revised);

// "v{number} {label} ({document})", or "v{number} ({document})" for a blank label.
std::string version_caption_text(const Project& project, ProjectVersion version);

// The caption of a slot's document when it is a version of the open project.
std::optional<std::string> version_slot_caption(const WindowState& view, const std::filesystem::path& path);

}  // namespace vantorel
