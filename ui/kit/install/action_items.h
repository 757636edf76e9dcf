#pragma once
// The preferences page's items that show something other than a setting,
// as plain models for the page to bind: where reviews are kept (with the
// button that opens that folder), whether the menu entry is there and whose
// it is (with the button that adds, removes or takes it over), the update
// state (with the button that checks or restarts), and the About text. The
// models are worked out afresh on every draw from the state they are given.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "support/base/result.h"
#include "ui/kit/install/integration.h"
#include "ui/kit/install/updates.h"

namespace vantorel {

enum class ItemButtonStyle { Default, Primary };

// What a click on the button does.
enum class ItemClick { OpenReviewsFolder, ToggleExplorerEntry, CheckForUpdates, RestartToUpdate };

struct ItemButton {
    std::string id;
    std::string label;
    std::optional<std::string> icon;
    ItemButtonStyle style = ItemButtonStyle::Default;
    bool disabled = false;
    std::optional<ItemClick> click;  // none while the button is disabled

    bool operator==(const ItemButton&) const = default;
};

struct ActionItem {
    std::optional<std::string> title;  // none: the item has no title
    std::string description;
    // Small muted text in place of the description (12 px on 16 px, the
    // muted foreground colour), with no search words.
    bool muted_text = false;
    std::optional<ItemButton> button;

    bool operator==(const ActionItem&) const = default;
};

// VANTOREL_REVIEWS_DIR taken unchanged, else the data folder's "reviews";
// none without a data folder.
std::optional<std::filesystem::path> reviews_folder();

// The buttons of the three items; the items below carry them.
ItemButton reviews_folder_button(const std::optional<std::filesystem::path>& folder);
ItemButton explorer_entry_button(const std::optional<RegisteredCommand>& entry);
std::optional<ItemButton> updates_button(const Updates& updates);

ActionItem reviews_folder_item(const std::optional<std::filesystem::path>& folder);

// The click of "open-reviews-folder": creates the folder with its parents
// and asks `open` to show it. Gives the text of the error notification when
// the folder cannot be created ("Could not open {}: {}"), else none.
std::optional<std::string> open_reviews_folder(const std::optional<std::filesystem::path>& folder,
                                               const std::function<void(const std::filesystem::path&)>& open);

// The menu entry's item, in the words of the place it stands in.
ActionItem explorer_entry_item(const std::optional<RegisteredCommand>& entry, MenuPlace place = MenuPlace::Explorer);

// The title of the preferences section that holds it: "Explorer", or "File manager".
std::string menu_section_title(MenuPlace place);

// The UpToDate check time in local time: "at 09:05" today, "on 3 Mar at
// 09:05" on any other day.
std::string check_time_text(std::chrono::system_clock::time_point check, std::chrono::system_clock::time_point now);

ActionItem updates_item(const Updates& updates, std::chrono::system_clock::time_point now);

// The two lines of the About group.
struct AboutText {
    std::string name;         // semibold
    std::string description;  // small, muted
};
AboutText about_text();

// The click of "Restart to update" in the window: restarts with the filled
// slots' documents, the original's first; gives the text of the error
// notification when that fails (the program has ended otherwise).
std::optional<std::string> restart_with_documents(const InstallerFramework& installer,
                                                  const std::optional<std::filesystem::path>& original,
                                                  const std::optional<std::filesystem::path>& revised);

}  // namespace vantorel
