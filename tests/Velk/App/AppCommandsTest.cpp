#include "../Windows/WindowFixture.h"

#include <Velk/App/AppCommands.h>
#include <Velk/Attention/SelectionCapture.h>
#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Sessions/VelkTerminalView.h>

#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velk;
using velk::test::WindowFixture;

namespace {

struct RecordingCapture : SelectionCapture {
    QStringList notes;
    void addToNotes(const QString& text) override { notes.append(text); }
    void createReminder(const QString&, ReminderPreset) override {}
};

struct CommandsFixture : WindowFixture {
    CommandsFixture()
        : commands(windows, {.openNewWindow = [this] { ++windowsOpened; }, .applyTheme = [this] { ++themesApplied; },
                             .beep = [this] { ++beeps; }, .openSettings = [this] { ++settingsOpened; }})
    {
        SelectionCapture::setShared(&capture);
    }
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
    fixture.windows.setKeyWindowIdentifier([&second] { return second.id().value.toString(QUuid::WithoutBraces).toUpper(); });

    fixture.commands.newBrowserTab.trigger();
    fixture.commands.welcome.trigger();
    EXPECT_TRUE(first.tabs().isEmpty());
    ASSERT_EQ(second.tabs().size(), 2);
    fixture.commands.previousTerminal.trigger();
    EXPECT_EQ(second.viewMode().kind, ViewMode::Kind::browser);

    fixture.commands.showTriage.trigger();
    fixture.commands.closeTab.trigger();
    EXPECT_EQ(second.tabs().size(), 2) << "Close Tab on the triage view closes nothing";

    fixture.commands.nextTerminal.trigger();
    fixture.commands.closeTab.trigger();
    fixture.commands.closeTab.trigger();
    EXPECT_TRUE(second.tabs().isEmpty());
    EXPECT_EQ(second.welcomeModel(), nullptr);
    EXPECT_TRUE(fixture.store.browserSessions().isEmpty());
}

TEST(AppCommands, TabOrientationAndAppearanceAreStored)
{
    CommandsFixture fixture;
    WindowSessionModel& model = fixture.makeWindow();
    fixture.commands.toggleTabOrientation.trigger();
    EXPECT_TRUE(model.verticalTabs());
    EXPECT_TRUE(QSettings().value(WindowSessionModel::verticalTabsKey).toBool());

    EXPECT_TRUE(fixture.commands.appearanceAuto.isChecked());
    fixture.commands.appearanceDark.trigger();
    EXPECT_EQ(QSettings().value(u"appTheme"_s).toString(), u"dark"_s);
    EXPECT_TRUE(fixture.commands.appearanceDark.isChecked());
    EXPECT_EQ(fixture.themesApplied, 1);

    const struct {
        QString stored;
        QAction AppCommands::*shown;
    } cases[] = {
        {u"light"_s, &AppCommands::appearanceLight},
        {u"dark"_s, &AppCommands::appearanceDark},
        {u"sepia"_s, &AppCommands::appearanceAuto},
        {u""_s, &AppCommands::appearanceAuto},
    };
    for (const auto& c : cases) {
        QSettings().setValue(u"appTheme"_s, c.stored);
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

    model.setViewMode(ViewMode::triage());
    fixture.commands.refreshEnabled();
    EXPECT_FALSE(fixture.commands.newNoteFromSelection.isEnabled());
    // Triggered anyway (a key pressed before the state caught up): a beep, nothing captured.
    fixture.commands.newNoteFromSelection.setEnabled(true);
    fixture.commands.newNoteFromSelection.trigger();
    EXPECT_EQ(fixture.beeps, 1);
    EXPECT_EQ(fixture.capture.notes.size(), 1);
}
