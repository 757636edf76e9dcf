/*
 * Keeps the source of the system's light or dark mode as a global of AppContext, creating the
 * portal's source only when one is first needed and none was installed.
 */
#include "ui/kit/toolkit/appearance.h"

#include <memory>
#include <utility>

#include "ui/kit/toolkit/app_context.h"

namespace vantorel::kit {
namespace {

struct SystemAppearanceGlobal {
    std::shared_ptr<SystemAppearance> source;
};

}  // namespace

SystemAppearance& system_appearance(AppContext& app_context) {
    auto* found = app_context.try_global<SystemAppearanceGlobal>();
    if (!found) found = &app_context.set_global(SystemAppearanceGlobal{portal_appearance()});
    return *found->source;
}

void set_system_appearance(AppContext& app_context, std::shared_ptr<SystemAppearance> appearance) {
    // A reference taken earlier from system_appearance does not keep the replaced source alive.
    app_context.set_global(SystemAppearanceGlobal{std::move(appearance)});
}

}  // namespace vantorel::kit
