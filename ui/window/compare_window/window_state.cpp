/*
 * Carries out the window's small commands: the preferences page, the desktop menu entry, the
 * folder pane and its width. A command changes the WindowState it is given, often through the
 * folder browser's function of the same name, and asks for a redraw once something shown has
 * changed; settings that are kept go out through change_prefs. Services that may be absent are
 * tested before use, and the command then does nothing or falls back to a default. Answers that
 * come later, from the folder dialog or a background read, receive the view as an argument, so no
 * callback here holds a reference to it.
 */
#include "ui/window/compare_window/window_state.h"

#include <cmath>
#include <cstdint>
#include <memory>

#include "ui/kit/install/integration.h"
#include "ui/kit/prefs/prefs_changes.h"
#include "ui/window/compare_window/services.h"

namespace vantorel {

namespace fs = std::filesystem;

std::optional<RegisteredCommand> registered_entry(const Services& services) {
    return services.integration ? services.integration->registered_menu_command() : std::nullopt;
}

// Without an integration the answer is Explorer, the value a new WindowState also starts with.
MenuPlace menu_place_of(const Services& services) {
    return services.integration ? services.integration->menu_place() : MenuPlace::Explorer;
}

void open_settings(WindowState& view, const Services& services) {
    if (view.settings_open) return;
    // Both fields are snapshots taken on opening: toggle_explorer_entry decides by explorer_entry
    // and does not ask the integration first, so they have to be fresh before the page is shown.
    view.explorer_entry = registered_entry(services);
    view.menu_place = menu_place_of(services);
    if (services.refresh_updates_if_stale) services.refresh_updates_if_stale();
    view.settings_open = true;
    view.focus = Focus::View;
    redraw(services);
}

void close_settings(WindowState& view, const Services& services) {
    if (!view.settings_open) return;
    view.settings_open = false;
    view.focus = Focus::View;
    redraw(services);
}

void toggle_explorer_entry(WindowState& view, const Services& services) {
    if (!services.integration) return;
    DesktopIntegration& integration = *services.integration;
    // Only an entry of this very copy is removed. No entry, or one with is_this_copy false, goes
    // on to the registration below.
    if (view.explorer_entry && view.explorer_entry->is_this_copy) {
        if (Status removed = integration.unregister_integration(); removed)
            notify(services, kit::NotificationKind::Success, entry_removed_message(integration.menu_place()));
        else
            notify(services, kit::NotificationKind::Error, removed.error().to_string());
    } else if (Result<RegistrationOutcome> outcome = integration.register_integration(); outcome) {
        // An outcome of kind TopEntryFailed still arrives as a successful Result, so it has to be
        // told apart here to be shown as a warning.
        notify(services,
               outcome->kind == RegistrationOutcome::Kind::TopEntryFailed ? kit::NotificationKind::Warning
                                                                          : kit::NotificationKind::Success,
               registration_message(*outcome));
    } else {
        notify(services, kit::NotificationKind::Error, outcome.error().to_string());
    }
    // Read again after a failure as well, so that the view holds what is registered now and not
    // what was attempted.
    view.explorer_entry = registered_entry(services);
    redraw(services);
}

void refresh_browser(WindowState& view, const Services& services) {
    refresh_browser(view.folder_browser);
    redraw(services);
}

void browser_up(WindowState& view, const Services& services) {
    if (browser_up(view.folder_browser)) redraw(services);
}

void choose_pane_folder(WindowState&, const Services& services) {
    if (!services.choose_folder) return;
    // The answer reaches the view only while it exists (the services' promise).
    services.choose_folder("Select folder",
                           [](WindowState& view, const Services& services, std::optional<fs::path> folder) {
                               // No folder came back: the pane keeps the one it shows, and no
                               // redraw is needed.
                               if (!folder) return;
                               set_browser_folder(view.folder_browser, std::move(*folder));
                               redraw(services);
                           });
}

void set_browser_sort(WindowState& view, const Services& services, BrowserKey key) {
    set_browser_sort(view.folder_browser, key);
    redraw(services);
}

// Needs both services; if either is missing, browser.read_folder stays as it was. The installed
// reader keeps its own copy of spawn and so does not depend on the Services object given here.
void read_folders_in_background(FolderBrowser& browser, const Services& services) {
    if (!services.folders_in_background || !services.spawn) return;
    browser.read_folder = [spawn = services.spawn](fs::path folder, BrowserSort sort, std::uint64_t read) {
        // The read number and the sort travel with the job and come back with its listing. If read
        // 2 starts while read 1 is still busy, the late listing of read 1 carries the number 1, by
        // which finish_folder_read can turn it down.
        spawn([folder = std::move(folder), sort, read]() -> ViewTask {
            auto listing = std::make_shared<BrowserListing>(read_browser_folder(folder, sort));
            return [read, sort, listing](WindowState& view, const Services& services) {
                // The listing is moved out of the shared object, so the task can deliver it only
                // once.
                if (finish_folder_read(view.folder_browser, read, sort, std::move(*listing))) redraw(services);
            };
        });
    };
}

void set_side_panel_shown(WindowState& view, const Services& services, bool shown) {
    view.folder_browser.hidden = !shown;
    change_prefs(services, folder_pane_change(shown));
    redraw(services);
}

void toggle_folder_pane(WindowState& view, const Services& services) {
    // The hidden flag is passed as the new shown value, which makes this a toggle: hidden true
    // gives shown true, and set_side_panel_shown then stores hidden false.
    set_side_panel_shown(view, services, view.folder_browser.hidden);
}

void resize_side_panel(WindowState& view, const Services& services, float pointer_x) {
    resize_side_panel(view.folder_browser, pointer_x);
    redraw(services);
}

void keep_side_panel_width(WindowState& view, const Services& services) {
    // Without a width that was set there is nothing to keep, and the stored setting is left alone.
    if (!view.folder_browser.width_set) return;
    // Stored in whole pixels: 247.6 is kept as 248, while the view goes on with its fraction.
    const auto width = static_cast<std::uint32_t>(std::lround(view.folder_browser.width));
    change_prefs(services, side_panel_width_change(width));
}

void reset_side_panel_width(WindowState& view, const Services& services) {
    reset_side_panel_width(view.folder_browser);
    change_prefs(services, side_panel_width_change(std::nullopt));
    redraw(services);
}

}  // namespace vantorel
