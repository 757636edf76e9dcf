#pragma once
// The system's light or dark appearance, and its changes while the program runs.

#include <memory>

#include "ui/kit/toolkit/subscription.h"
#include "ui/kit/toolkit/theme.h"

namespace vantorel::kit {

class SystemAppearance {
public:
    virtual ~SystemAppearance() = default;
    virtual ThemeMode mode() const = 0;

    // The callback runs on the UI thread after every change.
    Subscription on_change(std::function<void()> callback) { return observers_.add(std::move(callback)); }

protected:
    void changed() const { observers_.notify(); }

private:
    Observers observers_;
};

// An appearance set by hand: what the library uses where the system tells
// nothing, and what tests switch.
class ManualAppearance final : public SystemAppearance {
public:
    explicit ManualAppearance(ThemeMode mode = ThemeMode::Light) : mode_(mode) {}
    ThemeMode mode() const override { return mode_; }
    void set(ThemeMode mode) {
        if (mode == mode_) return;
        mode_ = mode;
        changed();
    }

private:
    ThemeMode mode_;
};

// The desktop portal's "color-scheme" setting of the namespace
// "org.freedesktop.appearance" on the session bus, followed through its
// change signal. Light when no portal answers or it states no preference.
std::shared_ptr<SystemAppearance> portal_appearance();

// The system appearance that windows report; the portal's unless another was
// installed.
SystemAppearance& system_appearance(AppContext& app_context);
void set_system_appearance(AppContext& app_context, std::shared_ptr<SystemAppearance> appearance);

}  // namespace vantorel::kit
