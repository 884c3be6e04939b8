/*
 * Drives the key field of the settings pane through LLMSettingsModel and Keychain down to a
 * keyring daemon. Ending an edit starts a save that runs off the window's thread, so the tests
 * wait on savingAPIKey() before they look at its result. The daemon is shared by the tests of a
 * suite, and some of them suspend or lock it to see what the field shows while the keyring is
 * silent or refuses.
 */
#include "../Detection/SettingsHome.h"

#include <support/KeyringDaemon.h>
#include <support/WaitUntil.h>

#include "../Detection/KeyringItem.h"

#include <Velk/Detection/Keychain.h>
#include <Velk/Detection/LLMPreference.h>
#include <Velk/Settings/LLMSettingsModel.h>
#include <Velk/Settings/LLMSettingsPane.h>

#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

// The Pemmican key field over a real keyring on a private session bus.
class PemmicanKeyFieldTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { keyring = std::make_unique<test::KeyringDaemon>(); }
    static void TearDownTestSuite() { keyring.reset(); }

    // The daemon outlives a single test, so a key left by an earlier one is removed first. The
    // mode is set before the tests create their LLMPreference.
    void SetUp() override
    {
        ASSERT_TRUE(keyring->isReady());
        keychain.remove(Keychain::Account::pemmican);
        QSettings().setValue(LLMPreference::modeKey, u"pemmican"_s);
    }

    // Picks the field by its password echo mode. A reference can't be null, so a pane without such
    // a field throws, which fails the test.
    QLineEdit& keyField(QWidget& pane) const
    {
        for (QLineEdit* field : pane.findChildren<QLineEdit*>())
            if (field->echoMode() == QLineEdit::Password)
                return *field;
        throw std::runtime_error("no key field");
    }

    // Ends editing as leaving the field does, and waits for the keyring's answer.
    static void finishEditing(QLineEdit& field, const LLMSettingsModel& model)
    {
        Q_EMIT field.editingFinished();
        EXPECT_TRUE(test::waitUntil([&] { return !model.savingAPIKey(); }));
    }

    // Static so the suite hooks can reach it; gtest runs them once per suite, and again for a
    // suite derived from this class.
    static inline std::unique_ptr<test::KeyringDaemon> keyring;
    test::SettingsHome home;
    Keychain keychain;
};

TEST_F(PemmicanKeyFieldTest, ATypedKeyLandsTrimmedInTheKeyringOnceEditingEndsAndNowhereElse)
{
    LLMPreference preference(keychain, LLMPreference::Deployment{u"https://runner.example/api"_s, {}});
    LLMSettingsModel model(preference, keychain);
    LLMSettingsPane pane(model);
    QSignalSpy rebuilds(&preference, &LLMPreference::backendConfigurationChanged);
    EXPECT_EQ(model.apiKeyPlaceholder(), u"paste your Pemmican API key"_s);
    EXPECT_EQ(model.apiKeyNotice(), u"No API key: Pemmican is unavailable until you paste your own key."_s);

    QLineEdit& field = keyField(pane);
    // Of the 20 typed characters, two spaces before the key and one after are trimmed; the 17 of
    // the key itself are stored.
    QTest::keyClicks(&field, u"  pk-user-secret-42 "_s);
    EXPECT_EQ(test::keyringItem(Keychain::Account::pemmican), std::nullopt) << "nothing is written while typing";
    EXPECT_EQ(rebuilds.count(), 0);
    finishEditing(field, model);
    EXPECT_EQ(rebuilds.count(), 1);
    EXPECT_EQ(model.apiKeySaveError(), std::nullopt);
    EXPECT_EQ(model.apiKeyNotice(), std::nullopt);
    EXPECT_EQ(preference.pemmicanAPIKey(), u"pk-user-secret-42"_s);
    EXPECT_EQ(field.text(), u"pk-user-secret-42"_s) << "the field shows what the keyring holds";

    EXPECT_EQ(test::keyringItem(Keychain::Account::pemmican), u"pk-user-secret-42"_s);
    // QSettings may hold writes back; sync() puts them on disk, so the raw read below sees the
    // current settings.
    QSettings().sync();
    QFile conf(home.filePath(u".config/Velk/Velk.conf"_s));
    ASSERT_TRUE(conf.open(QIODevice::ReadOnly));
    EXPECT_FALSE(conf.readAll().contains("pk-user")) << "the key never reaches the settings file";

    // Leaving the field again without a change writes nothing.
    finishEditing(field, model);
    EXPECT_EQ(rebuilds.count(), 1);

    // Clearing goes through the same save path as typing: ending the edit on an empty text removes
    // the item, and the notice about a missing key returns.
    field.selectAll();
    QTest::keyClick(&field, Qt::Key_Backspace);
    finishEditing(field, model);
    EXPECT_EQ(test::keyringItem(Keychain::Account::pemmican), std::nullopt) << "an empty field deletes the item";
    EXPECT_TRUE(model.apiKeyNotice().has_value());
}

