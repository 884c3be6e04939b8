/*
 * Gathers application state and screen saver changes in one single-shot timer and writes the last
 * presence asked for when it runs out; start() writes at once. The write is a coroutine that marks
 * its record as written before the server answers and takes the mark back on failure.
 */
#include "PresenceMonitor.h"

#include "Log.h"

#include <QGuiApplication>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

// The time of the update is left out: it differs at each call, so with it no write would count as
// a repeat.
bool sameValues(const sync::PresenceRecord& a, const sync::PresenceRecord& b)
{
    return a.macId == b.macId && a.present == b.present && a.reason == b.reason && a.schemaVersion == b.schemaVersion;
}

} // namespace

PresenceMonitor::PresenceMonitor(sync::SyncDatabase database, QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_database(std::move(database))
{
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(settleDelay);
    connect(&m_debounce, &QTimer::timeout, this, [this] { write(m_scheduledPresent, m_scheduledReason); });
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // The lambda keeps the last state itself. Going from inactive to hidden is not active both
        // times, so it does not restart the wait.
        connect(application, &QGuiApplication::applicationStateChanged, this,
                [this, wasActive = applicationIsActive()](Qt::ApplicationState state) mutable {
                    const bool active = state == Qt::ApplicationActive;
                    if (active == std::exchange(wasActive, active))
                        return;
                    if (active)
                        applicationBecameActive();
                    else
                        applicationResignedActive();
                });
    }
    // Naming the service makes the bus deliver only what its owner sends, not look-alikes of other clients.
    if (bus.isConnected()) {
        bus.connect(u"org.freedesktop.ScreenSaver"_s, u"/org/freedesktop/ScreenSaver"_s, u"org.freedesktop.ScreenSaver"_s,
                    u"ActiveChanged"_s, this, SLOT(screenSaverActiveChanged(bool)));
    }
}

void PresenceMonitor::start()
{
    write(applicationIsActive(), Reason::frontmost);
}

bool PresenceMonitor::applicationIsActive()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        && QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void PresenceMonitor::applicationBecameActive()
{
    schedule(true, Reason::frontmost);
}

void PresenceMonitor::applicationResignedActive()
{
    schedule(false, Reason::idleAbsent);
}

void PresenceMonitor::screensSlept()
{
    schedule(false, Reason::idleAbsent);
}

void PresenceMonitor::screensWoke()
{
    // Waking counts as presence only if the application is active. Otherwise the record says not
    // present with the reason frontmost, which differs from the idleAbsent of the sleep and is
    // written.
    schedule(applicationIsActive(), Reason::frontmost);
}

void PresenceMonitor::screenSaverActiveChanged(bool active)
{
    if (active)
        screensSlept();
    else
        screensWoke();
}

void PresenceMonitor::schedule(bool present, Reason reason)
{
    // The latest event replaces the waiting one. Inactive at 0 s and active again at 3 s lead to
    // one call at 8 s, which is skipped if that presence was the last written.
    m_scheduledPresent = present;
    m_scheduledReason = reason;
    m_debounce.start();
}

QCoro::Task<void> PresenceMonitor::write(bool present, Reason reason)
{
    sync::PresenceRecord record;
    record.present = present;
    record.reason = reason;
    record.updatedAt = QDateTime::currentDateTimeUtc();
    if (m_lastWritten && sameValues(*m_lastWritten, record))
        co_return;
    // Marked before the suspension, so an equal write that comes while this one is under way is
    // skipped.
    m_lastWritten = record;

    const QPointer<PresenceMonitor> self(this);
    const sync::SyncDatabase database = m_database;
    auto saving = database.saveRecords({record.toSyncRecord()});
    const auto saved = co_await saving;
    if (saved || !self)
        co_return;
    qCWarning(lcCloudSync).noquote() << u"PresenceMonitor write failed: "_s + saved.error().message;
    // Not on the server: the same presence must be tried again when it comes next.
    if (m_lastWritten && sameValues(*m_lastWritten, record))
        m_lastWritten.reset();
}

} // namespace velk
