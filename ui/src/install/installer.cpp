/*
 * Supplies the framework for a copy without an installer: its queries answer none or false and a
 * restart fails, so initial_updates yields NotInstalled and apply_pending_update returns false
 * without requesting a restart.
 */
#include "install/installer.h"

namespace vantorel {
namespace {

class NotInstalled final : public InstallerFramework {
public:
    std::optional<LifecycleStart> lifecycle_event(const std::vector<std::string>&) const override {
        return std::nullopt;
    }
    bool has_update_manager() const override { return false; }
    std::optional<std::string> pending_update() const override { return std::nullopt; }
    Status restart_to_update(const std::vector<std::string>&) override {
        return fail("this copy was not installed by Setup");
    }
};

}  // namespace

std::unique_ptr<InstallerFramework> not_installed_framework() { return std::make_unique<NotInstalled>(); }

}  // namespace vantorel
