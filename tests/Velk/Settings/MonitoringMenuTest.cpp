/*
 * Checks the triage menu as widgets: an action is found by its label and triggered, and the
 * outcome is read both from the terminal's mode file and from the state of the items once the menu
 * is about to open again.
 */
#include "../Detection/SettingsHome.h"

#include <Velk/AgentChannel/MonitoringPolicyStore.h>
#include <Velk/AgentChannel/RunFolder.h>
#include <Velk/Settings/MonitoringMenu.h>

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

// Searches the menu's own actions only and needs the exact label; nullptr when none matches.
QAction* item(QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

TEST(MonitoringMenuTest, ItsItemsFollowTheStoreEachTimeItOpensAndRewriteTheModeFile)
{
    test::SettingsHome home;
    MonitoringPolicyStore store(runDirectoryPath());
    const QUuid terminal = QUuid::createUuid();
    store.registerSession(terminal);
    MonitoringMenu menu(store, terminal);
    EXPECT_EQ(menu.title(), u"Triage"_s);
    ASSERT_NE(item(menu, u"Match user default"_s), nullptr);
    EXPECT_FALSE(item(menu, u"Match user default"_s)->isEnabled());

    item(menu, u"Off"_s)->trigger();
    QFile file(store.modeFilePath(terminal));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), R"({"mode":"off","llm":false,"cli":false,"source":"override"})");

    // Emitted by hand so no popup is needed; the items take up the override just stored.
    Q_EMIT menu.aboutToShow();
    EXPECT_TRUE(item(menu, u"Match user default"_s)->isEnabled());
    EXPECT_FALSE(item(menu, u"LLM detection"_s)->isEnabled());
    EXPECT_FALSE(item(menu, u"Agent CLI signals"_s)->isChecked());
}

} // namespace
} // namespace velk
