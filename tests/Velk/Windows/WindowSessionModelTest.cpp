/*
 * Drives window models over a real session store and window registry, and checks how a window's
 * tab list, its selection and the shared sessions move together. A window holds only tab ids; the
 * sessions behind them live in the store, so several windows can list the same one. Closing a
 * terminal tab asks the registry whether another window still shows it, while closing a browser
 * tab does not. The later tests start real shells, so they wait for processes to appear and to go,
 * and they cover the question asked before running programs are ended.
 */
#include "WindowFixture.h"

#include <Velk/Browser/BrowserController.h>
#include <Velk/Browser/BrowserSession.h>
#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Windows/WelcomeTabModel.h>

#include <QSettings>

#include <support/WaitUntil.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velk;
using velk::test::WindowFixture;
using velk::test::waitUntil;

namespace {

// Tabs of every kind, for the selection rules: terminal, browser, welcome, terminal.
struct MixedTabs {
    // The order of these calls fixes the indexes the tests rely on: terminal 0, browser 1, welcome
    // 2, last terminal 3. Both terminal ids are already set when this body runs, because default
    // member initializers come first. No session in the store has these two ids, so they enter the
    // list as plain terminal tabs.
    explicit MixedTabs(WindowSessionModel& model)
    {
        model.insertTab(terminal, 0);
        browser = model.newBrowserTab().id();
        model.openWelcomeTab();
        welcome = model.welcomeModel()->id();
        model.insertTab(lastTerminal, 3);
    }
    QUuid terminal = QUuid::createUuid();
    QUuid browser;
    QUuid welcome;
    QUuid lastTerminal = QUuid::createUuid();
};

// Gives the tab order as bare ids, so that a test can compare it with a plain list whatever kind
// the tabs are.
QList<QUuid> ids(const WindowSessionModel& model)
{
    QList<QUuid> list;
    for (const TabEntry& tab : model.tabs())
        list.append(tab.id);
    return list;
}

} // namespace

TEST(WindowSessionModel, NextAndPreviousWalkEveryKindOfTabAndWrap)
{
    WindowFixture fixture;
    WindowSessionModel& model = fixture.makeWindow();
    const MixedTabs tabs(model);
    // With four tabs, next from index 3 wraps to 0 and previous from 0 wraps to 3. Triage, plan
    // and an id the window does not hold have no index: next then starts at the first tab and
    // previous at the last.
    const struct {
        ViewMode from;
        bool next;
        ViewMode to;
    } cases[] = {
        {ViewMode::terminal(tabs.terminal), true, ViewMode::browser(tabs.browser)},
        {ViewMode::browser(tabs.browser), true, ViewMode::welcome(tabs.welcome)},
        {ViewMode::welcome(tabs.welcome), true, ViewMode::terminal(tabs.lastTerminal)},
        {ViewMode::terminal(tabs.lastTerminal), true, ViewMode::terminal(tabs.terminal)},
        {ViewMode::terminal(tabs.terminal), false, ViewMode::terminal(tabs.lastTerminal)},
        {ViewMode::welcome(tabs.welcome), false, ViewMode::browser(tabs.browser)},
        {ViewMode::triage(), true, ViewMode::terminal(tabs.terminal)},
        {ViewMode::triage(), false, ViewMode::terminal(tabs.lastTerminal)},
        {ViewMode::plan(), true, ViewMode::terminal(tabs.terminal)},
        // A selection the window does not hold counts as none.
        {ViewMode::terminal(QUuid::createUuid()), true, ViewMode::terminal(tabs.terminal)},
        {ViewMode::terminal(QUuid::createUuid()), false, ViewMode::terminal(tabs.lastTerminal)},
    };
    for (const auto& c : cases) {
        model.setViewMode(c.from);
        c.next ? model.selectNextTab() : model.selectPreviousTab();
        // The index in the message is -1 when the starting selection is none of the window's tabs.
        EXPECT_TRUE(model.viewMode() == c.to) << "from tab " << ids(model).indexOf(c.from.id) << (c.next ? " next" : " previous");
    }

    // Without tabs there is nothing to step to, and both calls must leave the window on triage
    // instead of indexing into an empty list.
    WindowSessionModel& empty = fixture.makeWindow();
    empty.selectNextTab();
    empty.selectPreviousTab();
    EXPECT_TRUE(empty.viewMode() == ViewMode::triage());
}

