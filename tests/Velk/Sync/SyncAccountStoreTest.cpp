/*
 * Checks what SyncAccountStore::load() makes of its two sources: server URL, database and login
 * from QSettings, password and sync key from the keyring. One keyring daemon serves the whole
 * suite, while each test has its own temporary home. A test therefore starts without settings, but
 * the secrets of the test before would still be there if SetUp() did not remove them. The cases
 * cover incomplete settings, a damaged key and a keyring that does not answer.
 */
#include <Velk/Sync/SyncAccountStore.h>

#include <support/KeyringDaemon.h>
#include <support/LogCapture.h>
#include <support/TempHome.h>

#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

class SyncAccountStoreTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { keyring = std::make_unique<test::KeyringDaemon>(); }
    static void TearDownTestSuite() { keyring.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(keyring->isReady());
        // Must succeed for an entry that does not exist too, since the first test to run finds the
        // keyring empty.
        ASSERT_TRUE(secrets.remove(QString::fromLatin1(SyncAccountStore::passwordAccount)));
        ASSERT_TRUE(secrets.remove(QString::fromLatin1(SyncAccountStore::keyAccount)));
    }

    static void setUp(const QString& url, const QString& database, const QString& login)
    {
        // The object is local, so its changes are written out when it goes out of scope. One test
        // reads the settings file itself afterwards.
        QSettings settings;
        settings.setValue(QString::fromLatin1(SyncAccountStore::serverURLKey), url);
        settings.setValue(QString::fromLatin1(SyncAccountStore::databaseKey), database);
        settings.setValue(QString::fromLatin1(SyncAccountStore::loginKey), login);
    }

    static inline std::unique_ptr<test::KeyringDaemon> keyring;
    test::TempHome home;
    // Uses the service name of the store under test, otherwise load() would not find the secrets
    // added here.
    platform::SecretStore secrets{QString::fromLatin1(SyncAccountStore::serviceName)};
};

TEST_F(SyncAccountStoreTest, StaysOffUntilServerDatabaseLoginAndPasswordAreSet)
{
    EXPECT_EQ(SyncAccountStore().load(), std::nullopt);
    setUp(u"https://couch.example.org:6984/"_s, u"velk"_s, u"al"_s);
    EXPECT_EQ(SyncAccountStore().load(), std::nullopt); // no password yet
    // The umlaut shows that the bytes from the keyring are read as UTF-8: the account below must
    // hold the same text.
    ASSERT_TRUE(secrets.add(QString::fromLatin1(SyncAccountStore::passwordAccount), "pässword"));

    const auto account = SyncAccountStore().load();
    ASSERT_TRUE(account);
    EXPECT_EQ(account->serverURL, QUrl(u"https://couch.example.org:6984/"_s));
    EXPECT_EQ(account->database, u"velk"_s);
    EXPECT_EQ(account->login, u"al"_s);
    EXPECT_EQ(account->password, u"pässword"_s);
    EXPECT_FALSE(account->key);

    // The password is still in the keyring, and each case spoils just one of the three settings,
    // so that setting alone must be enough to turn sync off.
    for (const auto& [url, database, login] : {std::tuple(u"ftp://host/"_s, u"velk"_s, u"al"_s),
                                               std::tuple(u"https://host/"_s, u""_s, u"al"_s),
                                               std::tuple(u"https://host/"_s, u"velk"_s, u""_s)}) {
        SCOPED_TRACE(url.toStdString());
        setUp(url, database, login);
        EXPECT_EQ(SyncAccountStore().load(), std::nullopt);
    }
}

TEST_F(SyncAccountStoreTest, ReadsTheSyncKeyAndKeepsSecretsOutOfTheSettingsFile)
{
    setUp(u"http://127.0.0.1:5984"_s, u"velk"_s, u"al"_s);
    ASSERT_TRUE(secrets.add(QString::fromLatin1(SyncAccountStore::passwordAccount), "pw"));
    const sync::SyncKey key = sync::SyncKey::generate();
    // The keyring entry holds the key's raw bytes as base64, which load() has to turn back into
    // the same bytes.
    ASSERT_TRUE(secrets.add(QString::fromLatin1(SyncAccountStore::keyAccount), key.bytes().toBase64()));

    const auto account = SyncAccountStore().load();
    ASSERT_TRUE(account && account->key);
    EXPECT_EQ(account->key->bytes(), key.bytes());

    QFile settingsFile(home.filePath(u".config/Velk/Velk.conf"_s));
    ASSERT_TRUE(settingsFile.open(QIODevice::ReadOnly));
    const QByteArray written = settingsFile.readAll();
    // None of the three values set above contains "pw", so they cannot cause a false match.
    EXPECT_FALSE(written.contains("pw"));
    EXPECT_FALSE(written.contains(key.bytes().toBase64()));

    // A damaged key leaves the account without one, and says so.
    test::LogCapture log("velk.sync");
    ASSERT_TRUE(secrets.update(QString::fromLatin1(SyncAccountStore::keyAccount), "c2hvcnQ="));
    const auto damaged = SyncAccountStore().load();
    ASSERT_TRUE(damaged);
    EXPECT_FALSE(damaged->key);
    EXPECT_EQ(log.lines().size(), 1);
}

TEST_F(SyncAccountStoreTest, AKeyringThatDoesNotAnswerLeavesSyncOff)
{
    setUp(u"http://127.0.0.1:5984"_s, u"velk"_s, u"al"_s);
    // With a password in place, the missing account below can only come from the silent keyring.
    ASSERT_TRUE(secrets.add(QString::fromLatin1(SyncAccountStore::passwordAccount), "pw"));
    test::LogCapture log("velk.sync");
    keyring->suspend();
    // A store with a limit of 300 ms, so that the test does not sit through a longer wait for the
    // suspended daemon.
    const auto account =
        SyncAccountStore(platform::SecretStore(QString::fromLatin1(SyncAccountStore::serviceName), std::chrono::milliseconds(300)))
            .load();
    // Resumed before any assertion can leave the test early, because the daemon is shared and the
    // next SetUp() needs its answers.
    keyring->resume();
    EXPECT_EQ(account, std::nullopt);
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_FALSE(log.lines()[0].contains(u"pw"_s));
}

} // namespace
} // namespace velk
