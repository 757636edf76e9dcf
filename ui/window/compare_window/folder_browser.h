#pragma once
// The folder browser's state, one per window, and the operations that read
// a folder into it, order it and bring it up to date. A folder is read in
// full when the shown folder changes or is refreshed: off the UI thread
// when the window gives a reader, at once otherwise; drawing only uses what
// the last finished read found. The file system is not watched.

#include <compare>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

enum class BrowserKey : std::uint8_t { Name = 0, Modified = 1 };

// The order of both lists; every window starts with Name, ascending.
struct BrowserSort {
    BrowserKey key = BrowserKey::Name;
    bool descending = false;

    bool operator==(const BrowserSort&) const = default;
};

// One sub-folder or document of the shown folder.
struct BrowserEntry {
    std::string name;  // the file name, invalid UTF-8 replaced
    std::filesystem::path path;
    // The last-modified time (links followed); none when it cannot be read.
    std::optional<std::filesystem::file_time_type> modified;

    bool operator==(const BrowserEntry&) const = default;
};

// What the last read of the folder found: the sub-folders and the .docx and
// .pptx files in display order, or the text of the error that stopped it.
struct BrowserListing {
    std::vector<BrowserEntry> subfolders;
    std::vector<BrowserEntry> documents;
    std::optional<std::string> error;

    bool operator==(const BrowserListing&) const = default;
};

// The side panel's width: where it starts, and the range a drag keeps it in.
inline constexpr float kSidePanelDefaultWidth = 260.0F;
inline constexpr float kSidePanelMinimumWidth = 180.0F;
inline constexpr float kSidePanelMaximumWidth = 640.0F;

struct FolderBrowser {
    std::optional<std::filesystem::path> folder;
    BrowserListing listing;
    float width = kSidePanelDefaultWidth;  // the side panel's, in pixels
    // The width is one the user dragged to (kept in the settings): it gives
    // way to a narrow window later than the default does.
    bool width_set = false;
    BrowserSort sort;
    bool hidden = false;  // the side panel is hidden: the opposite of "folder-pane"
    // The window's reader: reads the folder off the UI thread, then hands
    // the listing, read in that order, to finish_folder_read with the
    // read's number. None: folders are read at once.
    std::function<void(std::filesystem::path folder, BrowserSort sort, std::uint64_t read)> read_folder;
    std::uint64_t read = 0;  // the number of the last read started
    bool reading = false;    // the last read has not finished yet
};

// A listed folder: it can be read, it is a directory and it is no symbolic
// link (a link to a folder is never walked into as a sub-folder).
bool is_real_folder(const std::filesystem::path& path);

// The order of two entries: by name in natural order, reversed when
// descending; by time, the earlier first (reversed when descending), equal
// times by name not reversed, an entry without a time first ascending and
// last descending, two without by name not reversed.
std::weak_ordering compare_browser_entries(const BrowserEntry& a, const BrowserEntry& b, const BrowserSort& sort);

// Both lists, each by itself, with a stable sort.
void sort_browser_listing(BrowserListing& listing, const BrowserSort& sort);

// Reads the folder: names beginning with "." or "~$" are skipped; real
// folders are sub-folders; regular files whose name ends in ".docx" or
// ".pptx" (any case, the dot not first) are documents; nothing else is
// listed. A folder that cannot be opened, or an entry that cannot be read,
// gives the error's text and no entries.
BrowserListing read_browser_folder(const std::filesystem::path& folder, const BrowserSort& sort);

// Reads the folder into the browser, which then shows it, also when the
// read failed. With a reader the listing comes later: another folder's
// rows go at once, the same folder's stay until the new ones come.
void set_browser_folder(FolderBrowser& browser, std::filesystem::path folder);

// A listing read off the UI thread, in the given order: taken (and sorted
// anew when the order changed meanwhile) when it is the last read started;
// false for one that a later read has replaced.
bool finish_folder_read(FolderBrowser& browser, std::uint64_t read, const BrowserSort& sorted_by,
                        BrowserListing listing);

// The shown folder read again; nothing without one.
void refresh_browser(FolderBrowser& browser);

// The shown folder's parent; none without a folder, at a root, and for a bare name.
std::optional<std::filesystem::path> browser_parent(const FolderBrowser& browser);

// Shows the parent of the shown folder; false (and nothing changed) when there is none.
bool browser_up(FolderBrowser& browser);

// Shows the folder of a document put into a slot; false when the path names
// no existing file, has no folder, or the browser already shows it
// (compared as paths).
bool show_folder_of(FolderBrowser& browser, const std::filesystem::path& file);

// Whether a file just written lies in the shown folder (compared as paths).
bool refresh_after_write(const FolderBrowser& browser, const std::filesystem::path& written);

// refresh_after_write, and the shown folder read again when it says so.
bool refresh_folder_after_write(FolderBrowser& browser, const std::filesystem::path& written);

// A click on a sort button: the current key flips the direction; another
// key becomes the key, ascending for Name and descending for Modified. The
// lists are sorted again; the folder is not read again, unless the browser
// has a reader: then the reader reads it in the new order, the rows kept
// until it is done.
void set_browser_sort(FolderBrowser& browser, BrowserKey key);

// A drag of the resize handle to the pointer's distance from the panel's
// left edge, kept within 180 to 640 pixels, which sets the width; and its
// double-click, which gives back the default.
void resize_side_panel(FolderBrowser& browser, float pointer_x);
void reset_side_panel_width(FolderBrowser& browser);

}  // namespace vantorel
