/*
 * Drives the settings window by clicks, keys and accessibility actions, then checks what reaches
 * the stored settings, the preferences and the screen. The fixture gives each test a new window
 * over its own fake Ollama server, while the selected tab and the theme are state shared by the
 * whole process. Tests change panes either through the shared tab object or through the window's
 * own tab buttons, and both routes must lead to the same pane. Activation, closing, probing and
 * recolouring finish later than the call that starts them, so the tests wait for those results
 * before going on.
 */
#include "../Detection/SettingsHome.h"

#include <Velk/AgentChannel/MonitoringPolicyStore.h>
#include <Velk/AgentChannel/RunFolder.h>
#include <Velk/Browser/BrowserPreference.h>
#include <Velk/Detection/Keychain.h>
#include <Velk/Detection/LLMPreference.h>
#include <Velk/Sessions/SessionPersistence.h>
#include <Velk/Settings/LLMSettingsModel.h>
#include <Velk/Settings/SettingsTabs.h>
#include <Velk/Settings/SettingsWindow.h>
#include <Velk/Shell/Appearance.h>
#include <Velk/Shell/ThemeStartup.h>
#include <Velk/Yarrow/Connection/YarrowPreference.h>

#include <support/FakeOllamaServer.h>
#include <support/WaitUntil.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QAbstractButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

// The settings window on a real display (Xvfb), over real settings, policy and session files and a
// fake Ollama server. With VELK_SCREENSHOT_DIR set, every tab is saved there in light and dark.
class SettingsWindowTest : public ::testing::Test {
protected:
    // Runs once, before any test builds a window, so later theme changes act on an appearance that
    // has already been started.
    static void SetUpTestSuite() { startAppearanceTheme(); }

    void SetUp() override
    {
        // An earlier test may have stored a tab, and the first test below expects a window without
        // a stored choice to open on detection.
        QSettings().remove(u"settings.selectedTab"_s);
        // Both keys are written before the preference is made, so it finds Ollama mode and the
        // fake server's address whenever it reads them. The keyboard and screen reader tests count
        // on starting from Ollama.
        QSettings().setValue(LLMPreference::modeKey, u"ollama"_s);
        QSettings().setValue(LLMPreference::ollamaBaseURLKey, server.baseUrl());
        server.setModels({u"llama3.2:1b"_s, u"mistral:7b"_s});
        preference = std::make_unique<LLMPreference>(keychain, LLMPreference::Deployment{});
        window = std::make_unique<SettingsWindow>(SettingsWindow::Services{
            *preference, keychain, policies, persistence, [](AppTheme theme) {
                // The window hands the chosen theme to this callback, which both stores it and
                // recolours the application. TearDown uses the same two calls to undo it.
                storeAppTheme(theme);
                applyAppTheme(theme);
            }, yarrow});
    }

    void TearDown() override
    {
        // The window goes first, so the theme reset below does not reach it and it is gone before
        // the services it was built over.
        window.reset();
        // The theme belongs to the whole application and would otherwise carry over into the next
        // test.
        storeAppTheme(AppTheme::auto_);
        applyAppTheme(AppTheme::auto_);
    }

    // Clicks the radio button with exactly this text, wherever it is in the window. If there is
    // none, nothing is clicked and nothing fails here, so callers must check the effect
    // themselves.
    void choose(const QString& theme)
    {
        for (QRadioButton* button : window->findChildren<QRadioButton*>())
            if (button->text() == theme)
                button->click();
    }

    // The order of the members matters: they are built from the top down and destroyed from the
    // bottom up. The home and the server therefore exist before the services that use them, and
    // outlive the window.
    test::SettingsHome home;
    test::FakeOllamaServer server;
    Keychain keychain;
    YarrowPreference yarrow{keychain, YarrowDeployment{}};
    MonitoringPolicyStore policies{runDirectoryPath()};
    SessionPersistence persistence{home.filePath(u"data"_s)};
    // Held by pointer because SetUp must write the settings before either object is made.
    std::unique_ptr<LLMPreference> preference;
    std::unique_ptr<SettingsWindow> window;
};

TEST_F(SettingsWindowTest, OpensOnDetectionAndFollowsATabChosenElsewhere)
{
    window->show();
    EXPECT_EQ(window->size(), QSize(520, 460));
    EXPECT_EQ(window->currentPane()->objectName(), u"detection"_s);
    // Tab buttons are counted from zero along the row: 0 is detection, 3 is yarrow and 4 is
    // browser.
    EXPECT_TRUE(window->tabButton(0)->isChecked());

    SettingsTabs::shared().select(u"yarrow"_s);
    EXPECT_EQ(window->currentPane()->objectName(), u"yarrow"_s);
    EXPECT_TRUE(window->tabButton(3)->isChecked());

    // The other direction: a click on the window's own button must change the pane and also store
    // the tab's identifier.
    window->tabButton(4)->click();
    EXPECT_EQ(window->currentPane()->objectName(), u"browser"_s);
    EXPECT_EQ(QSettings().value(u"settings.selectedTab"_s).toString(), u"browser"_s);
}

