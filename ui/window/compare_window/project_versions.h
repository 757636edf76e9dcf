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

#include "ui/window/compare_job/pair_project.h"
#include "ui/window/compare_window/project_pane_state.h"

namespace vantorel {

struct WindowState;

// The version stored at that path in the open project (find_version_in_project); none without one.
std::optional<ProjectVersion> find_project_version(const WindowState& view, const std::filesystem::path& path);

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
