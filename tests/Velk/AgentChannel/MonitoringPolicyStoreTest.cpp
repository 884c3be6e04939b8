/*
 * Checks the policy store through the three places where its state shows: the policies it returns,
 * the .mode file of each terminal and the default kept in QSettings. An override beats the user's
 * default, and the file names which of the two applied. Building a store clears the .mode files in
 * its folder, so the order in which stores are made matters in these tests.
 */
#include "AgentTestHome.h"

#include <Velk/AgentChannel/MonitoringPolicyStore.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

using sync::MonitoringMode;
using sync::MonitoringPolicy;

class MonitoringPolicyStoreTest : public ::testing::Test {
protected:
    QByteArray modeFile(const MonitoringPolicyStore& store, const QUuid& id) const
    {
        return test::AgentTestHome::read(store.modeFilePath(id));
    }
    // A store has to be built after this call to pick the value up, as the tests that use it do.
    void storeDefault(const QByteArray& data) { QSettings().setValue(MonitoringPolicyStore::defaultsKey, data); }

    test::AgentTestHome home;
};

TEST_F(MonitoringPolicyStoreTest, WritesByteExactModeFilesForDefaultAndOverride)
{
    MonitoringPolicyStore store(home.runDir());
    const QUuid id = QUuid::fromString(u"0f8b7c3e-1d2a-4b5c-9e6f-7a8b9c0d1e2f"_s);
    store.registerSession(id);
    // The id is given in lower case but the file name carries it in upper case.
    EXPECT_EQ(store.modeFilePath(id), home.runDir() + u"/0F8B7C3E-1D2A-4B5C-9E6F-7A8B9C0D1E2F.mode"_s);
    EXPECT_EQ(modeFile(store, id), R"({"mode":"handleQuestions","llm":true,"cli":true,"source":"default"})");
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(store.modeFilePath(id)).constData(), &status), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions, here read and
    // write for the owner alone.
    EXPECT_EQ(status.st_mode & 07777, 0600u);

    // Setting an override writes nothing on its own; its writer rewrites the file.
    store.setOverride(id, MonitoringPolicy{MonitoringMode::handleQuestions, true, true});
    EXPECT_EQ(modeFile(store, id), R"({"mode":"handleQuestions","llm":true,"cli":true,"source":"default"})");
    store.writeModeFile(id);
    EXPECT_EQ(modeFile(store, id), R"({"mode":"handleQuestions","llm":true,"cli":true,"source":"override"})");

    store.setOverride(id, MonitoringPolicy{MonitoringMode::off, false, false});
    store.writeModeFile(id);
    EXPECT_EQ(modeFile(store, id), R"({"mode":"off","llm":false,"cli":false,"source":"override"})");
    EXPECT_EQ(store.policy(id), (MonitoringPolicy{MonitoringMode::off, false, false}));

    // Without an override the terminal falls back to the default, and the rewritten file says so
    // in its source field.
    store.removeOverride(id);
    store.writeModeFile(id);
    EXPECT_EQ(modeFile(store, id), R"({"mode":"handleQuestions","llm":true,"cli":true,"source":"default"})");
}

TEST_F(MonitoringPolicyStoreTest, RemovesOnlyStaleModeFilesAtConstruction)
{
    const QString run = home.runDir();
    // The last name has no dot before it, so it is not a .mode file and must survive along with
    // the request and the answer.
    for (const QString& name : {u"A.mode"_s, u"B.mode"_s, u"keep.request"_s, u"keep.answer"_s, u"mode"_s})
        ASSERT_TRUE(test::AgentTestHome::write(run + u'/' + name, "x"));
    MonitoringPolicyStore store(run);
    QStringList left = QDir(run).entryList(QDir::Files);
    left.sort();
    EXPECT_EQ(left, (QStringList{u"keep.answer"_s, u"keep.request"_s, u"mode"_s}));
}

