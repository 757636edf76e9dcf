/*
 * Lists one folder for the pane and keeps its subfolders and documents sorted. set_folder does the
 * reading, and the other functions decide whether a new listing is needed. File system errors are
 * taken as error codes, so they shorten or empty a listing instead of throwing. Sort key and
 * direction are read from the browser at each listing, so changing them takes effect only when the
 * entries are sorted again.
 */
#include "compare_window/folder_browser.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "base/file.h"
#include "prefs/path_equality.h"
#include "project/documents.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

bool names_regular_file(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

std::string entry_name(const fs::path& path) { return display_path(path.filename()); }

// An unreadable time becomes an empty value, which browser_entry_order places by its own rule.
std::optional<fs::file_time_type> modified_time(const fs::path& path) {
    std::error_code error;
    const fs::file_time_type time = fs::last_write_time(path, error);
    if (error) return std::nullopt;
    return time;
}

void sort_entries(std::vector<fs::path>& entries, BrowserSort sort, bool descending) {
    // Each entry's time and name once, not once per comparison.
    struct Keyed {
        BrowserEntry entry;
        fs::path path;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(entries.size());
    // Members in braces are initialised from left to right, so the name and time are read before
    // the path is moved away. Times are read only when sorting by Modified.
    for (fs::path& path : entries)
        keyed.push_back(
            {{entry_name(path), sort == BrowserSort::Modified ? modified_time(path) : std::nullopt}, std::move(path)});
    // Entries that compare equal keep the order in which the directory gave them.
    std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
        return browser_entry_order(a.entry, b.entry, sort, descending) < 0;
    });
    // The paths left in the vector have been moved from, so they are cleared before the sorted
    // ones go back in.
    entries.clear();
    for (Keyed& entry : keyed) entries.push_back(std::move(entry.path));
}

}  // namespace

std::weak_ordering browser_entry_order(const BrowserEntry& a, const BrowserEntry& b, BrowserSort sort,
                                       bool descending) {
    const std::weak_ordering by_name = natural_order(a.name, b.name);
    // Comparing 0 with an ordering flips it: less becomes greater, and equivalent stays as it is.
    if (sort == BrowserSort::Name) return descending ? 0 <=> by_name : by_name;
    if (a.modified && b.modified) {
        if (*a.modified == *b.modified) return by_name;
        const std::weak_ordering by_time = *a.modified <=> *b.modified;
        // With a from 10:00 and b from 11:00, ascending gives less and a comes first; descending
        // gives greater and b comes first.
        return descending ? 0 <=> by_time : by_time;
    }
    if (a.modified || b.modified) {
        // Ascending, the entry without a time comes first; descending, last.
        const std::weak_ordering untimed_first = a.modified ? std::weak_ordering::greater : std::weak_ordering::less;
        return descending ? 0 <=> untimed_first : untimed_first;
    }
    return by_name;
}

void set_folder(FolderBrowser& browser, const fs::path& folder) {
    // Set even if the folder cannot be read; the pane then stands on that folder with empty lists.
    browser.folder = folder;
    browser.subfolders.clear();
    browser.documents.clear();
    std::error_code error;
    // A failed open or increment sets the error and ends the loop, keeping the entries read so
    // far. The plain ++ would throw instead.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path& path = it->path();
        // Separate from the loop's error, so one entry whose type cannot be read is skipped and
        // the listing goes on.
        std::error_code kind_error;
        if (it->is_directory(kind_error)) {
            // Directories are settled in this branch: one named "old.docx" is listed as a
            // subfolder and never as a document.
            if (!entry_name(path).starts_with(".")) browser.subfolders.push_back(path);
        } else if (it->is_regular_file(kind_error) && is_document_file(entry_name(path))) {
            browser.documents.push_back(path);
        }
    }
    sort_entries(browser.subfolders, browser.sort, browser.descending);
    sort_entries(browser.documents, browser.sort, browser.descending);
}

void show_folder_of(FolderBrowser& browser, const fs::path& file) {
    if (!names_regular_file(file) || !file.has_parent_path()) return;
    const fs::path folder = file.parent_path();
    // Skips reading the same folder again, so this call does not pick up new files;
    // refresh_folder_after_write does that.
    if (browser.folder && same_path_text(*browser.folder, folder)) return;
    set_folder(browser, folder);
}

void refresh_folder_after_write(FolderBrowser& browser, const fs::path& written) {
    if (browser.folder && same_path_text(*browser.folder, written.parent_path()))
        set_folder(browser, fs::path(*browser.folder));
}

bool folder_has_parent(const FolderBrowser& browser) {
    if (!browser.folder) return false;
    const fs::path parent = browser.folder->parent_path();
    // The parent of a root such as "/" is the root itself, and a bare name such as "docs" has an
    // empty parent; both give false.
    return !parent.empty() && parent != *browser.folder;
}

}  // namespace vantorel
