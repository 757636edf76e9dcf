#pragma once
// The installer framework as the program sees it: the lifecycle events it
// starts the program for, and its update manager. A copy that no installer
// put in place (every copy on Linux) has neither: it is "not installed".

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace vantorel {

enum class LifecycleEvent { Installed, Updated, BeforeUpdate, BeforeUninstall };

struct LifecycleStart {
    LifecycleEvent event = LifecycleEvent::Installed;
    std::string version;  // what the installer passes; the hooks ignore it

    bool operator==(const LifecycleStart&) const = default;
};

class InstallerFramework {
public:
    virtual ~InstallerFramework() = default;

    // The lifecycle event the process was started for, read from its
    // arguments (after the program's own path); none for an ordinary start.
    virtual std::optional<LifecycleStart> lifecycle_event(const std::vector<std::string>& args) const = 0;

    // Whether an update manager can be made: false for a copy the installer
    // did not install.
    virtual bool has_update_manager() const = 0;

    // The version of an update downloaded earlier and waiting; none when
    // there is none or no update manager can be made.
    virtual std::optional<std::string> pending_update() const = 0;

    // Applies the waiting update and starts the new version with these
    // arguments.
    virtual Status restart_to_update(const std::vector<std::string>& args) = 0;
};

// The framework of a copy no installer put in place: no lifecycle events, no
// update manager.
std::unique_ptr<InstallerFramework> not_installed_framework();

}  // namespace vantorel
