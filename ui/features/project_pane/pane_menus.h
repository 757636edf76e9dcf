#pragma once
// The project pane's drop-down menus, built each time one opens from what
// was captured when its button was drawn: a version's menu, a document's
// menu, the project menu of the pane's header and of the folder browser's,
// and the header's add-document menu. Every item's task finds the project
// again when it runs and does nothing when the version or document has gone.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ui/window/compare_window/menu_model.h"

namespace vantorel {

struct WindowState;
struct Services;

struct VersionMenuInput {
    std::filesystem::path path;  // the version's file
    std::size_t document = 0;
    std::size_t version = 0;
    std::size_t versions = 0;  // the document's number of versions
    bool running = false;      // a comparison was running
    // For a draft from the other side: the newest earlier version of ours.
    std::optional<std::size_t> earlier_ours;

    bool operator==(const VersionMenuInput&) const = default;
};

struct DocumentMenuInput {
    std::size_t document = 0;
    std::size_t documents = 0;
    std::filesystem::path folder;

    bool operator==(const DocumentMenuInput&) const = default;
};

struct ProjectMenuInput {
    std::vector<std::filesystem::path> recent;    // newest first
    std::optional<std::filesystem::path> matter;  // the open project's folder; none in the browser's header
    // What other features add to the menu (Services::project_menu_entries), with the matter folder.
    std::vector<MenuEntryModel> added;
};

// What the version row's menu is given for version `version` of the open project.
VersionMenuInput version_menu_input(const WindowState& view, std::size_t document, std::size_t version);

// What the document row's menu is given.
DocumentMenuInput document_menu_input(const WindowState& view, std::size_t document);

// The project menu's input: with the matter folder in the pane's header
// while a project is open, without it in the folder browser's header.
ProjectMenuInput project_menu_input(const WindowState& view, const Services& services, bool in_browser);

std::vector<MenuEntryModel> version_menu(const VersionMenuInput& input);
std::vector<MenuEntryModel> document_menu(const DocumentMenuInput& input);
std::vector<MenuEntryModel> project_menu(const ProjectMenuInput& input);
// "New document…" and "Add a folder…".
std::vector<MenuEntryModel> add_document_menu();

// The menu of the page's drop-down `id` ("project-menu",
// "project-add-document", "project-document-menu" with the document's index,
// "project-version-menu" with the row's number, document × 10000 + version).
std::vector<MenuEntryModel> project_page_menu(const WindowState& view, const Services& services, const std::string& id,
                                              std::size_t number);

// A recent project's label: its file name without the last extension, the
// whole path when it has none.
std::string recent_project_label(const std::filesystem::path& path);

}  // namespace vantorel
