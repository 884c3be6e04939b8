#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace velk::test {

// A dbus-daemon of the test's own, with no activatable services: a name on it is owned only by what
// the test starts there. Children reach it through DBUS_SESSION_BUS_ADDRESS=address().
class PrivateDBus {
public:
    PrivateDBus();
    ~PrivateDBus();
    PrivateDBus(const PrivateDBus&) = delete;
    PrivateDBus& operator=(const PrivateDBus&) = delete;

    // Empty when the daemon did not start.
    const QString& address() const { return m_address; }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};

} // namespace velk::test
