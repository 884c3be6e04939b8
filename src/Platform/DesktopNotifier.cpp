#include "DesktopNotifier.h"

#include "Log.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

namespace velk::platform {

namespace {

constexpr auto interfaceName = "org.freedesktop.Notifications"_L1;
// A server that is stopped still shows what it was sent once it runs again, and only its answer names
// what it showed: a call given up on leaves a notification nobody can take back. The bus answers for a
// server that goes away.
constexpr int untilAnswered = std::numeric_limits<int>::max();

QDBusMessage methodCall(const QString& method)
{
    return QDBusMessage::createMethodCall(DesktopNotifier::serviceName, DesktopNotifier::objectPath, interfaceName,
                                          method);
}

} // namespace

DesktopNotifier::DesktopNotifier(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
    // Naming the service makes QtDBus follow the name's owner and drop signals of every other sender.
    const QString service = serviceName;
    const QString path = objectPath;
    m_bus.connect(service, path, interfaceName, u"ActionInvoked"_s, this, SLOT(receiveActionInvoked(uint,QString)));
    m_bus.connect(service, path, interfaceName, u"NotificationReplied"_s, this, SLOT(receiveReplied(uint,QString)));
    m_bus.connect(service, path, interfaceName, u"NotificationClosed"_s, this, SLOT(receiveClosed(uint,uint)));
    m_bus.connect(service, path, interfaceName, u"ActivationToken"_s, this,
                  SLOT(receiveActivationToken(uint,QString)));
}

bool DesktopNotifier::serverAvailable() const
{
    const QDBusConnectionInterface* bus = m_bus.interface();
    if (!m_bus.isConnected() || !bus)
        return false;
    if (bus->isServiceRegistered(serviceName).value())
        return true;
    return bus->activatableServiceNames().value().contains(serviceName);
}

void DesktopNotifier::capabilities(std::function<void(const QStringList&)> done)
{
    if (m_capabilities) {
        done(*m_capabilities);
        return;
    }
    m_waitingForCapabilities.append(std::move(done));
    if (m_waitingForCapabilities.size() > 1)
        return;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(methodCall(u"GetCapabilities"_s), untilAnswered), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        const QDBusPendingReply<QStringList> reply = *watcher;
        // Without a server there is nothing to remember: one started later is asked again.
        const QStringList capabilities = reply.isError() ? QStringList() : reply.value();
        if (reply.isError())
            qCWarning(lcPlatform).noquote() << u"notification server capabilities unknown: "_s + reply.error().message();
        else
            m_capabilities = capabilities;
        for (const auto& waiting : std::exchange(m_waitingForCapabilities, {}))
            waiting(capabilities);
    });
}

void DesktopNotifier::notify(const DesktopNotification& notification, NotifyDone done)
{
    QDBusMessage call = methodCall(u"Notify"_s);
    call << notification.appName << notification.replacesId << notification.appIcon << notification.summary
         << notification.body << notification.actions << notification.hints << notification.expireTimeout;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, untilAnswered), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        const QDBusPendingReply<uint> reply = *watcher;
        if (reply.isError())
            done(std::nullopt, reply.error().message());
        else
            done(reply.value(), QString());
    });
}

void DesktopNotifier::close(uint id)
{
    QDBusMessage call = methodCall(u"CloseNotification"_s);
    call << id;
    // The server answers with NotificationClosed; a notification it has already let go needs nothing.
    m_bus.send(call);
}

void DesktopNotifier::receiveActionInvoked(uint id, const QString& actionKey)
{
    Q_EMIT actionInvoked(id, actionKey);
}

void DesktopNotifier::receiveReplied(uint id, const QString& text)
{
    Q_EMIT replied(id, text);
}

void DesktopNotifier::receiveClosed(uint id, uint reason)
{
    Q_EMIT closed(id, reason);
}

void DesktopNotifier::receiveActivationToken(uint id, const QString& token)
{
    Q_EMIT activationToken(id, token);
}

} // namespace velk::platform
