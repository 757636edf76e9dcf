/*
 * Builds the input of the preferences page and carries out its button clicks. The page's closures
 * may be called long after preferences_input returns, so they hold a PreferencesWindowHandle and
 * ask it for the state and services each time; an absent state means the window is gone, and
 * nothing is done. Install items pass through page_element, whose buttons lead to
 * preferences_item_click, while the view settings pass through in_window to the window's own
 * operations.
 */
#include "ui/window/window_views/preferences.h"

#include <utility>

#include "ui/kit/prefs/prefs_changes.h"
#include "ui/window/compare_window/shown_rows.h"

namespace vantorel {

namespace fs = std::filesystem;

void preferences_item_click(WindowState& view, const Services& services, ItemClick click,
                            const std::optional<fs::path>& reviews_folder) {
    switch (click) {
    case ItemClick::OpenReviewsFolder:
        // The opener is passed as a callback, and a returned text is the error to show the user.
        if (std::optional<std::string> error = open_reviews_folder(reviews_folder, [&](const fs::path& folder) {
                if (services.open_externally) services.open_externally(folder);
            }))
            notify(services, kit::NotificationKind::Error, std::move(*error));
        return;
    case ItemClick::ToggleExplorerEntry: toggle_explorer_entry(view, services); return;
    case ItemClick::CheckForUpdates:
        if (services.check_for_updates) services.check_for_updates();
        // Redrawn even when no update service is set, as this costs nothing and keeps the page
        // current.
        redraw(services);
        return;
    case ItemClick::RestartToUpdate:
        if (!services.restart_to_update) return;
        // The service is given the two slots' paths as they stand at the click; a returned text is
        // shown as an error.
        if (std::optional<std::string> error = services.restart_to_update(view.original_path, view.revised_path))
            notify(services, kit::NotificationKind::Error, std::move(*error));
        return;
    }
}

namespace {

// An install model as the page draws it, its button's click routed in the window.
PageElement page_element(const ActionItem& item, const PreferencesWindowHandle& window,
                         const std::optional<fs::path>& reviews) {
    PageElement element;
    element.title = item.title;
    element.description = item.description;
    element.muted_text = item.muted_text;
    if (item.button) {
        PageButton button;
        button.id = item.button->id;
        button.label = item.button->label;
        button.icon = item.button->icon;
        button.primary = item.button->style == ItemButtonStyle::Primary;
        button.disabled = item.button->disabled;
        // An item without a click still gets its button, with an empty `click`. The closure copies
        // the handle, the click and the folder, because `item` is often a temporary of
        // preferences_input.
        if (item.button->click)
            button.click = [window, click = *item.button->click, reviews] {
                // Nothing once the window is gone.
                if (WindowState* view = window.view ? window.view() : nullptr)
                    preferences_item_click(*view, window.services(), click, reviews);
            };
        element.button = std::move(button);
    }
    return element;
}

// One of the window's operations, run only while the window exists.
template <class Value>
std::function<void(Value)> in_window(const PreferencesWindowHandle& window,
                                     void (*operation)(WindowState&, const Services&, Value)) {
    // The operation is a plain function pointer and the handle a copy, so the closure refers to
    // nothing that could end before it. The handle's `services` is called untested here and must
    // be set, whereas an empty `view` counts as a window that is gone.
    return [window, operation](Value value) {
        if (WindowState* view = window.view ? window.view() : nullptr) operation(*view, window.services(), value);
    };
}

}  // namespace

PreferencesInput preferences_input(const PreferencesWindowHandle& window, const WindowState& view,
                                   const Services& services, const std::optional<fs::path>& reviews) {
    PreferencesInput input;
    input.prefs = services.prefs;
    // Every change redraws the window, so that the page shows it at once.
    input.change = [window](const PrefsChange& change) {
        // Fetched at the moment of the change, hiding the parameter of the same name: that
        // reference may no longer be valid when the page calls.
        const Services services = window.services();
        change_prefs(services, change);
        redraw(services);
    };
    input.apply_appearance = [window] {
        const Services services = window.services();
        if (services.apply_appearance) services.apply_appearance();
        redraw(services);
    };
    input.window.read = [window]() -> std::optional<WindowViewSettings> {
        const WindowState* shown = window.view ? window.view() : nullptr;
        // No settings at all, rather than defaults, tells the page that there is no window to
        // read.
        if (!shown) return std::nullopt;
        // The state keeps whether the folder pane is hidden and the page wants whether it is
        // shown, hence the negation.
        return WindowViewSettings{!shown->folder_browser.hidden, shown->layout, shown->only_changes,
                                  shown->show_comments, shown->show_formatting};
    };
    // The template argument is spelled out so that it fixes the operation's parameter type and the
    // type of the resulting function.
    input.window.set_folder_pane_shown = in_window<bool>(window, set_side_panel_shown);
    input.window.set_layout = in_window<Layout>(window, set_layout);
    input.window.set_only_changes = in_window<bool>(window, set_only_changes);
    input.window.set_show_comments = in_window<bool>(window, set_show_comments);
    input.window.set_show_formatting = in_window<bool>(window, set_show_formatting);
    input.default_author = default_author_name();
    input.reviews_folder = page_element(reviews_folder_item(reviews), window, reviews);
    input.explorer_entry = page_element(explorer_entry_item(view.explorer_entry, view.menu_place), window, reviews);
    input.explorer_section = menu_section_title(view.menu_place);
    const AboutText about = about_text();
    input.about.about = std::pair{about.name, about.description};
    // Without an update service the item is worked out from a default Updates value.
    const Updates updates = services.updates ? services.updates() : Updates{};
    // The clock can be replaced through the services; the system's is used when none is set.
    input.updates = page_element(
        updates_item(updates, services.now ? services.now() : std::chrono::system_clock::now()), window, reviews);
    return input;
}

}  // namespace vantorel
