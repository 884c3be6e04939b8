/*
 * Checks the registry that ties windows together: which model counts as active, and which tabs a
 * window gets when it appears. A model is passed to handleAppear, which registers it and fills it
 * from a pending hand-over, from the restored sessions or with a fresh terminal. The restored
 * sessions go out once, so the order in which windows appear decides who gets them. One test
 * restores from a file on disk and follows the tabs until their folders have been checked.
 */
#include "WindowFixture.h"

#include <Velk/Browser/BrowserSession.h>
#include <Velk/Sessions/TerminalSession.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velk;
using velk::test::waitUntil;
using velk::test::WindowFixture;

TEST(WindowStore, TheActiveModelIsTheKeyWindowsElseTheFirstRegistered)
{
    WindowFixture fixture;
    EXPECT_EQ(fixture.windows.activeWindowModel(), nullptr);
    EXPECT_TRUE(fixture.windows.windowModels(QUuid::createUuid()).isEmpty());

    WindowSessionModel& first = fixture.makeWindow();
    WindowSessionModel& second = fixture.makeWindow();
    // Key window identifiers are compared in this form, upper case and without braces, so the
    // made-up one has to look like a real window's to be taken for one.
    const QString unregistered = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const struct {
        std::optional<QString> keyWindow;
        WindowSessionModel* expected;
    } cases[] = {
        {std::nullopt, &first},
        {second.id().value.toString(QUuid::WithoutBraces).toUpper(), &second},
        {first.id().value.toString(QUuid::WithoutBraces).toUpper(), &first},
        // The settings window and dialogs carry no window identity.
        {u"settings"_s, &first},
        // A Velk window without a registered model gives none, whatever else is registered.
        {unregistered, nullptr},
    };
    for (const auto& c : cases) {
        // The function refers to the loop's own case, so it is replaced on each pass and cleared
        // after the loop, before the registry is asked again.
        fixture.windows.setKeyWindowIdentifier([&c] { return c.keyWindow; });
        EXPECT_EQ(fixture.windows.activeWindowModel(), c.expected) << c.keyWindow.value_or(u"none"_s).toStdString();
    }

    fixture.windows.setKeyWindowIdentifier({});
    // With no key window to go by, the first registered model counts, and once the first is
    // removed that is the second.
    fixture.windows.removeModel(first.id());
    EXPECT_EQ(fixture.windows.activeWindowModel(), &second);
}

TEST(WindowStore, TheFirstWindowTakesTheRestoredSessionsAndLaterOnesStartOnTriage)
{
    WindowFixture fixture;
    // The browser tab is created between the two terminals on purpose: the window still lists both
    // terminals first, then the browser, and selects the first terminal.
    TerminalSession& one = fixture.store.newTab();
    const QUuid browser = fixture.store.newBrowserTab().id();
    TerminalSession& two = fixture.store.newTab();

    // The model is left unregistered because handleAppear does the registering.
    WindowSessionModel& first = fixture.makeWindow(false);
    fixture.windows.handleAppear(first);
    EXPECT_TRUE(fixture.windows.didConsumeRestore());
    EXPECT_EQ(first.tabs(), (QList<TabEntry>{TabEntry::terminal(one.id()), TabEntry::terminal(two.id()),
                                             TabEntry::browser(browser)}));
    EXPECT_TRUE(first.viewMode() == ViewMode::terminal(one.id()));
    EXPECT_EQ(fixture.windows.currentWindowModel(), &first);
    EXPECT_EQ(fixture.windows.activeWindowModel(), &first);

    WindowSessionModel& second = fixture.makeWindow(false);
    // The first window has consumed the restore, so this one gets no tabs and no fresh terminal
    // either, and it becomes the current window.
    fixture.windows.handleAppear(second);
    EXPECT_TRUE(second.tabs().isEmpty());
    EXPECT_TRUE(second.viewMode() == ViewMode::triage());
    EXPECT_EQ(fixture.windows.currentWindowModel(), &second);
    EXPECT_EQ(fixture.windows.models(), (QList<WindowSessionModel*>{&first, &second}));
}

TEST(WindowStore, OnlyBrowserTabsRestoredSelectsTheFirstBrowserTab)
{
    WindowFixture fixture;
    const QUuid browser = fixture.store.newBrowserTab().id();
    WindowSessionModel& first = fixture.makeWindow(false);
    fixture.windows.handleAppear(first);
    // There is no terminal to prefer here, so the selection falls to the first browser tab.
    EXPECT_TRUE(first.viewMode() == ViewMode::browser(browser));
}

TEST(WindowStore, TheFirstWindowOfAnEmptyRunGetsTerminalOne)
{
    WindowFixture fixture;
    WindowSessionModel& first = fixture.makeWindow(false);
    // The store holds no session at all, so appearing creates one terminal and selects it, and the
    // run does not open on an empty window.
    fixture.windows.handleAppear(first);
    ASSERT_EQ(first.terminalSessions().size(), 1);
    EXPECT_EQ(first.terminalSessions().first()->title(), u"Terminal 1"_s);
    EXPECT_TRUE(first.viewMode() == ViewMode::terminal(first.terminalSessions().first()->id()));
}

