/*
 * Puts tab lists into the data folder, either by running one store and flushing it or by writing
 * JSON by hand, then builds a new SessionStore on top and checks which tabs come back.
 * reopenFiles() has to run after the files are written and before the new store is built, because
 * it makes a fresh SessionPersistence the shared one. Browser tabs can be checked as soon as the
 * store exists. Terminal tabs are listed at once too, but one with a missing folder leaves later,
 * so the tests wait for the final count.
 */
#include "SessionStoreFixture.h"

#include <Velk/Browser/BrowserController.h>
#include <Velk/Browser/BrowserSession.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSettings>

#include <support/WaitUntil.h>

#include <gtest/gtest.h>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace velk;
using velk::sync::TabTint;
using velk::test::LogCapture;
using velk::test::SessionStoreFixture;
using velk::test::waitUntil;

namespace {

// The terminal list and the browser list share this envelope: a version number beside an array
// named "tabs".
QByteArray tabFile(const QJsonArray& tabs)
{
    return QJsonDocument(QJsonObject{{u"version"_s, 1}, {u"tabs"_s, tabs}}).toJson(QJsonDocument::Compact);
}

// A file that is absent or does not parse gives an empty array, since each JSON step falls back to
// an empty value. A size check then fails with a count instead of crashing.
QJsonArray savedTabs(const QString& name)
{
    return QJsonDocument::fromJson(SessionStoreFixture::read(SessionStoreFixture::dataFile(name)))
        .object()
        .value(u"tabs"_s)
        .toArray();
}

// QStringList::count() compares whole entries, so this has to be the complete log line, path
// included.
QString skipLine(const QString& path)
{
    return u"restore: skipping missing cwd "_s + path;
}

} // namespace

