/*
 * Tests the keychain against a real keyring service that can be suspended and resumed, so that a
 * slow or silent keyring is reproduced on demand. A read of an unknown account returns none and
 * starts a lookup; the answered signal tells when the result is in memory, and the next read
 * returns it. Tests therefore compare two views: the keychain under test, with its memory, and a
 * fresh one that has to ask the keyring. The log capture in the fixture shows which failures were
 * reported. A suspended keyring has to be resumed before a fresh keychain can see what it holds.
 */
#include <support/LogCapture.h>

#include <support/KeyringDaemon.h>

#include <Velk/Detection/Keychain.h>

#include <support/WaitUntil.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

// This executable runs on a private session bus; the keyring serves it for the whole run, and each
// test starts from an empty keyring.
class KeychainTest : public ::testing::Test {
protected:
    // The daemon is shared by the whole suite, so a test that suspends it must resume it, or the
    // next test's cleaning in SetUp would meet a keyring that does not answer.
    static void SetUpTestSuite() { keyring = std::make_unique<test::KeyringDaemon>(); }
    static void TearDownTestSuite() { keyring.reset(); }

    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs against a
        // keyring that never came up.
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

    // A read of an account the keychain knows nothing of: none at once, then the keyring's answer.
    static std::optional<QString> answeredRead(Keychain& keychain, Keychain::Account account)
    {
        // The spy exists before the read that starts the lookup, so the answer cannot slip past
        // it. The final read then takes the result from memory.
        QSignalSpy answered(&keychain, &Keychain::answered);
        EXPECT_EQ(keychain.read(account), std::nullopt);
        EXPECT_TRUE(test::waitUntil([&] { return !answered.isEmpty(); }));
        // QSignalSpy::value gives an empty list when nothing was emitted, so a missing answer
        // fails the comparison instead of indexing out of range.
        EXPECT_EQ(answered.value(0).value(0).value<Keychain::Account>(), account);
        return keychain.read(account);
    }
    // What the keyring holds, as a keychain with no memory of the calls before finds it.
    static std::optional<QString> inKeyring(Keychain::Account account)
    {
        Keychain fresh;
        return answeredRead(fresh, account);
    }

    // Static because the suite hooks create and destroy it outside any one fixture object.
    static inline std::unique_ptr<test::KeyringDaemon> keyring;
    test::LogCapture log{"velk.detection"};
};