// The window shows every restored tab before any folder has answered; a tab whose folder turns out to be
// gone then leaves it as if it had never been restored: numbered, placed and selected as the others would
// have been, and a window left with no tab gets Terminal 1.
TEST(WindowStore, RestoredTabsWhoseFoldersAreGoneLeaveTheWindowAsIfNeverRestored)
{
    const struct {
        QStringList folders;
        QStringList titlesLeft;
    } cases[] = {
        {{u"gone"_s, u"home"_s, u"gone"_s, u"home"_s}, {u"Terminal 1"_s, u"Terminal 2"_s}},
        {{u"home"_s, u"gone"_s, u"home"_s}, {u"Terminal 1"_s, u"Terminal 2"_s}},
        {{u"gone"_s, u"gone"_s}, {u"Terminal 1"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folders.join(u' ').toStdString());
        WindowFixture fixture;
        QJsonArray tabs;
        for (qsizetype i = 0; i < c.folders.size(); ++i) {
            // The "gone" paths lie in the temporary home but are never created; the index keeps
            // them apart from each other.
            const QString folder =
                c.folders[i] == u"home"_s ? fixture.home.path() : fixture.home.filePath(u"gone-%1"_s.arg(i));
            tabs.append(QJsonObject{{u"cwd"_s, folder}});
        }
        WindowFixture::write(WindowFixture::dataFile(u"open-tabs.json"_s),
                             QJsonDocument(QJsonObject{{u"version"_s, 1}, {u"tabs"_s, tabs}}).toJson());
        // The file has to be written before the files are reopened, and the store made after that,
        // or the store would not see these tabs. The fixture's own store is older and is not used
        // here.
        SessionPersistence& files = fixture.reopenFiles();
        SessionStore store;
        WindowSessionModel window(WindowID::make(), store, fixture.windows);
        fixture.windows.handleAppear(window);
        // Checked before the event loop turns, while no folder has answered: tabs with missing
        // folders are listed too, and the first is selected even if its folder is gone.
        ASSERT_EQ(window.tabs().size(), c.folders.size());
        EXPECT_TRUE(window.viewMode() == window.tabs().first().viewMode());

        // Joins title and folder, so one comparison covers the order, the numbering and the
        // directory of the tabs left.
        const auto shown = [&] {
            QStringList tabs;
            for (const TerminalSession* session : window.terminalSessions())
                tabs.append(session->title() + u' ' + session->workingDirectory());
            return tabs;
        };
        QStringList left;
        for (const QString& title : c.titlesLeft)
            left.append(title + u' ' + fixture.home.path());
        // Numbered again once every folder has answered.
        EXPECT_TRUE(waitUntil([&] { return window.tabs().size() == left.size() && shown() == left; }))
            << shown().join(u", "_s).toStdString();
        EXPECT_EQ(store.sessions().size(), left.size());
        // In the first case the tab selected at the start is one that disappears, so the selection
        // has to move to the first one left.
        EXPECT_TRUE(window.viewMode() == window.tabs().first().viewMode());
        // The saved records must lose the missing folders as well, or the next start would restore
        // those tabs again. In the last case the one record is that of the new Terminal 1, in the
        // home folder.
        QStringList saved;
        for (const OpenTabRecord& record : files.openTabs())
            saved.append(record.cwd);
        EXPECT_EQ(saved, QStringList(left.size(), fixture.home.path()));
    }
}

TEST(WindowStore, AWindowOpenedForAHandedOverTabShowsItFirstAndSelected)
{
    WindowFixture fixture;
    const QUuid restored = fixture.store.newBrowserTab().id();
    const QUuid moved = fixture.store.newBrowserTab().id();
    const WindowID target = WindowID::make();
    // The hand-over is stored under the id of a window that does not exist yet, so the model below
    // has to be made with this same id to receive it.
    fixture.windows.setPendingAdoption(target, {moved, std::nullopt});

    auto adopting = std::make_unique<WindowSessionModel>(target, fixture.store, fixture.windows);
    fixture.windows.handleAppear(*adopting);
    EXPECT_EQ(adopting->tabs(), QList<TabEntry>{TabEntry::browser(moved)});
    EXPECT_TRUE(adopting->viewMode() == ViewMode::browser(moved));
    // A window with a hand-over leaves the restored sessions for a later one. Its own entry was
    // used up when it appeared, so taking it again gives nothing.
    EXPECT_FALSE(fixture.windows.didConsumeRestore());
    EXPECT_FALSE(fixture.windows.takePendingAdoption(target));

    // The restored sessions still go to the first window that arrives without a hand-over.
    WindowSessionModel& first = fixture.makeWindow(false);
    fixture.windows.handleAppear(first);
    EXPECT_TRUE(first.holds(restored));
}
