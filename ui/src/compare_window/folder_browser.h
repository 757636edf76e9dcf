#pragma once
// The folder pane's record and its listing: the listed folder, its
// subfolders and documents in the pane's sort order, the pane's width and
// whether it is hidden.

#include <compare>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

enum class BrowserSort { Name, Modified };

// A folder pane entry as it is sorted: its name as shown, and its
// modification time when that could be read.
struct BrowserEntry {
    std::string name;
    std::optional<std::filesystem::file_time_type> modified;

    bool operator==(const BrowserEntry&) const = default;
};

// The order of two entries under the pane's sort key and direction. By
// name: natural name order, reversed when descending. By time: timed
// entries by time, reversed when descending; an entry without a time
// before the timed ones ascending and after them descending; equal or no
// times fall back to natural name order, never reversed.
std::weak_ordering browser_entry_order(const BrowserEntry& a, const BrowserEntry& b, BrowserSort sort, bool descending);

struct FolderBrowser {
    std::optional<std::filesystem::path> folder;
    std::vector<std::filesystem::path> subfolders;
    std::vector<std::filesystem::path> documents;
    float width = 260.0F;
    BrowserSort sort = BrowserSort::Name;
    bool descending = false;
    bool hidden = false;
};

// The listed folder has a parent to go up to (a root or a bare name has none).
bool folder_has_parent(const FolderBrowser& browser);

// Lists the folder's subfolders and its .docx and .pptx files (any case;
// not names beginning with "." or the "~$" lock files), each in the pane's
// sort order.
void set_folder(FolderBrowser& browser, const std::filesystem::path& folder);

// The folder pane lists the file's folder, unless it already does (paths
// equal by components) or the path names no existing file or has no folder.
void show_folder_of(FolderBrowser& browser, const std::filesystem::path& file);

// After a file was written: the folder pane lists its folder again when it
// shows that folder, so that the new file appears.
void refresh_folder_after_write(FolderBrowser& browser, const std::filesystem::path& written);

}  // namespace vantorel