TEST_F(SettingsWindowTest, OpensCentredOnTheWindowItWasAskedFrom)
{
    QWidget main;
    // Placed as asked and leaving frames aside, this window has its centre at (769, 579). A
    // settings window of 520 by 460 centred there starts at (510, 350).
    main.setGeometry(420, 300, 700, 560);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    window->present(&main);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The distance is the sum of both axes: 10 pixels across and 30 down make 40, which still
    // passes.
    const QPoint offset = window->frameGeometry().center() - main.frameGeometry().center();
    // Within a title bar's height: the frame is known only once the window is on screen.
    EXPECT_LE(offset.manhattanLength(), 40) << offset.x() << "," << offset.y();
}

TEST_F(SettingsWindowTest, OpenedOrOpenedAgainItShowsWhereTheKeyboardIs)
{
    // The second round shows that a closed window can be presented again as the same object and
    // puts the focus back on the first tab.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening == 0 ? "opened" : "opened again");
        window->present(nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // Focus can arrive after the window becomes active, so it is waited for separately.
        ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() != nullptr; }));
        QWidget* focused = QApplication::focusWidget();
        EXPECT_EQ(focused, window->tabButton(0));
        // The control the keyboard is on carries a ring: it looks otherwise than without the keyboard.
        const QImage ringed = focused->grab().toImage();
        // The same widget is grabbed twice and only the focus differs, so any difference between
        // the images comes from the focus.
        focused->clearFocus();
        const QImage plain = focused->grab().toImage();
        EXPECT_NE(ringed, plain);
        // Focus is given back so that the window closes as a user would leave it, with a control
        // still focused.
        focused->setFocus(Qt::OtherFocusReason);
        window->close();
        ASSERT_TRUE(test::waitUntil([&] { return !window->isVisible(); }));
    }
}

TEST_F(SettingsWindowTest, TheBrowserSwitchReachesTheBrowserPanesAtOnce)
{
    SettingsTabs::shared().select(u"browser"_s);
    window->show();
    QCheckBox* allow = nullptr;
    for (QCheckBox* box : window->findChildren<QCheckBox*>())
        if (box->text() == u"Allow agents to read browser content"_s)
            allow = box;
    ASSERT_NE(allow, nullptr);
    // The preference and the box are both set to on, whatever was stored before, so the first
    // click is certain to turn reading off and the second to turn it on again.
    BrowserPreference::shared().setAllowAgentReads(true);
    allow->setChecked(true);

    allow->click();
    EXPECT_FALSE(BrowserPreference::shared().allowAgentReads());
    EXPECT_EQ(QSettings().value(QString::fromLatin1(BrowserPreference::allowAgentReadsKey)).toBool(), false);
    allow->click();
    EXPECT_TRUE(BrowserPreference::shared().allowAgentReads());
}