TEST_F(PemmicanKeyFieldTest, AKeyringThatDoesNotAnswerNeverHoldsUpTheWindow)
{
    LLMPreference preference(keychain, LLMPreference::Deployment{u"https://runner.example/api"_s, {}});
    LLMSettingsModel model(preference, keychain);
    LLMSettingsPane pane(model);
    QLineEdit& field = keyField(pane);
    // Suspended before the edit ends, so the save can't finish and savingAPIKey() still holds when
    // it is checked.
    keyring->suspend();
    QTest::keyClicks(&field, u"pk-while-stopped"_s);
    // finishEditing() won't do here: it waits for the save, which can't end until resume().
    Q_EMIT field.editingFinished();
    // The write waits on a worker thread; the window's thread is back at once.
    EXPECT_TRUE(model.savingAPIKey());
    keyring->resume();
    EXPECT_TRUE(test::waitUntil([&] { return !model.savingAPIKey(); }));
}

TEST_F(PemmicanKeyFieldTest, AKeyInTheKeyringShowsInTheFieldOnceASlowKeyringAnswers)
{
    // Stored through a different Keychain object, so the item is in the keyring while the one
    // below still has to fetch it.
    keychain.save(u"pk-stored"_s, Keychain::Account::pemmican);
    Keychain launching; // nothing in memory yet, as at a launch
    LLMPreference preference(launching, LLMPreference::Deployment{u"https://runner.example/api"_s, {}});
    LLMSettingsModel model(preference, launching);
    // Has to come before the pane is built, or the key could arrive before the empty field is
    // checked.
    keyring->suspend();
    LLMSettingsPane pane(model);
    QLineEdit& field = keyField(pane);
    // The pane is made and drawn without waiting for the keyring.
    EXPECT_EQ(field.text(), QString());
    EXPECT_TRUE(model.apiKeyNotice().has_value());
    keyring->resume();

    ASSERT_TRUE(test::waitUntil([&] { return field.text() == u"pk-stored"_s; }));
    EXPECT_EQ(model.apiKeyNotice(), std::nullopt);
    EXPECT_EQ(field.placeholderText(), u"your key is saved in the keyring"_s);
}

// A suite of its own, so the keyring it locks is a fresh one that no other test uses afterwards.
class LockedKeyringKeyFieldTest : public PemmicanKeyFieldTest {};

TEST_F(LockedKeyringKeyFieldTest, AKeyALockedKeyringRefusesStaysTypedWithTheReason)
{
    LLMPreference preference(keychain, LLMPreference::Deployment{u"https://runner.example/api"_s, {}});
    LLMSettingsModel model(preference, keychain);
    LLMSettingsPane pane(model);
    QLineEdit& field = keyField(pane);
    // Locked after SetUp() has removed any old item, so it is the save of the typed key that gets
    // refused.
    ASSERT_TRUE(keyring->lockDefaultCollection());
    QTest::keyClicks(&field, u"pk-refused"_s);
    finishEditing(field, model);
    ASSERT_TRUE(model.apiKeySaveError().has_value());
    EXPECT_TRUE(model.apiKeySaveError()->startsWith(u"Couldn't save to the keyring"_s)) << model.apiKeySaveError()->toStdString();
    // A failed save leaves the typed text in place, so the user can try again without entering the
    // key a second time.
    EXPECT_EQ(field.text(), u"pk-refused"_s);
    EXPECT_TRUE(model.apiKeyNotice().has_value()) << "no key was stored";
}

TEST_F(PemmicanKeyFieldTest, AnInstallationsSharedKeyIsOfferedUntilTheUserHasOne)
{
    // The shared key in the Deployment shapes the hints only while the user has no key; after the
    // save they read as for any stored key.
    LLMPreference preference(keychain, LLMPreference::Deployment{u"https://runner.example/api"_s, u"shared"_s});
    LLMSettingsModel model(preference, keychain);
    EXPECT_EQ(model.apiKeyPlaceholder(), u"leave blank to use shared Velk key"_s);
    EXPECT_EQ(model.apiKeyNotice(),
              u"Using the shared Velk API key. Calls are billed to the Velk maintainer. Paste your own key to use your account."_s);
    // There is no pane here, so the key goes to the model directly; the save still has to be
    // waited for.
    model.saveAPIKey(u"pk-mine"_s);
    ASSERT_TRUE(test::waitUntil([&] { return !model.savingAPIKey(); }));
    EXPECT_EQ(model.apiKeyNotice(), std::nullopt);
    EXPECT_EQ(model.apiKeyPlaceholder(), u"your key is saved in the keyring"_s);
}

} // namespace
} // namespace velk
