/*
 * Calls a service of the window only where one has been set; without it the call does nothing, so
 * callers need no check.
 */
#include "ui/window/compare_window/services.h"

#include <utility>

namespace vantorel {

void redraw(const Services& services) {
    if (services.redraw) services.redraw();
}

void notify(const Services& services, kit::NotificationKind kind, std::string text) {
    if (services.notify) services.notify({kind, std::move(text)});
}

void change_prefs(const Services& services, const PrefsChange& change) {
    if (services.update_prefs) services.update_prefs(change);
}

}  // namespace vantorel
