#pragma once
// The portal reader behind portal_appearance(); a header of its own only
// because the change signal needs a slot.

#include <QDBusMessage>
#include <QObject>
#include <QString>

#include "ui/kit/toolkit/appearance.h"

namespace vantorel::kit {

class PortalAppearance final : public QObject, public SystemAppearance {
    Q_OBJECT

public:
    PortalAppearance();
    ThemeMode mode() const override { return mode_; }

private Q_SLOTS:
    void setting_changed(const QDBusMessage& message);

private:
    ThemeMode mode_ = ThemeMode::Light;
};

// The portal's values: 1 prefers dark; 0 (no preference), 2 (prefers light)
// and anything else give light.
ThemeMode mode_of_color_scheme(unsigned value);

}  // namespace vantorel::kit