TEST(WindowSessionModel, ClosingTheSelectedTabSelectsTheLastTabNotItsNeighbour)
{
    WindowFixture fixture;
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid(), d = QUuid::createUuid();
    // Each window starts with a, b, c, d. Closing the selected b selects d, not a or c; closing a
    // while b is selected leaves b alone; closing the selected d selects c, which is then the
    // last.
    const struct {
        QUuid selected;
        QUuid closed;
        ViewMode expected;
    } cases[] = {
        {b, b, ViewMode::terminal(d)},
        {b, a, ViewMode::terminal(b)},
        {d, d, ViewMode::terminal(c)},
    };
    for (const auto& test : cases) {
        WindowSessionModel& model = fixture.makeWindow();
        // An index past the end is clamped to it, so inserting each id at 99 appends and keeps the
        // order a, b, c, d.
        for (const QUuid& id : {a, b, c, d})
            model.insertTab(id, 99);
        // Inserting a tab does not select it, so the selection has to be set before the close is
        // tried.
        model.select(TabEntry::terminal(test.selected));
        model.closeTerminalTab(test.closed);
        EXPECT_FALSE(model.holds(test.closed));
        EXPECT_TRUE(model.viewMode() == test.expected);
    }

    // With its only tab closed, a window has no last tab to fall back on and returns to triage.
    WindowSessionModel& single = fixture.makeWindow();
    BrowserSession& only = single.newBrowserTab();
    single.closeBrowserTab(only.id());
    EXPECT_TRUE(single.viewMode() == ViewMode::triage());
    EXPECT_TRUE(single.tabs().isEmpty());
}

TEST(WindowSessionModel, AdoptingClampsTheIndexIgnoresDuplicatesAndDoesNotSelect)
{
    WindowFixture fixture;
    const QUuid first = QUuid::createUuid(), second = QUuid::createUuid();
    // This id belongs to a browser session in the store, which is how the inserted tab becomes a
    // browser tab; ids the store does not know as browsers become terminal tabs.
    const QUuid browser = fixture.store.newBrowserTab().id();
    const QUuid early = QUuid::createUuid(), late = QUuid::createUuid();
    WindowSessionModel& model = fixture.makeWindow();
    model.insertTab(first, 0);
    model.insertTab(second, 1);
    // The cases share one model and build on each other, so their order matters. Index -5 becomes
    // 0 and 99 becomes the end; inserting first again at 0 neither adds it nor moves it from index
    // 1; the browser at 2 pushes second to 3.
    const struct {
        QUuid id;
        qsizetype index;
        QList<QUuid> expected;
    } cases[] = {
        {early, -5, {early, first, second}},
        {late, 99, {early, first, second, late}},
        {first, 0, {early, first, second, late}},
        {browser, 2, {early, first, browser, second, late}},
    };
    for (const auto& c : cases) {
        model.insertTab(c.id, c.index);
        EXPECT_EQ(ids(model), c.expected) << "index " << c.index;
    }
    EXPECT_EQ(model.tabs().at(2), TabEntry::browser(browser));
    EXPECT_EQ(model.tabs().at(0), TabEntry::terminal(early));
    // Four tabs were added, yet the window still shows triage, since inserting leaves the choice
    // of selection to the caller.
    EXPECT_TRUE(model.viewMode() == ViewMode::triage());
}

