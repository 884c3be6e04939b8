/*
 * These tests trigger the application's menu actions and check what they do to windows, tabs,
 * settings, clipboard and notes. Actions that reach outside the windows go through callbacks,
 * which the fixture replaces with counters, and selected text goes to a shared capture object that
 * records it. An action's enabled state is a snapshot: it follows the shown view, the selection or
 * the clipboard only after a refresh call, so the tests refresh before they trigger or check.
 * Several tests need a real shell in the terminal and wait for it before they click or type.
 */
#include "../Windows/WindowFixture.h"

#include <Velk/App/AppCommands.h>
#include <Velk/Attention/SelectionCapture.h>
#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Sessions/VelkTerminalView.h>

#include <Velk/Browser/BrowserSession.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velk;
using velk::test::WindowFixture;

namespace {

// Keeps the captured notes in order so that their number and text can be checked; reminders are
// dropped.
struct RecordingCapture : SelectionCapture {
    QStringList notes;
    void addToNotes(const QString& text) override { notes.append(text); }
    void createReminder(const QString&, ReminderPreset) override {}
};

// The callbacks only count their calls. The counters and the capture are declared before the
// commands, so they exist before the actions are built and outlive them.
struct CommandsFixture : WindowFixture {
    CommandsFixture()
        : commands(windows, {.openNewWindow = [this] { ++windowsOpened; }, .applyTheme = [this] { ++themesApplied; },
                             .beep = [this] { ++beeps; }, .openSettings = [this] { ++settingsOpened; }, .quit = {}})
    {
        // The shared pointer does not own the capture, which is a member of this fixture.
        SelectionCapture::setShared(&capture);
    }
    // A destructor's body runs before the members are destroyed, so the shared pointer is cleared
    // while the capture still exists and never dangles between tests.
    ~CommandsFixture() { SelectionCapture::setShared(nullptr); }

    int windowsOpened = 0;
    int themesApplied = 0;
    int beeps = 0;
    int settingsOpened = 0;
    RecordingCapture capture;
    AppCommands commands;
};

TEST(AppCommandsSettingsTest, SettingsOpensTheSettingsWindowWithCtrlComma)
{
    CommandsFixture fixture;
    EXPECT_TRUE(fixture.commands.settings.isEnabled());
    EXPECT_EQ(fixture.commands.settings.shortcut(), QKeySequence(u"Ctrl+,"_s));
    fixture.commands.settings.trigger();
    EXPECT_EQ(fixture.settingsOpened, 1);
}

} // namespace

TEST(AppCommands, WithNoWindowTabCommandsDoNothingAndNewWindowStillOpensOne)
{
    // No window is made here, so there is no key window for the tab commands to act on.
    CommandsFixture fixture;
    for (QAction* action : {&fixture.commands.newTerminal, &fixture.commands.newBrowserTab, &fixture.commands.closeTab,
                            &fixture.commands.nextTerminal, &fixture.commands.showTriage, &fixture.commands.welcome})
        action->trigger();
    EXPECT_TRUE(fixture.store.sessions().isEmpty());
    EXPECT_TRUE(fixture.store.browserSessions().isEmpty());
    fixture.commands.newWindow.trigger();
    EXPECT_EQ(fixture.windowsOpened, 1);
}

TEST(AppCommands, TabCommandsActOnTheKeyWindow)
{
    CommandsFixture fixture;
    WindowSessionModel& first = fixture.makeWindow();
    WindowSessionModel& second = fixture.makeWindow();
    // The key window is named by its id as an upper-case UUID without braces. The second window is
    // chosen so that a command falling back to the first one would be noticed.
    fixture.windows.setKeyWindowIdentifier([&second] { return second.id().value.toString(QUuid::WithoutBraces).toUpper(); });

    // Windows refresh the enabled states as what they show changes; here the test does.
    const auto run = [&fixture](QAction& command) {
        // QAction::trigger does nothing on a disabled action, so without the refresh a stale state
        // would swallow the command.
        fixture.commands.refreshEnabled();
        command.trigger();
    };
    run(fixture.commands.newBrowserTab);
    run(fixture.commands.welcome);
    EXPECT_TRUE(first.tabs().isEmpty());
    ASSERT_EQ(second.tabs().size(), 2);
    // The welcome tab was opened last, so one step back shows the browser tab.
    run(fixture.commands.previousTerminal);
    EXPECT_EQ(second.viewMode().kind, ViewMode::Kind::browser);

    run(fixture.commands.showTriage);
    run(fixture.commands.closeTab);
    EXPECT_EQ(second.tabs().size(), 2) << "Close Tab on the triage view closes nothing";

    // This leaves the triage view for a tab. The two closes then take the count from 2 to 0, which
    // needs the first close to show the remaining tab.
    run(fixture.commands.nextTerminal);
    run(fixture.commands.closeTab);
    run(fixture.commands.closeTab);
    EXPECT_TRUE(second.tabs().isEmpty());
    EXPECT_EQ(second.welcomeModel(), nullptr);
    EXPECT_TRUE(fixture.store.browserSessions().isEmpty());
}

