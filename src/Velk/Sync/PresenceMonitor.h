#pragma once

#include <VelkSync/PresenceRecord.h>
#include <VelkSync/SyncDatabase.h>

#include <QDBusConnection>
#include <QObject>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

namespace velk {

// Tells the phone companion whether the user is at this computer: follows the application becoming
// active or inactive and the desktop's screen saver, waits until such changes have settled for 5 s and
// writes the one presence record of the database (at once when started). The record is overwritten
// whatever the server holds, since every computer of the account writes the same one; a write equal
// to the last one is skipped, and a failed one does not count as written. GUI thread.
class PresenceMonitor : public QObject {
    Q_OBJECT
public:
    using Reason = sync::PresenceRecord::Reason;

    static constexpr std::chrono::milliseconds settleDelay{5000};

    // Listens on `bus` to the screen saver's ActiveChanged, from the owner of its name only.
    PresenceMonitor(sync::SyncDatabase database, QDBusConnection bus, QObject* parent = nullptr);

    // Writes the presence of the moment. The owner calls it once the database exists: a write before
    // that fails, and the same presence would not be tried again until it changed.
    void start();

    // What the desktop reports, each restarting the wait.
    void applicationBecameActive();
    void applicationResignedActive();
    void screensSlept();
    void screensWoke();

    const std::optional<sync::PresenceRecord>& lastWritten() const { return m_lastWritten; }
    // An event waits out the settling time.
    bool isSettling() const { return m_debounce.isActive(); }

private Q_SLOTS:
    void screenSaverActiveChanged(bool active);

private:
    static bool applicationIsActive();
    void schedule(bool present, Reason reason);
    QCoro::Task<void> write(bool present, Reason reason);

    sync::SyncDatabase m_database;
    QTimer m_debounce;
    bool m_scheduledPresent = false;
    Reason m_scheduledReason = Reason::frontmost;
    std::optional<sync::PresenceRecord> m_lastWritten;
};

} // namespace velk
