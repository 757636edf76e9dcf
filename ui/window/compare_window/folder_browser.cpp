/*
 * Reads a folder into the browser's listing and keeps that listing in order. Every change of
 * folder, refresh or step to the parent goes through set_browser_folder, which numbers the read
 * and either does it at once or passes it to the window's reader. A reader's listing comes back
 * through finish_folder_read, which takes it only if its number is still the latest. Sub-folders
 * and documents are sorted separately, by name or time, with the natural name order settling ties
 * of time.
 */
#include "ui/window/compare_window/folder_browser.h"

#include <algorithm>
#include <numeric>
#include <system_error>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "support/base/file.h"
#include "support/base/paths.h"
#include "support/base/text_rules.h"
#include "ui/window/compare_window/natural_order.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// The error_code overload keeps an unreadable time from throwing, so the entry is still listed,
// only without a time.
std::optional<fs::file_time_type> modified_time(const fs::path& path) {
    std::error_code error;
    const fs::file_time_type time = fs::last_write_time(path, error);
    if (error) return std::nullopt;
    return time;
}

// ".docx" or ".pptx" in any case, after a dot that is not the first character.
bool document_name(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    const std::string_view extension = name.substr(dot + 1);
    return extension.size() == 4 &&
           (equal_ignoring_ascii_case(extension, "docx") || equal_ignoring_ascii_case(extension, "pptx"));
}

}  // namespace

bool is_real_folder(const fs::path& path) {
    std::error_code error;
    // symlink_status looks at the entry itself, where fs::status would follow a link and report
    // the folder it points to.
    const fs::file_status own = fs::symlink_status(path, error);
    if (error || fs::is_symlink(own)) return false;
    return fs::is_directory(own);
}

namespace {

// compare_browser_entries with the names' order asked for only when the
// times leave it to them.
template <class ByName>
std::weak_ordering entry_order(const BrowserEntry& a, const BrowserEntry& b, const BrowserSort& sort,
                               const ByName& by_name) {
    // Comparing 0 with an ordering swaps less and greater, which is how each descending case here
    // is made.
    if (sort.key == BrowserKey::Name) return sort.descending ? 0 <=> by_name() : by_name();
    if (a.modified && b.modified) {
        // Equal times are settled before the direction is applied, so names within one time run
        // upwards in both directions.
        if (*a.modified == *b.modified) return by_name();
        const std::weak_ordering by_time = *a.modified <=> *b.modified;
        return sort.descending ? 0 <=> by_time : by_time;
    }
    if (a.modified || b.modified) {
        // Ascending, the entry without a time comes first; descending, last.
        const std::weak_ordering untimed_first = a.modified ? std::weak_ordering::greater : std::weak_ordering::less;
        return sort.descending ? 0 <=> untimed_first : untimed_first;
    }
    return by_name();
}

// A stable sort that makes each name's key once: linear work before the
// n log n comparisons, none of which allocates.
void sort_entries(std::vector<BrowserEntry>& entries, const BrowserSort& sort) {
    // The keys are made even for a sort by time, since equal or missing times fall back to names.
    std::vector<NaturalKey> keys;
    keys.reserve(entries.size());
    for (const BrowserEntry& entry : entries) keys.push_back(natural_key(entry.name));
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Positions are sorted instead of entries, so keys[i] goes on belonging to entries[i]
    // throughout. The entries are moved only afterwards, each once.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return entry_order(entries[a], entries[b], sort, [&] { return natural_key_order(keys[a], keys[b]); }) < 0;
    });
    std::vector<BrowserEntry> sorted;
    sorted.reserve(entries.size());
    for (const std::size_t i : order) sorted.push_back(std::move(entries[i]));
    entries = std::move(sorted);
}

}  // namespace

// Makes the name keys anew for each call that needs them, which suits a single comparison. The
// rules are the same entry_order that sorts the lists, so the two cannot disagree.
std::weak_ordering compare_browser_entries(const BrowserEntry& a, const BrowserEntry& b, const BrowserSort& sort) {
    return entry_order(a, b, sort, [&] { return natural_name_order(a.name, b.name); });
}

void sort_browser_listing(BrowserListing& listing, const BrowserSort& sort) {
    sort_entries(listing.subfolders, sort);
    sort_entries(listing.documents, sort);
}