TEST(AppCommands, TabOrientationAndAppearanceAreStored)
{
    CommandsFixture fixture;
    WindowSessionModel& model = fixture.makeWindow();
    fixture.commands.toggleTabOrientation.trigger();
    // The new orientation has to reach both the open window's model and the stored settings.
    EXPECT_TRUE(model.verticalTabs());
    EXPECT_TRUE(QSettings().value(WindowSessionModel::verticalTabsKey).toBool());

    EXPECT_TRUE(fixture.commands.appearanceAuto.isChecked());
    fixture.commands.appearanceDark.trigger();
    EXPECT_EQ(QSettings().value(u"appTheme"_s).toString(), u"dark"_s);
    EXPECT_TRUE(fixture.commands.appearanceDark.isChecked());
    EXPECT_EQ(fixture.themesApplied, 1);

    const struct {
        QString stored;
        // A pointer to member, so that the same row can be applied to the new AppCommands built
        // for each case.
        QAction AppCommands::*shown;
    } cases[] = {
        {u"light"_s, &AppCommands::appearanceLight},
        {u"dark"_s, &AppCommands::appearanceDark},
        {u"sepia"_s, &AppCommands::appearanceAuto},
        {u""_s, &AppCommands::appearanceAuto},
    };
    for (const auto& c : cases) {
        QSettings().setValue(u"appTheme"_s, c.stored);
        // The stored theme is read when the commands are built, so each case needs a new object. A
        // value that is neither light nor dark, such as "sepia", checks Auto. No callback is set,
        // and none is needed as nothing is triggered.
        AppCommands again(fixture.windows, {});
        EXPECT_TRUE((again.*c.shown).isChecked()) << c.stored.toStdString();
    }
}

TEST(AppCommands, SelectionCommandsNeedASelectedTerminalWithASelection)
{
    CommandsFixture fixture;
    WindowSessionModel& model = fixture.makeWindow();
    EXPECT_FALSE(fixture.commands.newNoteFromSelection.isEnabled());

    TerminalSession& session = model.newTerminal();
    // The double click below needs a prompt on the screen to select from.
    ASSERT_TRUE(WindowFixture::waitForShell(session));
    fixture.commands.refreshEnabled();
    EXPECT_FALSE(fixture.commands.newNoteFromSelection.isEnabled());

    VelkTerminalView& view = session.terminalView();
    view.show();
    // A double click on the first row selects a word of the prompt.
    QTest::mouseDClick(&view, Qt::LeftButton, {},
                       QPoint(int(1.5 * view.painter().cellWidth()), view.painter().cellHeight() / 2));
    ASSERT_TRUE(velk::test::waitUntil([&] { return session.hasSelection(); }));
    fixture.commands.refreshEnabled();
    EXPECT_TRUE(fixture.commands.newNoteFromSelection.isEnabled());
    EXPECT_TRUE(fixture.commands.remindPickTime.isEnabled());
    fixture.commands.newNoteFromSelection.trigger();
    ASSERT_EQ(fixture.capture.notes.size(), 1);
    EXPECT_EQ(fixture.capture.notes.first(), view.selectedTextOrEmpty());
    EXPECT_FALSE(fixture.capture.notes.first().isEmpty());
    EXPECT_EQ(fixture.beeps, 0);

    // The terminal keeps its session, but it is no longer the view shown, so its selection does
    // not count.
    model.setViewMode(ViewMode::triage());
    fixture.commands.refreshEnabled();
    EXPECT_FALSE(fixture.commands.newNoteFromSelection.isEnabled());
    // Triggered anyway (a key pressed before the state caught up): a beep, nothing captured.
    fixture.commands.newNoteFromSelection.setEnabled(true);
    fixture.commands.newNoteFromSelection.trigger();
    EXPECT_EQ(fixture.beeps, 1);
    // Still the one note from the first trigger.
    EXPECT_EQ(fixture.capture.notes.size(), 1);
}

