/*
 * Plays the notification service on a named bus connection separate from the client's. Calls from
 * the client arrive in the exported slots, which record them and answer at once or, while holding,
 * keep the replies for answerHeld(). In the other direction the send methods emit the server's
 * signals, and the forge methods emit the same signals from a second connection. Each of these
 * ends in flush(), so the bus has routed the signal when the method returns.
 */
#include "FakeNotificationServer.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <utility>

using namespace Qt::StringLiterals;

namespace velk::test {

namespace {

constexpr auto service = "org.freedesktop.Notifications"_L1;
constexpr auto path = "/org/freedesktop/Notifications"_L1;
constexpr auto interface = "org.freedesktop.Notifications"_L1;

QDBusMessage signalMessage(const QString& name)
{
    return QDBusMessage::createSignal(path, interface, name);
}

// A method call to the bus itself comes back only after the bus routed what the connection sent before it.
void flush(QDBusConnection connection)
{
    connection.interface()->isServiceRegistered(service);
}

} // namespace

FakeNotificationServer::FakeNotificationServer(QStringList capabilities)
    : m_capabilities(std::move(capabilities))
    , m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"fake-notification-server"_s))
{
}

FakeNotificationServer::~FakeNotificationServer()
{
    m_connection.unregisterObject(path);
    m_connection.unregisterService(service);
    QDBusConnection::disconnectFromBus(u"fake-notification-server"_s);
}

bool FakeNotificationServer::start()
{
    // The object is registered before the name, so a client that sees the service appear can
    // already call it. A name that cannot be taken makes this false.
    return m_connection.isConnected() && m_connection.registerObject(path, this, QDBusConnection::ExportAllSlots) &&
           m_connection.registerService(service);
}

uint FakeNotificationServer::Notify(const QString& appName, uint replacesId, const QString& appIcon,
                                    const QString& summary, const QString& body, const QStringList& actions,
                                    const QVariantMap& hints, int expireTimeout)
{
    // A replacement keeps the id it names and uses up no new one: two fresh calls get 1 and 2, a
    // call replacing 1 gets 1 again, and the next fresh one gets 3.
    const uint id = replacesId != 0 ? replacesId : m_nextId++;
    m_notified.append({appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout, id});
    if (m_holding) {
        // With a delayed reply Qt does not send the return value below, so the client waits until
        // the stored reply goes out. The call is already in m_notified by then.
        setDelayedReply(true);
        m_held.append(message().createReply(id));
    }
    return id;
}

void FakeNotificationServer::answerHeld()
{
    // Cleared first, so later calls are answered directly. The exchange empties m_held, so no
    // reply is sent twice, and they go out in the order the calls came.
    m_holding = false;
    for (const QDBusMessage& reply : std::exchange(m_held, {}))
        m_connection.send(reply);
    flush(m_connection);
}

QString FakeNotificationServer::GetServerInformation(QString& vendor, QString& version, QString& specVersion) const
{
    // Qt sends the return value first and then the reference parameters in their order, so the
    // reply reads name, vendor, version, specification version.
    vendor = u"Velk tests"_s;
    version = u"1"_s;
    specVersion = u"1.2"_s;
    return u"fake"_s;
}

void FakeNotificationServer::sendReplied(uint id, const QString& text)
{
    m_connection.send(signalMessage(u"NotificationReplied"_s) << id << text);
    flush(m_connection);
}

void FakeNotificationServer::sendClosed(uint id, uint reason)
{
    m_connection.send(signalMessage(u"NotificationClosed"_s) << id << reason);
    flush(m_connection);
}

void FakeNotificationServer::sendActivationToken(uint id, const QString& token)
{
    m_connection.send(signalMessage(u"ActivationToken"_s) << id << token);
    flush(m_connection);
}

void FakeNotificationServer::sendFrom(QDBusConnection connection, uint id, const QString& actionKey)
{
    connection.send(signalMessage(u"ActionInvoked"_s) << id << actionKey);
    flush(connection);
}

QDBusConnection FakeNotificationServer::forger()
{
    // Qt hands back the same connection for a name already open, so repeated calls share one. The
    // bus stamps its signals with a unique sender name other than that of the connection owning
    // the service.
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"notification-forger"_s);
}

void FakeNotificationServer::forgeActionInvoked(uint id, const QString& actionKey)
{
    sendFrom(forger(), id, actionKey);
}

void FakeNotificationServer::forgeClosed(uint id, uint reason)
{
    QDBusConnection connection = forger();
    connection.send(signalMessage(u"NotificationClosed"_s) << id << reason);
    flush(connection);
}

void FakeNotificationServer::forgeActivationToken(uint id, const QString& token)
{
    QDBusConnection connection = forger();
    connection.send(signalMessage(u"ActivationToken"_s) << id << token);
    flush(connection);
}

} // namespace velk::test
