/*
 * Runs a private gnome-keyring-daemon for a test and talks to it over D-Bus. The constructor
 * starts the process in its own folders, feeds it the password and waits until the default
 * collection can be looked up. The same lookup serves as the sign of life in resume() and as the
 * source of the path to lock. All calls use one bus connection registered under a unique name,
 * which the destructor drops after the process has ended.
 */
#include "KeyringDaemon.h"

#include "WaitUntil.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDir>
#include <QProcessEnvironment>
#include <QUuid>

#include <csignal>

using namespace Qt::StringLiterals;

namespace velk::test {

namespace {

const QString serviceName = u"org.freedesktop.secrets"_s;
const QString servicePath = u"/org/freedesktop/secrets"_s;
const QString serviceInterface = u"org.freedesktop.Secret.Service"_s;

// Looks up the connection the constructor registered and opens none, so an unknown name gives an
// unconnected object whose calls fail.
QDBusConnection connectionNamed(const QString& name)
{
    return QDBusConnection(name);
}

// An alias with no collection behind it is answered with the path "/", and a failed call gives an
// empty string. Callers therefore take only a path longer than one character as a real collection.
QString defaultCollectionPath(const QDBusConnection& bus)
{
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName, servicePath, serviceInterface, u"ReadAlias"_s);
    call << u"default"_s;
    const QDBusReply<QDBusObjectPath> reply = bus.call(call, QDBus::Block, 2000);
    return reply.isValid() ? reply.value().path() : QString();
}

} // namespace

KeyringDaemon::KeyringDaemon(QString busAddress)
    : m_connectionName(u"keyring-daemon-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    QDir(m_dir.path()).mkpath(u"data"_s);
    QDir(m_dir.path()).mkpath(u"run"_s);
    QFile::setPermissions(m_dir.filePath(u"run"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_DATA_HOME"_s, m_dir.filePath(u"data"_s));
    environment.insert(u"XDG_RUNTIME_DIR"_s, m_dir.filePath(u"run"_s));
    if (!busAddress.isEmpty())
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, busAddress);
    const QString address = environment.value(u"DBUS_SESSION_BUS_ADDRESS"_s);

    m_daemon.setProcessEnvironment(environment);
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_daemon.start(u"gnome-keyring-daemon"_s,
                   {u"--foreground"_s, u"--unlock"_s, u"--components=secrets"_s});
    if (!m_daemon.waitForStarted())
        return;
    // One line feed is the empty password; with no bytes at all the daemon makes no login keyring.
    m_daemon.write("\n");
    m_daemon.closeWriteChannel();

    // A connection of its own to the address the daemon was given, because sessionBus() would
    // follow this process's environment and could reach another bus.
    const QDBusConnection bus = QDBusConnection::connectToBus(address, m_connectionName);
    m_ready = bus.isConnected() && waitUntil([&bus] {
        return bus.interface()->isServiceRegistered(serviceName).value() && defaultCollectionPath(bus).size() > 1;
    });
}

KeyringDaemon::~KeyringDaemon()
{
    // A stopped process does not act on SIGTERM until it is continued, hence resume() before
    // terminate().
    if (m_daemon.state() != QProcess::NotRunning) {
        resume();
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000))
            m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
    QDBusConnection::disconnectFromBus(m_connectionName);
}

bool KeyringDaemon::lockDefaultCollection()
{
    const QDBusConnection bus = connectionNamed(m_connectionName);
    const QString collection = defaultCollectionPath(bus);
    if (collection.size() <= 1)
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName, servicePath, serviceInterface, u"Lock"_s);
    call << QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(collection)});
    return bus.call(call, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

void KeyringDaemon::suspend()
{
    // The process id is 0 when nothing runs, and kill() with 0 would signal the whole process
    // group, this test included.
    if (m_daemon.processId() > 0)
        ::kill(static_cast<pid_t>(m_daemon.processId()), SIGSTOP);
}

void KeyringDaemon::resume()
{
    if (m_daemon.processId() <= 0)
        return;
    ::kill(static_cast<pid_t>(m_daemon.processId()), SIGCONT);
    // The daemon first works through the calls that came while it was stopped; one answered now
    // means those are done, and the next caller does not wait behind them.
    const QDBusConnection bus = connectionNamed(m_connectionName);
    waitUntil([&bus] { return defaultCollectionPath(bus).size() > 1; });
}

} // namespace velk::test
