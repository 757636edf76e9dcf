// A stand-in for the desktop portal's settings interface on the session bus,
// for the tests of the appearance reader. It answers Read (and, unless
// started with --no-read-one, ReadOne) for org.freedesktop.appearance
// color-scheme, prints "ready" once it owns its name, and on each input line
// "set N" changes the value and sends SettingChanged.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QSocketNotifier>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kInterface = "org.freedesktop.portal.Settings";

// Answers the calls on its object path by hand from one value: handleMessage reads it, while set
// replaces it and announces the change. Both run from the main thread's event loop, so the value
// needs no lock.
class FakeSettings final : public QDBusVirtualObject {
public:
    explicit FakeSettings(bool read_one) : read_one_(read_one) {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // False tells QtDBus that the call was not handled here; the branches below return what
        // send reports.
        if (message.interface() != kInterface) return false;
        const QList<QVariant> args = message.arguments();
        // The size is tested first, so a call with fewer than two arguments never indexes past the
        // list.
        const bool ours = args.size() == 2 && args[0].toString() == "org.freedesktop.appearance" &&
                          args[1].toString() == "color-scheme";
        // When started without ReadOne, such a call falls through to the UnknownMethod reply at
        // the end, as with a portal that lacks the method.
        if (message.member() == "ReadOne" && read_one_) {
            if (!ours) return connection.send(message.createErrorReply("org.freedesktop.portal.Error.NotFound", "no"));
            return connection.send(message.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(value_)))));
        }
        if (message.member() == "Read") {
            if (!ours) return connection.send(message.createErrorReply("org.freedesktop.portal.Error.NotFound", "no"));
            // Read nests the value one variant deeper than ReadOne: a variant holding a variant
            // holding the number. A reader that unwraps one layer only gets a variant here.
            const QDBusVariant inner(QVariant::fromValue(value_));
            return connection.send(message.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(inner)))));
        }
        return connection.send(message.createErrorReply("org.freedesktop.DBus.Error.UnknownMethod", "unknown"));
    }

    // The value is stored before the signal goes out, so a client that reads again on the signal
    // gets the new one. The signal carries a single variant layer, as ReadOne does, and is sent
    // even when the value stays the same.
    void set(unsigned value) {
        value_ = value;
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, "SettingChanged");
        signal << QString("org.freedesktop.appearance") << QString("color-scheme")
               << QVariant::fromValue(QDBusVariant(QVariant::fromValue(value)));
        QDBusConnection::sessionBus().send(signal);
    }

private:
    bool read_one_;
    // Starts as dark, so a test can tell a value read from here from the light it gets without a
    // portal.
    unsigned value_ = 1;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool read_one = !(argc > 1 && std::strcmp(argv[1], "--no-read-one") == 0);
    FakeSettings settings(read_one);
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object goes first, so a client that sees the name finds the object already there to
    // answer.
    if (!bus.registerVirtualObject(kPath, &settings) || !bus.registerService("org.freedesktop.portal.Desktop")) {
        std::fputs("cannot register on the session bus\n", stderr);
        return 1;
    }
    std::fputs("ready\n", stdout);
    // Output to a pipe is buffered, so without the flush the waiting test would not see the line.
    std::fflush(stdout);
    // Watching the input from the event loop leaves the process free to answer bus calls between
    // commands.
    QSocketNotifier input(0, QSocketNotifier::Read);
    std::string pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const ssize_t got = ::read(0, buffer, sizeof buffer);
        // End of input or a read error ends the program; this is how a test stops it.
        if (got <= 0) {
            app.quit();
            return;
        }
        // One read may bring part of a line or several lines. "set 0\nset 1\n" in one piece gives
        // two signals in that order, while "se" stays in pending until the rest arrives.
        pending.append(buffer, static_cast<std::size_t>(got));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (line.starts_with("set ")) {
                // Four characters are skipped, so "set 2" gives 2.
                settings.set(static_cast<unsigned>(std::stoul(line.substr(4))));
                std::fputs("set\n", stdout);
                std::fflush(stdout);
            }
        }
    });
    return app.exec();
}
