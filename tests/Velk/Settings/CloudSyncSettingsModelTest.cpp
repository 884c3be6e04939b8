// The phone companion's settings over a real keyring on a private session bus and a pouchdb-server on
// 127.0.0.1.
#include "../Detection/SettingsHome.h"

#include <Velk/Sessions/SessionStore.h>
#include <Velk/Settings/CloudSyncSettingsModel.h>
#include <Velk/Sync/CloudSyncCoordinator.h>
#include <Velk/Sync/SyncAccountStore.h>

#include <support/KeyringDaemon.h>
#include <support/PouchServer.h>
#include <support/WaitUntil.h>

#include <QDBusConnection>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

using Tone = CloudSyncSettingsModel::Tone;

class CloudSyncSettingsModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { keyring = std::make_unique<test::KeyringDaemon>(); }
    static void TearDownTestSuite() { keyring.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(keyring->isReady());
        ASSERT_TRUE(server.isReady());
        for (const char* account : {SyncAccountStore::passwordAccount, SyncAccountStore::keyAccount})
            ASSERT_TRUE(secrets.remove(QString::fromLatin1(account)));
    }

    void fillIn(CloudSyncSettingsModel& model, const QString& password)
    {
        model.setServerURL(u"  "_s + server.url().toString() + u" "_s);
        model.setDatabase(u"velk-zone"_s);
        model.setLogin(server.login());
        model.setPassword(password);
    }

    static inline std::unique_ptr<test::KeyringDaemon> keyring;
    test::SettingsHome home;
    test::PouchServer server;
    platform::SecretStore secrets{QString::fromLatin1(SyncAccountStore::serviceName)};
    SessionStore sessions;
    CloudSyncCoordinator coordinator{sessions, SyncAccountStore().loadWithKey(), QDBusConnection::sessionBus()};
};

TEST_F(CloudSyncSettingsModelTest, TheSwitchWaitsForAServerAndTheKeyIsMadeWhenTheAccountIsComplete)
{
    // Stored on, but there is nowhere to sync to.
    QSettings().setValue(QString::fromLatin1(CloudSyncCoordinator::enabledKey), true);
    CloudSyncSettingsModel model(coordinator);
    EXPECT_FALSE(model.switchOn());
    EXPECT_FALSE(model.switchEnabled());
    ASSERT_TRUE(model.switchDisabledReason());
    EXPECT_FALSE(model.canTestConnection());
    EXPECT_EQ(model.syncKey(), QString());
    model.setSwitchOn(true);
    EXPECT_FALSE(coordinator.enabled());
    EXPECT_TRUE(model.caption().startsWith(u"When on, sessions and attention prompts sync to the Velk app on your phone"_s));

    fillIn(model, u"sync-secret"_s);
    EXPECT_FALSE(model.canTestConnection());
    ASSERT_TRUE(test::waitUntil([&] { return coordinator.isAvailable(); }));
    EXPECT_TRUE(model.switchEnabled());
    EXPECT_TRUE(model.switchOn());
    EXPECT_FALSE(model.switchDisabledReason());
    EXPECT_EQ(coordinator.account()->serverURL, server.url());

    // The key shown is the one in the keyring; nothing secret is in the settings file.
    const auto storedKey = secrets.lookup(QString::fromLatin1(SyncAccountStore::keyAccount));
    ASSERT_TRUE(storedKey && *storedKey);
    EXPECT_EQ(model.syncKey().toLatin1(), **storedKey);
    EXPECT_EQ(QByteArray::fromBase64(model.syncKey().toLatin1()).size(), sync::SyncKey::size);
    QFile settingsFile(home.filePath(u".config/Velk/Velk.conf"_s));
    ASSERT_TRUE(settingsFile.open(QIODevice::ReadOnly));
    const QByteArray written = settingsFile.readAll();
    EXPECT_FALSE(written.contains("sync-secret"));
    EXPECT_FALSE(written.contains(model.syncKey().toLatin1()));

    // Off and on again: the coordinator first, then the stored value.
    model.setSwitchOn(false);
    EXPECT_FALSE(coordinator.enabled());
    EXPECT_EQ(QSettings().value(QString::fromLatin1(CloudSyncCoordinator::enabledKey)).toBool(), false);
    model.setSwitchOn(true);
    EXPECT_TRUE(coordinator.enabled());

    // A later change of the account keeps the key a phone was paired with.
    const QString key = model.syncKey();
    model.setDatabase(u"velk-other"_s);
    ASSERT_TRUE(test::waitUntil([&] { return coordinator.account()->database == u"velk-other"_s; }));
    EXPECT_EQ(model.syncKey(), key);
    // Taking the login away turns the sync off again.
    model.setLogin(QString());
    ASSERT_TRUE(test::waitUntil([&] { return !coordinator.isAvailable(); }));
    EXPECT_FALSE(model.switchEnabled());
}