// Quit and launch are played in one process: the inner block ends the first store, and a second
// one is built from the files it left.
TEST(SessionStoreRestore, QuitThenLaunchBringsBackTheSameTabs)
{
    SessionStoreFixture fixture;
    const QString first = fixture.home.filePath(u"first"_s);
    const QString gone = fixture.home.filePath(u"gone"_s);
    const QString withPane = fixture.home.filePath(u"with pane"_s);
    for (const QString& folder : {first, gone, withPane})
        QDir().mkpath(folder);
    // Taken while the folder still exists, because the log line checked after its removal names
    // the folder in this form.
    const QString goneKey = SessionPersistence::canonicalFolderKey(gone);
    QUuid browserId;
    {
        SessionStore store;
        store.newTab(std::nullopt, first);
        store.newTab(std::nullopt, gone);
        TerminalSession& paned = store.newTab(std::nullopt, withPane);
        paned.setCustomTitle(u"Dev server"_s);
        paned.setBrowserPaneWidth(420);
        // Has to come before paneBrowser() is dereferenced: a pane without a session gives a null
        // pointer there.
        paned.browserController().ensurePaneSession();
        paned.paneBrowser()->setUrl(QUrl(u"http://localhost:5173/"_s));
        BrowserSession& tab = store.newBrowserTab(QUrl(u"https://example.com/docs"_s));
        tab.setCustomTitle(u"Docs"_s);
        tab.setIconSymbolName(u"book"_s);
        tab.setTintColorID(TabTint::rose);
        browserId = tab.id();
        // Puts pending changes on disk. The persistence opened below reads files, not the memory
        // of this one.
        fixture.persistence.flushNow();
    }
    // Removed after the flush, so the saved list still names three folders and the loss shows up
    // during the restore.
    QDir(gone).removeRecursively();

    SessionPersistence& files = fixture.reopenFiles();
    // Starts before the store is built, so that lines logged from the constructor are caught as
    // well.
    LogCapture log;
    SessionStore store;
    // Every tab is there at once, in its order and with its look, before any folder has answered: the
    // one whose folder is gone leaves once that is known.
    ASSERT_EQ(store.sessions().size(), 3);
    EXPECT_EQ(store.sessions()[2]->displayTitle(), u"Dev server"_s);
    // The custom title covers the numbered one without replacing it. The number follows the
    // position: third of three now, second once the tab before it has left.
    EXPECT_EQ(store.sessions()[2]->title(), u"Terminal 3"_s);
    // Numbered again once every folder has answered.
    ASSERT_TRUE(waitUntil(
        [&] { return store.sessions().size() == 2 && store.sessions()[1]->title() == u"Terminal 2"_s; }));
    EXPECT_EQ(log.lines().count(skipLine(goneKey)), 1) << log.lines().join(u'\n').toStdString();

    TerminalSession& restoredFirst = *store.sessions()[0];
    TerminalSession& restoredPane = *store.sessions()[1];
    EXPECT_EQ(restoredFirst.title(), u"Terminal 1"_s);
    EXPECT_EQ(restoredPane.title(), u"Terminal 2"_s);
    EXPECT_EQ(restoredPane.displayTitle(), u"Dev server"_s);
    EXPECT_EQ(restoredFirst.workingDirectory(), SessionPersistence::canonicalFolderKey(first));
    EXPECT_EQ(restoredPane.workingDirectory(), SessionPersistence::canonicalFolderKey(withPane));
    EXPECT_EQ(restoredFirst.status(), SessionStatus::running());
    EXPECT_EQ(restoredPane.browserPaneWidth(), 420);
    ASSERT_NE(restoredPane.paneBrowser(), nullptr);
    EXPECT_EQ(restoredPane.paneBrowser()->url(), QUrl(u"http://localhost:5173/"_s));
    // The address was saved but no page has loaded, so the title is still the default one.
    EXPECT_EQ(restoredPane.paneBrowser()->title(), u"New Tab"_s);
    EXPECT_FALSE(restoredPane.browserIsFresh());
    EXPECT_EQ(restoredPane.browserController().webView(), nullptr) << "nothing is loaded at launch";

    ASSERT_EQ(store.browserSessions().size(), 1);
    // Found under the identifier it had before the quit, which shows that identifiers are saved
    // with browser tabs.
    BrowserSession* tab = store.browserSession(browserId);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->url(), QUrl(u"https://example.com/docs"_s));
    EXPECT_EQ(tab->title(), u"New Tab"_s);
    EXPECT_EQ(tab->customTitle(), u"Docs"_s);
    EXPECT_EQ(tab->iconSymbolName(), u"book"_s);
    EXPECT_EQ(tab->tintColorID(), TabTint::rose);
    EXPECT_EQ(tab->controller()->webView(), nullptr);

    // The missing folder has left the list.
    EXPECT_EQ(files.openTabs().size(), 2);
}

TEST(SessionStoreRestore, ADamagedTabFileIsSetAsideAndNothingIsRestored)
{
    // Among these are JSON cut off inside a string, well-formed JSON whose "tabs" is an object
    // instead of an array, and raw bytes. The raw bytes need an explicit length because they begin
    // with a NUL, where a C string would end.
    const QByteArray damaged[] = {
        R"({"version":1,"tabs":[{"cwd":"/tm)",
        "",
        R"({"version":1,"tabs":{"cwd":"/tmp"}})",
        QByteArray("\x00\xff\xfe garbage", 12),
    };
    for (const QByteArray& content : damaged) {
        SCOPED_TRACE(content.toStdString());
        SessionStoreFixture fixture;
        SessionStoreFixture::write(SessionStoreFixture::dataFile(u"open-tabs.json"_s), content);
        SessionPersistence& files = fixture.reopenFiles();
        SessionStore store;
        EXPECT_TRUE(store.sessions().isEmpty());
        EXPECT_EQ(SessionStoreFixture::read(SessionStoreFixture::dataFile(u"open-tabs.json.corrupt"_s)), content);

        // What opens next is saved again; the set-aside file stays as it was.
        store.newTab(std::nullopt, fixture.home.path());
        // savedTabs() reads the disk, so the new tab has to be flushed first.
        files.flushNow();
        EXPECT_EQ(savedTabs(u"open-tabs.json"_s).size(), 1);
        EXPECT_EQ(SessionStoreFixture::read(SessionStoreFixture::dataFile(u"open-tabs.json.corrupt"_s)), content);
    }
}

