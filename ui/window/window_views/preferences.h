#pragma once
// The preferences page of the window: the page's input worked out from the
// window's state and services (its settings, its view settings and
// operations, the reviews folder, the menu entry and the update state), and
// the clicks of the page's buttons routed to what they do.

#include <filesystem>
#include <functional>
#include <optional>

#include "ui/kit/install/action_items.h"
#include "ui/kit/prefs/preferences_page.h"
#include "ui/window/compare_window/services.h"
#include "ui/window/compare_window/window_state.h"

namespace vantorel {

// The window as the page's closures reach it: its state while it exists
// (none once it is gone) and its services at that moment.
struct PreferencesWindowHandle {
    std::function<WindowState*()> view;
    std::function<Services()> services;
};

// The click of one of the page's buttons, in the window.
void preferences_item_click(WindowState& view, const Services& services, ItemClick click,
                            const std::optional<std::filesystem::path>& reviews_folder);

// The page's input for this draw; `reviews` is where reviews are kept.
PreferencesInput preferences_input(const PreferencesWindowHandle& window, const WindowState& view,
                                   const Services& services, const std::optional<std::filesystem::path>& reviews);

}  // namespace vantorel
