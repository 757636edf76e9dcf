/*
 * Turns the view's state and the theme into plain models for the alerts and the two document
 * slots. Nothing is stored here: each call works its result out again from what it is given, so
 * the models follow the comparison, layout and paths as they stand at that moment. Alert colours
 * come from two sources, fixed backgrounds for light and dark mode and theme colours for icons,
 * text and corner radius.
 */
#include "app/toolbar.h"

#include <fmt/format.h>

#include "base/file.h"
#include "compare_window/app_view.h"
#include "compare_window/project_versions.h"
#include "redline/caveats.h"
#include "review/font_caption.h"

namespace vantorel {

namespace {

constexpr std::string_view kPathHint = "Click to type or paste a path";

const char* icon_colour_key(AlertKind kind) {
    // With no default label, a compiler that warns about unhandled enumerators can point here when
    // AlertKind grows. The return after the switch covers a value outside the enumerators.
    switch (kind) {
    case AlertKind::Information: return "info.background";
    case AlertKind::Warning: return "warning.background";
    case AlertKind::Error: return "danger.background";
    }
    return "info.background";
}

kit::Rgba opaque(std::uint8_t red, std::uint8_t green, std::uint8_t blue) { return kit::Rgba{red, green, blue, 255}; }

}  // namespace

AlertColours alert_colours(AlertKind kind, const kit::Theme& theme) {
    const bool dark = theme.mode == kit::ThemeMode::Dark;
    // Assigned only inside the switch, so a new AlertKind needs its own dark and light pair here,
    // besides its entries in icon_colour_key and alert_icon.
    kit::Rgba background;
    switch (kind) {
    case AlertKind::Information: background = dark ? opaque(0x2B, 0x2B, 0x2B) : opaque(0xF6, 0xF6, 0xF6); break;
    case AlertKind::Warning: background = dark ? opaque(0x43, 0x35, 0x19) : opaque(0xFF, 0xF4, 0xCE); break;
    case AlertKind::Error: background = dark ? opaque(0x44, 0x27, 0x26) : opaque(0xFD, 0xE7, 0xE9); break;
    }
    // The background depends only on the mode, while the icon colour is looked up in the theme, so
    // a custom theme changes the icon but not the background.
    return AlertColours{background, theme.colour(icon_colour_key(kind))};
}

std::string_view alert_icon(AlertKind kind) {
    switch (kind) {
    case AlertKind::Information: return "icons/info.svg";
    case AlertKind::Warning: return "icons/triangle-alert.svg";
    case AlertKind::Error: return "icons/circle-x.svg";
    }
    return "icons/info.svg";
}

AlertBannerModel alert_banner_model(const kit::Theme& theme, AlertKind kind, std::string title, std::string message) {
    const bool dark = theme.mode == kit::ThemeMode::Dark;
    AlertBannerModel model;
    model.kind = kind;
    model.icon = std::string(alert_icon(kind));
    model.colours = alert_colours(kind, theme);
    model.border = dark ? opaque(58, 58, 58) : opaque(224, 224, 224);
    model.foreground = theme.colour("foreground");
    model.radius = theme.radius;
    model.title = std::move(title);
    model.message = std::move(message);
    return model;
}

std::vector<ToolbarAlert> toolbar_alerts(const AppView& view) {
    std::vector<ToolbarAlert> alerts;
    const ComparisonState& comparison = view.comparison;
    // The kind and the optional result are both tested because the block dereferences the result.
    // A finished comparison can give several alerts, in this order: failed save, redline notes,
    // view error.
    if (comparison.kind == ComparisonState::Kind::Done && comparison.done) {
        const ComparisonDone& done = *comparison.done;
        if (done.redline_save.kind == RedlineSave::Kind::SaveFailed)
            alerts.push_back({"save-failed", AlertKind::Error, "Could not save the redline", done.redline_save.error});
        if (done.counts) {
            const std::vector<std::string> notes =
                redline_notes(done.counts->untracked_blocks, done.counts->untracked_stories);
            // The index keeps the ids distinct: two notes become "warning-0" and "warning-1". The
            // note itself is the title and the message stays empty.
            for (std::size_t i = 0; i < notes.size(); ++i)
                alerts.push_back({fmt::format("warning-{}", i), AlertKind::Warning, notes[i], {}});
        }
        if (done.view_error)
            alerts.push_back({"view-error", AlertKind::Warning,
                              "The redline cannot be shown here; save it and open it in Word.", *done.view_error});
    }
    if (comparison.kind == ComparisonState::Kind::Failed)
        alerts.push_back({"compare-failed", AlertKind::Error, "Compare failed", comparison.message});
    // Independent of the comparison's outcome: it needs a page setup with at least one
    // substitution and a layout other than Redline, so it can stand beside a failure alert.
    if (view.layout != Layout::Redline && view.page_setup && !view.page_setup->substitutions.empty())
        alerts.push_back({"font-substitutes", AlertKind::Information,
                          substitutions_caption(view.page_setup->substitutions),
                          "The document's fonts are not installed; these have the same or similar metrics."});
    return alerts;
}

std::string slot_path_tooltip(const std::optional<std::filesystem::path>& path) {
    // Without a path the hint stands alone; with one, the full path comes first and the hint goes
    // on a second line.
    if (!path) return std::string(kPathHint);
    return fmt::format("{}\n{}", display_path(*path), kPathHint);
}

SlotRowModel slot_row_model(const AppView& view, Slot slot) {
    const bool original = slot == Slot::Original;
    // Both branches are lvalues of the same type, so this binds to the view's own path and copies
    // nothing.
    const std::optional<std::filesystem::path>& path = original ? view.original_path : view.revised_path;
    SlotRowModel model;
    model.id = original ? "name-original" : "name-revised";
    model.label = original ? "Original" : "Revised";
    // The caption from the project's versions wins over the file name. A path ending in
    // "draft.docx" with no caption shows "draft.docx"; without a path, no caption is looked up.
    const std::optional<std::string> caption = path ? version_slot_caption(view, *path) : std::nullopt;
    const std::string name = caption ? *caption : path ? display_path(path->filename()) : std::string();
    // Judged by the resulting name and not by the path, so an empty caption also shows "No
    // document" while the tooltip still gives the path.
    model.empty = name.empty();
    model.name = model.empty ? "No document" : name;
    model.tooltip = slot_path_tooltip(path);
    model.editing = view.next_slot == slot;
    model.enabled = !view.comparison.running();
    return model;
}

}  // namespace vantorel
