/*
 * Carries out the window's actions for the settings page, the Explorer menu entry and the folder
 * pane. Each one changes the view and then asks for a redraw, and returns early when there is
 * nothing to do or the service it needs is absent. The stored menu entry is a copy of the system's
 * state, read through registered_entry.
 */
#include "compare_window/app_view.h"

#include "compare_window/services.h"
#include "install/integration.h"

namespace vantorel {

namespace fs = std::filesystem;

std::optional<RegisteredCommand> registered_entry(const Services& services) {
    return services.integration ? services.integration->registered_menu_command() : std::nullopt;
}

void open_settings(AppView& view, const Services& services) {
    if (view.settings_open) return;
    // Read again at each opening, since the registration can have changed after the window was
    // built.
    view.explorer_entry = registered_entry(services);
    view.settings_open = true;
    view.focus = Focus::View;
    redraw(services);
}

void close_settings(AppView& view, const Services& services) {
    if (!view.settings_open) return;
    view.settings_open = false;
    view.focus = Focus::View;
    redraw(services);
}

void toggle_explorer_entry(AppView& view, const Services& services) {
    if (!services.integration) return;
    DesktopIntegration& integration = *services.integration;
    // Only an entry of this copy is removed. With no entry, or one that belongs to another copy,
    // the toggle registers this copy instead.
    if (view.explorer_entry && view.explorer_entry->is_this_copy) {
        if (Status removed = integration.unregister_integration(); removed)
            notify(services, kit::NotificationKind::Success, "Removed from the Explorer menu");
        else
            notify(services, kit::NotificationKind::Error, removed.error().to_string());
    } else if (Result<RegistrationOutcome> outcome = integration.register_integration(); outcome) {
        // A registration that succeeded only in part still arrives as an outcome, so
        // TopEntryFailed is shown as a warning and not as an error.
        notify(services,
               outcome->kind == RegistrationOutcome::Kind::TopEntryFailed ? kit::NotificationKind::Warning
                                                                          : kit::NotificationKind::Success,
               registration_message(*outcome));
    } else {
        notify(services, kit::NotificationKind::Error, outcome.error().to_string());
    }
    // Read back after success and failure alike, so the view shows what is registered and not what
    // was attempted.
    view.explorer_entry = registered_entry(services);
    redraw(services);
}

void refresh_folder_pane(AppView& view, const Services& services) {
    // Passes a copy of the path, because set_folder assigns browser.folder and goes on using its
    // argument.
    if (view.folder_browser.folder) set_folder(view.folder_browser, fs::path(*view.folder_browser.folder));
    redraw(services);
}

void folder_up(AppView& view, const Services& services) {
    // This test also guarantees that the folder has a value, which the next line dereferences.
    if (!folder_has_parent(view.folder_browser)) return;
    set_folder(view.folder_browser, view.folder_browser.folder->parent_path());
    redraw(services);
}

void choose_pane_folder(AppView&, const Services& services) {
    if (!services.choose_folder) return;
    // The callback is given the view when the choice is made, so nothing is captured. An empty
    // choice keeps the current folder.
    services.choose_folder("Select folder",
                           [](AppView& view, const Services& services, std::optional<fs::path> folder) {
                               if (!folder) return;
                               set_folder(view.folder_browser, *folder);
                               redraw(services);
                           });
}

}  // namespace vantorel
