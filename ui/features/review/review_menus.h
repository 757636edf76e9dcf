#pragma once
// The menus of the current change and of its card, built each time they
// open from the window's state: the change's context menu in the document
// panel with its group, tag colour and group colour submenus, the card's
// group picker, group actions, tags menu (a submenu per tag) and issue
// menu, and the colour list they share. Items that have a window action
// name it, so that the menu shows its keys; a click runs the item's own
// action (review_actions.h).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "records/issues/issues_file.h"
#include "records/review/review.h"
#include "ui/window/compare_window/menu_model.h"

namespace vantorel {

struct WindowState;

// An issue the change can be linked to, for the issue menu.
struct CardIssueChoice {
    std::string label;
    std::uint32_t id = 0;
    bool closed = false;

    bool operator==(const CardIssueChoice&) const = default;
};

// "None", then the seven colours, the current one ticked; a choice gives
// the colour (none for "None") to `choose`.
std::vector<MenuEntryModel> colour_choice_items(std::optional<TagColour> current,
                                                const std::function<ViewTask(std::optional<TagColour>)>& choose);

// The change's context menu: decisions (two Word documents only),
// "Reviewed", the tags, the group, the issue items and "Edit note". Empty
// without a current change.
std::vector<MenuEntryModel> change_card_menus(const WindowState& view);

// The context menu's group submenu, its "Tag colour" and "Group colour".
std::vector<MenuEntryModel> card_group_menu(const WindowState& view);
std::vector<MenuEntryModel> tag_colour_menu(const WindowState& view);
std::vector<MenuEntryModel> group_colour_menu(std::uint32_t id, std::optional<TagColour> colour);

// The card's group picker: every group with its count, then "No group".
std::vector<MenuEntryModel> change_group_menu(const WindowState& view, std::optional<std::uint32_t> group);

// The card's group actions for the change's group; `shown` is the number of
// changes the filter leaves shown.
std::vector<MenuEntryModel> group_actions_menu(std::uint32_t id, std::optional<TagColour> colour, std::size_t shown);

// A tag as its submenu is built from: the name, how many changes carry it
// and its colour, fixed when the menu opens.
struct TagMenuRecord {
    std::string name;
    std::size_t uses = 0;
    std::optional<TagColour> colour;
};

// Appends the tag's submenu: "Colour", the colour list, then "Remove {}"
// ("Remove {} (used on {})" while changes carry it).
std::vector<MenuEntryModel> tag_popup_menu(std::vector<MenuEntryModel> menu, std::string icon, std::string label,
                                           const TagMenuRecord& tag);

// The card's tags menu: a submenu per tag of the catalogue, or "No tags".
std::vector<MenuEntryModel> review_tags_menu(const WindowState& view);

// The card's issue menu: raise an issue from the change (or its group),
// then for each role the issues to link, ticked where the change is linked.
std::vector<MenuEntryModel> change_issue_menu(const std::vector<CardIssueChoice>& issues,
                                              const std::vector<std::pair<std::uint32_t, LinkRole>>& links,
                                              const std::optional<std::string>& group_title);

}  // namespace vantorel
