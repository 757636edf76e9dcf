/*
 * Provides the do-nothing framework for copies without an updater: callers see an ordinary start
 * for every argument list and must check the update manager for null.
 */
#include "ui/kit/install/installer.h"

namespace vantorel {
namespace {

class NotInstalled final : public InstallerFramework {
public:
    std::optional<LifecycleStart> lifecycle_event(const std::vector<std::string>&) const override {
        return std::nullopt;
    }
    std::unique_ptr<UpdateManager> build_update_manager() const override { return nullptr; }
};

}  // namespace

std::unique_ptr<InstallerFramework> not_installed_framework() { return std::make_unique<NotInstalled>(); }

}  // namespace vantorel
