/*
 * Tests two models over one MonitoringPolicyStore: the menu model, which sets an override for one
 * terminal, and the settings model, which edits the user default. A terminal without an override
 * follows the default, while one with an override keeps its own policy. Outcomes are checked in
 * the store and in the JSON mode file, whose source field tells the two cases apart.
 */
#include "../Detection/SettingsHome.h"

#include <Velk/AgentChannel/MonitoringPolicyStore.h>
#include <Velk/AgentChannel/RunFolder.h>
#include <Velk/Settings/MonitoringMenuModel.h>
#include <Velk/Settings/MonitoringSettingsModel.h>

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

using sync::MonitoringMode;
using sync::MonitoringPolicy;

class MonitoringSettingsTest : public ::testing::Test {
protected:
    // A file that can't be opened reads as empty, so it fails the comparison with the expected
    // JSON instead of stopping the test.
    QByteArray modeFile(const QUuid& id) const
    {
        QFile file(store.modeFilePath(id));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Members are built in the order declared, so home exists before runDirectoryPath() is called
    // for the store.
    test::SettingsHome home;
    MonitoringPolicyStore store{runDirectoryPath()};
    const QUuid terminal = QUuid::fromString(u"0f8b7c3e-1d2a-4b5c-9e6f-7a8b9c0d1e2f"_s);
};

TEST_F(MonitoringSettingsTest, TheTriageMenuRewritesTheTerminalsModeFile)
{
    store.registerSession(terminal);
    MonitoringMenuModel menu(store, terminal);
    EXPECT_FALSE(menu.matchDefaultEnabled());
    EXPECT_TRUE(menu.switchesEnabled());

    menu.chooseMode(MonitoringMode::off);
    EXPECT_EQ(modeFile(terminal), R"({"mode":"off","llm":false,"cli":false,"source":"override"})");
    EXPECT_TRUE(menu.matchDefaultEnabled());
    EXPECT_FALSE(menu.switchesEnabled());

    // The switches come from the override now in place, not from the default: off stored false and
    // false, so notifyOnly starts with both off.
    menu.chooseMode(MonitoringMode::notifyOnly);
    EXPECT_EQ(modeFile(terminal), R"({"mode":"notifyOnly","llm":false,"cli":false,"source":"override"})");
    EXPECT_TRUE(menu.switchesEnabled());

    menu.setLLMEnabled(true);
    EXPECT_EQ(modeFile(terminal), R"({"mode":"notifyOnly","llm":true,"cli":false,"source":"override"})");
    EXPECT_TRUE(menu.llmEnabled());
    EXPECT_FALSE(menu.cliEnabled());

    // Drops the override, so the file returns to the default policy, handleQuestions with both
    // switches on, and nothing is left to reset.
    menu.matchUserDefault();
    EXPECT_EQ(modeFile(terminal), R"({"mode":"handleQuestions","llm":true,"cli":true,"source":"default"})");
    EXPECT_FALSE(menu.matchDefaultEnabled());
}

TEST_F(MonitoringSettingsTest, AModeChosenInTheMenuKeepsTheSwitchesTheDefaultGave)
{
    store.setUserDefault(MonitoringPolicy{MonitoringMode::notifyOnly, true, false});
    store.registerSession(terminal);
    MonitoringMenuModel menu(store, terminal);

    // With no override yet, the switches are taken from the default: {notifyOnly, true, false}
    // becomes {handleQuestions, true, false}.
    menu.chooseMode(MonitoringMode::handleQuestions);
    EXPECT_EQ(store.overrides().value(terminal), (MonitoringPolicy{MonitoringMode::handleQuestions, true, false}));
    EXPECT_EQ(modeFile(terminal), R"({"mode":"handleQuestions","llm":true,"cli":false,"source":"override"})");
}

TEST_F(MonitoringSettingsTest, ThePaneChangesTheDefaultOneFieldAtATimeAndLeavesOverridesAlone)
{
    const QUuid other = QUuid::createUuid();
    store.registerSession(terminal);
    store.registerSession(other);
    // The model is a temporary; the override lives on in the store.
    MonitoringMenuModel(store, other).chooseMode(MonitoringMode::notifyOnly);
    MonitoringSettingsModel pane(store);

    pane.setMode(MonitoringMode::off);
    EXPECT_EQ(store.userDefault(), (MonitoringPolicy{MonitoringMode::off, true, true}))
        << "choosing off keeps the switches";
    EXPECT_FALSE(pane.switchesEnabled());
    EXPECT_EQ(pane.footer(),
              u"Velk will not raise attention or surface cards by default. Individual terminals can still be turned on."_s);
    // The new default reaches the file of the terminal that follows it; the other terminal's
    // override shields its file.
    EXPECT_EQ(modeFile(terminal), R"({"mode":"off","llm":true,"cli":true,"source":"default"})");
    EXPECT_EQ(modeFile(other), R"({"mode":"notifyOnly","llm":true,"cli":true,"source":"override"})");

    pane.setMode(MonitoringMode::notifyOnly);
    pane.setCLIEnabled(false);
    EXPECT_EQ(store.userDefault(), (MonitoringPolicy{MonitoringMode::notifyOnly, true, false}));
    EXPECT_EQ(pane.footer(), u"LLM detection raises attention pings from terminal output. Agent CLI signals enable velk notify."_s);
    EXPECT_EQ(modeFile(terminal), R"({"mode":"notifyOnly","llm":true,"cli":false,"source":"default"})");
}

} // namespace
} // namespace velk
