// The items that turn one kind of tab into the other: which are offered, and what they do.
#include "../Windows/WindowFixture.h"

#include <Velk/Browser/BrowserSession.h>
#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Tabs/OpenBrowserInTabMenuItem.h>
#include <Velk/Tabs/OpenTerminalInTabMenuItems.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMenu>

using namespace Qt::StringLiterals;
using namespace velk;

namespace {

// Takes every action in order, so an extra, missing or misplaced entry makes the comparison with
// the expected list fail.
QStringList titles(const QMenu& menu)
{
    QStringList list;
    for (const QAction* action : menu.actions())
        list.append(action->text());
    return list;
}

class OpenInTabMenuItemsTest : public ::testing::Test, public test::WindowFixture {
protected:
    // Puts PATH back for the tests that follow in the same process; in a test that never called
    // installTrel() this changes nothing.
    ~OpenInTabMenuItemsTest() override { qputenv("PATH", m_savedPath); }

    // A folder holding an executable trel, put first on PATH.
    void installTrel()
    {
        const QString tools = home.filePath(u"tools"_s);
        QDir().mkpath(tools);
        QFile trel(tools + u"/trel"_s);
        ASSERT_TRUE(trel.open(QIODevice::WriteOnly));
        trel.write("#!/bin/sh\n");
        trel.close();
        trel.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Built from the saved PATH and not the current one, so a second call would not add the
        // folder twice.
        qputenv("PATH", tools.toLocal8Bit() + ':' + m_savedPath);
    }

    // Read while the fixture is constructed, before a test can change the variable.
    QByteArray m_savedPath = qgetenv("PATH");
};

TEST_F(OpenInTabMenuItemsTest, TrelIsOfferedOnlyOnceItIsInstalled)
{
    WindowSessionModel& window = makeWindow();
    BrowserSession& browser = window.newBrowserTab();
    const QStringList three{u"Open Terminal in Tab"_s, u"Open Claude in Tab"_s, u"Open Codex in Tab"_s};
    QMenu before;
    OpenTerminalInTabMenuItems::add(before, window, browser);
    EXPECT_EQ(titles(before), three);

    installTrel();
    // add() appends to the menu it is given and looks for trel at that moment, so the second check
    // needs a fresh menu.
    QMenu after;
    OpenTerminalInTabMenuItems::add(after, window, browser);
    EXPECT_EQ(titles(after), three + QStringList{u"Open trel in Tab"_s});
    EXPECT_EQ(OpenTerminalInTabMenuItems::rows(true).last().command, u"trel"_s);
}

TEST_F(OpenInTabMenuItemsTest, AnAgentItemPutsItsTerminalWhereTheBrowserTabWas)
{
    WindowSessionModel& window = makeWindow();
    const QUuid first = QUuid::createUuid();
    // Puts the browser tab between two others, at index 1. A terminal added at either end instead
    // of in its place would then be noticed.
    window.insertTab(first, 0);
    BrowserSession& browser = window.newBrowserTab(QUrl(u"about:blank"_s));
    const QUuid browserID = browser.id();
    window.insertTab(QUuid::createUuid(), 2);
    QMenu menu;
    OpenTerminalInTabMenuItems::add(menu, window, browser);
    // The second entry, "Open Claude in Tab", as the order in the test above shows.
    menu.actions().at(1)->trigger();

    // Still three tabs: the terminal has replaced the browser tab and was not added beside it.
    ASSERT_EQ(window.tabs().size(), 3);
    EXPECT_FALSE(window.holds(browserID));
    const TabEntry replaced = window.tabs().at(1);
    EXPECT_EQ(replaced.kind, TabEntry::Kind::terminal);
    EXPECT_TRUE(window.isSelected(replaced.id));
    // A tab entry holds the id and kind; the session itself is looked up in the store.
    TerminalSession* terminal = store.session(replaced.id);
    ASSERT_NE(terminal, nullptr);
    EXPECT_EQ(terminal->launchCommand(), u"claude"_s);
    EXPECT_NE(terminal->paneBrowser(), nullptr);

    // That terminal has its browser now: opening another is offered disabled.
    QMenu terminalMenu;
    EXPECT_FALSE(OpenBrowserInTabMenuItem::add(terminalMenu, window, *terminal)->isEnabled());
}

TEST_F(OpenInTabMenuItemsTest, OpenBrowserInTabOpensThePaneAndSelectsTheTerminal)
{
    WindowSessionModel& window = makeWindow();
    TerminalSession& terminal = window.newTerminal();
    // Starts from the triage view, so the item has to select the terminal from there as well.
    window.setViewMode(ViewMode::triage());
    QMenu menu;
    QAction* item = OpenBrowserInTabMenuItem::add(menu, window, terminal);
    EXPECT_EQ(item->text(), u"Open Browser in Tab"_s);
    // The terminal has no browser pane yet, which is what keeps the item enabled; the test above
    // shows the opposite case.
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    EXPECT_NE(terminal.paneBrowser(), nullptr);
    EXPECT_TRUE(window.isSelected(terminal.id()));
}

} // namespace
