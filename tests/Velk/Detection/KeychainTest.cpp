#include <support/LogCapture.h>

#include <support/KeyringDaemon.h>

#include <Velk/Detection/Keychain.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

// This executable runs on a private session bus; the keyring serves it for the whole run, and each
// test starts from an empty keyring.
class KeychainTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { keyring = std::make_unique<test::KeyringDaemon>(); }
    static void TearDownTestSuite() { keyring.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(keyring->isReady());
        Keychain cleaner;
        cleaner.remove(Keychain::Account::pemmican);
        cleaner.remove(Keychain::Account::yarrow);
    }

    // Gives up on a stopped keyring soon, yet leaves a running one on a busy machine time to answer.
    static platform::SecretStore impatientStore()
    {
        return platform::SecretStore(QString::fromLatin1(Keychain::serviceName), std::chrono::seconds(1));
    }

    static inline std::unique_ptr<test::KeyringDaemon> keyring;
    test::LogCapture log{"velk.detection"};
};

TEST_F(KeychainTest, SavesUpdatesAndDeletesEachAccountOnItsOwn)
{
    Keychain keychain;
    keychain.save(u"pk-first"_s, Keychain::Account::pemmican);
    keychain.save(u"yk-only"_s, Keychain::Account::yarrow);
    keychain.save(u"pk-second"_s, Keychain::Account::pemmican);

    // A second store has no memory of these calls: it reads the keyring.
    EXPECT_EQ(Keychain().read(Keychain::Account::pemmican), u"pk-second"_s);
    EXPECT_EQ(Keychain().read(Keychain::Account::yarrow), u"yk-only"_s);

    keychain.remove(Keychain::Account::pemmican);
    EXPECT_EQ(keychain.read(Keychain::Account::pemmican), std::nullopt);
    EXPECT_EQ(Keychain().read(Keychain::Account::pemmican), std::nullopt);
    EXPECT_EQ(Keychain().read(Keychain::Account::yarrow), u"yk-only"_s);
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(KeychainTest, TheEmptyTextDeletesAndAMissingItemLogsNothing)
{
    Keychain keychain;
    keychain.save(u""_s, Keychain::Account::yarrow); // nothing there to delete
    EXPECT_EQ(keychain.read(Keychain::Account::yarrow), std::nullopt);

    keychain.save(u"yk"_s, Keychain::Account::yarrow);
    keychain.save(u""_s, Keychain::Account::yarrow);
    EXPECT_EQ(Keychain().read(Keychain::Account::yarrow), std::nullopt);
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(KeychainTest, ReadsAreAnsweredFromMemoryAfterTheFirst)
{
    Keychain keychain;
    keychain.save(u"pk"_s, Keychain::Account::pemmican);
    EXPECT_EQ(keychain.read(Keychain::Account::yarrow), std::nullopt);

    keyring->suspend();
    EXPECT_EQ(keychain.read(Keychain::Account::pemmican), u"pk"_s);
    EXPECT_EQ(keychain.read(Keychain::Account::yarrow), std::nullopt);
    keyring->resume();
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(KeychainTest, AKeyringThatDoesNotAnswerIsLoggedWithoutTheKey)
{
    Keychain().save(u"pk-kept"_s, Keychain::Account::pemmican);
    Keychain keychain(impatientStore());

    keyring->suspend();
    EXPECT_EQ(keychain.read(Keychain::Account::pemmican), std::nullopt);
    keychain.save(u"pk-secret-value"_s, Keychain::Account::pemmican);
    keyring->resume();

    ASSERT_EQ(log.lines().size(), 2);
    EXPECT_TRUE(log.lines()[0].startsWith(u"keychain read status "_s));
    EXPECT_TRUE(log.lines()[0].endsWith(u" for pemmican.apiKey"_s));
    EXPECT_TRUE(log.lines()[1].startsWith(u"keychain update failed for pemmican.apiKey: "_s));
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.contains(u"pk-"_s)) << line.toStdString();

    // The failed save left the item as it was, and the failure is not remembered.
    EXPECT_EQ(keychain.read(Keychain::Account::pemmican), u"pk-kept"_s);
}

TEST_F(KeychainTest, AFailedReadIsRememberedUntilTheKeyIsSavedAgain)
{
    Keychain().save(u"pk-kept"_s, Keychain::Account::pemmican);
    Keychain keychain(impatientStore());

    keyring->suspend();
    EXPECT_EQ(keychain.read(Keychain::Account::pemmican), std::nullopt);
    EXPECT_EQ(keychain.read(Keychain::Account::pemmican), std::nullopt);
    keyring->resume();
    // The keyring answers again, but the failure is still remembered: only one attempt was made.
    EXPECT_EQ(keychain.read(Keychain::Account::pemmican), std::nullopt);
    EXPECT_EQ(log.lines().size(), 1);

    // Saving asks the keyring at once.
    keychain.save(u"pk-new"_s, Keychain::Account::pemmican);
    EXPECT_EQ(Keychain().read(Keychain::Account::pemmican), u"pk-new"_s);
    EXPECT_EQ(keychain.read(Keychain::Account::pemmican), u"pk-new"_s);
    EXPECT_EQ(log.lines().size(), 1) << log.lines().join(u'\n').toStdString();
}

TEST_F(KeychainTest, AFailedReadIsTriedAgainOnceItsMemoryHasRunOut)
{
    Keychain().save(u"pk-kept"_s, Keychain::Account::pemmican);
    Keychain keychain(impatientStore(), std::chrono::milliseconds(0));

    keyring->suspend();
    EXPECT_EQ(keychain.read(Keychain::Account::pemmican), std::nullopt);
    keyring->resume();
    EXPECT_EQ(keychain.read(Keychain::Account::pemmican), u"pk-kept"_s);
    EXPECT_EQ(log.lines().size(), 1);
}

TEST_F(KeychainTest, BytesThatAreNotUtf8ReadAsAbsent)
{
    ASSERT_TRUE(platform::SecretStore(QString::fromLatin1(Keychain::serviceName)).add(u"yarrow.apiKey"_s, "\xff\xfe"));
    EXPECT_EQ(Keychain().read(Keychain::Account::yarrow), std::nullopt);
    EXPECT_EQ(log.lines(), QStringList{u"keychain read status 0 for yarrow.apiKey"_s});
}

} // namespace
} // namespace velk