TEST(WindowSessionModel, ATerminalEndsOnlyWhenNoRegisteredWindowStillShowsIt)
{
    WindowFixture fixture;
    WindowSessionModel& first = fixture.makeWindow();
    WindowSessionModel& second = fixture.makeWindow();
    WindowSessionModel& unregistered = fixture.makeWindow(false);
    TerminalSession& session = first.newTerminal();
    // The id is copied because the session is destroyed before the last checks use it.
    const QUuid id = session.id();
    // The shell starts once the event loop turns, so its process id is known only then.
    ASSERT_TRUE(velk::test::waitUntil([&] { return WindowFixture::childPid(session) > 0; }));
    // Read while the session exists; after the last close only this number can tell whether the
    // shell process has ended.
    const qint32 pid = WindowFixture::childPid(session);
    second.insertTab(id, 0);
    unregistered.insertTab(id, 0);
    EXPECT_EQ(fixture.windows.windowModels(id), (QList<WindowSessionModel*>{&first, &second}));

    // The second window still lists the terminal, so this close only drops the first window's tab:
    // session and shell go on, and the first window, now without tabs, shows triage.
    first.closeTerminalTab(id);
    EXPECT_EQ(fixture.windows.windowModels(id), QList<WindowSessionModel*>{&second});
    ASSERT_NE(fixture.store.session(id), nullptr);
    EXPECT_FALSE(WindowFixture::processGone(pid));
    EXPECT_TRUE(first.viewMode() == ViewMode::triage());

    // A window that is not registered (closed, or not on screen yet) keeps nothing alive.
    second.closeTerminalTab(id);
    // The unregistered window lists the id too, but the registry does not count it, so the session
    // ends here. That window's own list is not touched and keeps an id without a session behind
    // it.
    EXPECT_EQ(fixture.store.session(id), nullptr);
    EXPECT_TRUE(velk::test::waitUntil([pid] { return WindowFixture::processGone(pid); }));
    EXPECT_TRUE(unregistered.holds(id));
}

TEST(WindowSessionModel, AClosedWindowEndsTheProgramsOfTheTerminalsNoOtherWindowShows)
{
    WindowFixture fixture;
    WindowSessionModel& closing = fixture.makeWindow();
    WindowSessionModel& staying = fixture.makeWindow();
    TerminalSession& alone = closing.newTerminal();
    TerminalSession& shared = closing.newTerminal();
    ASSERT_TRUE(WindowFixture::waitForShell(alone));
    ASSERT_TRUE(WindowFixture::waitForShell(shared));
    staying.insertTab(shared.id(), 0);
    WindowFixture::type(alone, u"sleep 2000\r"_s);
    // The shell needs time to start the program; closing earlier would leave no child process
    // whose end could be checked.
    ASSERT_TRUE(waitUntil([&] { return alone.foregroundPrograms() == QStringList{u"sleep"_s}; }));
    const qint32 shell = WindowFixture::childPid(alone);
    // Linux lists the process ids of a task's children here, separated by spaces and with one at
    // the end, hence the skipping of empty parts. Exactly one child is expected, the sleep just
    // typed.
    const QStringList sleepers =
        QString::fromLatin1(WindowFixture::read(u"/proc/%1/task/%1/children"_s.arg(shell))).split(u' ', Qt::SkipEmptyParts);
    ASSERT_EQ(sleepers.size(), 1);
    const qint32 sleeping = sleepers.first().toInt();
    // Copied before the close, which destroys the session that `alone` refers to.
    const QUuid aloneId = alone.id();

    // Closing the window takes its model out of the registry and ends the sessions no registered
    // window shows. The shared terminal survives because the other window was given its tab
    // beforehand.
    closing.closeWindow();
    EXPECT_EQ(fixture.windows.model(closing.id()), nullptr);
    EXPECT_EQ(fixture.store.session(aloneId), nullptr);
    EXPECT_FALSE(closing.holds(aloneId));
    // Both processes are checked, since the end of the shell alone would not prove that the
    // program it started has ended too.
    EXPECT_TRUE(waitUntil([&] { return WindowFixture::processGone(sleeping) && WindowFixture::processGone(shell); }));
    // The other window's terminal goes on there.
    ASSERT_EQ(fixture.store.session(shared.id()), &shared);
    EXPECT_EQ(fixture.windows.windowModels(shared.id()), QList<WindowSessionModel*>{&staying});
    EXPECT_FALSE(WindowFixture::processGone(WindowFixture::childPid(shared)));
}

