// The new-tab menu and the "New … Here" items over a real window model and real shells in a
// temporary home, with fake agent commands on a temporary PATH.
#include "../Windows/WindowFixture.h"

#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Tabs/NewSessionMenuItems.h>
#include <Velk/Tabs/NewSessionMenuModel.h>
#include <Velk/Tabs/RecentReposCache.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

// One menu entry as the user sees it, compared as a whole. Since enabled defaults to true, an
// expected entry needs only a title and a tooltip. googletest finds PrintTo by its name and uses
// it in failure messages: a disabled note reads "No recent repositories [] off".
struct Line {
    QString title;
    QString toolTip;
    bool enabled = true;

    friend bool operator==(const Line&, const Line&) = default;
    friend void PrintTo(const Line& line, std::ostream* out)
    {
        *out << line.title.toStdString() << " [" << line.toolTip.toStdString() << "]" << (line.enabled ? "" : " off");
    }
};

QList<Line> lines(const QMenu& menu)
{
    QList<Line> result;
    // A QAction without a tooltip of its own returns its text as the tooltip, so one equal to the
    // text is recorded as empty. Separators become "—", which makes their position part of the
    // comparison.
    for (QAction* action : menu.actions())
        result.append({action->isSeparator() ? u"—"_s : action->text(),
                       action->isSeparator() || action->toolTip() == action->text() ? QString() : action->toolTip(),
                       action->isEnabled()});
    return result;
}

// Finds only actions that carry a submenu; a plain item with the same title is passed over.
// Returns nullptr when there is none, and the menu keeps ownership of the result.
QMenu* submenu(const QMenu& menu, const QString& title)
{
    for (QAction* action : menu.actions())
        if (action->menu() && action->text() == title)
            return action->menu();
    return nullptr;
}

class NewSessionMenu : public ::testing::Test, public test::WindowFixture {
protected:
    // Saves PATH before changing it and keeps the old entries behind the tools folder, so the fake
    // commands win over installed ones while the shells still find their usual programs.
    NewSessionMenu()
        : m_savedPath(qgetenv("PATH"))
    {
        QDir().mkpath(tools());
        qputenv("PATH", tools().toLocal8Bit() + ':' + m_savedPath);
    }
    // PATH belongs to the whole process, so without this the folder of a finished test would stay
    // in the search path of the next.
    ~NewSessionMenu() override { qputenv("PATH", m_savedPath); }

    QString tools() const { return home.filePath(u"tools"_s); }
    void installTool(const QString& name, const QByteArray& script)
    {
        QFile tool(tools() + u'/' + name);
        ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
        tool.write(script);
        // Closed before anything runs it: the script has to be written out in full, and Linux
        // refuses to execute a file that is still open for writing.
        tool.close();
        tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Creates a folder and the entry under .claude/projects that makes it a recent repository. The
    // entry is named after the full path with each slash turned into a dash: /tmp/h/work/app gives
    // -tmp-h-work-app. The replacement works on a copy, so the path returned keeps its slashes.
    // Call it before open(), which is what loads the list.
    QString project(const QString& relative)
    {
        const QString path = home.filePath(relative);
        QDir().mkpath(path);
        QDir().mkpath(home.filePath(u".claude/projects/"_s) + QString(path).replace(u'/', u'-'));
        return path;
    }
    // The menu as it shows once the recent repositories have loaded.
    void open(NewSessionMenuItems& items)
    {
        // The load finishes later, so the wait has to come before rebuild(). A test that installs
        // a tool afterwards calls open() again to see it in the menu.
        cache.reload();
        ASSERT_TRUE(test::waitUntil([&] { return !cache.isLoading(); }));
        items.rebuild();
    }

    RecentReposCache cache;
    QMenu menu;
    int primaryRuns = 0;

private:
    QByteArray m_savedPath;
};

TEST_F(NewSessionMenu, TheTrelSubmenuAppearsOnlyWithTrelInstalled)
{
    WindowSessionModel& window = makeWindow();
    // The callback stands in for what "New Terminal" does; the counter shows below that triggering
    // the item runs it exactly once.
    NewSessionMenuItems items(menu, window, [this] { ++primaryRuns; }, cache);
    open(items);
    const QList<Line> withoutTrel{{u"New Terminal"_s, {}},   {u"—"_s, {}},      {u"New Claude in"_s, {}},
                                  {u"New Codex in"_s, {}},   {u"—"_s, {}},      {u"New Browser Tab"_s, {}}};
    EXPECT_EQ(lines(menu), withoutTrel);

    installTool(u"trel"_s, "#!/bin/sh\n");
    open(items);
    QList<Line> withTrel = withoutTrel;
    // Index 4 is the second separator, so the trel submenu belongs right after "New Codex in" and
    // still within the group of agents.
    withTrel.insert(4, {u"New trel in"_s, {}});
    EXPECT_EQ(lines(menu), withTrel);
    EXPECT_EQ(menu.actions().first()->shortcut(), QKeySequence(u"Ctrl+Shift+T"_s));

    // Without project folders every agent submenu offers only the note and "Browse…".
    for (const QString& title : {u"New Claude in"_s, u"New Codex in"_s, u"New trel in"_s}) {
        SCOPED_TRACE(title.toStdString());
        ASSERT_NE(submenu(menu, title), nullptr);
        EXPECT_EQ(lines(*submenu(menu, title)),
                  (QList<Line>{{u"No recent repositories"_s, {}, false}, {u"—"_s, {}}, {u"Browse…"_s, {}}}));
    }
    menu.actions().first()->trigger();
    EXPECT_EQ(primaryRuns, 1);
}

TEST_F(NewSessionMenu, RepositoriesOfTheSameNameAreTwoItemsToldApartByTheirTooltips)
{
    WindowSessionModel& window = makeWindow();
    const QString first = project(u"work/app"_s);
    const QString second = project(u"play/app"_s);
    NewSessionMenuItems items(menu, window, {}, cache);
    open(items);
    const QList<Line> shown = lines(*submenu(menu, u"New Codex in"_s));
    // Two repositories, the separator and "Browse…".
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown.at(0).title, u"app"_s);
    EXPECT_EQ(shown.at(1).title, u"app"_s);
    // Compared as sets because the test leaves open which of the two comes first.
    EXPECT_EQ((QSet<QString>{shown.at(0).toolTip, shown.at(1).toolTip}), (QSet<QString>{first, second}));
}

