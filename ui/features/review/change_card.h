#pragma once
// The change card: the reviewer's editor of the current change, built
// afresh from the window's state on every frame. It says which change it is
// and where it lies; offers accept and decline (two Word documents only),
// the reviewed mark, the catalogue's tags, the group with its rationale, the
// project's issues linked to the change, and the note. The card keeps
// nothing: the clicks act on the change current when they arrive, and its
// menus are built when they open (review_menus.h).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/issues/issues_file.h"
#include "records/review/group_operations.h"
#include "records/review/review.h"
#include "ui/features/review/review_menus.h"
#include "ui/window/compare_window/menu_model.h"
#include "ui/window/compare_window/services.h"

namespace vantorel {

struct WindowState;

// A button, chip or check box of the card.
struct CardControl {
    std::string id;  // the element's name; a repeated control carries its position in `index`
    std::optional<std::size_t> index;
    std::string label;
    std::string tooltip;
    std::string icon;  // an asset path ("icons/check.svg"), or empty
    std::optional<TagColour> colour;
    bool checked = false;                               // the check box
    ViewTask click;                                     // buttons, chips, the check box
    std::function<std::vector<MenuEntryModel>()> menu;  // menu buttons: built when it opens

    // The element's name as the window gives it: "tag0", "issue-linked1".
    std::string object_name() const;
};

// An issue linked to the change, or to its group.
struct CardIssueLink {
    std::string label;  // the issue label, "{} (group)" for a group link
    std::uint32_t id = 0;
    LinkRole role = LinkRole::Raised;

    bool operator==(const CardIssueLink&) const = default;
};

// An agreed issue whose clause this change rewrites.
struct CardIssueDrift {
    std::uint32_t id = 0;
    std::string label;

    bool operator==(const CardIssueDrift&) const = default;
};

// The issue items of the current change.
struct CardIssues {
    std::vector<CardIssueLink> linked;
    std::vector<CardIssueDrift> drifted;
    std::vector<CardIssueChoice> choices;
    std::vector<std::pair<std::uint32_t, LinkRole>> links;  // the change's own links, not the group's
};

struct ChangeCardModel {
    std::string title;                 // "Change {} of {}", semibold
    std::string detail;                // after the title in a quieter colour: the place in the paragraph, the filter
    std::vector<CardControl> actions;  // "accept-change", "decline-change" (two Word documents), "reviewed"
    bool decision_spacer = false;      // an 8-pixel gap before "reviewed"
    std::vector<CardControl> tags;     // "tag" with the position
    std::string tag_placeholder;
    CardControl tags_menu;
    CardControl group_menu;
    std::string group_placeholder;
    std::optional<CardControl> group_actions;      // only for a change in a group
    std::optional<std::string> rationale_caption;  // the rationale block, only for a change in a group
    std::string rationale_placeholder;
    // The issues row, only for two versions of one project document whose
    // issues the pane holds: "issue-menu", then the chips.
    std::optional<std::vector<CardControl>> issues;
    std::string note_placeholder;
};

// "Tag as Pricing (Ctrl+3)", "Remove the tag Term (Ctrl+2)"; no key from the tenth tag on.
std::string tag_button_tooltip(std::string_view tag, bool carried, std::size_t position);

// The issue items of the current change; none without a link context or the project's issues.
std::optional<CardIssues> card_issues(const WindowState& view);

// Nothing without a shown view or a current change.
std::optional<ChangeCardModel> render_change_card(const WindowState& view);

// The tag input: on Enter its text is looked up or added in the catalogue,
// the input emptied and the tag put on the current change; a blank text
// stays as typed and changes nothing.
void on_tag_input_event(WindowState& view, const Services& services, InputEvent event, std::string_view text);

// The group-title input: on Enter the marked group is renamed, or a new
// group is made and the current change put in it; leaving the input ends
// a rename unmade.
void on_group_input_event(WindowState& view, const Services& services, InputEvent event, std::string_view text);

}  // namespace vantorel