// What a screen reader does to a check box, radio button or checkable button: toggles its state,
// which emits no click.
void toggleAsAScreenReader(QAbstractButton& button)
{
    // A failed ASSERT leaves only this helper, not the test that called it. The caller goes on to
    // its own check of the stored value.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&button);
    ASSERT_NE(accessible, nullptr);
    ASSERT_NE(accessible->actionInterface(), nullptr);
    ASSERT_TRUE(accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
}

TEST_F(SettingsWindowTest, AScreenReadersToggleIsStoredAsAClickWouldBe)
{
    struct Case {
        const char* name;
        QString tab;
        QString control;
        // Reads the setting back from where it is kept, not from the button, so a toggle that
        // changes only the button's look fails.
        std::function<bool()> stored;
    };
    // Each control must start out unstored, so that one toggle makes the condition true. Restoring
    // tabs starts switched on, which is why its condition is negated.
    const Case cases[] = {
        {"a monitoring mode", u"triage"_s, u"Notify only"_s,
         [&] { return policies.userDefault().mode == sync::MonitoringMode::notifyOnly; }},
        {"a theme", u"appearance"_s, u"Dark"_s, [] { return QSettings().value(u"appTheme"_s).toString() == u"dark"_s; }},
        {"the tab restore", u"appearance"_s, u"Reopen tabs when Velk launches"_s,
         [] { return !SessionPersistence::restoreTabsOnLaunch(); }},
        {"a detection backend", u"detection"_s, u"Auto (prefer Ollama if running)"_s,
         [&] { return preference->mode() == LLMPreferenceMode::automatic; }},
    };
    window->show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tab comes first, because the search below covers only the pane now showing.
        SettingsTabs::shared().select(c.tab);
        QAbstractButton* control = nullptr;
        for (QAbstractButton* button : window->currentPane()->findChildren<QAbstractButton*>())
            if (button->text() == c.control)
                control = button;
        ASSERT_NE(control, nullptr);
        // Without this check, a value that was already in place would pass for the toggle's work.
        ASSERT_FALSE(c.stored());
        toggleAsAScreenReader(*control);
        EXPECT_TRUE(c.stored());
    }
    // The window's own tabs are page tabs, which a screen reader presses.
    QAccessibleInterface* tab = QAccessible::queryAccessibleInterface(window->tabButton(4));
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->role(), QAccessible::PageTab);
    EXPECT_EQ(tab->text(QAccessible::Name), u"Browser"_s);
    // The last case left the detection pane open, so the Browser tab is not yet selected. The
    // state is asked for again after the press, since each call returns a snapshot.
    EXPECT_FALSE(tab->state().selected);
    tab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(tab->state().selected);
    EXPECT_EQ(window->currentPane()->objectName(), u"browser"_s);
    EXPECT_EQ(QSettings().value(u"settings.selectedTab"_s).toString(), u"browser"_s);
}

// The keyboard alone chooses a detection backend, as in any group of radio buttons: the arrows
// move the choice, which is stored; Tab enters each group at its chosen option, the only stop of
// the group.
TEST_F(SettingsWindowTest, ArrowsMoveTheChoiceAndTabEntersEachGroupAtItsChosenOption)
{
    window->show();
    window->activateWindow();
    // Keys and focus work as for a user only while the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const auto tabStops = [&] {
        // Collects the texts of the visible radio buttons that Tab can stop at. A group that keeps
        // the rule adds exactly one text, that of its chosen option.
        QStringList stops;
        for (QRadioButton* button : window->currentPane()->findChildren<QRadioButton*>())
            if (button->isVisibleTo(window.get()) && (button->focusPolicy() & Qt::TabFocus))
                stops.append(button->text());
        return stops;
    };
    const auto radio = [&](const QString& text) -> QRadioButton* {
        for (QRadioButton* button : window->currentPane()->findChildren<QRadioButton*>())
            if (button->text() == text)
                return button;
        return nullptr;
    };
    SettingsTabs::shared().select(u"detection"_s);
    // SetUp stored Ollama mode, so that option is the group's stop.
    EXPECT_EQ(tabStops(), QStringList{u"Ollama"_s});
    QRadioButton* ollama = radio(u"Ollama"_s);
    ASSERT_NE(ollama, nullptr);
    ollama->setFocus(Qt::TabFocusReason);
    QTest::keyClick(ollama, Qt::Key_Down);
    EXPECT_EQ(preference->mode(), LLMPreferenceMode::pemmican);
    EXPECT_EQ(QApplication::focusWidget(), radio(u"Pemmican (cloud · gpt-5.4-nano)"_s));
    // The options stand in the order Auto, Ollama, Pemmican, so two steps up from Pemmican pass
    // Ollama and end on Auto. The focused widget is looked up for each key because focus moves
    // along with the choice.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(preference->mode(), LLMPreferenceMode::automatic);
    EXPECT_EQ(QSettings().value(LLMPreference::modeKey).toString(), u"auto"_s);
    EXPECT_EQ(tabStops(), QStringList{u"Auto (prefer Ollama if running)"_s});
    for (const QString& checked : tabStops())
        EXPECT_TRUE(radio(checked)->isChecked());

    // These two panes have one group each, so exactly one stop is expected, and it must be the
    // checked button.
    for (const QString& tab : {u"triage"_s, u"appearance"_s}) {
        SCOPED_TRACE(tab.toStdString());
        SettingsTabs::shared().select(tab);
        const QStringList stops = tabStops();
        ASSERT_EQ(stops.size(), 1) << stops.join(u", "_s).toStdString();
        EXPECT_TRUE(radio(stops.first())->isChecked());
    }
}