TEST_F(NewSessionMenu, NewClaudeInARepositoryRunsClaudeInANewTabThere)
{
    // Prints where it was started, then turns into a long sleep, so the command does not end
    // before the screen has been read.
    installTool(u"claude"_s, "#!/bin/sh\necho \"fake-claude-ran-in:$(pwd)\"\nexec sleep 60\n");
    // The agent runs in a login shell, which takes PATH from the profiles, as a user's tools do.
    QFile profile(home.filePath(u".bash_profile"_s));
    ASSERT_TRUE(profile.open(QIODevice::WriteOnly));
    // $PATH stays unexpanded in the file; the login shell fills it in when it reads the profile.
    profile.write("export PATH=\"" + tools().toLocal8Bit() + ":$PATH\"\n");
    profile.close();
    WindowSessionModel& window = makeWindow();
    const QString repo = project(u"work/shop"_s);
    NewSessionMenuItems items(menu, window, {}, cache);
    open(items);
    QMenu* claude = submenu(menu, u"New Claude in"_s);
    ASSERT_NE(claude, nullptr);
    ASSERT_EQ(claude->actions().first()->text(), u"shop"_s);
    claude->actions().first()->trigger();

    ASSERT_EQ(window.tabs().size(), 1);
    TerminalSession* session = window.activeSession();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->workingDirectory(), repo);
    EXPECT_EQ(session->launchCommand(), u"claude"_s);
    session->terminalView().resize(800, 400);
    EXPECT_TRUE(screenShows(*session, u"fake-claude-ran-in:"_s + repo));
}

TEST_F(NewSessionMenu, NewHereOpensInTheFolderTheShellLastReported)
{
    WindowSessionModel& window = makeWindow();
    TerminalSession& first = window.newTerminal(u"first"_s, home.path());
    ASSERT_TRUE(waitForShell(first));
    const QString moved = home.filePath(u"elsewhere"_s);
    QDir().mkpath(moved);
    // The report is the OSC 7 escape sequence that shells use to announce their folder. The
    // doubled backslashes leave \033 and \007 for the shell's printf to turn into control
    // characters, && sends the report only if cd worked, and the final \r is the Enter key.
    type(first, u"cd "_s + moved + u" && printf '\\033]7;file://localhost%s\\007' \"$PWD\"\r"_s);
    // The session learns of the new folder only once it has read the shell's output, so openHere()
    // has to wait for that.
    ASSERT_TRUE(test::waitUntil([&] { return first.workingDirectory() == moved; }));

    const QList<NewSessionMenuModel::HereItem> here = NewSessionMenuModel::hereItems();
    ASSERT_EQ(here.size(), 3);
    // No command means a plain shell; the agent items carry the name of the program to run.
    EXPECT_EQ(here.at(0), (NewSessionMenuModel::HereItem{u"New Terminal Here"_s, std::nullopt}));
    EXPECT_EQ(here.at(1), (NewSessionMenuModel::HereItem{u"New Claude Here"_s, u"claude"_s}));
    EXPECT_EQ(here.at(2), (NewSessionMenuModel::HereItem{u"New Codex Here"_s, u"codex"_s}));
    TerminalSession& opened = NewSessionMenuModel::openHere(window, first, u"New Terminal Here"_s);
    EXPECT_EQ(opened.workingDirectory(), moved);
    EXPECT_EQ(opened.launchCommand(), std::nullopt);
    EXPECT_TRUE(window.isSelected(opened.id()));
    EXPECT_EQ(NewSessionMenuModel::openHere(window, first, u"New Codex Here"_s).launchCommand(), u"codex"_s);
    // The Codex tab was opened after this one, so this one is selected again before anything is
    // typed into it.
    window.select(TabEntry::terminal(opened.id()));
    ASSERT_TRUE(waitForShell(opened));
    // The typed line itself shows "$PWD" unexpanded, so the text looked for next can only come
    // from the command's output.
    type(opened, u"echo \"at:$PWD\"\r"_s);
    EXPECT_TRUE(screenShows(opened, u"at:"_s + moved));
}

} // namespace
} // namespace velk
