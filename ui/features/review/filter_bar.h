#pragma once
// The filter bar under the comparison's header: what it counts of the
// review, its controls in their two groups (the filter from "Show" to the
// group menu, the review from the reviewed count to "tag-technical") and the
// three menus it opens. Everything is computed afresh from the state on each
// render; the bar keeps nothing. The clicks go to filter_commands.h.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "records/review/filter.h"
#include "records/review/review.h"
#include "ui/window/compare_window/menu_model.h"
#include "ui/window/compare_window/services.h"

namespace vantorel {

struct WindowState;

// A tag of the catalogue that at least one change carries.
struct TagCount {
    std::string tag;
    std::size_t count = 0;
    std::optional<TagColour> colour;

    bool operator==(const TagCount&) const = default;
};

struct FilterBarCounts {
    std::size_t untagged = 0;
    std::size_t untracked = 0;
    std::vector<TagCount> tags;        // in catalogue order, the tags in use only
    std::vector<GroupChanges> groups;  // the groups with changes
    std::size_t hidden = 0;            // tags in use that are hidden, hide reviewed, hide decided
    std::size_t decided = 0;
    std::size_t declined = 0;
    std::size_t accepted = 0;
    std::size_t reviewed = 0;
    std::size_t shown_undecided = 0;
    std::size_t technical = 0;  // technical changes not tagged "Technical" yet
    bool our_version = false;   // the revised document is a version of the open project
};

enum class FilterControlKind : std::uint8_t { Text, Button, TagButton, MenuButton };

enum class FilterBarGroup : std::uint8_t { Filter, Review };

struct FilterControl {
    std::string id;  // the element's name; empty for a text
    FilterControlKind kind = FilterControlKind::Text;
    FilterBarGroup group = FilterBarGroup::Filter;
    std::string label;
    std::string tooltip;
    std::string icon;  // an asset path, or empty
    std::optional<TagColour> colour;
    bool selected = false;
    bool enabled = true;
    ViewTask click;                                     // buttons
    std::function<std::vector<MenuEntryModel>()> menu;  // menu buttons: built when it opens
};

struct FilterBarModel {
    bool visible = false;  // only while the shown view has a change; nothing else is filled otherwise
    FilterBarCounts counts;
    std::vector<FilterControl> controls;  // in their order, the optional ones left out when they do not apply
    // The optional controls left out that a review of this comparison may
    // bring, at their widest (every change counted): the bar keeps their
    // room in its choice of lines, so that their coming moves nothing.
    std::vector<FilterControl> reserves;
};

// The colour of the catalogue's tag (exact name), or none.
std::optional<TagColour> review_tag_colour(const Review& review, const std::string& tag);

// The id of the n-th tag button (from 0): "filter-tag0", "filter-tag1", …
std::string filter_tag_id(std::size_t n);

FilterBarModel filter_bar_model(const WindowState& view);

// The group menu: each group with changes, "{title} ({count})" in its
// colour, checked while it is the one group shown; then "Every group",
// checked while no group is.
std::vector<MenuEntryModel> group_filter_menu(const std::vector<GroupChanges>& groups,
                                              std::optional<std::uint32_t> group_only);

// The hide menu: each tag in use, "{tag} ({count})", checked while hidden
// (or the disabled "No tags in use yet"); then "Reviewed changes" and
// "Accepted and declined changes", checked while they are left out.
std::vector<MenuEntryModel> hide_filter_menu(const std::vector<TagCount>& tags, const ReviewFilter& filter);

// The decide menu: accept and decline the shown undecided changes (disabled
// without any), then "Clear every decision" (disabled without a decision).
std::vector<MenuEntryModel> decide_shown_menu(std::size_t shown_undecided, std::size_t accepted, std::size_t declined);

}  // namespace vantorel
