/*
 * Builds the texts and buttons for three things about the installation: where reviews are kept,
 * the file manager's menu entry, and updates. Each item function gets its button from the matching
 * button function with the same state, so that text and button cannot disagree. A button only
 * names its click and performs nothing itself. The work with effects is in open_reviews_folder and
 * restart_with_documents, which return a message to show on failure and nothing otherwise.
 */
#include "ui/kit/install/action_items.h"

#include <cstdlib>
#include <ctime>
#include <system_error>

#include <fmt/format.h>

#include "front_ends/cli/definition.h"
#include "support/base/file.h"
#include "ui/kit/prefs/data_folder.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// Indexed by tm_mon, which counts from 0, so the order matters: 2 is "Mar". The names stay English
// whatever the locale.
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// localtime_r fills the caller's own tm, where localtime would hand out a buffer shared by the
// whole process. The result follows the computer's time zone.
std::tm local_time(std::chrono::system_clock::time_point at) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
    std::tm out{};
    localtime_r(&seconds, &out);
    return out;
}

}  // namespace

// The environment variable wins over the data folder and is taken as it stands. Nothing comes back
// when the variable is unset and there is no data folder; the functions below take that as
// "reviews are not kept".
std::optional<fs::path> reviews_folder() {
    if (const char* reviews = std::getenv("VANTOREL_REVIEWS_DIR")) return fs::path(reviews);
    return data_item_path("reviews");
}

// Without a folder the button is still shown, but disabled and with no click; the two go together.
ItemButton reviews_folder_button(const std::optional<fs::path>& folder) {
    ItemButton button{"open-reviews-folder",    "Open folder", "icons/folder-open.svg",
                      ItemButtonStyle::Default, !folder,       std::nullopt};
    if (folder) button.click = ItemClick::OpenReviewsFolder;
    return button;
}

ActionItem reviews_folder_item(const std::optional<fs::path>& folder) {
    return {"Where reviews are kept",
            fmt::format("Your tags, notes and groups are saved on this computer as you work, one file per pair of "
                        "documents, and never next to the documents: {}",
                        folder ? display_path(*folder)
                               : std::string("There is no data folder on this computer, so reviews are not kept.")),
            false, reviews_folder_button(folder)};
}

// No folder gives the same empty result as success. Its button is disabled in that case, and the
// item's text already tells why.
std::optional<std::string> open_reviews_folder(const std::optional<fs::path>& folder,
                                               const std::function<void(const fs::path&)>& open) {
    if (!folder) return std::nullopt;
    std::error_code error;
    // The folder may not exist before a first review is saved, so it is made here; one that
    // already exists is no error. With the error_code form a failure becomes a message instead of
    // an exception.
    fs::create_directories(*folder, error);
    if (error) return fmt::format("Could not open {}: {}", display_path(*folder), error.message());
    // The callback returns nothing, so only a failure to create the folder is reported from here.
    open(*folder);
    return std::nullopt;
}

// Three cases: no entry gives "Add", an entry for another copy gives "Register this copy", and an
// entry for this copy gives "Remove". The first two are primary, as they set the entry up. All
// three carry the same click, so whoever handles it has to tell them apart by the entry's state.
ItemButton explorer_entry_button(const std::optional<RegisteredCommand>& entry) {
    const bool remove = entry && entry->is_this_copy;
    return {"explorer-entry",
            remove  ? "Remove"
            : entry ? "Register this copy"
                    : "Add",
            std::nullopt,
            remove ? ItemButtonStyle::Default : ItemButtonStyle::Primary,
            false,
            ItemClick::ToggleExplorerEntry};
}

// The place changes only the wording, and only where the entry is absent or runs this copy; the
// text about another copy is the same for both places. The branches without an entry come first,
// which is what lets the later ones dereference it.
ActionItem explorer_entry_item(const std::optional<RegisteredCommand>& entry, MenuPlace place) {
    const bool open_with = place == MenuPlace::OpenWith;
    std::string description;
    if (!entry && open_with)
        description =
            "Add \"Compare with Vantorel\" to the \"Open with\" menu of .docx and .pptx files, to compare two "
            "documents straight from the file manager, and open project files (.vantorel) in Vantorel on a double "
            "click. The programs that open .docx and .pptx files by default stay as they are.";
    else if (!entry)
        description =
            "Add \"Compare with Vantorel\" to the right-click menu of .docx and .pptx files, to compare two documents "
            "straight from Explorer, and open project files (.vantorel) in Vantorel on a double click.";
    else if (entry->is_this_copy && open_with)
        description =
            "\"Compare with Vantorel\" is in the \"Open with\" menu of .docx and .pptx files. Open the original, "
            "then the revised document with it. Project files (.vantorel) open in Vantorel on a double click.";
    else if (entry->is_this_copy)
        description =
            "\"Compare with Vantorel\" is on the right-click menu of .docx and .pptx files. Right-click the original, "
            "then the revised document. Project files (.vantorel) open in Vantorel on a double click.";
    else
        description = fmt::format("The menu entry runs another copy of the app, {}. Register this one instead.",
                                  display_path(entry->program_path));
    return {"Compare with Vantorel", std::move(description), false, explorer_entry_button(entry)};
}