TEST_F(MonitoringPolicyStoreTest, ReadsTheStoredDefaultStrictly)
{
    // One bad field discards the whole stored value, not just that field. The second case lacks
    // cli, the third has the wrong letter case in mode, and the fourth has a string for llm: its
    // valid "off" is not kept either, and the result is the built-in policy.
    const std::pair<QByteArray, MonitoringPolicy> cases[] = {
        {R"({"mode":"notifyOnly","llm":false,"cli":true})", {MonitoringMode::notifyOnly, false, true}},
        {R"({"mode":"notifyOnly","llm":false})", MonitoringPolicy::defaultPolicy},
        {R"({"mode":"NotifyOnly","llm":false,"cli":true})", MonitoringPolicy::defaultPolicy},
        {R"({"mode":"off","llm":"no","cli":true})", MonitoringPolicy::defaultPolicy},
        {"not json", MonitoringPolicy::defaultPolicy},
    };
    for (const auto& [stored, expected] : cases) {
        SCOPED_TRACE(stored.toStdString());
        storeDefault(stored);
        const MonitoringPolicyStore store(home.runDir());
        EXPECT_EQ(store.userDefault(), expected);
        // A random id has no override and was not registered, so it gets the user's default.
        EXPECT_EQ(store.policy(QUuid::createUuid()), expected);
    }
}

TEST_F(MonitoringPolicyStoreTest, SavesTheDefaultAndRewritesEveryRegisteredModeFile)
{
    MonitoringPolicyStore store(home.runDir());
    const QUuid plain = QUuid::createUuid();
    const QUuid overridden = QUuid::createUuid();
    store.registerSession(plain);
    store.registerSession(overridden);
    store.setOverride(overridden, {MonitoringMode::handleQuestions, false, true});
    store.writeModeFile(overridden);
    // Created after the set-up calls, so it counts just the signal of the setUserDefault() below.
    QSignalSpy changed(&store, &MonitoringPolicyStore::userDefaultChanged);

    store.setUserDefault({MonitoringMode::off, true, true});
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(modeFile(store, plain), R"({"mode":"off","llm":true,"cli":true,"source":"default"})");
    // The new default must not leak into a terminal with an override: its mode stays
    // handleQuestions although the default is now off.
    EXPECT_EQ(modeFile(store, overridden), R"({"mode":"handleQuestions","llm":false,"cli":true,"source":"override"})");
    // The saved default has the same three fields as a mode file but no source.
    EXPECT_EQ(QSettings().value(MonitoringPolicyStore::defaultsKey).toByteArray(),
              R"({"mode":"off","llm":true,"cli":true})");

    // Changing the mode alone back restores the switches as they were, and a new store reads it.
    store.setUserDefault({MonitoringMode::handleQuestions, true, true});
    // The second store reads the default from QSettings, not from the first store. Building it
    // also clears the .mode files, so the checks on those come earlier.
    EXPECT_EQ(MonitoringPolicyStore(home.runDir()).userDefault(), MonitoringPolicy::defaultPolicy);
}

TEST_F(MonitoringPolicyStoreTest, UnregisterDropsOverrideAndFile)
{
    MonitoringPolicyStore store(home.runDir());
    const QUuid id = QUuid::createUuid();
    store.registerSession(id);
    store.setOverride(id, {MonitoringMode::off, false, false});
    // Starts counting after setOverride(), so the single signal expected is the one from
    // unregister().
    QSignalSpy overridesChanged(&store, &MonitoringPolicyStore::overridesChanged);

    store.unregister(id);
    EXPECT_EQ(overridesChanged.count(), 1);
    EXPECT_FALSE(QFile::exists(store.modeFilePath(id)));
    EXPECT_FALSE(store.registeredSessions().contains(id));

    // Registering the same id again shows that the override is really gone: its mode was off, yet
    // the file has the default.
    store.registerSession(id);
    EXPECT_EQ(modeFile(store, id), R"({"mode":"handleQuestions","llm":true,"cli":true,"source":"default"})");

    // A file for a terminal that was never registered is still written, and gone at the next start.
    const QUuid stranger = QUuid::createUuid();
    store.writeModeFile(stranger);
    EXPECT_TRUE(QFile::exists(store.modeFilePath(stranger)));
    MonitoringPolicyStore next(home.runDir());
    EXPECT_FALSE(QFile::exists(store.modeFilePath(stranger)));
}

} // namespace
} // namespace velk
