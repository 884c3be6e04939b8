/*
 * Checks which Pemmican key and address LLMPreference settles on and what LocalLLM then passes to
 * the backend factory. Keys go through a real keyring daemon shared by the whole suite, while a
 * fake factory records each backend it is asked for. A stored key beats the deployment's shared
 * one, and changed settings or a late keyring answer lead to another factory call.
 */
#include "FakeLLMBackend.h"
#include "SettingsHome.h"

#include <support/KeyringDaemon.h>
#include <support/WaitUntil.h>

#include <Velk/Detection/Keychain.h>
#include <Velk/Detection/LLMPreference.h>
#include <Velk/Detection/LocalLLM.h>

#include <QSettings>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

// Which Pemmican key and address the preference hands to the backend, with a real keyring.
class PemmicanKeyTest : public ::testing::Test {
protected:
    // One daemon serves all tests of the suite, so a stored key would survive from one test to the
    // next; SetUp removes it.
    static void SetUpTestSuite() { keyring = std::make_unique<test::KeyringDaemon>(); }
    static void TearDownTestSuite() { keyring.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(keyring->isReady());
        keychain.remove(Keychain::Account::pemmican);
    }

    // The address is the default that applies when the settings hold none; an empty shared key
    // stands for a deployment without one.
    std::unique_ptr<LLMPreference> makePreference(const QString& sharedKey)
    {
        return std::make_unique<LLMPreference>(
            keychain, LLMPreference::Deployment{u"https://runner.example/api"_s, sharedKey});
    }

    static inline std::unique_ptr<test::KeyringDaemon> keyring;
    test::SettingsHome home;
    Keychain keychain;
};

TEST_F(PemmicanKeyTest, TheUsersOwnKeyWinsOverTheSharedOneUnlessItIsEmpty)
{
    const auto preference = makePreference(u"shared-key"_s);
    EXPECT_EQ(preference->pemmicanAPIKey(), u"shared-key"_s);
    EXPECT_TRUE(preference->usesSharedPemmicanKey());

    keychain.save(u"user-key"_s, Keychain::Account::pemmican);
    EXPECT_EQ(preference->pemmicanAPIKey(), u"user-key"_s);
    EXPECT_FALSE(preference->usesSharedPemmicanKey());

    // Saving an empty key amounts to having none: the shared key is back in use.
    keychain.save(u""_s, Keychain::Account::pemmican);
    EXPECT_EQ(preference->pemmicanAPIKey(), u"shared-key"_s);
    EXPECT_TRUE(preference->usesSharedPemmicanKey());

    EXPECT_EQ(makePreference(QString())->pemmicanAPIKey(), u""_s);
}

TEST_F(PemmicanKeyTest, ThePemmicanBackendGetsTheTrimmedKeyAndTheDefaultEndpointForABlankAddress)
{
    keychain.save(u"  user-key\n"_s, Keychain::Account::pemmican);
    QSettings().setValue(QString::fromLatin1(LLMPreference::pemmicanBaseURLKey), u"  \n"_s);
    const auto preference = makePreference(u"shared-key"_s);
    auto factory = std::make_unique<test::FakeBackendFactory>();
    // Kept as a plain pointer because ownership moves to LocalLLM, which must stay alive while the
    // recorded calls are read.
    test::FakeBackendFactory* made = factory.get();
    LocalLLM localLLM(*preference, std::move(factory));

    preference->usePemmican();
    ASSERT_EQ(made->pemmicanCalls.size(), 1);
    EXPECT_EQ(made->pemmicanCalls[0].apiKey, u"user-key"_s);
    EXPECT_EQ(made->pemmicanCalls[0].baseURL, u"https://runner.example/api"_s);

    // Changing the address builds the backend again at once, and the spaces around it are trimmed
    // like those around the key.
    preference->setPemmicanBaseURL(u" https://eu.runner.example/api "_s);
    ASSERT_EQ(made->pemmicanCalls.size(), 2);
    EXPECT_EQ(made->pemmicanCalls[1].baseURL, u"https://eu.runner.example/api"_s);
    EXPECT_TRUE(made->ollamaCalls.isEmpty());
}

// Expects two builds: the first with the shared key while the keyring is silent, the second with
// the user's key after it answers.
TEST_F(PemmicanKeyTest, AtLaunchTheBackendIsBuiltAgainWithTheUsersKeyOnceTheKeyringHasAnswered)
{
    keychain.save(u"user-key"_s, Keychain::Account::pemmican);
    QSettings().setValue(QString::fromLatin1(LLMPreference::modeKey), u"pemmican"_s);
    Keychain launching; // nothing in memory yet, as at a launch
    LLMPreference preference(launching, LLMPreference::Deployment{u"https://runner.example/api"_s, u"shared-key"_s});
    auto factory = std::make_unique<test::FakeBackendFactory>();
    test::FakeBackendFactory* made = factory.get();
    LocalLLM localLLM(preference, std::move(factory));
    // Stops the daemon from answering, so that the first build is certain to happen without the
    // stored key.
    keyring->suspend();

    // Nothing waits for the keyring: the shared key serves until it answers.
    localLLM.configure();
    ASSERT_EQ(made->pemmicanCalls.size(), 1);
    EXPECT_EQ(made->pemmicanCalls[0].apiKey, u"shared-key"_s);
    keyring->resume();

    ASSERT_TRUE(test::waitUntil([&] { return made->pemmicanCalls.size() == 2; }));
    EXPECT_EQ(made->pemmicanCalls[1].apiKey, u"user-key"_s);
    EXPECT_FALSE(preference.usesSharedPemmicanKey());
}

} // namespace
} // namespace velk