TEST_F(SettingsWindowTest, EscAndTheCloseKeysCloseIt)
{
    for (const QKeyCombination keys : {QKeyCombination(Qt::Key_Escape), Qt::ControlModifier | Qt::Key_W,
                                       Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_W}) {
        SCOPED_TRACE(QKeySequence(keys).toString().toStdString());
        // The round before closed the window, so each round shows it again.
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // The key goes to the focused control, as a real key press would, so a control that kept
        // the key to itself would make the test fail. The window gets it only when nothing has
        // focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), keys.key(),
                        keys.keyboardModifiers());
        EXPECT_TRUE(test::waitUntil([&] { return !window->isVisible(); }));
    }
}

TEST_F(SettingsWindowTest, TheAppearancePaneFollowsAThemeChosenElsewhere)
{
    SettingsTabs::shared().select(u"appearance"_s);
    window->show();
    const auto checked = [&](const QString& theme) {
        for (QRadioButton* button : window->findChildren<QRadioButton*>())
            if (button->text() == theme)
                return button->isChecked();
        return false;
    };
    // Makes sure that the change to Dark below is a real one.
    ASSERT_TRUE(checked(u"Auto (Default)"_s));
    // As the Appearance menu stores it, with the window open.
    storeAppTheme(AppTheme::dark);
    // The theme was stored but not applied, so the pane has to read it again when told to.
    window->showStoredTheme();
    EXPECT_TRUE(checked(u"Dark"_s));
}

TEST_F(SettingsWindowTest, ChoosingDarkRecoloursEveryOpenWindow)
{
    // Two plain windows with no tie to the settings window stand for the rest of the application.
    QWidget first;
    QWidget second;
    first.show();
    second.show();
    SettingsTabs::shared().select(u"appearance"_s);
    window->show();
    // Light is chosen first because under Auto the palette might already be dark, and the change
    // to Dark would then prove nothing.
    choose(u"Light"_s);
    ASSERT_TRUE(test::waitUntil([&] { return appearanceOf(first.palette()) == Appearance::light; }));

    choose(u"Dark"_s);
    EXPECT_EQ(QSettings().value(u"appTheme"_s).toString(), u"dark"_s);
    // The setting is stored by the time the click returns, but the palettes may follow later, so
    // only they are waited for.
    EXPECT_TRUE(test::waitUntil([&] {
        return appearanceOf(first.palette()) == Appearance::dark && appearanceOf(second.palette()) == Appearance::dark
            && appearanceOf(window->palette()) == Appearance::dark;
    }));
}

TEST_F(SettingsWindowTest, EveryTabLooksRightInLightAndDark)
{
    const QString folder = qEnvironmentVariable("VELK_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "VELK_SCREENSHOT_DIR is not set";
    QDir().mkpath(folder);
    // The Yarrow tab as after a command-line login and a fetch of two apps.
    QDir(home.path()).mkpath(u".yarrow"_s);
    QFile login(home.filePath(u".yarrow/auth.json"_s));
    ASSERT_TRUE(login.open(QIODevice::WriteOnly));
    login.write(R"({"token":"tok","api_base":"https://yarrow.example/api"})");
    login.close();
    yarrow.setCachedApps({{QUuid::createUuid(), u"velk"_s, u"Velk"_s}, {QUuid::createUuid(), u"pad"_s, u"Launch pad"_s}});
    yarrow.repairSelection();
    window->show();
    // Waits until the fake server has been found and no probe is running, so the pictures show a
    // settled pane.
    ASSERT_TRUE(test::waitUntil([&] { return window->detection().reachable() && !window->detection().probing(); }));
    for (const QString& theme : {u"Light"_s, u"Dark"_s}) {
        SettingsTabs::shared().select(u"appearance"_s);
        choose(theme);
        const Appearance wanted = theme == u"Dark" ? Appearance::dark : Appearance::light;
        ASSERT_TRUE(test::waitUntil([&] { return appearanceOf(window->palette()) == wanted; }));
        for (const SettingsTabs::Tab& tab : SettingsTabs::all()) {
            SettingsTabs::shared().select(tab.identifier);
            // Checked again for each tab, so that no picture catches a probe under way.
            ASSERT_TRUE(test::waitUntil([&] { return window->detection().reachable() && !window->detection().probing(); }));
            // The detection tab in the light theme is saved as detection-light.png.
            window->grab().save(folder + u'/' + tab.identifier + u'-' + theme.toLower() + u".png"_s);
            // A pane that scrolls gets a second picture of its lower end, such as
            // detection-end-light.png, and goes back to the top so that the next theme's first
            // picture starts there.
            if (auto* area = qobject_cast<QScrollArea*>(window->currentPane())) {
                area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
                window->grab().save(folder + u'/' + tab.identifier + u"-end-"_s + theme.toLower() + u".png"_s);
                area->verticalScrollBar()->setValue(0);
            }
        }
    }
}

} // namespace
} // namespace velk
