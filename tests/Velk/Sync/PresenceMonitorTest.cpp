// Presence over a pouchdb-server on 127.0.0.1, with a screen saver of the test's own on the private bus
// of dbus-run-session.
#include <Velk/Sync/PresenceMonitor.h>
#include <VelkSync/PresenceRecord.h>
#include <VelkSync/SyncDatabase.h>

#include <support/PouchServer.h>
#include <support/TempHome.h>
#include <support/WaitUntil.h>

#include <QDBusConnection>
#include <QDBusMessage>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

using Reason = sync::PresenceRecord::Reason;
using namespace std::chrono_literals;

// Owns org.freedesktop.ScreenSaver on its own connection to the bus and says when it starts and stops.
class FakeScreenSaver {
public:
    FakeScreenSaver()
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"fake-screensaver"_s))
    {
        m_registered = m_bus.isConnected() && m_bus.registerService(u"org.freedesktop.ScreenSaver"_s);
    }
    ~FakeScreenSaver() { QDBusConnection::disconnectFromBus(u"fake-screensaver"_s); }

    bool isRegistered() const { return m_registered; }
    void activeChanged(bool active)
    {
        QDBusMessage signal = QDBusMessage::createSignal(u"/org/freedesktop/ScreenSaver"_s,
                                                         u"org.freedesktop.ScreenSaver"_s, u"ActiveChanged"_s);
        signal << active;
        m_bus.send(signal);
    }

private:

    QDBusConnection m_bus;
    bool m_registered = false;
};

class PresenceMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isReady());
        ASSERT_TRUE(QCoro::waitFor(database().ensureZone()));
        ASSERT_TRUE(screenSaver.isRegistered());
    }

    sync::SyncDatabase database() const
    {
        return sync::SyncDatabase(
            sync::SyncAccount{server.url(), u"velk-zone"_s, server.login(), server.password(), std::nullopt});
    }
    // The stored record and its revision's number: how many times it was written.
    struct Stored {
        sync::PresenceRecord record;
        int writes = 0;
    };
    std::optional<Stored> stored() const
    {
        const auto fetched = QCoro::waitFor(database().fetch(u"Presence"_s, u"default"_s));
        if (!fetched)
            return std::nullopt;
        const auto record = sync::PresenceRecord::fromSyncRecord(*fetched);
        if (!record)
            return std::nullopt;
        return Stored{*record, fetched->changeTag.value_or(QString()).section(u'-', 0, 0).toInt()};
    }
    bool writtenTimes(int writes)
    {
        return test::waitUntil([&] {
            const auto now = stored();
            return now && now->writes == writes;
        }, 20s);
    }

    test::TempHome home;
    test::PouchServer server;
    FakeScreenSaver screenSaver;
};

TEST_F(PresenceMonitorTest, TheScreenSaverIsWrittenOnceItHasSettledAndEachChangeOverwritesTheRecord)
{
    PresenceMonitor monitor(database(), QDBusConnection::sessionBus());
    monitor.start();
    // Written at once when it starts; this test application is not the active one.
    ASSERT_TRUE(writtenTimes(1));
    EXPECT_FALSE(stored()->record.present);
    EXPECT_EQ(stored()->record.reason, Reason::frontmost);

    // A burst settles into one write of its last value, 5 s after it.
    screenSaver.activeChanged(false);
    screenSaver.activeChanged(true);
    const QDateTime lastEvent = QDateTime::currentDateTimeUtc();
    ASSERT_TRUE(writtenTimes(2));
    const Stored asleep = *stored();
    EXPECT_FALSE(asleep.record.present);
    EXPECT_EQ(asleep.record.reason, Reason::idleAbsent);
    // Its timer may fire up to 5 % early, and the two times are whole milliseconds of the wall clock,
    // not the timer's.
    EXPECT_GE(lastEvent.msecsTo(asleep.record.updatedAt), 4740);

    // The screens wake while another application is in front: absent, but for that reason.
    screenSaver.activeChanged(false);
    ASSERT_TRUE(writtenTimes(3));
    EXPECT_FALSE(stored()->record.present);
    EXPECT_EQ(stored()->record.reason, Reason::frontmost);
    EXPECT_EQ(monitor.lastWritten()->reason, Reason::frontmost);
}

TEST_F(PresenceMonitorTest, TheApplicationComingToTheFrontIsWrittenAndTheSameValueIsNotWrittenTwice)
{
    PresenceMonitor monitor(database(), QDBusConnection::sessionBus());
    monitor.start();
    ASSERT_TRUE(writtenTimes(1));

    // Away and back within the wait: only the return counts.
    monitor.applicationResignedActive();
    monitor.applicationBecameActive();
    ASSERT_TRUE(writtenTimes(2));
    EXPECT_TRUE(stored()->record.present);
    EXPECT_EQ(stored()->record.reason, Reason::frontmost);

    // Again present: nothing to write. Then away, which is.
    monitor.applicationBecameActive();
    ASSERT_TRUE(test::waitUntil([&] { return !monitor.isSettling(); }, 20s));
    EXPECT_EQ(stored()->writes, 2);
    monitor.applicationResignedActive();
    ASSERT_TRUE(writtenTimes(3));
    EXPECT_FALSE(stored()->record.present);
    EXPECT_EQ(stored()->record.reason, Reason::idleAbsent);
}

} // namespace
} // namespace velk
