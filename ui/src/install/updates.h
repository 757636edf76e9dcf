#pragma once
// The update state the window starts with. A copy the installer did not put
// in place is NotInstalled for its whole run; an installed copy starts Idle,
// or Ready when an update was downloaded earlier.

#include <string>
#include <vector>

#include "install/installer.h"

namespace vantorel {

enum class UpdateStatus { NotInstalled, Idle, Ready };

// The GlobalUpdates global.
struct Updates {
    UpdateStatus status = UpdateStatus::NotInstalled;
    std::string ready_version;  // Ready only
};

Updates initial_updates(const InstallerFramework& installer);

// Starts the first background check unless the state forbids it
// (NotInstalled and Ready never check).
void check_for_updates(Updates& updates, InstallerFramework& installer);

// At start, before the window: when an update is waiting, asks the installer
// to apply it and start the new version with these arguments. True when it
// accepted, and the process is to end.
bool apply_pending_update(InstallerFramework& installer, const std::vector<std::string>& args);

}  // namespace vantorel
