/*
 * Turns the window state into a plain model of the filter bar: the controls that filter and decide
 * a review's changes, with their labels, tooltips, ticks and tasks. filter_bar_model takes the
 * counts first, and the controls, their tooltips and menus are then built from those same numbers,
 * so they agree with each other. The reserves come last, because they are worked out from the
 * controls already in the model. Nothing here changes the state: clicks and menu entries carry
 * tasks that receive the window state when they run. The menus work from copies of the counts and
 * filter taken when the model was built.
 */
#include "ui/features/review/filter_bar.h"

#include <fmt/format.h>

#include <algorithm>

#include "records/review/deciding.h"
#include "records/review/group_operations.h"
#include "ui/features/review/filter_commands.h"
#include "ui/window/compare_window/project_versions.h"
#include "ui/window/compare_window/shown_rows.h"
#include "ui/window/compare_window/window_state.h"
#include "ui/window/project_issues/project_issues.h"

namespace vantorel {

namespace {

// Only fills in the tooltip of the tagging button. The click calls tag_technical_changes without
// passing this name, so changing the constant alters the wording and not the tag that is given.
constexpr std::string_view kTechnicalTag = "Technical";

// The shortcuts are written out in the text and not looked up, so a change of key binding has to
// be made here too.
constexpr std::string_view kDecideText =
    "Accept or decline the changes for the working copy.\nAn accepted change keeps the revised text; a declined one "
    "brings back the original's. Right-click a change, or press Ctrl+Shift+A / Ctrl+Shift+D.";

// Zero takes the plural, as in "0 changes".
std::string_view change_or_changes(std::size_t count) { return count == 1 ? "change" : "changes"; }

// The number is spelled out only from two upwards: 0 gives "with no change declined yet", 1 gives
// "with the declined change undone" and 3 gives "with the 3 declined changes undone". The sentence
// about the newest version is added only when the revised document is one of the project's
// versions.
std::string turn_tooltip(std::size_t declined, bool our_version) {
    const std::string undone = declined == 0   ? std::string("with no change declined yet")
                               : declined == 1 ? std::string("with the declined change undone")
                                               : fmt::format("with the {} declined changes undone", declined);
    return fmt::format(
        "Write the working copy: the revised document {} and no tracked changes.{}\n"
        "Changes that are not declined stay as the revised document has them.",
        undone, our_version ? " It becomes the document's newest version, from our side." : "");
}

// Sets what all kinds of control share. Whatever else a control has (click, menu, icon, colour,
// selected, enabled) keeps its default until the caller sets it on the returned value.
FilterControl filter_control(FilterControlKind kind, FilterBarGroup group, std::string id, std::string label,
                             std::string tooltip = {}) {
    FilterControl control;
    control.id = std::move(id);
    control.kind = kind;
    control.group = group;
    control.label = std::move(label);
    control.tooltip = std::move(tooltip);
    return control;
}

// Plain text gets an empty id and no task, so it can't be found by id among the controls.
FilterControl text_control(FilterBarGroup group, std::string label) {
    return filter_control(FilterControlKind::Text, group, {}, std::move(label));
}

FilterControl filter_button(FilterBarGroup group, std::string id, std::string label, std::string tooltip,
                            ViewTask click) {
    FilterControl control =
        filter_control(FilterControlKind::Button, group, std::move(id), std::move(label), std::move(tooltip));
    control.click = std::move(click);
    return control;
}

// The menu is stored as a function and not called here, so its entries are built only when someone
// asks for them. The function must own what it uses, since the model outlives the building code's
// local values.
FilterControl menu_button(FilterBarGroup group, std::string id, std::string label, std::string tooltip,
                          std::function<std::vector<MenuEntryModel>()> menu) {
    FilterControl control =
        filter_control(FilterControlKind::MenuButton, group, std::move(id), std::move(label), std::move(tooltip));
    control.menu = std::move(menu);
    return control;
}

MenuEntryModel menu_separator() {
    MenuEntryModel entry;
    entry.separator = true;
    return entry;
}

// Counted afresh on every render: nothing is cached.
FilterBarCounts filter_bar_counts(const WindowState& view) {
    FilterBarCounts counts;
    const ReviewState& state = view.review_state;
    const Review& review = state.review;
    const std::size_t changes = view.shown_view ? view.shown_view->change_rows.size() : 0;

    // Entries are keyed by the change's index, and one may lie beyond the rows now shown. Leaving
    // those out keeps the tagged count from exceeding the number of changes, so the unsigned
    // subtraction below can't wrap round. With 10 changes, tagged entries at 2, 5 and 12 count as
    // two, which leaves 8 untagged.
    std::size_t tagged = 0;
    for (const auto& [index, entry] : review.entries) {
        if (index < changes && !entry.tags.empty()) ++tagged;
        if (entry.decision) ++counts.decided;
        if (entry.decision == ChangeDecision::Decline) ++counts.declined;
        if (entry.reviewed) ++counts.reviewed;
    }
    counts.untagged = changes - tagged;
    // Every decision that isn't Decline counts as accepted: 5 decided with 2 declined gives 3
    // accepted.
    counts.accepted = counts.decided - counts.declined;
    if (state.untracked)
        counts.untracked = static_cast<std::size_t>(std::count(state.untracked->begin(), state.untracked->end(), true));

    // Goes through the tags in the review's own order, which becomes the order of the chips and of
    // the entries in the Hide menu. A tag that no entry carries is skipped, so it gets no chip and
    // doesn't add to the hidden count even if the filter hides it.
    for (const std::string& tag : review.tags) {
        std::size_t carried = 0;
        for (const auto& [index, entry] : review.entries)
            if (std::find(entry.tags.begin(), entry.tags.end(), tag) != entry.tags.end()) ++carried;
        if (carried == 0) continue;
        counts.tags.push_back({tag, carried, review_tag_colour(review, tag)});
        if (tag_filter_state(state.filter, tag) == TagFilterState::Hidden) ++counts.hidden;
    }
    // The hidden count is the number of hide settings in force, not of changes left out: two
    // hidden tags plus hidden reviewed changes show as "Hide 3".
    if (state.filter.hide_reviewed) ++counts.hidden;
    if (state.filter.hide_decided) ++counts.hidden;

    counts.groups = groups_with_changes(review);
    counts.shown_undecided = marked_change_indices(state.visible, review).size();
    counts.technical = non_technical_changes(state.technical_changes, review).size();
    const ComparisonState& comparison = view.comparison;
    // The order of the tests matters: the finished result is read only once the comparison is
    // known to be done and to have one. The answer picks between "Start our turn" and "Save
    // working copy".
    counts.our_version = comparison.kind == ComparisonState::Kind::Done && comparison.done &&
                         find_project_version(view, comparison.done->request.revised).has_value();
    return counts;
}

void add_filter_controls(std::vector<FilterControl>& controls, const WindowState& view, const FilterBarCounts& counts) {
    const ReviewState& state = view.review_state;
    const ReviewFilter& filter = state.filter;
    constexpr FilterBarGroup group = FilterBarGroup::Filter;

    controls.push_back(text_control(group, "Show"));

    FilterControl all = filter_button(group, "filter-all", "All", "Show every change", show_every_change);
    // Lit exactly when no review filter is active, so it also tells the user whether the list is
    // complete.
    all.selected = !review_filter_active(state);
    controls.push_back(std::move(all));

    FilterControl untagged = filter_button(group, "filter-untagged", fmt::format("Untagged {}", counts.untagged),
                                           "Show only the changes without a tag", toggle_untagged_only);
    untagged.selected = filter.untagged_only;
    controls.push_back(std::move(untagged));

    // Left out entirely when there is nothing to show. Its switch is kept in the review state
    // itself, unlike the untagged one, which is part of the filter.
    if (counts.untracked > 0) {
        FilterControl untracked = filter_button(
            group, "filter-untracked", fmt::format("Untracked {}", counts.untracked),
            "Show only the changes the other side made without tracking, which their redline does not show",
            toggle_untracked_only);
        untracked.icon = "icons/triangle-alert.svg";
        untracked.selected = state.untracked_only;
        controls.push_back(std::move(untracked));
    }

    // The chip's id comes from its position, so it can pass to another tag when an earlier one
    // falls out of use. The task therefore captures the tag's name, and a click acts on the tag
    // the chip was built for.
    for (std::size_t n = 0; n < counts.tags.size(); ++n) {
        const TagCount& tag = counts.tags[n];
        // Empty when the filter says nothing about the tag; both comparisons below are then false,
        // and the chip is neither hidden nor selected.
        const std::optional<TagFilterState> tag_state = tag_filter_state(filter, tag.tag);
        const bool hidden = tag_state == TagFilterState::Hidden;
        FilterControl chip = filter_button(group, filter_tag_id(n), fmt::format("{} {}", tag.tag, tag.count),
                                           hidden ? fmt::format("{0} is hidden; click to show only {0}", tag.tag)
                                                  : fmt::format("Show only the changes tagged {}", tag.tag),
                                           [name = tag.tag](WindowState& view, const Services& services) {
                                               toggle_tag_shown_alone(view, services, name);
                                           });
        // filter_button makes an ordinary button, so the kind has to be replaced afterwards.
        chip.kind = FilterControlKind::TagButton;
        chip.colour = tag.colour;
        chip.selected = tag_state == TagFilterState::ShowOnly;
        if (hidden) chip.icon = "icons/eye-off.svg";
        controls.push_back(std::move(chip));
    }

    // The button also stays while a group filter is set though no group has changes left; its menu
    // holds the "Every group" entry that ends the filter.
    if (!counts.groups.empty() || filter.group_only) {
        // The title and colour only for a group the review still holds, which
        // may have no changes left.
        const GroupEntry* chosen = nullptr;
        if (filter.group_only)
            for (const GroupEntry& entry : state.review.groups)
                if (entry.id == *filter.group_only) chosen = &entry;
        // The menu captures the group list and the chosen id by value, because the counts and the
        // pointer to the chosen group are not its own and may be gone when it opens.
        FilterControl groups =
            menu_button(group, "filter-group", chosen ? fmt::format("Group: {}", chosen->title) : std::string("Group"),
                        "Show only the changes in one group",
                        [listed = counts.groups, only = filter.group_only] { return group_filter_menu(listed, only); });
        if (chosen) groups.colour = chosen->colour;
        groups.selected = chosen != nullptr;
        controls.push_back(std::move(groups));
    }
}

void add_review_controls(std::vector<FilterControl>& controls, const WindowState& view, const FilterBarCounts& counts) {
    constexpr FilterBarGroup group = FilterBarGroup::Review;

    // The button is lit and numbered by the same count. Its menu gets copies of the tags and the
    // filter, so its ticks show the state this model was built from.
    FilterControl hide =
        menu_button(group, "hide-menu", counts.hidden > 0 ? fmt::format("Hide {}", counts.hidden) : std::string("Hide"),
                    "Leave out the changes with a tag, the reviewed or the decided ones",
                    [tags = counts.tags, filter = view.review_state.filter] { return hide_filter_menu(tags, filter); });
    hide.selected = counts.hidden > 0;
    controls.push_back(std::move(hide));

    // When deciding isn't possible, both the Decide menu and the working copy button are left out,
    // not just disabled.
    const bool deciding = deciding_possible(view);
    if (deciding)
        controls.push_back(
            menu_button(group, "decide-menu", "Decide", std::string(kDecideText),
                        [undecided = counts.shown_undecided, accepted = counts.accepted, declined = counts.declined] {
                            return decide_shown_menu(undecided, accepted, declined);
                        }));

    // There from the start, usable from the first decision on: the first
    // decision moves no button of the bar.
    if (deciding) {
        // The id is the same under either label, so code that looks the button up needn't know
        // which one is shown.
        FilterControl turn = filter_button(
            group, "start-turn", counts.our_version ? "Start our turn" : "Save working copy\u2026",
            turn_tooltip(counts.declined, counts.our_version), [](WindowState& view, const Services& services) {
                // The service may be unset, and calling an empty std::function would throw;
                // without it the click does nothing.
                if (services.start_turn) services.start_turn(view, services);
            });
        // Needs at least one decision, accepted or declined, and no turn already under way.
        turn.enabled = counts.decided > 0 && !view.turn_running;
        controls.push_back(std::move(turn));
    }

    if (counts.technical > 0)
        controls.push_back(
            filter_button(group, "tag-technical", fmt::format("Tag technical {}", counts.technical),
                          fmt::format("Tag the {} {} that only touch formatting, punctuation, capitalisation, "
                                      "spacing or numbering as {}",
                                      counts.technical, change_or_changes(counts.technical), kTechnicalTag),
                          [](WindowState& view, const Services& services) { tag_technical_changes(view, services); }));

    // The counts come with the first mark or decision: after the buttons, so that they move none.
    if (counts.reviewed > 0) controls.push_back(text_control(group, fmt::format("{} reviewed", counts.reviewed)));
    // One decision of either kind brings in both numbers, for example "0 declined · 2 accepted".
    if (counts.accepted + counts.declined > 0)
        controls.push_back(
            text_control(group, fmt::format("{} declined \u00B7 {} accepted", counts.declined, counts.accepted)));
}

// Lists the controls that are absent now but that a tag, group, mark or decision can bring in.
// They have no id and no task, and their counts are set to the total of changes: with 120 changes,
// an unused tag's chip reads as the tag followed by 120. It must run after the real controls are
// added, since it searches them by id to see what is missing.
void add_reserves(FilterBarModel& model, const WindowState& view) {
    const FilterBarCounts& counts = model.counts;
    const Review& review = view.review_state.review;
    // Read without a test: filter_bar_model has already returned if there is no shown view.
    const std::size_t all = view.shown_view->change_rows.size();
    const auto has = [&](std::string_view id) {
        return std::any_of(model.controls.begin(), model.controls.end(),
                           [&](const FilterControl& control) { return control.id == id; });
    };
    std::vector<FilterControl>& reserves = model.reserves;
    for (const std::string& tag : review.tags) {
        // counts.tags holds just the tags that some entry carries, so a review tag missing from it
        // has no chip in the bar.
        const bool in_use =
            std::any_of(counts.tags.begin(), counts.tags.end(), [&](const TagCount& used) { return used.tag == tag; });
        if (in_use) continue;
        FilterControl chip = filter_button(FilterBarGroup::Filter, "", fmt::format("{} {}", tag, all), "", nullptr);
        chip.kind = FilterControlKind::TagButton;
        chip.colour = review_tag_colour(review, tag);
        reserves.push_back(std::move(chip));
    }
    if (!has("filter-group")) reserves.push_back(menu_button(FilterBarGroup::Filter, "", "Group", "", nullptr));
    constexpr FilterBarGroup group = FilterBarGroup::Review;
    // This test and the next are the exact opposites of those in add_review_controls, so each text
    // is either in the bar or among the reserves, not both. Change them together.
    if (counts.reviewed == 0) reserves.push_back(text_control(group, fmt::format("{} reviewed", all)));
    if (counts.accepted + counts.declined == 0)
        reserves.push_back(text_control(group, fmt::format("{0} declined \u00B7 {0} accepted", all)));
    // Untagging a technical change brings the button back.
    if (const std::size_t technical = view.review_state.technical_changes.size();
        technical > 0 && !has("tag-technical"))
        reserves.push_back(filter_button(group, "", fmt::format("Tag technical {}", technical), "", nullptr));
}

}  // namespace

// A tag without a colour of its own gives an empty result, and its chip and menu entry then have
// no colour set.
std::optional<TagColour> review_tag_colour(const Review& review, const std::string& tag) {
    const auto found = review.tag_colours.find(tag);
    if (found == review.tag_colours.end()) return std::nullopt;
    return found->second;
}

// Counts from 0 in the order of the counted tags, so the first chip is "filter-tag0".
std::string filter_tag_id(std::size_t n) { return fmt::format("filter-tag{}", n); }

FilterBarModel filter_bar_model(const WindowState& view) {
    FilterBarModel model;
    // With no changes there is nothing to filter, and the model goes back with its defaults and no
    // controls. The steps below rely on this test for a shown view with at least one row.
    if (!view.shown_view || view.shown_view->change_rows.empty()) return model;
    model.visible = true;
    model.counts = filter_bar_counts(view);
    add_filter_controls(model.controls, view, model.counts);
    add_review_controls(model.controls, view, model.counts);
    add_reserves(model, view);
    return model;
}

// An empty group_only means no group filter: it equals no id, so just "Every group" is ticked. If
// it names a group that isn't listed, nothing is ticked.
std::vector<MenuEntryModel> group_filter_menu(const std::vector<GroupChanges>& groups,
                                              std::optional<std::uint32_t> group_only) {
    std::vector<MenuEntryModel> entries;
    for (const GroupChanges& listed : groups) {
        MenuEntryModel entry;
        entry.label = fmt::format("{} ({})", listed.group.title, listed.changes.size());
        entry.checked = group_only == listed.group.id;
        entry.colour = listed.group.colour;
        entry.action = [id = listed.group.id](WindowState& view, const Services& services) {
            set_group_filter(view, services, true, id);
        };
        entries.push_back(std::move(entry));
    }
    // Separates the groups from the last entry, and is dropped when there are none so that the
    // menu doesn't open with a line.
    if (!entries.empty()) entries.push_back(menu_separator());
    MenuEntryModel every;
    every.label = "Every group";
    every.checked = !group_only;
    // The flag switches the group filter off; the 0 merely fills the id's place.
    every.action = [](WindowState& view, const Services& services) { set_group_filter(view, services, false, 0); };
    entries.push_back(std::move(every));
    return entries;
}

// Each entry switches one hide setting on or off, and several can be ticked at once. A tag that is
// shown alone is not ticked, since only the Hidden state counts here.
std::vector<MenuEntryModel> hide_filter_menu(const std::vector<TagCount>& tags, const ReviewFilter& filter) {
    std::vector<MenuEntryModel> entries;
    for (const TagCount& tag : tags) {
        MenuEntryModel entry;
        entry.label = fmt::format("{} ({})", tag.tag, tag.count);
        entry.checked = tag_filter_state(filter, tag.tag) == TagFilterState::Hidden;
        entry.colour = tag.colour;
        entry.action = [name = tag.tag](WindowState& view, const Services& services) {
            toggle_tag_hidden(view, services, name);
        };
        entries.push_back(std::move(entry));
    }
    // A disabled line takes the place of the tags, so the separator below always has something
    // above it.
    if (tags.empty()) {
        MenuEntryModel none;
        none.label = "No tags in use yet";
        none.enabled = false;
        entries.push_back(std::move(none));
    }
    entries.push_back(menu_separator());
    MenuEntryModel reviewed;
    reviewed.label = "Reviewed changes";
    reviewed.checked = filter.hide_reviewed;
    reviewed.action = toggle_hide_reviewed;
    entries.push_back(std::move(reviewed));
    MenuEntryModel decided;
    decided.label = "Accepted and declined changes";
    decided.checked = filter.hide_decided;
    decided.action = toggle_hide_decided;
    entries.push_back(std::move(decided));
    return entries;
}

// The numbers only word and enable the entries. The tasks don't receive them and work from the
// window state at the time of the click.
std::vector<MenuEntryModel> decide_shown_menu(std::size_t shown_undecided, std::size_t accepted, std::size_t declined) {
    const std::string shown = shown_undecided == 1 ? std::string("the 1 undecided change shown")
                                                   : fmt::format("the {} undecided changes shown", shown_undecided);
    std::vector<MenuEntryModel> entries;
    for (const ChangeDecision decision : {ChangeDecision::Accept, ChangeDecision::Decline}) {
        MenuEntryModel entry;
        entry.label = fmt::format("{} {}", decision == ChangeDecision::Accept ? "Accept" : "Decline", shown);
        // With nothing undecided in view the entries stay, reading "the 0 undecided changes
        // shown", but can't be chosen.
        entry.enabled = shown_undecided > 0;
        entry.action = [decision](WindowState& view, const Services& services) {
            decide_shown_changes(view, services, decision);
        };
        entries.push_back(std::move(entry));
    }
    entries.push_back(menu_separator());
    MenuEntryModel clear;
    clear.label = "Clear every decision";
    // Goes by all the decisions counted, not just those on the changes shown, so it can be usable
    // while both entries above are disabled.
    clear.enabled = accepted + declined > 0;
    clear.action = clear_every_decision;
    entries.push_back(std::move(clear));
    return entries;
}

}  // namespace vantorel
