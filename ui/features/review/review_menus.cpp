/*
 * Turns the window's state into lists of menu entries for the current change, its tags, its group
 * and its issues. Building a menu changes nothing: the builders read the review through const
 * references, and an entry that acts carries a task to be run later with the window and the
 * services. The review may have changed by then, so the tasks capture ids, names and colours by
 * value, not pointers into it. Small helpers find the current entry and group, and the colour
 * submenus of tags and groups share one list that learns from a callback what a choice does.
 */
#include "ui/features/review/review_menus.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "ui/features/review/filter_bar.h"
#include "ui/features/review/review_actions.h"
#include "ui/window/compare_window/shown_rows.h"
#include "ui/window/compare_window/window_state.h"
#include "ui/window/project_issues/project_issues.h"

namespace vantorel {

namespace {

// The order here is the order of the colours in the menus. The size is part of the type, so an
// eighth colour needs the 7 raised as well.
constexpr std::array<std::pair<TagColour, const char*>, 7> kColours = {{
    {TagColour::Purple, "Purple"},
    {TagColour::Teal, "Teal"},
    {TagColour::Orange, "Orange"},
    {TagColour::Pink, "Pink"},
    {TagColour::Brown, "Brown"},
    {TagColour::Slate, "Slate"},
    {TagColour::Olive, "Olive"},
}};

// Null both without a current change and for a change that has no entry in the review yet, so
// callers treat the two alike. The pointer leads into the review's own map: it serves while a menu
// is built and must not be kept in an item's task.
const ChangeEntry* current_entry(const WindowState& view) {
    if (!view.current_change) return nullptr;
    const auto found = view.review_state.review.entries.find(*view.current_change);
    return found == view.review_state.review.entries.end() ? nullptr : &found->second;
}

// The current change's group, when its entry names one that exists.
const GroupEntry* current_group(const WindowState& view) {
    // Three cases end in null here: no entry, an entry without a group, and an id that the lookup
    // does not find. The menus then show the change as being in no group.
    const ChangeEntry* entry = current_entry(view);
    return entry && entry->group ? find_review_group(view.review_state.review, *entry->group) : nullptr;
}

// A null entry carries nothing, so callers can pass the result of current_entry unchecked.
bool carries(const ChangeEntry* entry, const std::string& tag) {
    return entry && std::find(entry->tags.begin(), entry->tags.end(), tag) != entry->tags.end();
}

// Counts entries, not mentions: the search stops at the first match, so a tag listed twice in one
// entry still counts once.
std::size_t uses_of(const Review& review, const std::string& tag) {
    return static_cast<std::size_t>(std::count_if(review.entries.begin(), review.entries.end(), [&](const auto& e) {
        return std::find(e.second.tags.begin(), e.second.tags.end(), tag) != e.second.tags.end();
    }));
}

// A plain item in the colour, with a swatch; without a colour a plain item.
MenuEntryModel coloured_item(std::string label, std::optional<TagColour> colour, bool checked, ViewTask action) {
    // The check entry is made without a colour and gets it afterwards; an empty colour leaves it a
    // plain item.
    MenuEntryModel entry = menu_check_entry(std::move(label), checked, std::move(action));
    entry.colour = colour;
    return entry;
}

// Joins the action's name to its namespace: "AcceptChange" becomes "compare_window::AcceptChange".
// The result is a plain string, so a misspelt action is not caught when compiling.
std::string shortcut_of(const char* action) { return std::string("compare_window::") + action; }

}  // namespace

std::vector<MenuEntryModel> colour_choice_items(std::optional<TagColour> current,
                                                const std::function<ViewTask(std::optional<TagColour>)>& choose) {
    std::vector<MenuEntryModel> out;
    // `choose` is called here, while the list is built, and returns the task that a click runs. A
    // callback that made its change directly would do so as soon as the menu opened.
    out.push_back(menu_check_entry("None", !current, choose(std::nullopt)));
    // An empty optional equals no colour, so with no current colour the tick stays on "None"
    // alone. With Teal current, "None" is unticked and the second row of the table gets the tick.
    for (const auto& [colour, label] : kColours)
        out.push_back(coloured_item(label, colour, current == colour, choose(colour)));
    return out;
}

// The separators are placed by hand: a part that may be left out brings its own separator with it,
// so leaving it out neither doubles a line nor starts the menu with one.
std::vector<MenuEntryModel> change_card_menus(const WindowState& view) {
    std::vector<MenuEntryModel> menu;
    if (!view.current_change) return menu;
    const Review& review = view.review_state.review;
    const ChangeEntry* entry = current_entry(view);
    if (deciding_possible(view)) {
        // A change without an entry counts as undecided, which leaves both decisions unticked.
        const std::optional<ChangeDecision> decision = entry ? entry->decision : std::nullopt;
        // The same item sets and takes back the decision, since its task toggles; the tick shows
        // the state at the time the menu was built.
        MenuEntryModel accept = menu_check_entry(
            "Accept", decision == ChangeDecision::Accept,
            [](WindowState& v, const Services& s) { toggle_decision_on_change(v, s, ChangeDecision::Accept); });
        accept.shortcut_action = shortcut_of("AcceptChange");
        menu.push_back(std::move(accept));
        MenuEntryModel decline = menu_check_entry(
            "Decline", decision == ChangeDecision::Decline,
            [](WindowState& v, const Services& s) { toggle_decision_on_change(v, s, ChangeDecision::Decline); });
        decline.shortcut_action = shortcut_of("DeclineChange");
        menu.push_back(std::move(decline));
        menu.push_back(menu_separator_entry());
    }
    MenuEntryModel reviewed = menu_check_entry("Reviewed", entry && entry->reviewed, toggle_reviewed_on_change);
    reviewed.shortcut_action = shortcut_of("ToggleReviewed");
    menu.push_back(std::move(reviewed));
    menu.push_back(menu_separator_entry());
    menu.push_back(menu_label_entry("Tags"));
    // Counted by position and not by range, because the position in the catalogue is also the
    // argument of the tag's shortcut.
    for (std::size_t position = 0; position < review.tags.size(); ++position) {
        const std::string& tag = review.tags[position];
        // Worked out once for the tick and for the task: the click passes on the state that the
        // user saw when choosing. The tag is copied into the task, as the reference points into
        // the review's list.
        const bool carried = carries(entry, tag);
        MenuEntryModel item = coloured_item(
            tag, review_tag_colour(review, tag), carried,
            [tag, carried](WindowState& v, const Services& s) { toggle_tag_item_action(v, s, tag, carried); });
        // Nine tags get a shortcut, with arguments counted from zero: the first tag has 0, the
        // ninth has 8, and the tenth is reached by a click alone.
        if (position < 9) {
            item.shortcut_action = shortcut_of("ToggleTag");
            item.shortcut_argument = static_cast<int>(position);
        }
        menu.push_back(std::move(item));
    }
    menu.push_back(menu_item_entry(
        "New tag…", {}, true, [](WindowState& v, const Services& s) { focus_review_input(v, s, ReviewInput::Tag); }));
    // tag_colour_menu lists the tags this change carries, so without tags the submenu is left out.
    if (entry && !entry->tags.empty()) menu.push_back(menu_submenu_entry("Tag colour", {}, tag_colour_menu(view)));
    menu.push_back(menu_separator_entry());
    const GroupEntry* group = current_group(view);
    menu.push_back(menu_submenu_entry(group ? fmt::format("Group: {}", group->title) : std::string("Group"), {},
                                      card_group_menu(view)));
    if (group) {
        // Takes the id out of the group now; the pointer may no longer be good when the item is
        // clicked.
        menu.push_back(menu_item_entry("Rename group…", {}, true, [id = group->id](WindowState& v, const Services& s) {
            rename_group_action(v, s, id);
        }));
        menu.push_back(menu_submenu_entry("Group colour", {}, group_colour_menu(group->id, group->colour)));
    }
    // Raising an issue needs both a loaded issue list and a comparison that a link can refer to.
    // The group's item needs a group besides.
    if (view.project_pane.issues_pane.issues && comparison_link_context(view)) {
        menu.push_back(menu_separator_entry());
        menu.push_back(menu_item_entry("New issue from this change", {}, true, context_raise_issue_action));
        if (group)
            menu.push_back(menu_item_entry(fmt::format("New issue from the group {}", group->title), {}, true,
                                           context_raise_group_issue_action));
    }
    menu.push_back(menu_separator_entry());
    menu.push_back(menu_item_entry(
        "Edit note", {}, true, [](WindowState& v, const Services& s) { focus_review_input(v, s, ReviewInput::Note); }));
    return menu;
}

// Finds the current group itself, where change_group_menu is handed an id, and ends with an item
// for a new group.
std::vector<MenuEntryModel> card_group_menu(const WindowState& view) {
    std::vector<MenuEntryModel> menu;
    const Review& review = view.review_state.review;
    const GroupEntry* current = current_group(view);
    for (const GroupEntry& group : review.groups)
        menu.push_back(
            coloured_item(fmt::format("{} ({})", group.title, group_changes(review, group.id).size()), group.colour,
                          current && current->id == group.id,
                          [id = group.id](WindowState& v, const Services& s) { pick_group_action(v, s, id); }));
    // Without groups there is nothing above to set apart, and the menu starts at "No group".
    if (!review.groups.empty()) menu.push_back(menu_separator_entry());
    // Also ticked when the entry names a group that is not found, since current_group gives null
    // for it.
    menu.push_back(menu_check_entry("No group", !current, no_group_action));
    menu.push_back(menu_item_entry("New group…", {}, true, new_group_item_action));
    return menu;
}

std::vector<MenuEntryModel> tag_colour_menu(const WindowState& view) {
    std::vector<MenuEntryModel> menu;
    const Review& review = view.review_state.review;
    const ChangeEntry* entry = current_entry(view);
    // Goes through the catalogue and not the entry's own tags, so the submenus stand in the same
    // order as the tags in the context menu.
    for (const std::string& tag : review.tags) {
        if (!carries(entry, tag)) continue;
        menu.push_back(menu_submenu_entry(
            tag, {},
            colour_choice_items(review_tag_colour(review, tag), [tag](std::optional<TagColour> colour) -> ViewTask {
                // Two steps: the outer function runs for each colour while the list is built, and
                // this inner one runs on the click. Both hold their own copy of the tag.
                return [tag, colour](WindowState& v, const Services& s) { set_tag_colour_action(v, s, tag, colour); };
            })));
    }
    return menu;
}

// Takes the id and colour as values, so the context menu and the card's group actions can both use
// it without a group at hand.
std::vector<MenuEntryModel> group_colour_menu(std::uint32_t id, std::optional<TagColour> colour) {
    return colour_choice_items(colour, [id](std::optional<TagColour> chosen) -> ViewTask {
        return [id, chosen](WindowState& v, const Services& s) { set_group_colour_action(v, s, id, chosen); };
    });
}

// Compares the given id with each group directly. An id that matches no group ticks nothing, "No
// group" included, because that item looks only at whether an id was given.
std::vector<MenuEntryModel> change_group_menu(const WindowState& view, std::optional<std::uint32_t> group) {
    std::vector<MenuEntryModel> menu;
    const Review& review = view.review_state.review;
    if (review.groups.empty()) menu.push_back(menu_label_entry("No groups yet: name one in the box beside"));
    for (const GroupEntry& entry : review.groups)
        menu.push_back(coloured_item(
            fmt::format("{} ({})", entry.title, group_changes(review, entry.id).size()), entry.colour,
            group == entry.id, [id = entry.id](WindowState& v, const Services& s) { pick_group_action(v, s, id); }));
    // Needs no condition: either the label for an empty list or at least one group stands above
    // it.
    menu.push_back(menu_separator_entry());
    menu.push_back(menu_check_entry("No group", !group, no_group_action));
    return menu;
}

// The id is not looked up here; the tasks pass it on when they run.
std::vector<MenuEntryModel> group_actions_menu(std::uint32_t id, std::optional<TagColour> colour, std::size_t shown) {
    std::vector<MenuEntryModel> menu;
    menu.push_back(menu_item_entry("Rename…", {}, true,
                                   [id](WindowState& v, const Services& s) { rename_group_action(v, s, id); }));
    menu.push_back(menu_submenu_entry("Colour", {}, group_colour_menu(id, colour)));
    menu.push_back(menu_item_entry("Move up in the report", {}, true,
                                   [id](WindowState& v, const Services& s) { move_group_up_action(v, s, id); }));
    menu.push_back(menu_item_entry("Move down in the report", {}, true,
                                   [id](WindowState& v, const Services& s) { move_group_down_action(v, s, id); }));
    menu.push_back(menu_separator_entry());
    // The count is for the label alone: 1 reads "Put the 1 shown change in this group", 4 reads
    // "Put the 4 shown changes in this group". The task gets just the group's id, not the count or
    // a list of changes.
    menu.push_back(
        menu_item_entry(fmt::format("Put the {} shown {} in this group", shown, shown == 1 ? "change" : "changes"), {},
                        true, [id](WindowState& v, const Services& s) { put_shown_in_group_action(v, s, id); }));
    menu.push_back(menu_item_entry("Delete group", {}, true,
                                   [id](WindowState& v, const Services& s) { delete_group_action(v, s, id); }));
    return menu;
}

// Takes the menu by value and gives it back, so a caller moves its list in and assigns the result,
// as review_tags_menu does. Passing it without a move copies the list, and ignoring the result
// loses the new submenu.
std::vector<MenuEntryModel> tag_popup_menu(std::vector<MenuEntryModel> menu, std::string icon, std::string label,
                                           const TagMenuRecord& tag) {
    std::vector<MenuEntryModel> sub;
    sub.push_back(menu_label_entry("Colour"));
    // The list is a temporary that lives until the loop ends, and its items are moved out, not
    // copied.
    for (MenuEntryModel& item :
         colour_choice_items(tag.colour, [name = tag.name](std::optional<TagColour> colour) -> ViewTask {
             return [name, colour](WindowState& v, const Services& s) { set_tag_colour_action(v, s, name, colour); };
         }))
        sub.push_back(std::move(item));
    sub.push_back(menu_separator_entry());
    // The name is copied because `tag` may be a temporary of the caller, as it is in
    // review_tags_menu, and is gone before a click. Three uses of a tag "Price" read "Remove Price
    // (used on 3)".
    sub.push_back(menu_item_entry(
        tag.uses == 0 ? fmt::format("Remove {}", tag.name) : fmt::format("Remove {} (used on {})", tag.name, tag.uses),
        {}, true, [name = tag.name](WindowState& v, const Services& s) { remove_tag_action(v, s, name); }));
    menu.push_back(menu_submenu_entry(std::move(label), std::move(icon), std::move(sub)));
    return menu;
}

std::vector<MenuEntryModel> review_tags_menu(const WindowState& view) {
    std::vector<MenuEntryModel> menu;
    const Review& review = view.review_state.review;
    if (review.tags.empty()) menu.push_back(menu_label_entry("No tags"));
    // Counts the uses by going through the entries once for each tag, so the work grows with tags
    // times entries.
    for (const std::string& tag : review.tags)
        menu = tag_popup_menu(std::move(menu), {}, tag,
                              TagMenuRecord{tag, uses_of(review, tag), review_tag_colour(review, tag)});
    return menu;
}

std::vector<MenuEntryModel> change_issue_menu(const std::vector<CardIssueChoice>& issues,
                                              const std::vector<std::pair<std::uint32_t, LinkRole>>& links,
                                              const std::optional<std::string>& group_title) {
    std::vector<MenuEntryModel> menu;
    menu.push_back(menu_item_entry("New issue from this change", {}, true, context_raise_issue_action));
    if (group_title)
        menu.push_back(menu_item_entry(fmt::format("New issue from the group {}", *group_title), {}, true,
                                       context_raise_group_issue_action));
    // With no issue to link, the role parts would be bare headings, so the menu ends after the
    // items that raise one.
    if (issues.empty()) return menu;
    // Both roles list the same issues, so one issue can be ticked under both.
    for (const LinkRole role : {LinkRole::Raised, LinkRole::Resolved}) {
        menu.push_back(menu_separator_entry());
        menu.push_back(menu_label_entry(role == LinkRole::Raised ? "This change raised…" : "This change resolved…"));
        for (const CardIssueChoice& issue : issues) {
            // The id and the role must both match: a link of issue 7 as Raised ticks 7 in the
            // first part and leaves it unticked in the second. The role is captured too, so the
            // click toggles just that link.
            const bool linked = std::find(links.begin(), links.end(), std::pair{issue.id, role}) != links.end();
            menu.push_back(menu_check_entry(issue.closed ? fmt::format("{} (closed)", issue.label) : issue.label,
                                            linked, [id = issue.id, role](WindowState& v, const Services& s) {
                                                toggle_issue_link_action(v, s, id, role);
                                            }));
        }
    }
    return menu;
}

}  // namespace vantorel
