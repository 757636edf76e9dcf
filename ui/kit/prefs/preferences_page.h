#pragma once
// The preferences page as a plain model, built afresh on every draw: the
// sections with their icons, groups and items, each item with its texts,
// search words, control, and for a setting a reader, a writer and a default.
// Every writer goes through the setters' changes (changes.h) or the
// window's own operations; the page keeps nothing between draws. The
// widget in preferences_widget.h draws it, searches it and resets it.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "document/view/layout.h"
#include "ui/kit/prefs/prefs.h"
#include "ui/kit/prefs/prefs_changes.h"

namespace vantorel {

enum class PrefControl { Switch, Dropdown, TextField, Element };

// A switch's state, or the word of a dropdown or the text of a field.
using PrefValue = std::variant<bool, std::string>;

struct DropdownEntry {
    std::string word;
    std::string label;

    bool operator==(const DropdownEntry&) const = default;
};

// A button drawn by an element item.
struct PageButton {
    std::string id;
    std::string label;
    std::optional<std::string> icon;
    bool primary = false;
    bool disabled = false;
    std::function<void()> click;
};

// What an element item shows besides its title: the About lines, or small
// muted text in place of the description, or a button.
struct PageElement {
    std::optional<std::string> title;
    std::string description;
    bool muted_text = false;
    std::optional<PageButton> button;
    // The About group: the name in semibold, the description small and muted.
    std::optional<std::pair<std::string, std::string>> about;
};

struct PrefItem {
    std::string id;  // the widget's object name is "settings-{id}"
    std::optional<std::string> title;
    std::string description;
    std::vector<std::string> search_words;
    PrefControl control = PrefControl::Switch;
    std::vector<DropdownEntry> entries;  // dropdowns
    std::function<PrefValue()> read;
    std::function<void(const PrefValue&)> write;
    std::optional<PrefValue> default_value;  // none for element items
    PageElement element;                     // element items
};

struct PrefGroup {
    std::optional<std::string> title;
    std::optional<std::string> description;
    std::vector<PrefItem> items;
};

struct PrefSection {
    std::string title;
    std::string icon;
    bool resettable = false;
    std::vector<PrefGroup> groups;
};

// The window's view settings as the page's items read them.
struct WindowViewSettings {
    bool folder_pane_shown = true;
    Layout layout = Layout::Page;
    bool only_changes = false;
    bool show_comments = true;
    bool show_formatting = true;
};

// The window the page belongs to: its settings while it exists (none once it
// is gone) and its operations, which do nothing once it is gone.
struct PreferencesWindow {
    std::function<std::optional<WindowViewSettings>()> read;
    std::function<void(bool)> set_folder_pane_shown;
    std::function<void(Layout)> set_layout;
    std::function<void(bool)> set_only_changes;
    std::function<void(bool)> set_show_comments;
    std::function<void(bool)> set_show_formatting;
};

struct PreferencesInput {
    std::function<Prefs()> prefs;                    // the settings as they stand
    std::function<void(const PrefsChange&)> change;  // a setter's course: change, save, redraw
    // Puts the stored appearance into effect (after "Theme" changed it).
    std::function<void()> apply_appearance;
    PreferencesWindow window;
    std::string default_author;  // default_author_name(), worked out by the caller on each draw
    // The element items, worked out by the caller on each draw.
    PageElement reviews_folder;
    PageElement explorer_entry;
    std::string explorer_section = "Explorer";  // the title of its section, as its place is called
    PageElement about;
    PageElement updates;
};

std::vector<DropdownEntry> appearance_options();
std::vector<DropdownEntry> layout_options();

// The six sections: General, Comparison, View, Review, Explorer, About.
std::vector<PrefSection> render_preferences_page(const PreferencesInput& input);

// An item whose value is not its default (element items never are).
bool item_differs(const PrefItem& item);
// A resettable section with an item that differs shows its reset control.
bool section_shows_reset(const PrefSection& section);
// Hands each item's default to its own writer.
void reset_section(const PrefSection& section);

// The search: the query's words (ignoring case) each found in the item's
// title, description or one of its search words. An empty query finds all.
bool item_matches(const PrefItem& item, std::string_view query);

}  // namespace vantorel