TEST(SessionStoreRestore, RecordsOpenAsFarAsTheyHold)
{
    SessionStoreFixture fixture;
    const QString folder = fixture.home.path();
    const QString plainFile = fixture.home.filePath(u"notes.txt"_s);
    SessionStoreFixture::write(plainFile, "not a folder");
    // One flaw per record: a pane width without an address, an address with an unclosed IPv6
    // bracket, a path to a file, and a folder that is skipped. Four records therefore end as three
    // tabs.
    SessionStoreFixture::write(
        SessionStoreFixture::dataFile(u"open-tabs.json"_s),
        tabFile({QJsonObject{{u"cwd"_s, folder}, {u"paneWidth"_s, 300}},
                 QJsonObject{{u"cwd"_s, folder}, {u"paneURL"_s, u"http://[::1"_s}, {u"paneWidth"_s, 250}},
                 QJsonObject{{u"cwd"_s, plainFile}},
                 QJsonObject{{u"cwd"_s, u""_s}}}));
    const QString tabId = u"6F2C1E3A-1111-4C3B-9E6A-000000000001"_s;
    // Both records carry the same identifier, and the first also has a space in its host name,
    // which makes the address invalid.
    SessionStoreFixture::write(
        SessionStoreFixture::dataFile(u"browser-tabs.json"_s),
        tabFile({QJsonObject{{u"id"_s, tabId}, {u"title"_s, u"first"_s}, {u"url"_s, u"http://exa mple.com/"_s}},
                 QJsonObject{{u"id"_s, tabId}, {u"title"_s, u"second"_s}, {u"url"_s, u"https://example.com/"_s}}}));
    fixture.reopenFiles();
    LogCapture log;
    SessionStore store;

    ASSERT_TRUE(waitUntil([&] { return store.sessions().size() == 3; }));
    EXPECT_EQ(log.lines().count(skipLine(u""_s)), 1);
    EXPECT_EQ(store.sessions()[0]->browserPaneWidth(), 300);
    EXPECT_EQ(store.sessions()[0]->paneBrowser(), nullptr);
    EXPECT_EQ(store.sessions()[1]->browserPaneWidth(), 250);
    // The bad address is dropped by itself; the width from the same record still holds.
    EXPECT_EQ(store.sessions()[1]->paneBrowser(), nullptr);
    // A path that exists counts, folder or not.
    EXPECT_EQ(store.sessions()[2]->workingDirectory(), plainFile);

    // Two tabs under one identifier would be inseparable: the second gets a fresh one.
    ASSERT_EQ(store.browserSessions().size(), 2);
    BrowserSession* first = store.browserSession(QUuid::fromString(tabId));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->title(), u"first"_s);
    EXPECT_EQ(first->url(), std::nullopt);
    BrowserSession* second = store.browserSessions()[1];
    EXPECT_NE(second->id(), first->id());
    EXPECT_EQ(second->title(), u"second"_s);
    // Closing by the new identifier must not take the first tab along, which is what a shared
    // identifier would risk.
    store.closeBrowserTab(second->id());
    EXPECT_EQ(store.browserSession(QUuid::fromString(tabId)), first);
}

