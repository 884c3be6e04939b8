#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace velk::test {

// A freedesktop notification server of the test's own on the session bus, on a connection of its
// own: records every Notify call and sends the server's signals when the test says so.
class FakeNotificationServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Notified {
        QString appName;
        uint replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
        uint id = 0;
    };

    explicit FakeNotificationServer(QStringList capabilities);
    ~FakeNotificationServer() override;

    // Owns the service name once this returns true.
    bool start();

    const QList<Notified>& notified() const { return m_notified; }
    // A server that is stopped: Notify is taken but not answered until answerHeld().
    void holdAnswers() { m_holding = true; }
    void answerHeld();

    // The notifications the client took back, in order.
    const QList<uint>& closedByCall() const { return m_closedByCall; }

    void sendActionInvoked(uint id, const QString& actionKey) { sendFrom(m_connection, id, actionKey); }
    void sendReplied(uint id, const QString& text);
    void sendClosed(uint id, uint reason);
    void sendActivationToken(uint id, const QString& token);
    // The same signal from another client of the bus; returns once the bus has taken it.
    static void forgeActionInvoked(uint id, const QString& actionKey);
    static void forgeClosed(uint id, uint reason);
    static void forgeActivationToken(uint id, const QString& token);

public Q_SLOTS:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout);
    QStringList GetCapabilities() const { return m_capabilities; }
    void CloseNotification(uint id)
    {
        m_closedByCall.append(id);
        sendClosed(id, 3);
    }
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion) const;

private:
    static void sendFrom(QDBusConnection connection, uint id, const QString& actionKey);
    static QDBusConnection forger();

    QStringList m_capabilities;
    QDBusConnection m_connection;
    QList<Notified> m_notified;
    QList<uint> m_closedByCall;
    uint m_nextId = 1;
    bool m_holding = false;
    QList<QDBusMessage> m_held;
};

} // namespace velk::test