TEST(WindowSessionModel, ABrowserTabEndsEvenWhileAnotherWindowListsIt)
{
    WindowFixture fixture;
    WindowSessionModel& first = fixture.makeWindow();
    WindowSessionModel& second = fixture.makeWindow();
    const QUuid id = first.newBrowserTab(QUrl(u"https://example.org/"_s)).id();
    second.insertTab(id, 0);
    // Unlike a terminal, a browser session is not kept for other windows. The second window keeps
    // the id in its tab list, but the list of its browser sessions leaves out ids the store no
    // longer has.
    first.closeBrowserTab(id);
    EXPECT_EQ(fixture.store.browserSession(id), nullptr);
    EXPECT_TRUE(second.holds(id));
    EXPECT_TRUE(second.browserSessions().isEmpty());
}

TEST(WindowSessionModel, ABrowserTabTurnsIntoATerminalInItsPlaceWithThePageInThePane)
{
    WindowFixture fixture;
    WindowSessionModel& model = fixture.makeWindow();
    model.newBrowserTab();
    model.newBrowserTab();
    BrowserSession& third = model.newBrowserTab(QUrl(u"http://127.0.0.1:5173/app"_s));
    // Opening the terminal below destroys this browser session, so its id has to be copied first.
    const QUuid thirdID = third.id();
    // Selecting the first tab shows that it is openTerminal that moves the selection to the new
    // terminal, and not the earlier opening of the third tab.
    model.select(model.tabs().first());

    // The terminal takes over index 2, the place of the browser tab it replaces, so the count
    // stays at three. Its title comes from the command, with each word capitalized: "npm run dev"
    // gives "Npm Run Dev".
    TerminalSession& terminal = model.openTerminal(third, u"npm run dev"_s);
    ASSERT_EQ(model.tabs().size(), 3);
    EXPECT_EQ(model.tabs().at(2), TabEntry::terminal(terminal.id()));
    EXPECT_FALSE(model.holds(thirdID));
    EXPECT_EQ(fixture.store.browserSession(thirdID), nullptr);
    EXPECT_TRUE(model.viewMode() == ViewMode::terminal(terminal.id()));
    EXPECT_EQ(terminal.title(), u"Npm Run Dev"_s);
    ASSERT_NE(terminal.paneBrowser(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return terminal.browserController().currentURLString() == u"http://127.0.0.1:5173/app"_s; }));

    // The first remaining browser session is the tab at index 0, which was opened without an
    // address. The terminal still gets a pane browser, but no web view is made for it, as there is
    // no page to carry over.
    BrowserSession& blank = *model.browserSessions().first();
    TerminalSession& plain = model.openTerminal(blank);
    EXPECT_EQ(model.tabs().at(0), TabEntry::terminal(plain.id()));
    ASSERT_NE(plain.paneBrowser(), nullptr);
    EXPECT_EQ(plain.browserController().webView(), nullptr);
}

TEST(WindowSessionModel, TheWelcomeTabIsOneTabSelectedButNeverCountsAsSelected)
{
    WindowFixture fixture;
    WindowSessionModel& model = fixture.makeWindow();
    model.openWelcomeTab();
    // The second call finds the tab that is already there, so the list stays at one entry.
    model.openWelcomeTab();
    ASSERT_EQ(model.tabs().size(), 1);
    const QUuid welcome = model.welcomeModel()->id();
    EXPECT_EQ(model.tabs().first(), TabEntry::welcome(welcome));
    EXPECT_TRUE(model.viewMode() == ViewMode::welcome(welcome));
    // The two questions differ on purpose: the selected id is the welcome tab's, while isSelected
    // denies it. Code that needs to know which tab is showing cannot rely on isSelected for this
    // kind.
    EXPECT_EQ(model.selectedTabID(), welcome);
    EXPECT_FALSE(model.isSelected(welcome));

    model.closeWelcomeTab();
    EXPECT_EQ(model.welcomeModel(), nullptr);
    EXPECT_TRUE(model.tabs().isEmpty());
    EXPECT_TRUE(model.viewMode() == ViewMode::triage());
}

TEST(WindowSessionModel, ANewWindowShowsTriageAndReadsTheStoredTabOrientation)
{
    WindowFixture fixture;
    EXPECT_FALSE(fixture.makeWindow().verticalTabs());
    // The first window was made before this value was stored and shows the default, horizontal
    // tabs. The next one reads the setting as it is made.
    QSettings().setValue(WindowSessionModel::verticalTabsKey, true);
    WindowSessionModel& model = fixture.makeWindow();
    EXPECT_TRUE(model.verticalTabs());
    EXPECT_TRUE(model.viewMode() == ViewMode::triage());
    EXPECT_TRUE(model.tabs().isEmpty());
}

