/*
 * Holds the application's one source of the system's light or dark appearance, creating the portal
 * source on first use unless another was set before.
 */
#include "kit/appearance.h"

#include <memory>
#include <utility>

#include "kit/app_context.h"

namespace vantorel::kit {
namespace {

struct SystemAppearanceGlobal {
    std::shared_ptr<SystemAppearance> source;
};

}  // namespace

SystemAppearance& system_appearance(AppContext& cx) {
    auto* found = cx.try_global<SystemAppearanceGlobal>();
    // Setting a source before the first call, as a test might, means the portal one is never
    // created.
    if (!found) found = &cx.set_global(SystemAppearanceGlobal{portal_appearance()});
    return *found->source;
}

void set_system_appearance(AppContext& cx, std::shared_ptr<SystemAppearance> appearance) {
    cx.set_global(SystemAppearanceGlobal{std::move(appearance)});
}

}  // namespace vantorel::kit
