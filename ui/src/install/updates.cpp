#include "install/updates.h"

namespace vantorel {

Updates initial_updates(const InstallerFramework& installer) {
    if (!installer.has_update_manager()) return {};
    if (std::optional<std::string> version = installer.pending_update()) return {UpdateStatus::Ready, *version};
    return {UpdateStatus::Idle, {}};
}

void check_for_updates(Updates& updates, InstallerFramework& installer) {
    // Only an installed copy checks; its release feed and the check itself
    // come with self-update. Until then an Idle copy stays Idle.
    (void)installer;
    if (updates.status != UpdateStatus::Idle) return;
}

bool apply_pending_update(InstallerFramework& installer, const std::vector<std::string>& args) {
    if (!installer.has_update_manager() || !installer.pending_update()) return false;
    // A failed request is dropped: the window then opens with the update Ready.
    return installer.restart_to_update(args).has_value();
}

}  // namespace vantorel
