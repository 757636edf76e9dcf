/*
 * Turns the browser's state into display models without keeping any state of its own.
 * browser_panel_frame builds everything but the rows and sets row_count; browser_row_model builds
 * a single row for an index below that count. browser_panel_model joins the two for callers that
 * want the whole list. The helpers for slots, tooltips and ids are plain functions of their
 * arguments.
 */
#include "ui/features/browser/browser_model.h"

#include <fmt/format.h>

#include "support/base/file.h"
#include "support/base/paths.h"

namespace vantorel {

namespace fs = std::filesystem;

// Settings win even over a hidden panel, and hiding wins over an open project. The folder browser
// is what remains when none of the three holds.
SidePanel side_panel(bool settings_open, bool project_open, bool hidden) {
    if (settings_open) return SidePanel::Settings;
    if (hidden) return SidePanel::None;
    return project_open ? SidePanel::Project : SidePanel::Folder;
}

// Every state other than Project gets the browser's id, Settings and None included.
std::string side_panel_id(SidePanel panel) { return panel == SidePanel::Project ? "project-pane" : "browser"; }

std::string resize_handle_id(SidePanel panel) {
    return panel == SidePanel::Project ? "project-resize" : "browser-resize";
}

// Names the order a click would set, not the present one. With the list sorted by name ascending,
// the name button says "Z to A" and the date button "newest first"; once sorted by date
// descending, the date button says "oldest first".
std::string sort_button_tooltip(BrowserKey key, const BrowserSort& sort) {
    const bool name = key == BrowserKey::Name;
    // The current key offers the other direction; the other key its first one.
    const bool ascending_next = sort.key == key ? sort.descending : name;
    const char* order =
        name ? (ascending_next ? "A to Z" : "Z to A") : (ascending_next ? "oldest first" : "newest first");
    return fmt::format("Sort by {}, {}", name ? "name" : "date modified", order);
}

RowSlot slot_of_path(const std::optional<fs::path>& original, const std::optional<fs::path>& revised,
                     const fs::path& path) {
    // With the same file in both slots the row counts as Original and never shows the Revised
    // badge.
    if (original && same_path_text(*original, path)) return RowSlot::Original;
    if (revised && same_path_text(*revised, path)) return RowSlot::Revised;
    return RowSlot::None;
}

namespace {

BrowserRowModel row_model(const BrowserPanelInput& input, const BrowserEntry& entry, bool folder, std::size_t index) {
    const FolderBrowser& browser = *input.browser;
    BrowserRowModel row;
    // Folders and documents are numbered separately, each from 0, so the prefix is what keeps the
    // ids apart.
    row.id = fmt::format("{}-{}", folder ? "folder" : "document", index);
    row.folder = folder;
    row.path = entry.path;
    row.name = entry.name;
    row.icon = folder ? "icons/folder.svg" : "icons/file-text.svg";
    std::optional<LocalDateTime> modified;
    // The local time is worked out whatever the sort key, because the tooltip takes it too; an
    // entry without a time leaves it empty.
    if (entry.modified) modified = local_date_time(*entry.modified);
    if (modified && browser.sort.key == BrowserKey::Modified)
        row.modified_text = browser_modified_text(*modified, input.today);
    // Folder rows keep the defaults, no slot and active, so they stay active while a comparison
    // runs.
    if (!folder) {
        row.slot = slot_of_path(input.original, input.revised, entry.path);
        if (row.slot == RowSlot::Original) row.badge = "Original";
        if (row.slot == RowSlot::Revised) row.badge = "Revised";
        row.active = !input.comparison_running;
    }
    row.chevron = folder;
    // The badge is inserted right after the name, which relies on the tooltip beginning with
    // entry.name unchanged: for "a.docx" the insertion point is 6, giving "a.docx (Original)" and
    // then the rest. A tooltip shorter than the name would make insert throw.
    row.tooltip = browser_entry_tooltip(entry.name, modified, !folder);
    // A narrow panel shows the badge by its first letter: the tooltip names it.
    if (row.badge) row.tooltip.insert(entry.name.size(), fmt::format(" ({})", *row.badge));
    return row;
}

// The shown folder's last component, or the whole path at a root.
std::string folder_name(const fs::path& folder) {
    // For "/srv/docs/" filename() is empty and the parent path "/srv/docs" supplies "docs". For
    // "/" both are empty, so the whole path is shown.
    fs::path name = folder.filename();
    if (name.empty()) name = folder.parent_path().filename();  // a trailing separator
    return name.empty() ? display_path(folder) : display_path(name);
}

}  // namespace

BrowserPanelModel browser_panel_model(const BrowserPanelInput& input) {
    BrowserPanelModel model = browser_panel_frame(input);
    // row_count is 0 when no folder is shown or the listing has an error, so the loop then adds
    // nothing.
    model.rows.reserve(model.row_count);
    for (std::size_t i = 0; i < model.row_count; ++i) model.rows.push_back(browser_row_model(input, i));
    return model;
}

BrowserRowModel browser_row_model(const BrowserPanelInput& input, std::size_t index) {
    const BrowserListing& listing = input.browser->listing;
    // The index runs over both lists as one. With 3 sub-folders, index 2 is the last of them and
    // index 4 is documents[1], with the id "document-1". An index past the end makes at() throw.
    const std::size_t folders = listing.subfolders.size();
    if (index < folders) return row_model(input, listing.subfolders[index], true, index);
    return row_model(input, listing.documents.at(index - folders), false, index - folders);
}

BrowserPanelModel browser_panel_frame(const BrowserPanelInput& input) {
    const FolderBrowser& browser = *input.browser;
    BrowserPanelModel model;
    model.caption = "Folder";
    const bool shown = browser.folder.has_value();
    model.folder_shown = shown;
    // Built before the early returns below, so the buttons are there without a folder and after a
    // read error too. Only Up and Refresh can be disabled.
    model.header = {
        {"browser-up", "icons/arrow-up.svg", "Up one folder", browser_parent(browser).has_value()},
        {"browser-choose", "icons/folder-open.svg", "Choose a folder\u2026", true},
        {"browser-refresh", "icons/refresh-cw.svg", "Read the folder again", shown},
        {"browser-project", "icons/briefcase.svg",
         "Projects: keep a matter's documents and every version of each together", true},
        {"browser-close", "icons/panel-left-close.svg", "Hide the folder pane (Ctrl+B)", true},
    };
    if (!shown) {
        model.folder_name = "No folder";
        model.hint = "Pick a document, or a folder, and its .docx and .pptx files are listed here.";
        model.choose_empty_label = "Choose folder\u2026";
        return model;
    }
    model.folder_name = folder_name(*browser.folder);
    model.folder_name_tooltip = model.folder_name;
    model.folder_path = display_path(*browser.folder);
    model.folder_path_tooltip = model.folder_path;
    model.sort_caption = "Sort by";
    for (const auto& [id, label, key] : {std::tuple{"browser-sort-name", "Name", BrowserKey::Name},
                                         std::tuple{"browser-sort-modified", "Modified", BrowserKey::Modified}}) {
        // The icon starts empty and is filled for the current key alone. It shows the direction in
        // force, whereas the tooltip names the one a click brings.
        SortButtonModel button{id, label, key, std::nullopt, sort_button_tooltip(key, browser.sort)};
        if (browser.sort.key == key)
            button.icon = browser.sort.descending ? "icons/arrow-down.svg" : "icons/arrow-up.svg";
        model.sort_row.push_back(std::move(button));
    }
    // Returns before the counts are set: the folder's name, path and sort buttons stay, but no
    // rows are announced, whatever the listing holds.
    if (browser.listing.error) {
        model.error = fmt::format("The folder could not be read: {}", *browser.listing.error);
        return model;
    }
    model.folder_count = browser.listing.subfolders.size();
    // The empty text depends on documents alone, so a folder with 2 sub-folders and no documents
    // has a row_count of 2 and the text as well. While the folder is still being read the text is
    // held back, as documents may yet appear.
    model.row_count = model.folder_count + browser.listing.documents.size();
    if (browser.listing.documents.empty() && !browser.reading)
        model.empty_text = "No .docx or .pptx files in this folder.";
    return model;
}

}  // namespace vantorel