TEST_F(KeychainTest, SavesUpdatesAndDeletesEachAccountOnItsOwn)
{
    Keychain keychain;
    keychain.save(u"pk-first"_s, Keychain::Account::pemmican);
    keychain.save(u"yk-only"_s, Keychain::Account::yarrow);
    // The second save to the same account has to replace the item; the other account's key, saved
    // in between, must survive both this and the removal below.
    keychain.save(u"pk-second"_s, Keychain::Account::pemmican);

    EXPECT_EQ(inKeyring(Keychain::Account::pemmican), u"pk-second"_s);
    EXPECT_EQ(inKeyring(Keychain::Account::yarrow), u"yk-only"_s);

    keychain.remove(Keychain::Account::pemmican);
    EXPECT_EQ(keychain.read(Keychain::Account::pemmican), std::nullopt);
    EXPECT_EQ(inKeyring(Keychain::Account::pemmican), std::nullopt);
    EXPECT_EQ(inKeyring(Keychain::Account::yarrow), u"yk-only"_s);
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(KeychainTest, TheEmptyTextDeletesAndAMissingItemLogsNothing)
{
    Keychain keychain;
    keychain.save(u""_s, Keychain::Account::yarrow); // nothing there to delete
    EXPECT_EQ(keychain.read(Keychain::Account::yarrow), std::nullopt);

    keychain.save(u"yk"_s, Keychain::Account::yarrow);
    keychain.save(u""_s, Keychain::Account::yarrow);
    // A stored empty text would come back as an empty string, not as none, so this tells deletion
    // from saving nothing.
    EXPECT_EQ(inKeyring(Keychain::Account::yarrow), std::nullopt);
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(KeychainTest, ReadsAreAnsweredFromMemoryAfterTheFirst)
{
    Keychain keychain;
    keychain.save(u"pk"_s, Keychain::Account::pemmican);
    // The absence of an item is an answer too, and is remembered like a key.
    EXPECT_EQ(answeredRead(keychain, Keychain::Account::yarrow), std::nullopt);

    // With the keyring suspended, only memory can supply the key. None for the other account
    // proves little by itself, since an unknown account reads the same; the spy tells them apart,
    // because a new lookup would emit answered after the resume.
    keyring->suspend();
    QSignalSpy answered(&keychain, &Keychain::answered);
    EXPECT_EQ(keychain.read(Keychain::Account::pemmican), u"pk"_s);
    EXPECT_EQ(keychain.read(Keychain::Account::yarrow), std::nullopt);
    keyring->resume();
    // Waiting for the fresh keychain's answer also runs the event loop, which gives an unwanted
    // lookup by the first keychain the chance to show up in the spy.
    EXPECT_EQ(inKeyring(Keychain::Account::pemmican), u"pk"_s);
    EXPECT_TRUE(answered.isEmpty()) << "the keyring was asked again";
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(KeychainTest, AReadDoesNotWaitForTheKeyringWhoseLateAnswerComesAfterwards)
{
    // Saved through a temporary keychain, so that the one under test has no memory of the key and
    // must ask.
    Keychain().save(u"pk-kept"_s, Keychain::Account::pemmican);
    Keychain keychain;
    QSignalSpy answered(&keychain, &Keychain::answered);

    keyring->suspend();
    // A read that waited would have returned only once the keyring answered, or failed and said so.
    EXPECT_EQ(keychain.read(Keychain::Account::pemmican), std::nullopt);
    EXPECT_EQ(keychain.read(Keychain::Account::pemmican), std::nullopt);
    EXPECT_TRUE(answered.isEmpty());
    keyring->resume();

    ASSERT_TRUE(test::waitUntil([&] { return !answered.isEmpty(); }));
    EXPECT_EQ(keychain.read(Keychain::Account::pemmican), u"pk-kept"_s);
    // The second read came while the first lookup was pending and has to share it: two reads, one
    // answer.
    EXPECT_EQ(answered.size(), 1) << "two reads meanwhile asked the keyring twice";
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(KeychainTest, AKeySavedWhileAReadWaitsIsWhatTheKeychainHolds)
{
    Keychain().save(u"pk-old"_s, Keychain::Account::pemmican);
    Keychain keychain;
    QSignalSpy answered(&keychain, &Keychain::answered);

    keyring->suspend();
    EXPECT_EQ(keychain.read(Keychain::Account::pemmican), std::nullopt);
    // The outer optional tells whether the callback has run, the inner one carries the failure
    // text. An outer value holding none therefore means the save ended well.
    std::optional<std::optional<QString>> saved;
    keychain.saveInBackground(u"pk-new"_s, Keychain::Account::pemmican, &keychain,
                              [&saved](const std::optional<QString>& failure) { saved = failure; });
    keyring->resume();

    // Whichever ends first, the lookup started before the save does not count.
    ASSERT_TRUE(test::waitUntil([&] { return saved.has_value(); }));
    EXPECT_EQ(*saved, std::nullopt);
    EXPECT_EQ(keychain.read(Keychain::Account::pemmican), u"pk-new"_s);
    EXPECT_EQ(inKeyring(Keychain::Account::pemmican), u"pk-new"_s);
    // Read once more after the fresh lookup has run the event loop: a late result of the old
    // lookup must not have put pk-old back into memory.
    EXPECT_EQ(keychain.read(Keychain::Account::pemmican), u"pk-new"_s);
}

TEST_F(KeychainTest, AKeyringThatDoesNotAnswerIsLoggedWithoutTheKey)
{
    Keychain().save(u"pk-kept"_s, Keychain::Account::pemmican);
    Keychain keychain(impatientStore());

    keyring->suspend();
    // The lookup gives up after the store's one second. It still emits answered, so a failed read
    // ends the wait in the helper just as a successful one does.
    EXPECT_EQ(answeredRead(keychain, Keychain::Account::pemmican), std::nullopt);
    keychain.save(u"pk-secret-value"_s, Keychain::Account::pemmican);
    keyring->resume();

    // One line for the read and one for the save. The save has logged its failure by the time it
    // returns, as nothing waits in between.
    ASSERT_EQ(log.lines().size(), 2);
    EXPECT_TRUE(log.lines()[0].startsWith(u"keychain read status "_s));
    EXPECT_TRUE(log.lines()[0].endsWith(u" for pemmican.apiKey"_s));
    EXPECT_TRUE(log.lines()[1].startsWith(u"keychain update failed for pemmican.apiKey: "_s));
    // Both the kept key and the rejected one begin with this prefix, so one check covers them.
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.contains(u"pk-"_s)) << line.toStdString();

    // The failed save left the item as it was, and the failure is not remembered.
    EXPECT_EQ(answeredRead(keychain, Keychain::Account::pemmican), u"pk-kept"_s);
}

TEST_F(KeychainTest, AFailedReadIsRememberedUntilTheKeyIsSavedAgain)
{
    Keychain().save(u"pk-kept"_s, Keychain::Account::pemmican);
    Keychain keychain(impatientStore());

    keyring->suspend();
    EXPECT_EQ(answeredRead(keychain, Keychain::Account::pemmican), std::nullopt);
    keyring->resume();
    // The keyring answers again, but the failure is still remembered: it is not asked.
    QSignalSpy answered(&keychain, &Keychain::answered);
    EXPECT_EQ(keychain.read(Keychain::Account::pemmican), std::nullopt);
    // Shows that the keyring is up and still holds the key, so the none before and after it can
    // only come from the remembered failure.
    EXPECT_EQ(inKeyring(Keychain::Account::pemmican), u"pk-kept"_s);
    EXPECT_EQ(keychain.read(Keychain::Account::pemmican), std::nullopt);
    EXPECT_TRUE(answered.isEmpty());
    EXPECT_EQ(log.lines().size(), 1);

    // Saving asks the keyring at once.
    keychain.save(u"pk-new"_s, Keychain::Account::pemmican);
    // A successful save replaces the remembered failure, so the next read finds the new key
    // without another lookup.
    EXPECT_EQ(inKeyring(Keychain::Account::pemmican), u"pk-new"_s);
    EXPECT_EQ(keychain.read(Keychain::Account::pemmican), u"pk-new"_s);
    EXPECT_EQ(log.lines().size(), 1) << log.lines().join(u'\n').toStdString();
}

TEST_F(KeychainTest, AFailedReadIsTriedAgainOnceItsMemoryHasRunOut)
{
    Keychain().save(u"pk-kept"_s, Keychain::Account::pemmican);
    // With a memory of zero milliseconds a failure has run out by the next read.
    Keychain keychain(impatientStore(), std::chrono::milliseconds(0));
    QSignalSpy answered(&keychain, &Keychain::answered);

    keyring->suspend();
    // The helper is not used here: its closing read would find the failure already expired and
    // start a second lookup while the keyring is still suspended.
    EXPECT_EQ(keychain.read(Keychain::Account::pemmican), std::nullopt);
    ASSERT_TRUE(test::waitUntil([&] { return !answered.isEmpty(); }));
    keyring->resume();
    EXPECT_EQ(answeredRead(keychain, Keychain::Account::pemmican), u"pk-kept"_s);
    EXPECT_EQ(log.lines().size(), 1);
}

TEST_F(KeychainTest, BytesThatAreNotUtf8ReadAsAbsent)
{
    // The byte 0xff occurs nowhere in UTF-8. It is added through the store directly because the
    // keychain saves text, which could not produce such bytes.
    ASSERT_TRUE(platform::SecretStore(QString::fromLatin1(Keychain::serviceName)).add(u"yarrow.apiKey"_s, "\xff\xfe"));
    EXPECT_EQ(inKeyring(Keychain::Account::yarrow), std::nullopt);
    // The lookup itself succeeded, hence status 0; the line is logged because the bytes found
    // could not be used.
    EXPECT_EQ(log.lines(), QStringList{u"keychain read status 0 for yarrow.apiKey"_s});
}

} // namespace
} // namespace velk
