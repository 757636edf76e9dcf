#pragma once
// The toolbar row and what is drawn in and under it: every command that acts
// on the comparison as a whole with the two slot rows between them, the
// alert bars that report the comparison's problems (their kinds, colours and
// texts, and which bars the window's state calls for), and the tooltip of a
// slot's path field. Each is a model made afresh from the window's state;
// the widgets (toolbar_widgets.h) only draw it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/kit/toolkit/theme.h"
#include "ui/window/compare_window/menu_model.h"
#include "ui/window/compare_window/window_state.h"

namespace vantorel {

enum class AlertKind : std::uint8_t { Information = 0, Warning = 1, Error = 2 };

struct AlertColours {
    kit::Rgba background;  // fixed per light and dark theme
    kit::Rgba icon;        // the theme's colour for the kind

    bool operator==(const AlertColours&) const = default;
};

AlertColours alert_colours(AlertKind kind, const kit::Theme& theme);

// "icons/info.svg", "icons/triangle-alert.svg" or "icons/circle-x.svg".
std::string_view alert_icon(AlertKind kind);

// Everything an alert bar draws, in the theme it is drawn in.
struct AlertBannerModel {
    AlertKind kind = AlertKind::Information;
    std::string icon;
    AlertColours colours;
    kit::Rgba border;      // #E0E0E0 in a light theme, #3A3A3A in a dark one
    kit::Rgba foreground;  // the title's and the message's colour
    double radius = 0;     // px, the theme's
    std::string title;
    std::string message;  // not drawn when empty

    bool operator==(const AlertBannerModel&) const = default;
};

AlertBannerModel alert_banner_model(const kit::Theme& theme, AlertKind kind, std::string title, std::string message);

// The id of the bar that names the fonts drawn in place of the document's.
inline constexpr std::string_view kFontSubstitutesAlert = "font-substitutes";

// One bar the toolbar shows.
struct ToolbarAlert {
    std::string id;  // the widget's name
    AlertKind kind = AlertKind::Information;
    std::string title;
    std::string message;

    bool operator==(const ToolbarAlert&) const = default;
};

// The bars the state calls for, top first: a failed save of the redline,
// one warning per caveat of the redline ("warning-{index}", titled with the
// note), a redline that could not be read back for showing, a failed
// comparison, and outside the redline layout the fonts drawn in place of
// the document's.
std::vector<ToolbarAlert> toolbar_alerts(const WindowState& view);

// "Click to type or paste a path", under the slot's path when it holds one.
std::string slot_path_tooltip(const std::optional<std::filesystem::path>& path);

// What a slot row shows.
struct SlotRowModel {
    std::string id;       // "name-original", "name-revised"
    std::string label;    // "Original", "Revised"
    std::string name;     // the file name (the version's caption for one of the open project), or "No document"
    std::string tooltip;  // slot_path_tooltip of the slot's path
    bool empty = true;
    bool editing = false;  // the slot input is shown instead of the name
    bool enabled = true;   // the input and the browse button
};

SlotRowModel slot_row_model(const WindowState& view, Slot slot);

// The name a slot shows for its path: the file name, or, when the other
// slot holds another file of that name, as many of the folders above it as
// tell the two apart ("Offer/Lease.docx"; the whole path at most).
std::string slot_file_name(const std::filesystem::path& path, const std::optional<std::filesystem::path>& other);

// One control of the toolbar row.
struct ToolbarControl {
    enum class Kind : std::uint8_t { Button, Dropdown, Slot };
    Kind kind = Kind::Button;
    std::string id;  // the widget's name; "slot-original" and "slot-revised" stand for the slot rows
    std::string icon;
    std::string label;  // none: the icon alone
    std::string tooltip;
    bool visible = true;
    bool enabled = true;
    bool emphasised = false;
    bool busy = false;
    ViewTask click;                                     // buttons
    std::function<std::vector<MenuEntryModel>()> menu;  // dropdowns: built when it opens

    // Everything but the click and the menu, which differ on every frame.
    bool same_look(const ToolbarControl& other) const {
        return kind == other.kind && id == other.id && icon == other.icon && label == other.label &&
               tooltip == other.tooltip && visible == other.visible && enabled == other.enabled &&
               emphasised == other.emphasised && busy == other.busy;
    }
};

struct ToolbarModel {
    std::vector<ToolbarControl> controls;  // left to right
    std::vector<ToolbarAlert> banners;     // under the row, top first
    bool narrow = false;                   // the window is narrower than 720 px
};

// The row, left to right: "browser-open" (while the folder pane is hidden),
// the original slot, "swap", the revised slot, "review-alone", "compare",
// the output buttons with their dropdown (the document menu, with what the
// features add to it through the services), "settings".
ToolbarModel toolbar_model(const WindowState& view, const Services& services, int window_width);

// The toolbar's swap: the two slots exchange their documents, and the
// swapped pair is compared when it is valid.
void swap_slots(WindowState& view, const Services& services);

}  // namespace vantorel
