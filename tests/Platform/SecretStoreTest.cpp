/*
 * Drives a secret store through a helper process and checks the single line of text each call
 * prints. A test starts a keyring daemon on the fixture's private bus, then makes its calls one at
 * a time, each in a new process, so whatever one call leaves for the next is held by the daemon
 * and not by the caller. Locking or suspending the daemon between calls produces the failures,
 * which have to stay distinct from an item that is merely absent.
 */
#include <support/KeyringDaemon.h>
#include <support/PrivateDBus.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk::platform {
namespace {

// Each test has a bus of its own, reached by a probe process, so a locked or stopped keyring in one
// test cannot leak into the next.
class SecretStoreTest : public ::testing::Test {
protected:
    // Runs one operation to its end and returns the printed line without its newline, or "hung", a
    // word the probe itself never prints. The time-out goes in front of the arguments because the
    // probe reads it first, before the operation, the account and the hex secret.
    QString probe(const QStringList& arguments, int timeoutMs = 5000)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, bus.address());
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(SECRET_STORE_PROBE), QStringList{QString::number(timeoutMs)} + arguments);
        // Far beyond the probe's own time-out: a probe still running then is the hang this guards against.
        if (!process.waitForFinished(60000)) {
            // Waiting after the kill lets the QProcess be destroyed with its child already gone.
            process.kill();
            process.waitForFinished();
            return u"hung"_s;
        }
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    // The probe takes and prints secrets as hex, so "pk-1" travels as 706b2d31.
    static QString hex(const char* text) { return QString::fromLatin1(QByteArray(text).toHex()); }

    // Outlives a daemon made inside a test body, since locals are destroyed before the fixture's
    // members.
    test::PrivateDBus bus;
};

TEST_F(SecretStoreTest, KeepsEachAccountsItemApart)
{
    ASSERT_FALSE(bus.address().isEmpty());
    test::KeyringDaemon keyring(bus.address());
    ASSERT_TRUE(keyring.isReady());

    EXPECT_EQ(probe({u"lookup"_s, u"pemmican.apiKey"_s}), u"absent"_s);
    // An update does not create a missing item; the add that follows does.
    EXPECT_EQ(probe({u"update"_s, u"pemmican.apiKey"_s, hex("pk-1")}), u"error itemNotFound 3"_s);
    EXPECT_EQ(probe({u"add"_s, u"pemmican.apiKey"_s, hex("pk-1")}), u"ok"_s);
    EXPECT_EQ(probe({u"lookup"_s, u"pemmican.apiKey"_s}), u"value "_s + hex("pk-1"));
    EXPECT_EQ(probe({u"lookup"_s, u"yarrow.apiKey"_s}), u"absent"_s);

    EXPECT_EQ(probe({u"update"_s, u"pemmican.apiKey"_s, hex("pk-2")}), u"ok"_s);
    EXPECT_EQ(probe({u"lookup"_s, u"pemmican.apiKey"_s}), u"value "_s + hex("pk-2"));
    // Bytes are kept as given, whether or not they are text.
    EXPECT_EQ(probe({u"add"_s, u"yarrow.apiKey"_s, u"fffe00"_s}), u"ok"_s);
    EXPECT_EQ(probe({u"lookup"_s, u"yarrow.apiKey"_s}), u"value fffe00"_s);

    EXPECT_EQ(probe({u"remove"_s, u"pemmican.apiKey"_s}), u"ok"_s);
    EXPECT_EQ(probe({u"lookup"_s, u"pemmican.apiKey"_s}), u"absent"_s);
    // Removing an item that is already gone still counts as success.
    EXPECT_EQ(probe({u"remove"_s, u"pemmican.apiKey"_s}), u"ok"_s);
    EXPECT_EQ(probe({u"lookup"_s, u"yarrow.apiKey"_s}), u"value fffe00"_s);
}

TEST_F(SecretStoreTest, ABusWithoutASecretServiceFailsEveryCall)
{
    ASSERT_FALSE(bus.address().isEmpty());
    for (const QString& operation : {u"lookup"_s, u"update"_s, u"add"_s, u"remove"_s}) {
        SCOPED_TRACE(operation.toStdString());
        // One argument list serves all four operations, as the probe uses the secret only for
        // update and add.
        EXPECT_TRUE(probe({operation, u"pemmican.apiKey"_s, hex("pk")}).startsWith(u"error failed "_s));
    }
}

TEST_F(SecretStoreTest, ALockedCollectionIsAFailureNotAnAbsentItem)
{
    test::KeyringDaemon keyring(bus.address());
    ASSERT_TRUE(keyring.isReady());
    ASSERT_EQ(probe({u"add"_s, u"pemmican.apiKey"_s, hex("pk")}), u"ok"_s);
    ASSERT_TRUE(keyring.lockDefaultCollection());

    EXPECT_EQ(probe({u"lookup"_s, u"pemmican.apiKey"_s}), u"error locked 2"_s);
    EXPECT_EQ(probe({u"update"_s, u"pemmican.apiKey"_s, hex("pk-2")}), u"error locked 2"_s);
    // Only the failure is fixed here, not its kind or code.
    EXPECT_TRUE(probe({u"add"_s, u"yarrow.apiKey"_s, hex("yk")}).startsWith(u"error "_s));
}

TEST_F(SecretStoreTest, AServiceThatStopsAnsweringTimesOut)
{
    test::KeyringDaemon keyring(bus.address());
    ASSERT_TRUE(keyring.isReady());
    ASSERT_EQ(probe({u"add"_s, u"pemmican.apiKey"_s, hex("pk")}), u"ok"_s);
    keyring.suspend();

    EXPECT_TRUE(probe({u"lookup"_s, u"pemmican.apiKey"_s}, 300).startsWith(u"error timedOut "_s));
    EXPECT_TRUE(probe({u"update"_s, u"pemmican.apiKey"_s, hex("pk-2")}, 300).startsWith(u"error timedOut "_s));
    EXPECT_TRUE(probe({u"remove"_s, u"pemmican.apiKey"_s}, 300).startsWith(u"error timedOut "_s));
    keyring.resume();
}

// The kind tells the two endings apart: an ended call reports failed, one that ran out of time
// timedOut. The probe ends all calls without waiting for its lookup thread to begin, so the lookup
// has to end whichever of the two comes first.
TEST_F(SecretStoreTest, EndingAllCallsEndsACallWaitingOnAServiceThatStoppedAnswering)
{
    test::KeyringDaemon keyring(bus.address());
    ASSERT_TRUE(keyring.isReady());
    keyring.suspend();
    // The call's own time-out is far beyond the probe's wait: only the end of all calls ends it.
    EXPECT_TRUE(probe({u"lookup-ending-all"_s, u"pemmican.apiKey"_s}, 3'600'000).startsWith(u"error failed "_s));
    keyring.resume();
}

} // namespace
} // namespace velk::platform