std::string menu_section_title(MenuPlace place) { return place == MenuPlace::OpenWith ? "File manager" : "Explorer"; }

// A check made on 3 March at 14:05 reads "at 14:05" for the rest of that day and "on 3 Mar at
// 14:05" from the next day on. Both times are turned into local time first, so the day changes at
// local midnight.
std::string check_time_text(std::chrono::system_clock::time_point check, std::chrono::system_clock::time_point now) {
    const std::tm at = local_time(check);
    const std::tm today = local_time(now);
    // tm_yday alone would also match the same day of another year, so the year is compared too.
    if (at.tm_year == today.tm_year && at.tm_yday == today.tm_yday)
        return fmt::format("at {:02}:{:02}", at.tm_hour, at.tm_min);
    return fmt::format("on {} {} at {:02}:{:02}", at.tm_mday, kMonths[at.tm_mon], at.tm_hour, at.tm_min);
}

std::optional<ItemButton> updates_button(const Updates& updates) {
    // Fills in what the update buttons share: the id, no icon and, unless told otherwise, the
    // default style.
    const auto button = [](std::string label, bool disabled, std::optional<ItemClick> click,
                           ItemButtonStyle style = ItemButtonStyle::Default) {
        return ItemButton{"updates", std::move(label), std::nullopt, style, disabled, click};
    };
    // There is no default label, so a compiler can warn when a new status is not handled here.
    switch (updates.status) {
    case UpdateStatus::NotInstalled: return std::nullopt;
    case UpdateStatus::Idle:
    case UpdateStatus::UpToDate: return button("Check for updates", false, ItemClick::CheckForUpdates);
    // While a check or a download runs, the button only shows the progress: it is disabled and has
    // no click, so it cannot start a second one.
    case UpdateStatus::Checking: return button("Checking…", true, std::nullopt);
    case UpdateStatus::Downloading: return button("Downloading…", true, std::nullopt);
    case UpdateStatus::Ready:
        return button("Restart to update", false, ItemClick::RestartToUpdate, ItemButtonStyle::Primary);
    // Trying again is the same click as a first check; only the label differs.
    case UpdateStatus::Failed: return button("Try again", false, ItemClick::CheckForUpdates);
    }
    // Reached only by a value outside the listed statuses, which gets no button.
    return std::nullopt;
}

ActionItem updates_item(const Updates& updates, std::chrono::system_clock::time_point now) {
    // Title and button are set for every status at once, and the cases below change what differs.
    // Idle, Checking and Failed keep the title "Updates".
    ActionItem item{"Updates", {}, false, updates_button(updates)};
    switch (updates.status) {
    // The title goes and the text is muted; updates_button gives no button for this status either,
    // so a plain remark is left.
    case UpdateStatus::NotInstalled: item.title.reset(); item.muted_text = true;
#ifdef _WIN32
        item.description =
            "This copy was not installed by Setup, so it does not update itself. Vantorel-win-Setup.exe installs a "
            "copy that does.";
#else
        // No setup program here: an installation is the folder with the
        // install marker that the launcher of its current version runs from.
        item.description =
            "This copy was not installed, so it does not update itself. A copy in an installation folder, started "
            "from its launcher, does.";
#endif
        break;
    case UpdateStatus::Idle:
        item.description =
            "Vantorel looks for a newer version when it starts, and downloads it to install on the next start.";
        break;
    case UpdateStatus::Checking: item.description = "Looking for a newer version…"; break;
    case UpdateStatus::UpToDate:
        item.title = "Up to date";
        // The fields of updates are read only in the statuses they belong to: check_time here,
        // version while downloading or ready, and error after a failure.
        item.description =
            fmt::format("This is the newest version. Last checked {}.", check_time_text(updates.check_time, now));
        break;
    case UpdateStatus::Downloading:
        item.title = "Update available";
        item.description = fmt::format("Vantorel {} is available and is being downloaded.", updates.version);
        break;
    case UpdateStatus::Ready:
        item.title = "Update available";
        item.description = fmt::format(
            "Vantorel {} is downloaded and is installed the next time Vantorel starts. Restart to update installs it "
            "now: the window closes for a moment and opens again on the new version, with the same documents.",
            updates.version);
        break;
    case UpdateStatus::Failed: item.description = fmt::format("Could not check for updates: {}", updates.error); break;
    }
    return item;
}

AboutText about_text() {
    return {fmt::format("Vantorel {}", kVantorelVersion),
            "Word-style redlines of two .docx files, and comparisons of two .pptx files, without Word and without the "
            "cloud."};
}

// The two documents become arguments of the restart, so that the new version can open them again;
// either may be absent. An empty result means the restart was accepted, and a message means that
// it failed and can be shown in the window still open.
std::optional<std::string> restart_with_documents(const InstallerFramework& installer,
                                                  const std::optional<fs::path>& original,
                                                  const std::optional<fs::path>& revised) {
    Status restarted = restart_to_update(installer, restart_arguments(original, revised));
    if (restarted) return std::nullopt;
    return fmt::format("Could not update: {}", restarted.error().to_string());
}

}  // namespace vantorel
