#pragma once
// The installer framework as the program sees it: the lifecycle events it
// starts the program for, and its update manager, made anew for every
// update operation. A copy that no installer put in place has no update
// manager: it is "not installed".

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/base/result.h"

namespace vantorel {

enum class LifecycleEvent { Installed, Updated, BeforeUpdate, BeforeUninstall };

struct LifecycleStart {
    LifecycleEvent event = LifecycleEvent::Installed;
    std::string version;  // what the installer passes; the hooks ignore it

    bool operator==(const LifecycleStart&) const = default;
};

// A newer release the feed offers: its version text and the framework's own
// record of it, handed back to the download.
struct AvailableUpdate {
    std::string version;
    std::string release;

    bool operator==(const AvailableUpdate&) const = default;
};

class UpdateManager {
public:
    virtual ~UpdateManager() = default;

    // The version of an update downloaded earlier and waiting to be
    // installed; none when there is none.
    virtual std::optional<std::string> waiting_update() = 0;

    // The newer release of the feed; none when the feed is empty or holds
    // nothing newer.
    virtual Result<std::optional<AvailableUpdate>> check() = 0;

    // Downloads the release and keeps it waiting.
    virtual Status download(const AvailableUpdate& update) = 0;

    // Once this process has ended, installs the waiting update silently and
    // starts the program again with these arguments. Success means the
    // process is to end at once.
    virtual Status apply_and_restart(const std::string& waiting_version, const std::vector<std::string>& args) = 0;
};

class InstallerFramework {
public:
    virtual ~InstallerFramework() = default;

    // The lifecycle event the process was started for, read from its
    // arguments (after the program's own path); none for an ordinary start.
    virtual std::optional<LifecycleStart> lifecycle_event(const std::vector<std::string>& args) const = 0;

    // A new update manager; none for a copy the installer did not install.
    // Called on background threads too.
    virtual std::unique_ptr<UpdateManager> build_update_manager() const = 0;
};

// The framework of a copy no installer put in place: no lifecycle events, no
// update manager.
std::unique_ptr<InstallerFramework> not_installed_framework();

}  // namespace vantorel