TEST(WindowSessionModel, ClosingATerminalTabAsksOnlyWhileAProgramRunsThatTheCloseWouldEnd)
{
    WindowFixture fixture;
    QList<std::pair<CloseScope, QStringList>> asked;
    bool answer = false;
    // Captures by reference let the test change the answer midway and count the questions after
    // each request.
    fixture.windows.setCloseConfirmation([&](CloseScope scope, const QStringList& programs) {
        asked.append({scope, programs});
        return answer;
    });
    WindowSessionModel& first = fixture.makeWindow();
    WindowSessionModel& second = fixture.makeWindow();
    TerminalSession& idle = first.newTerminal();
    TerminalSession& busy = first.newTerminal();
    ASSERT_TRUE(WindowFixture::waitForShell(idle));
    ASSERT_TRUE(WindowFixture::waitForShell(busy));
    WindowFixture::type(busy, u"sleep 1000\r"_s);
    ASSERT_TRUE(waitUntil([&] { return busy.foregroundPrograms() == QStringList{u"sleep"_s}; }));

    // The answer is still false here, so the request has to leave both the tab and its session as
    // they are.
    first.requestCloseTerminalTab(busy.id());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first(), std::pair(CloseScope::tab, QStringList{u"sleep"_s}));
    EXPECT_TRUE(first.holds(busy.id())) << "Cancel keeps the tab";

    // Shown in another window too, the terminal outlives this tab: nothing to ask.
    second.insertTab(busy.id(), 0);
    first.requestCloseTerminalTab(busy.id());
    EXPECT_EQ(asked.size(), 1);
    EXPECT_FALSE(first.holds(busy.id()));

    first.requestCloseTerminalTab(idle.id());
    EXPECT_EQ(asked.size(), 1) << "an idle shell closes at once";
    EXPECT_EQ(fixture.store.session(idle.id()), nullptr);

    // The busy terminal is now listed in the second window only, so closing it there would end
    // sleep and the question comes again. This time the yes lets the close go through.
    answer = true;
    second.requestCloseTerminalTab(busy.id());
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(fixture.store.session(busy.id()), nullptr);
}

TEST(WindowStore, AConfirmedQuitAsksOnceForEveryTerminalAndNothingAfterwards)
{
    WindowFixture fixture;
    int asked = 0;
    fixture.windows.setCloseConfirmation([&](CloseScope scope, const QStringList& programs) {
        EXPECT_EQ(scope, CloseScope::application);
        // The names of both terminals arrive as one list, in terminal order and without repeats:
        // sleep from the first, then sleep and cat from the second, give sleep, cat.
        EXPECT_EQ(programs, (QStringList{u"sleep"_s, u"cat"_s}));
        ++asked;
        return true;
    });
    WindowSessionModel& model = fixture.makeWindow();
    TerminalSession& sleeping = model.newTerminal();
    TerminalSession& reading = model.newTerminal();
    ASSERT_TRUE(WindowFixture::waitForShell(sleeping));
    ASSERT_TRUE(WindowFixture::waitForShell(reading));
    WindowFixture::type(sleeping, u"sleep 1000\r"_s);
    WindowFixture::type(reading, u"sleep 1000 | cat\r"_s);
    // Each child of a pipeline is named after the shell until it has run exec.
    ASSERT_TRUE(waitUntil([&] {
        return reading.foregroundPrograms() == QStringList{u"sleep"_s, u"cat"_s}
            && sleeping.foregroundPrograms() == QStringList{u"sleep"_s};
    }));

    EXPECT_TRUE(fixture.windows.confirmQuit(fixture.store.sessions()));
    EXPECT_EQ(asked, 1);
    // The same programs are still running, yet this passes without a question, because the
    // confirmed quit already covers them. Otherwise each window closing during the quit could ask
    // again.
    EXPECT_TRUE(fixture.windows.confirmClose(CloseScope::window, fixture.store.sessions()));
    EXPECT_EQ(asked, 1);
}
