/*
 * Finds the open project's version behind a path and words the caption a slot shows for it. With
 * no project open, the lookup and the slot caption give none and the sent-base test gives false.
 * The slot caption depends on the lookup succeeding first: only then is the project known to be
 * there to read.
 */
#include "ui/window/compare_window/project_versions.h"

#include <fmt/format.h>

#include "records/project/documents.h"
#include "ui/window/compare_window/window_state.h"

namespace vantorel {

namespace fs = std::filesystem;

std::optional<ProjectVersion> find_project_version(const WindowState& view, const fs::path& path) {
    const std::optional<Project>& project = view.project_pane.project;
    return project ? find_version_in_project(*project, path) : std::nullopt;
}

bool is_last_sent_base(const WindowState& view, const fs::path& original, const fs::path& revised) {
    const std::optional<Project>& project = view.project_pane.project;
    return project && is_last_sent_base_in(*project, original, revised);
}

// Indexes count from 0 and captions from 1: version 0 without a label in "Lease" reads "v1
// (Lease)". Neither index is checked, so the version must belong to this project.
std::string version_caption_text(const Project& project, ProjectVersion version) {
    const Document& document = project.documents[version.document];
    const std::string& label = document.versions[version.version].label;
    if (label.empty()) return fmt::format("v{} ({})", version.version + 1, document.name);
    return fmt::format("v{} {} ({})", version.version + 1, label, document.name);
}

std::optional<std::string> version_slot_caption(const WindowState& view, const fs::path& path) {
    const std::optional<ProjectVersion> version = find_project_version(view, path);
    if (!version) return std::nullopt;
    return version_caption_text(*view.project_pane.project, *version);
}

}  // namespace vantorel
