#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace velk::platform {

// One notification as a freedesktop notification server takes it.
struct DesktopNotification {
    QString appName;
    // The server's id of the notification this one takes the place of; 0 for a new one.
    uint replacesId = 0;
    QString appIcon;
    QString summary;
    QString body;
    // Pairs of action key and label.
    QStringList actions;
    QVariantMap hints;
    // Milliseconds; 0 keeps it until the user removes it, -1 leaves it to the server.
    int expireTimeout = -1;
};

// The client side of org.freedesktop.Notifications on one bus. Its signals come only from the
// connection that owns the service name: the bus carries the server's broadcasts to every client,
// and any of them could send a look-alike that answers a terminal. Nothing here blocks on the
// server. GUI thread.
class DesktopNotifier : public QObject {
    Q_OBJECT

public:
    static constexpr QLatin1StringView serviceName{"org.freedesktop.Notifications"};
    static constexpr QLatin1StringView objectPath{"/org/freedesktop/Notifications"};
    // NotificationClosed reasons.
    static constexpr uint closedExpired = 1;
    static constexpr uint closedByUser = 2;
    static constexpr uint closedByCall = 3;

    explicit DesktopNotifier(QDBusConnection bus, QObject* parent = nullptr);

    // A server owns the name now, or the bus can start one. Asks the bus, not the server.
    bool serverAvailable() const;
    // The server's capabilities, kept once the server gave them; without a server they count as none
    // and are asked again next time.
    void capabilities(std::function<void(const QStringList&)> done);
    // Reports the server's id for the notification however long a stopped server takes, or the error
    // text of a server that refused it or went away.
    using NotifyDone = std::function<void(std::optional<uint> id, const QString& error)>;
    void notify(const DesktopNotification& notification, NotifyDone done);
    // Takes the notification with the server's id off the desktop.
    void close(uint id);

Q_SIGNALS:
    void actionInvoked(uint id, const QString& actionKey);
    void replied(uint id, const QString& text);
    void closed(uint id, uint reason);
    // Sent before the action of a click: the desktop's permission to bring a window forward.
    void activationToken(uint id, const QString& token);

private Q_SLOTS:
    void receiveActionInvoked(uint id, const QString& actionKey);
    void receiveReplied(uint id, const QString& text);
    void receiveClosed(uint id, uint reason);
    void receiveActivationToken(uint id, const QString& token);

private:
    QDBusConnection m_bus;
    std::optional<QStringList> m_capabilities;
    QList<std::function<void(const QStringList&)>> m_waitingForCapabilities;
};

} // namespace velk::platform