TEST_F(CloudSyncSettingsModelTest, TheConnectionTestSaysWhetherTheServerTakesTheLogin)
{
    CloudSyncSettingsModel model(coordinator);
    fillIn(model, u"wrong"_s);
    ASSERT_TRUE(test::waitUntil([&] { return model.canTestConnection(); }));
    model.testConnection();
    EXPECT_TRUE(model.testing());
    EXPECT_EQ(model.connectionStatus(), (CloudSyncSettingsModel::Status{u"Testing…"_s, Tone::secondary}));
    ASSERT_TRUE(test::waitUntil([&] { return !model.testing(); }));
    ASSERT_TRUE(model.connectionStatus());
    EXPECT_EQ(model.connectionStatus()->tone, Tone::red);
    EXPECT_FALSE(model.connectionStatus()->text.contains(u"wrong"_s));

    // A test of the old account that ends after the change counts for nothing.
    model.testConnection();
    model.setPassword(server.password());
    EXPECT_FALSE(model.testing());
    EXPECT_FALSE(model.connectionStatus());
    // The coordinator makes the database when it starts; the test then finds it.
    ASSERT_TRUE(test::waitUntil([&] {
        if (model.connectionStatus() && model.connectionStatus()->tone == Tone::green)
            return true;
        if (!model.testing())
            model.testConnection();
        return false;
    })) << (model.connectionStatus() ? model.connectionStatus()->text.toStdString() : std::string());
    EXPECT_EQ(model.connectionStatus()->text, u"Connected"_s);
}

TEST_F(CloudSyncSettingsModelTest, ThePageIsMadeWithoutWaitingForTheKeyringAndShowsThePasswordOnceItAnswers)
{
    ASSERT_TRUE(secrets.add(QString::fromLatin1(SyncAccountStore::passwordAccount), "sync-secret"));
    keyring->suspend();
    CloudSyncSettingsModel model(coordinator);
    // A model that waited would have been made only once the keyring answered.
    EXPECT_EQ(model.password(), QString());
    keyring->resume();
    EXPECT_TRUE(test::waitUntil([&] { return model.password() == u"sync-secret"_s; }));
}

TEST_F(CloudSyncSettingsModelTest, EditsWhileTheKeyringDoesNotAnswerWaitForNothingAndMakeOneKey)
{
    CloudSyncSettingsModel model(coordinator);
    keyring->suspend();
    // Had any of these waited for the keyring, it would have run into the keyring's time-out and
    // stored nothing.
    fillIn(model, u"sync-secret"_s);
    EXPECT_EQ(model.password(), u"sync-secret"_s);
    EXPECT_FALSE(model.canTestConnection());
    // Each change loads the account again, and each load would make a key if it found none.
    for (const QString& database : {u"velk-a"_s, u"velk-b"_s, u"velk-last"_s})
        model.setDatabase(database);
    keyring->resume();

    ASSERT_TRUE(test::waitUntil([&] { return coordinator.account() && coordinator.account()->database == u"velk-last"_s; }));
    EXPECT_EQ(coordinator.account()->password, u"sync-secret"_s);
    // The key handed over is the one kept for pairing, not one that another load replaced.
    const auto storedKey = secrets.lookup(QString::fromLatin1(SyncAccountStore::keyAccount));
    ASSERT_TRUE(storedKey && *storedKey);
    EXPECT_EQ(model.syncKey().toLatin1(), **storedKey);
    EXPECT_TRUE(model.canTestConnection());
}

} // namespace
} // namespace velk