BrowserListing read_browser_folder(const fs::path& folder, const BrowserSort& sort) {
    BrowserListing listing;
    // Builds a fresh listing, so entries gathered before the failure are dropped and only the
    // error text is returned.
    const auto failed = [](const std::error_code& error) {
        BrowserListing out;
        // The system's message with its code, as the platform shows file errors.
        out.error = fmt::format("{} (os error {})", error.message(), error.value());
        return out;
    };
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) return failed(error);
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        if (error) return failed(error);
        const fs::path& path = it->path();
        std::string name = display_path(path.filename());
        // Tested on the name alone, before the file system is asked for times or types. "~$"
        // begins the owner files that Office keeps beside an open document.
        if (name.starts_with(".") || name.starts_with("~$")) continue;
        BrowserEntry entry{std::move(name), path, modified_time(path)};
        if (is_real_folder(path))
            listing.subfolders.push_back(std::move(entry));
        else if (document_name(entry.name) && is_existing_file(path))
            listing.documents.push_back(std::move(entry));
    }
    // A failed increment can leave the iterator at its end, which stops the loop before the test
    // inside it runs, so the error is tested once more here.
    if (error) return failed(error);
    sort_browser_listing(listing, sort);
    return listing;
}

void set_browser_folder(FolderBrowser& browser, fs::path folder) {
    // The number rises for reads done at once too, so a background read still under way from
    // before no longer matches and is refused.
    ++browser.read;
    if (!browser.read_folder) {
        browser.listing = read_browser_folder(folder, browser.sort);
        browser.folder = std::move(folder);
        browser.reading = false;
        return;
    }
    if (!browser.folder || !same_path_text(*browser.folder, folder)) browser.listing = {};
    // The folder and the reading flag are set before the reader is called. A reader that finished
    // within the call would clear the flag, and nothing afterwards sets it again.
    browser.folder = folder;
    browser.reading = true;
    browser.read_folder(std::move(folder), browser.sort, browser.read);
}

bool finish_folder_read(FolderBrowser& browser, std::uint64_t read, const BrowserSort& sorted_by,
                        BrowserListing listing) {
    // If read 5 was started while read 4 was running, the listing of 4 is refused and the reading
    // flag stays set until 5 arrives.
    if (read != browser.read) return false;
    browser.listing = std::move(listing);
    // The listing came in the order asked for when its read began, so it is sorted again only if
    // the browser's order differs now. A failed read has no rows to sort.
    if (sorted_by != browser.sort && !browser.listing.error) sort_browser_listing(browser.listing, browser.sort);
    browser.reading = false;
    return true;
}

void refresh_browser(FolderBrowser& browser) {
    if (browser.folder) set_browser_folder(browser, fs::path(*browser.folder));
}

std::optional<fs::path> browser_parent(const FolderBrowser& browser) {
    if (!browser.folder) return std::nullopt;
    // A root path is its own parent, and a bare name such as "docs" has an empty one. Both count
    // as having no parent.
    fs::path parent = browser.folder->parent_path();
    if (parent.empty() || parent == *browser.folder) return std::nullopt;
    return parent;
}

bool browser_up(FolderBrowser& browser) {
    std::optional<fs::path> parent = browser_parent(browser);
    if (!parent) return false;
    set_browser_folder(browser, std::move(*parent));
    return true;
}

bool show_folder_of(FolderBrowser& browser, const fs::path& file) {
    if (!is_existing_file(file)) return false;
    fs::path folder = file.parent_path();
    if (folder.empty()) return false;
    // A folder already shown is not read again, so filling a slot from it starts no new read.
    if (browser.folder && same_path_text(*browser.folder, folder)) return false;
    set_browser_folder(browser, std::move(folder));
    return true;
}

bool refresh_after_write(const FolderBrowser& browser, const fs::path& written) {
    // Only the file's direct folder counts: with /a shown, a write to /a/b/c.docx does not match.
    return browser.folder && same_path_text(*browser.folder, written.parent_path());
}

bool refresh_folder_after_write(FolderBrowser& browser, const fs::path& written) {
    if (!refresh_after_write(browser, written)) return false;
    refresh_browser(browser);
    return true;
}

void set_browser_sort(FolderBrowser& browser, BrowserKey key) {
    // A new key starts in its own direction, so a first click on Modified puts the latest files on
    // top and a second click the earliest.
    if (browser.sort.key == key)
        browser.sort.descending = !browser.sort.descending;
    else
        browser.sort = {key, key == BrowserKey::Modified};
    // A window that reads in the background sorts there too: the folder is
    // read again in the new order while the rows stay as they are.
    if (browser.read_folder && browser.folder) {
        set_browser_folder(browser, fs::path(*browser.folder));
        return;
    }
    if (!browser.listing.error) sort_browser_listing(browser.listing, browser.sort);
}

void resize_side_panel(FolderBrowser& browser, float pointer_x) {
    // A pointer at 100 gives a width of 180, and one at 700 gives 640.
    browser.width = std::clamp(pointer_x, kSidePanelMinimumWidth, kSidePanelMaximumWidth);
    browser.width_set = true;
}

void reset_side_panel_width(FolderBrowser& browser) {
    browser.width = kSidePanelDefaultWidth;
    browser.width_set = false;
}

}  // namespace vantorel
