#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace velk::test {

// A gnome-keyring-daemon serving the Secret Service on one bus, with a fresh login keyring
// (empty password, unlocked) in a temporary data folder. Stopped in the destructor.
class KeyringDaemon {
public:
    // An empty address means the bus in DBUS_SESSION_BUS_ADDRESS.
    explicit KeyringDaemon(QString busAddress = {});
    ~KeyringDaemon();
    KeyringDaemon(const KeyringDaemon&) = delete;
    KeyringDaemon& operator=(const KeyringDaemon&) = delete;

    // Whether the daemon owns the service name and its default collection exists.
    bool isReady() const { return m_ready; }

    // Locks the default collection, as the desktop does after a time-out or on request.
    bool lockDefaultCollection();
    // Stops and continues the daemon (SIGSTOP, SIGCONT): a service that no longer answers.
    // resume() returns once the daemon answers again.
    void suspend();
    void resume();

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_connectionName;
    bool m_ready = false;
};

} // namespace velk::test
