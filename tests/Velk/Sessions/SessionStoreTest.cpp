/*
 * Drives a live SessionStore through its public calls and checks the results in the tabs, in the
 * store's signals, in the lists held by the fixture's persistence and in the policy store's mode
 * files. The fixture is declared before the store, so it is set up first and destroyed last.
 * Setters and store calls take effect at once and are checked on the next line. Whatever passes
 * through a shell or depends on a process ending is waited for, and waitForShell() comes before a
 * test types its own commands.
 */
#include "SessionStoreFixture.h"

#include <Velk/Browser/BrowserController.h>
#include <Velk/Browser/BrowserSession.h>

#include <QDir>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velk;
using velk::sync::TabCustomization;
using velk::sync::TabTint;
using velk::test::SessionStoreFixture;
using velk::test::waitUntil;

TEST(SessionStoreTitles, CapitalizesEveryWord)
{
    // A word starts after a space or a hyphen but not after an apostrophe, and its other letters
    // become lower case. In "2fast" the digit takes the first place, so the f stays small.
    const struct {
        QString in, out;
    } cases[] = {
        {u"npm run dev"_s, u"Npm Run Dev"_s},
        {u"CLAUDE --RESUME"_s, u"Claude --Resume"_s},
        {u"aider-chat"_s, u"Aider-Chat"_s},
        {u"don't stop"_s, u"Don't Stop"_s},
        {u"über 2fast"_s, u"Über 2fast"_s},
        {u""_s, u""_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SessionStore::capitalizedWords(c.in), c.out) << c.in.toStdString();
}

TEST(SessionStore, NewTabsAreTitledStartedAndFoundById)
{
    SessionStoreFixture fixture;
    SessionStore store;
    // Attached before the first tab opens, so that one signal per new tab can be counted from the
    // start.
    QSignalSpy listed(&store, &SessionStore::sessionsChanged);
    // The trailing slash is deliberate: the title below must still find "my-app" as the last part
    // of the path.
    const QString project = fixture.home.filePath(u"src/my-app/"_s);
    QDir().mkpath(project);

    TerminalSession& first = store.newTab();
    EXPECT_EQ(first.title(), u"Terminal 1"_s);
    EXPECT_EQ(first.workingDirectory(), QDir::homePath());
    EXPECT_EQ(first.status(), SessionStatus::running());
    EXPECT_EQ(first.monitoringPolicyStore(), nullptr);
    EXPECT_EQ(listed.count(), 1);

    // With both a folder and a command, the title is the capitalized command, a dash and the
    // folder name, whose case is left alone.
    TerminalSession& launched = store.newTab(std::nullopt, project, u"echo HELLO there"_s);
    EXPECT_EQ(launched.title(), u"Echo Hello There \u2014 my-app"_s);
    // A command without a folder is not enough for such a title, so the tab gets its number, the
    // third.
    TerminalSession& noFolder = store.newTab(std::nullopt, std::nullopt, u"echo hi"_s);
    EXPECT_EQ(noFolder.title(), u"Terminal 3"_s);
    // A title that is passed in is used as it is; neither the command nor the number replaces it.
    TerminalSession& titled = store.newTab(u""_s, project, u"echo hi"_s);
    EXPECT_EQ(titled.title(), u""_s);
    // The count, not the titles of the tabs before, gives the number.
    EXPECT_EQ(store.newTab().title(), u"Terminal 5"_s);

    EXPECT_EQ(store.sessions().size(), 5);
    EXPECT_EQ(store.session(launched.id()), &launched);
    // Both lookups go by the same identifier, and this one also finds a tab whose command names no
    // agent.
    EXPECT_EQ(store.agentSession(titled.id()), &titled);
    EXPECT_EQ(store.session(QUuid::createUuid()), nullptr);
    EXPECT_EQ(listed.count(), 5);
    EXPECT_EQ(store.sessions().first(), &first);
}

TEST(SessionStore, ALaunchCommandThatNamesAnAgentShowsIt)
{
    SessionStoreFixture fixture;
    SessionStore store;
    // The agent is read from the command text, so it is known as soon as newTab() returns, before
    // any process has been looked at.
    TerminalSession& agent = store.newTab(std::nullopt, fixture.home.path(), u"codex --full-auto"_s);
    EXPECT_EQ(agent.runningAgent(), detect::AgentKind::codex);
    EXPECT_TRUE(agent.agentDetectedAt().has_value());
    // The same name as an argument does not count: here the program being run is echo.
    TerminalSession& plain = store.newTab(std::nullopt, fixture.home.path(), u"echo codex"_s);
    EXPECT_EQ(plain.runningAgent(), std::nullopt);
}

TEST(SessionStore, TheNewTabTintFillsInOnlyForFoldersWithoutOne)
{
    SessionStoreFixture fixture;
    const QString tinted = fixture.home.filePath(u"tinted"_s);
    const QString plain = fixture.home.filePath(u"plain"_s);
    QDir().mkpath(tinted);
    QDir().mkpath(plain);
    // The middle field is the tint. It is stored before the tabs open, because a new tab takes its
    // look from its folder's record.
    fixture.persistence.setCustomization({std::nullopt, TabTint::coral, std::nullopt}, tinted);
    SessionStore store;

    // The setting is looked up for each new tab, so changing it further down affects the same
    // store.
    QSettings().setValue(u"newTab.tint"_s, u"mint"_s);
    EXPECT_EQ(store.newTab(std::nullopt, plain).tintColorID(), TabTint::mint);
    // The default tint colours the tab alone; the folder still has no record.
    EXPECT_EQ(fixture.persistence.customization(plain), std::nullopt);
    EXPECT_EQ(store.newTab(std::nullopt, tinted).tintColorID(), TabTint::coral);
    // The default is never saved as the folder's own tint, not even when the tab is renamed.
    TerminalSession& renamed = store.newTab(std::nullopt, plain);
    renamed.setCustomTitle(u"api"_s);
    EXPECT_EQ(fixture.persistence.customization(plain), (TabCustomization{u"api"_s, std::nullopt, std::nullopt}));
    // Picking a tint by hand, even the default one, makes it the folder's.
    renamed.setTintColorID(TabTint::mint);
    EXPECT_EQ(fixture.persistence.customization(plain), (TabCustomization{u"api"_s, TabTint::mint, std::nullopt}));
    EXPECT_EQ(fixture.persistence.customization(tinted)->tintColorID, TabTint::coral);

    // Neither value is an exact tint name, since case matters. Such a setting gives no default
    // tint, and a folder's own tint is not affected.
    for (const QString& value : {u"Mint"_s, u"neon"_s}) {
        SCOPED_TRACE(value.toStdString());
        QSettings().setValue(u"newTab.tint"_s, value);
        EXPECT_EQ(store.newTab(std::nullopt, tinted).tintColorID(), TabTint::coral);
        EXPECT_EQ(store.newTab(std::nullopt, fixture.home.path()).tintColorID(), std::nullopt);
    }
}

TEST(SessionStore, ClosingEndsTheChildAndRemovesItsModeFile)
{
    SessionStoreFixture fixture;
    SessionStore store;
    // Attached before the tabs open, so each of them gets a mode file and a registration when it
    // is made.
    store.setMonitoringPolicyStore(&fixture.policyStore);
    TerminalSession& kept = store.newTab();
    TerminalSession& closing = store.newTab();
    const QUuid id = closing.id();
    const QString modeFile = fixture.policyStore.modeFilePath(id);
    EXPECT_TRUE(QFile::exists(modeFile));
    EXPECT_TRUE(fixture.policyStore.registeredSessions().contains(id));
    ASSERT_TRUE(SessionStoreFixture::waitForShell(closing));
    const qint32 pid = SessionStoreFixture::childPid(closing);
    // processGone() hands this number to kill(), where zero or a negative value means a group of
    // processes and the later check would say nothing about this child.
    ASSERT_GT(pid, 0);
    // Becomes null when the session object is destroyed, which may happen after closeSession() has
    // returned.
    QPointer<TerminalSession> watched(&closing);

    store.closeSession(id);
    // The lookup, the list and the mode file are settled when closeSession() returns. The end of
    // the process and of the object come later, so those two are waited for.
    EXPECT_EQ(store.session(id), nullptr);
    EXPECT_EQ(store.sessions(), QList<TerminalSession*>{&kept});
    EXPECT_FALSE(QFile::exists(modeFile));
    EXPECT_FALSE(fixture.policyStore.registeredSessions().contains(id));
    EXPECT_TRUE(waitUntil([&] { return SessionStoreFixture::processGone(pid) && !watched; }));
    EXPECT_EQ(fixture.persistence.openTabs().size(), 1);

    // Closing a tab twice, or closing an unknown identifier, changes nothing; the other tab keeps
    // its place and its mode file.
    store.closeSession(id);
    store.closeSession(QUuid::createUuid());
    EXPECT_EQ(store.sessions().size(), 1);
    EXPECT_TRUE(QFile::exists(fixture.policyStore.modeFilePath(kept.id())));
}

TEST(SessionStore, AttachingThePolicyStoreRegistersEveryTerminalOnce)
{
    SessionStoreFixture fixture;
    SessionStore store;
    TerminalSession& early = store.newTab();
    const QString modeFile = fixture.policyStore.modeFilePath(early.id());
    EXPECT_FALSE(QFile::exists(modeFile));

    store.setMonitoringPolicyStore(&fixture.policyStore);
    EXPECT_EQ(early.monitoringPolicyStore(), &fixture.policyStore);
    EXPECT_TRUE(QFile::exists(modeFile));
    // Deleting the file by hand turns it into a probe: a second registration would write it again.
    // Attaching the same store once more must not do so, and passing null must not detach it.
    QFile::remove(modeFile);
    store.setMonitoringPolicyStore(&fixture.policyStore);
    store.setMonitoringPolicyStore(nullptr);
    EXPECT_FALSE(QFile::exists(modeFile));
    EXPECT_EQ(store.monitoringPolicyStore(), &fixture.policyStore);

    TerminalSession& late = store.newTab();
    EXPECT_EQ(late.monitoringPolicyStore(), &fixture.policyStore);
    EXPECT_TRUE(QFile::exists(fixture.policyStore.modeFilePath(late.id())));
}

TEST(SessionStore, SessionChangesReachTheStore)
{
    SessionStoreFixture fixture;
    SessionStore store;
    TerminalSession& session = store.newTab();
    // Attached after the tab is open, so the counts below start at zero and leave out its
    // creation.
    QSignalSpy changed(&store, &SessionStore::changed);

    session.setPin(SessionPin::background);
    EXPECT_EQ(changed.count(), 1);
    // Setting the same pin again changes nothing, and neither title is passed on as a change of
    // the store, so the count stays at 1.
    session.setPin(SessionPin::background);
    session.setTitle(u"renamed"_s);
    session.setCustomTitle(u"custom"_s);
    EXPECT_EQ(changed.count(), 1);
    session.setDetectedRole(detect::DetectedServerRole{detect::DetectedServerRole::LogTail{u"tail -f"_s}});
    EXPECT_EQ(changed.count(), 2);
    // Attention and status each count.
    session.raiseNotifyOnly(u"done"_s);
    EXPECT_EQ(changed.count(), 4);
    // Dismissing undoes both the attention and the status, so it adds two again: 4 becomes 6.
    session.dismiss();
    EXPECT_EQ(changed.count(), 6);
}

TEST(SessionStore, OpenTabsAreSavedWhenFolderOrPaneChangesButNotTitleOrStatus)
{
    SessionStoreFixture fixture;
    SessionStore store;
    TerminalSession& session = store.newTab();
    // The shell has to be past its start before the marker goes in, or a folder report from its
    // first prompt could cause a save that replaces the marker.
    ASSERT_TRUE(SessionStoreFixture::waitForShell(session));
    SessionPersistence& files = fixture.persistence;
    ASSERT_EQ(files.openTabs().size(), 1);
    // A marker list: it stays until the store saves again.
    const QList<OpenTabRecord> marker{{u"/marker"_s, std::nullopt, std::nullopt}};
    files.setOpenTabs(marker);

    session.setTitle(u"something else"_s);
    session.setPin(SessionPin::idle);
    session.setCustomTitle(u"api"_s);
    EXPECT_EQ(files.openTabs(), marker);

    const QString sub = fixture.home.filePath(u"sub"_s);
    QDir().mkpath(sub);
    // The relative path works because a tab opened without a folder starts in the home folder. The
    // store learns of the move from the shell's report, hence the wait.
    SessionStoreFixture::type(session, u"cd sub\r"_s);
    ASSERT_TRUE(waitUntil([&] { return files.openTabs() != marker; }));
    EXPECT_EQ(files.openTabs().first().cwd, sub);

    // A private pane keeps its width but never its address.
    files.setOpenTabs(marker);
    session.setBrowserIsFresh(true);
    session.browserController().ensurePaneSession();
    // A pane that has no address yet adds nothing to the record, so nothing is saved.
    EXPECT_EQ(files.openTabs(), marker);
    session.paneBrowser()->setUrl(QUrl(u"https://example.com/private"_s));
    // The new address does cause a save, although the record written leaves the address out while
    // the pane is private.
    ASSERT_NE(files.openTabs(), marker);
    session.setBrowserPaneWidth(380);
    EXPECT_EQ(files.openTabs(), (QList<OpenTabRecord>{{sub, std::nullopt, 380.0}}));

    // Once the pane is no longer private, the next address goes into the record beside the width.
    session.setBrowserIsFresh(false);
    session.paneBrowser()->setUrl(QUrl(u"http://localhost:3000/a"_s));
    EXPECT_EQ(files.openTabs(), (QList<OpenTabRecord>{{sub, QUrl(u"http://localhost:3000/a"_s), 380.0}}));
    session.browserController().close();
    EXPECT_EQ(session.paneBrowser(), nullptr);
    // Closing the pane drops its address but keeps the width for the next time it opens.
    EXPECT_EQ(files.openTabs(), (QList<OpenTabRecord>{{sub, std::nullopt, 380.0}}));
}

// A program can report any folder: a path with a NUL, a relative one or one that is not in its
// plain form is let go without a word, and the tab keeps and saves the folder it had.
TEST(SessionStore, AFolderReportThatIsNoPlainAbsolutePathIsIgnored)
{
    SessionStoreFixture fixture;
    SessionStore store;
    TerminalSession& session = store.newTab();
    ASSERT_TRUE(SessionStoreFixture::waitForShell(session));
    const QString sub = fixture.home.filePath(u"sub"_s);
    QDir().mkpath(sub);
    QSignalSpy folders(&session, &TerminalSession::workingDirectoryChanged);
    const velk::test::LogCapture log;

    // These cover %00, which decodes to a NUL, dot segments written plainly or as %2e, a doubled
    // or trailing slash, a host without a path, and reports with no scheme or a relative path.
    const char* refused[] = {
        "file://host/tmp%00x", "file://host/tmp/%00", "file:///%00", "file://host/tmp/a/../b",
        "file://host/tmp/%2e%2e/etc", "file://host/tmp//b", "file://host/tmp/./b", "file://host/tmp/",
        "file://host", "tmp/relative", "file:relative", "",
    };
    QString script;
    // Each report is an argument to printf, not part of its format, so sequences such as %00 reach
    // the terminal unchanged. Joining them into one command line keeps the shell from drawing a
    // prompt, with a report of its own, between them.
    for (const char* report : refused)
        script += u"printf '\\033]7;%s\\007' '"_s + QString::fromLatin1(report) + u"'; "_s;
    // The last report is a good one: once it is taken, every report before it was handled.
    SessionStoreFixture::type(session, script + u"cd sub\r"_s);
    ASSERT_TRUE(waitUntil([&] { return session.workingDirectory() == sub; }));
    // One change in all: the move to sub. A second one would mean that a refused report had been
    // taken.
    EXPECT_EQ(folders.count(), 1) << folders.first().first().toString().toStdString();
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();

    // In a printf format %% stands for one percent sign, so the terminal receives the current
    // folder followed by %00.
    SessionStoreFixture::type(session, u"printf '\\033]7;file://host%s%%00\\007' \"$PWD\"\r"_s);
    // Output is handled in order, so once this text shows, the report before it has been dealt
    // with. The sum keeps the typed command itself from matching "done-42".
    SessionStoreFixture::type(session, u"echo done-$((40+2))\r"_s);
    ASSERT_TRUE(SessionStoreFixture::screenShows(session, u"done-42"_s));
    EXPECT_EQ(session.workingDirectory(), sub);
    fixture.persistence.flushNow();
    const QByteArray saved = SessionStoreFixture::read(SessionStoreFixture::dataFile(u"open-tabs.json"_s));
    EXPECT_TRUE(saved.contains(sub.toUtf8())) << saved.toStdString();
    EXPECT_FALSE(saved.contains('\0'));
    // JSON writes a NUL as this escape, so the raw byte and the escaped form are both looked for.
    EXPECT_FALSE(saved.contains("\\u0000"));
}

TEST(SessionStore, BrowserTabsAreSavedFoundAndClosed)
{
    SessionStoreFixture fixture;
    SessionStore store;
    QSignalSpy listed(&store, &SessionStore::browserSessionsChanged);
    BrowserSession& blank = store.newBrowserTab();
    BrowserSession& page = store.newBrowserTab(QUrl(u"https://example.com/"_s));
    EXPECT_EQ(blank.title(), u"New Tab"_s);
    EXPECT_EQ(blank.url(), std::nullopt);
    EXPECT_EQ(page.url(), QUrl(u"https://example.com/"_s));
    EXPECT_EQ(page.controller()->webView(), nullptr) << "the page loads when the tab is shown";
    EXPECT_EQ(page.controller()->session(), nullptr);
    EXPECT_EQ(store.browserSession(page.id()), &page);
    EXPECT_EQ(listed.count(), 2);
    // No flush is needed here: the persistence object's own list is checked, not the file.
    ASSERT_EQ(fixture.persistence.browserTabs().size(), 2);
    EXPECT_EQ(fixture.persistence.browserTabs()[1].url, QUrl(u"https://example.com/"_s));

    page.setCustomTitle(u"Docs"_s);
    page.setTintColorID(TabTint::lilac);
    blank.setUrl(QUrl(u"https://example.org/next"_s));
    EXPECT_EQ(fixture.persistence.browserTabs()[0].url, QUrl(u"https://example.org/next"_s));
    EXPECT_EQ(fixture.persistence.browserTabs()[1].customTitle, u"Docs"_s);
    EXPECT_EQ(fixture.persistence.browserTabs()[1].tintColorID, TabTint::lilac);

    // Copied first, because blank must not be used once its tab is closed. The second close with
    // the same identifier has no effect.
    const QUuid closed = blank.id();
    store.closeBrowserTab(closed);
    store.closeBrowserTab(closed);
    EXPECT_EQ(store.browserSession(closed), nullptr);
    EXPECT_EQ(store.browserSessions(), QList<BrowserSession*>{&page});
    ASSERT_EQ(fixture.persistence.browserTabs().size(), 1);
    // The record that is left belongs to the open page, which has moved from index 1 to 0.
    EXPECT_EQ(fixture.persistence.browserTabs()[0].id, page.id());
}
