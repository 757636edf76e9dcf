/*
 * Turns a path into a file URL and passes it to the desktop, by a bus call to the file manager or
 * through Qt's URL opener. The bus call is asynchronous, so its failure arrives later through the
 * callback, while the opener answers with a bool. Both start from the same path conversion.
 */
#include "ui/kit/toolkit/file_manager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFile>
#include <QStringList>
#include <QUrl>

namespace vantorel::kit {

namespace {

QUrl url_of(const std::filesystem::path& file) {
    // The path's bytes as the file system holds them, not re-read as UTF-8.
    return QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(file.native())));
}

}  // namespace

std::string file_url(const std::filesystem::path& file) { return url_of(file).toEncoded().toStdString(); }

void show_in_file_manager(const std::filesystem::path& file, std::function<void(std::string)> failed) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        // With no bus the callback runs before this function returns.
        if (failed) failed("there is no session bus");
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                       "org.freedesktop.FileManager1", "ShowItems");
    call << QStringList{QString::fromStdString(file_url(file))} << QString();
    // The watcher has no parent, so the handler frees it, with deleteLater because it is still
    // emitting the signal.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), nullptr);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [failed = std::move(failed)](QDBusPendingCallWatcher* done) {
                         const QDBusPendingReply<> reply = *done;
                         if (reply.isError() && failed) failed(reply.error().message().toStdString());
                         done->deleteLater();
                     });
}

bool open_with_system(const std::filesystem::path& file) { return QDesktopServices::openUrl(url_of(file)); }

}  // namespace vantorel::kit
