#pragma once
// What the folder browser and the side panel show, as plain models built
// afresh from the window's state on every redraw: ids (the widgets'
// object names), texts, tooltips, icons and enabled states. The widgets in
// browser_panel.h only draw them.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ui/features/browser/entry_text.h"
#include "ui/window/compare_window/folder_browser.h"

namespace vantorel {

// What the side panel holds: the settings page across the whole body, the
// project pane or the folder browser beside the main column, or nothing.
enum class SidePanel { Settings, Project, Folder, None };

SidePanel side_panel(bool settings_open, bool project_open, bool hidden);

// The ids of the panel frame and its resize handle in the project and the
// folder state.
std::string side_panel_id(SidePanel panel);
std::string resize_handle_id(SidePanel panel);

struct BrowserButtonModel {
    std::string id;
    std::string icon;
    std::string tooltip;
    bool enabled = true;

    bool operator==(const BrowserButtonModel&) const = default;
};

struct SortButtonModel {
    std::string id;
    std::string label;
    BrowserKey key = BrowserKey::Name;
    std::optional<std::string> icon;  // the current key's arrow
    std::string tooltip;              // what a click will set

    bool operator==(const SortButtonModel&) const = default;
};

// The slot that holds a document row's path.
enum class RowSlot { None, Original, Revised };

struct BrowserRowModel {
    std::string id;  // "folder-{index}" or "document-{index}"
    bool folder = false;
    std::filesystem::path path;
    std::string name;
    std::string icon;                          // "icons/folder.svg" or "icons/file-text.svg"
    std::optional<std::string> modified_text;  // only while ordered by modified time
    RowSlot slot = RowSlot::None;
    std::optional<std::string> badge;  // "Original" or "Revised"
    bool chevron = false;              // folders
    std::string tooltip;
    bool active = true;  // document rows are inactive while a comparison runs

    bool operator==(const BrowserRowModel&) const = default;
};

struct BrowserPanelModel {
    std::string caption;
    std::vector<BrowserButtonModel> header;  // up, choose, refresh, project, close
    std::string folder_name;
    std::optional<std::string> folder_name_tooltip;
    std::string folder_path;
    std::optional<std::string> folder_path_tooltip;
    bool folder_shown = false;
    std::string sort_caption;               // "Sort by", with a folder
    std::vector<SortButtonModel> sort_row;  // empty without a folder
    std::optional<std::string> error;       // "The folder could not be read: {}"
    std::vector<BrowserRowModel> rows;      // the sub-folders, then the documents
    std::size_t row_count = 0;              // how many rows there are
    std::size_t folder_count = 0;           // of which sub-folders, the first
    // After the sub-folders when there are no documents (and the folder is
    // not being read).
    std::optional<std::string> empty_text;
    // Without a folder: the hint and the "browser-choose-empty" button's label.
    std::optional<std::string> hint;
    std::optional<std::string> choose_empty_label;

    bool operator==(const BrowserPanelModel&) const = default;
};

struct BrowserPanelInput {
    const FolderBrowser* browser = nullptr;
    std::optional<std::filesystem::path> original;
    std::optional<std::filesystem::path> revised;
    bool comparison_running = false;
    LocalDateTime today;
};

// The tooltip of a sort button: what a click on it sets.
std::string sort_button_tooltip(BrowserKey key, const BrowserSort& sort);

// The slot holding the path (compared as paths), the original first.
RowSlot slot_of_path(const std::optional<std::filesystem::path>& original,
                     const std::optional<std::filesystem::path>& revised, const std::filesystem::path& path);

BrowserPanelModel browser_panel_model(const BrowserPanelInput& input);

// The model without its rows, which a window draws only as far as they are
// in sight; and the index-th row, the sub-folders first.
BrowserPanelModel browser_panel_frame(const BrowserPanelInput& input);
BrowserRowModel browser_row_model(const BrowserPanelInput& input, std::size_t index);

}  // namespace vantorel