TEST(SessionStoreRestore, WithRestoreOffNothingOpens)
{
    SessionStoreFixture fixture;
    SessionStoreFixture::write(SessionStoreFixture::dataFile(u"open-tabs.json"_s),
                               tabFile({QJsonObject{{u"cwd"_s, fixture.home.path()}}}));
    SessionStoreFixture::write(
        SessionStoreFixture::dataFile(u"browser-tabs.json"_s),
        tabFile({QJsonObject{{u"id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces)}, {u"title"_s, u"t"_s}}}));
    // Set before the store is built, because saved tabs are listed during construction. For the
    // same reason the empty lists can be checked without waiting.
    QSettings().setValue(u"velk.restoreTabsOnLaunch"_s, false);
    fixture.reopenFiles();
    SessionStore store;
    EXPECT_TRUE(store.sessions().isEmpty());
    EXPECT_TRUE(store.browserSessions().isEmpty());
}

TEST(SessionStoreRestore, ThousandsOfSavedTabsOpenAndStaySaved)
{
    // Shells that exit at once: the store keeps them all the same.
    SessionStoreFixture fixture(u"/bin/true"_s);
    // The missing folders come first in the file, so the tabs that stay have to move up past 2000
    // that leave.
    constexpr int missing = 2000;
    constexpr int present = 150;
    constexpr int browsers = 3000;
    QJsonArray open;
    for (int i = 0; i < missing; ++i)
        open.append(QJsonObject{{u"cwd"_s, fixture.home.filePath(u"missing-%1"_s.arg(i))}});
    // Widths run from 1 to 150, so the last tab's width tells whether the order survived.
    for (int i = 0; i < present; ++i)
        open.append(QJsonObject{{u"cwd"_s, fixture.home.path()}, {u"paneWidth"_s, i + 1}});
    QJsonArray browser;
    // Repeats are appended too, so ids[i] belongs to tab i. Tab 2 takes ids[0], tab 5 takes
    // ids[1], and tab 8 takes ids[2], itself a repeat, so some identifiers occur more than twice.
    QList<QUuid> ids;
    for (int i = 0; i < browsers; ++i) {
        // Every third tab repeats an earlier identifier.
        const QUuid id = i % 3 == 2 ? ids[i / 3] : QUuid::createUuid();
        ids.append(id);
        browser.append(QJsonObject{{u"id"_s, id.toString(QUuid::WithoutBraces)},
                                   {u"title"_s, u"tab %1"_s.arg(i)},
                                   {u"url"_s, u"https://example.com/%1"_s.arg(i)}});
    }
    SessionStoreFixture::write(SessionStoreFixture::dataFile(u"open-tabs.json"_s), tabFile(open));
    SessionStoreFixture::write(SessionStoreFixture::dataFile(u"browser-tabs.json"_s), tabFile(browser));
    SessionPersistence& files = fixture.reopenFiles();
    LogCapture log;
    SessionStore store;

    ASSERT_TRUE(waitUntil([&] { return store.sessions().size() == present; }, std::chrono::minutes(2)))
        << store.sessions().size();
    EXPECT_EQ(store.sessions().last()->browserPaneWidth(), present);
    ASSERT_EQ(store.browserSessions().size(), browsers);
    QSet<QUuid> distinct;
    for (BrowserSession* tab : store.browserSessions())
        distinct.insert(tab->id());
    // The file holds 2000 different identifiers for 3000 tabs; the 1000 repeats must have received
    // fresh ones.
    EXPECT_EQ(distinct.size(), browsers);
    // Tab 2999 is a repeat (2999 % 3 is 2), so this also shows that a fresh identifier costs a tab
    // neither its place nor its title.
    EXPECT_EQ(store.browserSessions()[browsers - 1]->title(), u"tab %1"_s.arg(browsers - 1));
    // filter() matches part of a line, which is needed here because each line ends in a different
    // path.
    EXPECT_EQ(log.lines().filter(u"restore: skipping missing cwd "_s).size(), missing);

    // The terminal list on disk shrinks from 2150 records to 150, while the browser list must keep
    // its full length.
    files.flushNow();
    EXPECT_EQ(savedTabs(u"open-tabs.json"_s).size(), present);
    EXPECT_EQ(savedTabs(u"browser-tabs.json"_s).size(), browsers);
}