TEST(AppCommands, ACommandThatWouldDoNothingIsDisabledAndSaysWhy)
{
    CommandsFixture fixture;
    WindowSessionModel& model = fixture.makeWindow();
    // The clipboard is shared by the whole process, so text left by an earlier test would change
    // the reason expected for Paste.
    QGuiApplication::clipboard()->clear();
    AppCommands& commands = fixture.commands;
    const auto expectDisabled = [&commands](const std::vector<std::pair<QAction*, QString>>& expected) {
        // This call must bring the other states up to date too: Open Location is enabled for the
        // browser tab and expected to be disabled once a terminal is shown, with no other refresh
        // in between.
        commands.refreshClipboard();
        for (const auto& [action, reason] : expected) {
            SCOPED_TRACE(action->text().toStdString());
            EXPECT_FALSE(action->isEnabled());
            EXPECT_EQ(action->toolTip(), reason);
        }
    };
    const QString selectFirst = u"Select text in a terminal first."_s;
    expectDisabled({{&commands.closeTab, u"The view shown is not a tab."_s},
                    {&commands.openLocation, u"Show a browser tab to type an address."_s},
                    {&commands.copy, selectFirst},
                    {&commands.paste, u"Show a terminal to paste into it."_s},
                    {&commands.newNoteFromSelection, selectFirst}});

    BrowserSession& browser = model.newBrowserTab();
    commands.refreshEnabled();
    EXPECT_TRUE(commands.closeTab.isEnabled());
    // Once enabled, the action's tooltip goes back from the reason to its name and shortcut.
    EXPECT_EQ(commands.closeTab.toolTip(), u"Close Tab (Ctrl+Shift+W)"_s);
    ASSERT_TRUE(commands.openLocation.isEnabled());
    commands.openLocation.trigger();
    EXPECT_EQ(browser.focusAddressToken(), 1);

    TerminalSession& session = model.newTerminal();
    ASSERT_TRUE(WindowFixture::waitForShell(session));
    // Paste now gives a different reason: with a terminal shown, what is missing is the text.
    // Close Tab is not in the list because a terminal is a tab.
    expectDisabled({{&commands.openLocation, u"Show a browser tab to type an address."_s},
                    {&commands.copy, selectFirst},
                    {&commands.paste, u"The clipboard holds no text to paste."_s}});
    EXPECT_TRUE(commands.closeTab.isEnabled());

    // Paste and Copy go through the shown terminal, as its own keys do.
    QGuiApplication::clipboard()->setText(u"echo pasted-$((6*7))"_s);
    commands.refreshClipboard();
    ASSERT_TRUE(commands.paste.isEnabled());
    commands.paste.trigger();
    // The pasted text has no line end, so the shell runs it only after this Return.
    WindowFixture::type(session, u"\r"_s);
    ASSERT_TRUE(WindowFixture::screenShows(session, u"pasted-42"_s));

    VelkTerminalView& view = session.terminalView();
    view.show();
    // The point is the middle of the second column in the first row. With cells of 8 by 16 pixels
    // it is (12, 8).
    QTest::mouseDClick(&view, Qt::LeftButton, {},
                       QPoint(int(1.5 * view.painter().cellWidth()), view.painter().cellHeight() / 2));
    ASSERT_TRUE(velk::test::waitUntil([&] { return session.hasSelection(); }));
    commands.refreshEnabled();
    ASSERT_TRUE(commands.copy.isEnabled());
    commands.copy.trigger();
    // The clipboard still held the pasted command until now, so a Copy that did nothing would fail
    // here.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), view.selectedTextOrEmpty());
    // Without this check two empty strings would pass as a successful copy.
    EXPECT_FALSE(view.selectedTextOrEmpty().isEmpty());
}
