#include "ui/kit/toolkit/portal_appearance.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariant>

#include <memory>
#include <optional>

namespace vantorel::kit {
namespace {

constexpr const char* kService = "org.freedesktop.portal.Desktop";
constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kInterface = "org.freedesktop.portal.Settings";
constexpr const char* kNamespace = "org.freedesktop.appearance";
constexpr const char* kKey = "color-scheme";
// A portal that is being started by the bus answers well within this; the
// window must not wait long for one that never does.
constexpr int kReadTimeoutMs = 1000;

// Read gives the value wrapped in one variant more than ReadOne does.
std::optional<unsigned> unsigned_in(QVariant value) {
    for (int depth = 0; depth < 4 && value.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        value = value.value<QDBusVariant>().variant();
    bool ok = false;
    const unsigned number = value.toUInt(&ok);
    if (!ok) return std::nullopt;
    return number;
}

}  // namespace

ThemeMode mode_of_color_scheme(unsigned value) { return value == 1 ? ThemeMode::Dark : ThemeMode::Light; }

PortalAppearance::PortalAppearance() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    // The whole message, not typed arguments: the bus layer cannot match a
    // slot whose arguments include a variant.
    bus.connect(kService, kPath, kInterface, "SettingChanged", this, SLOT(setting_changed(QDBusMessage)));
    for (const char* method : {"ReadOne", "Read"}) {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
        call << QString(kNamespace) << QString(kKey);
        const QDBusMessage reply = bus.call(call, QDBus::Block, kReadTimeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            // An older portal lacks ReadOne; any other failure means no portal.
            if (reply.errorName() == "org.freedesktop.DBus.Error.UnknownMethod") continue;
            return;
        }
        if (const std::optional<unsigned> value = unsigned_in(reply.arguments().front()))
            mode_ = mode_of_color_scheme(*value);
        return;
    }
}

void PortalAppearance::setting_changed(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    if (args.size() != 3 || args[0].toString() != kNamespace || args[1].toString() != kKey) return;
    const std::optional<unsigned> number = unsigned_in(args[2]);
    const ThemeMode mode = mode_of_color_scheme(number.value_or(0));
    if (mode == mode_) return;
    mode_ = mode;
    changed();
}

std::shared_ptr<SystemAppearance> portal_appearance() { return std::make_shared<PortalAppearance>(); }

}  // namespace vantorel::kit
