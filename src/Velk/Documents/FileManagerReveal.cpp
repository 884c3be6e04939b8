/*
 * Asks the desktop's file manager over D-Bus to show a file and falls back to opening its folder,
 * either at once when there is no session bus or later when the call's reply is an error.
 */
#include "FileManagerReveal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

void openFolder(const QString& filePath)
{
    // For /tmp/a/b.txt this opens /tmp/a; the path is worked out from the text, so the file need
    // not exist.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(filePath).absolutePath()));
}

} // namespace

void revealInFileManager(const QString& filePath)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolder(filePath);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.FileManager1"_s,
                                                       u"/org/freedesktop/FileManager1"_s,
                                                       u"org.freedesktop.FileManager1"_s, u"ShowItems"_s);
    call << QStringList{QUrl::fromLocalFile(filePath).toString()} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    // Runs after this function has returned, hence the copied path. The watcher has no parent and
    // has to delete itself, deferred because it is still emitting the signal.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, filePath] {
        if (QDBusPendingReply<>(*watcher).isError())
            openFolder(filePath);
        watcher->deleteLater();
    });
}

} // namespace velk
