// The horizontal tab strip and the symbol picker in a real window on a real display, with real
// shells on their pseudo-terminals in a temporary home: selecting, hover, closing, choosing an
// icon, and screenshots of the capsules in their states.
#include "../WindowView/ScriptedLLMBackend.h"
#include "../Windows/WindowFixture.h"

#include <Velk/App/AppCommands.h>
#include <Velk/App/VelkWindow.h>
#include <Velk/Sessions/FrontSession.h>
#include <Velk/Shell/StockWidgetPalette.h>
#include <Velk/Tabs/SFSymbolPicker.h>
#include <Velk/Tabs/TabButton.h>
#include <Velk/Tabs/SymbolGrid.h>
#include <Velk/Tabs/TabMotion.h>
#include <Velk/Tabs/TabStrip.h>
#include <Velk/WindowView/ContentView.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QTest>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

// The pictures land beside the test executable and a later run overwrites them: "dark" gives
// tabstrip-dark.png. The prefix keeps that one apart from the top bar tests' picture, which is
// also called "dark".
QString screenshotPath(const QString& name)
{
    return QCoreApplication::applicationDirPath() + u"/tabstrip-"_s + name + u".png"_s;
}

// A test calls openWindow() first, since readyTerminal() and button() go through m_window without
// checking it. Sessions come from readyTerminal(), and their capsules are then looked up by
// session ID with button().
class TabStripUnderXvfb : public ::testing::Test, public test::WindowFixture {
protected:
    TabStripUnderXvfb()
    {
        store.setMonitoringPolicyStore(&policyStore);
        factory->backend = backend;
        preference.useOllama(u"llama3"_s);
        localLLM.configure();
        // The palette belongs to the whole process and the screenshot test leaves it light, so
        // every test starts by setting it to dark.
        QApplication::setPalette(stockWidgetPalette(Appearance::dark));
        // Written before any window exists, because these tests need the horizontal strip.
        QSettings().setValue(WindowSessionModel::verticalTabsKey, false);
    }
    ~TabStripUnderXvfb() override
    {
        // The window was built on the store and the commands, so it goes here, before the members
        // and the base fixture are destroyed. If no window was opened the pointer is null and the
        // delete does nothing.
        delete m_window.data();
        FrontSession::setActiveSession(nullptr);
        // Undoes the change by repositoryWithPullRequest(), whose folder lies in the temporary
        // home.
        qputenv("PATH", m_savedPath);
    }

    // Meant to be called once per test: m_window holds the latest window, and the destructor
    // deletes just that one.
    VelkWindow& openWindow()
    {
        m_window = new VelkWindow(WindowID::make(), store, commands, {});
        m_window->resize(1100, 720);
        m_window->move(0, 0);
        m_window->show();
        // EXPECT, not ASSERT, because the ASSERT macros can only be used in functions that return
        // void. A window that is not exposed is recorded as a failure and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window));
        return *m_window;
    }
    // Opens a tab and returns once its shell has answered, so that later input does not race with
    // the shell's start. An empty cwd is passed on as no folder at all.
    TerminalSession& readyTerminal(const QString& title, const QString& cwd = {})
    {
        TerminalSession& session =
            m_window->model().newTerminal(title, cwd.isEmpty() ? std::nullopt : std::optional(cwd));
        // Sets a plain prompt whatever the shell's own startup files chose; the \r stands for the
        // Enter key.
        type(session, u"PS1='$ '\r"_s);
        EXPECT_TRUE(waitForShell(session));
        return session;
    }
    // Returns null while the strip has no capsule for the session, so tests wait for a result
    // before they dereference it.
    TabButton* button(const QUuid& id) const
    {
        for (TabButton* button : m_window->contentView().tabStrip().terminalButtons())
            if (button->sessionID() == id)
                return button;
        return nullptr;
    }
    // Sends the enter or leave event straight to the widget. The display's pointer does not move,
    // so the hover lasts until the opposite call or a real pointer event.
    static void hover(QWidget& widget, bool inside)
    {
        if (inside) {
            const QPointF centre = QRectF(widget.rect()).center();
            QEnterEvent enter(centre, centre, widget.mapToGlobal(centre));
            QApplication::sendEvent(&widget, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(&widget, &leave);
        }
    }
    // A repository on a branch whose pull request a fake gh on PATH reports.
    QString repositoryWithPullRequest()
    {
        const QString repo = home.filePath(u"work/shop"_s);
        QDir().mkpath(repo);
        // Each command runs in the new folder through -C. Adding the remote only records its
        // address and contacts nothing.
        for (const QStringList& arguments : {QStringList{u"init"_s, u"-q"_s}, {u"checkout"_s, u"-q"_s, u"-b"_s, u"pr"_s},
                                             {u"remote"_s, u"add"_s, u"origin"_s, u"git@github.com:me/shop.git"_s}})
            EXPECT_EQ(QProcess::execute(u"git"_s, QStringList{u"-C"_s, repo} + arguments), 0);
        const QString tools = home.filePath(u"tools"_s);
        QDir().mkpath(tools);
        QFile gh(tools + u"/gh"_s);
        EXPECT_TRUE(gh.open(QIODevice::WriteOnly));
        // The script ignores its arguments, so whatever gh is asked, it prints the same open pull
        // request.
        gh.write("#!/bin/sh\necho '{\"number\":128,\"url\":\"https://github.com/me/shop/pull/128\","
                 "\"title\":\"Checkout\",\"state\":\"OPEN\"}'\n");
        gh.close();
        // Without the execute bit the shell's and the system's search of PATH would not run the
        // file.
        gh.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The folder goes in front so the fake wins over an installed gh, with the saved PATH
        // behind it so that git and the shells are still found. Processes started from now on
        // inherit it.
        qputenv("PATH", tools.toLocal8Bit() + ':' + m_savedPath);
        return repo;
    }

    std::shared_ptr<test::ScriptedLLMBackend> backend = std::make_shared<test::ScriptedLLMBackend>();
    AppCommands commands{WindowStore::shared(), {}};
    QPointer<VelkWindow> m_window;
    // Read when the fixture is built, before a test can change PATH.
    QByteArray m_savedPath = qgetenv("PATH");
};

TEST_F(TabStripUnderXvfb, ClickSelectsAndTheCloseButtonShowsOnlyWhenHoveredOrSelected)
{
    VelkWindow& window = openWindow();
    TerminalSession& first = readyTerminal(u"first"_s);
    TerminalSession& second = readyTerminal(u"second"_s);
    // Copied now, because the checks after the close must not go through the reference to the
    // closed session.
    const QUuid firstID = first.id();
    ASSERT_TRUE(window.contentView().tabStrip().isVisible());
    ASSERT_TRUE(test::waitUntil([&] { return button(first.id()) && button(second.id()); }));
    TabButton& idle = *button(first.id());
    TabButton& shown = *button(second.id());
    // Opening a terminal selects it, so the second one is selected and the first is idle.
    EXPECT_TRUE(shown.isSelected());
    EXPECT_TRUE(shown.closeButton().isVisible());
    EXPECT_FALSE(idle.closeButton().isVisible());

    hover(idle, true);
    EXPECT_TRUE(idle.closeButton().isVisible());
    hover(idle, false);
    EXPECT_FALSE(idle.closeButton().isVisible());

    // The hover was ended above, so the close button seen after this click comes from the
    // selection.
    QTest::mouseClick(&idle, Qt::LeftButton, {}, QRect(idle.rect()).center());
    EXPECT_TRUE(window.model().isSelected(first.id()));
    EXPECT_TRUE(idle.closeButton().isVisible());
    EXPECT_FALSE(shown.closeButton().isVisible());

    // The capsule goes with its tab once the click that closed it is over.
    const qsizetype before = window.contentView().tabStrip().terminalButtons().size();
    QTest::mouseClick(&idle.closeButton(), Qt::LeftButton, {}, QRect(idle.closeButton().rect()).center());
    // Nothing is waited for here: by the time the click returns, the model, the selection and the
    // strip must all have changed. The idle reference is not used again, since its capsule may be
    // gone.
    EXPECT_FALSE(window.model().holds(firstID));
    EXPECT_TRUE(window.model().isSelected(second.id()));
    EXPECT_EQ(button(firstID), nullptr);
    EXPECT_EQ(window.contentView().tabStrip().terminalButtons().size(), before - 1);
}

TEST_F(TabStripUnderXvfb, TabsScaleInFadeOutAndSlideToNewPlacesOnlyOnScreen)
{
    VelkWindow& window = openWindow();
    TerminalSession& first = readyTerminal(u"first"_s);
    TerminalSession& second = readyTerminal(u"second"_s);
    ASSERT_TRUE(test::waitUntil([&] { return button(first.id()) && button(second.id()); }));
    // A tab's motion is the graphics effect on its button. The cast gives null for a button
    // without one, and the QPointers below turn null when the effect is deleted, which is how the
    // test sees a motion end.
    const auto motion = [](QWidget* button) { return qobject_cast<TabMotion*>(button->graphicsEffect()); };

    // The new tab grows from 0.7 while it fades in, and comes to rest: at rest a tab is drawn as
    // it is, without a motion.
    TerminalSession& third = window.model().newTerminal(u"third"_s);
    // Checked without waiting, since waiting would let the entry motion run on or finish before it
    // is looked at.
    ASSERT_NE(button(third.id()), nullptr);
    const QPointer<TabMotion> entering = motion(button(third.id()));
    ASSERT_FALSE(entering.isNull());
    EXPECT_LT(entering->scale(), 1);
    EXPECT_LT(entering->opacity(), 1);
    EXPECT_TRUE(test::waitUntil([&] { return entering.isNull(); }));
    EXPECT_EQ(button(third.id())->graphicsEffect(), nullptr);

    // Moved to the front, the third tab slides from where it stood.
    QList<TabEntry> tabs = window.model().tabs();
    // Takes the entry at index 2 to the front and shifts the two before it by one: a, b, c becomes
    // c, a, b.
    tabs.move(2, 0);
    window.model().setTabs(tabs);
    const QPointer<TabMotion> sliding = motion(button(third.id()));
    ASSERT_FALSE(sliding.isNull());
    EXPECT_GT(sliding->offset(), 0) << "drawn first where it stood, to the right";
    EXPECT_TRUE(test::waitUntil([&] { return sliding.isNull(); }));

    // A closed tab fades where it stood, then goes.
    const QPointer<QWidget> leaving = button(first.id());
    window.model().closeTerminalTab(first.id());
    // The button outlives its tab: the model has already closed it, while the widget stays until
    // its fade is over.
    ASSERT_FALSE(leaving.isNull());
    EXPECT_TRUE(motion(leaving)->isMoving());
    EXPECT_TRUE(test::waitUntil([&] { return leaving.isNull(); }));

    // Off screen every motion ends at once.
    window.hide();
    TerminalSession& fourth = window.model().newTerminal(u"fourth"_s);
    ASSERT_NE(button(fourth.id()), nullptr);
    const TabMotion* hidden = motion(button(fourth.id()));
    // Either outcome will do: no effect was installed, or the one installed has already stopped.
    EXPECT_TRUE(hidden == nullptr || !hidden->isMoving());
}

TEST_F(TabStripUnderXvfb, ALongTitleIsCutToOneLineOf160Pixels)
{
    VelkWindow& window = openWindow();
    TerminalSession& session = readyTerminal(u"short"_s);
    session.setCustomTitle(u""_s);
    ASSERT_TRUE(test::waitUntil([&] { return button(session.id()) != nullptr; }));
    // An empty custom title counts as none, so the capsule falls back to the title the terminal
    // was opened with.
    EXPECT_EQ(button(session.id())->titleText(), u"short"_s);
    const int narrow = button(session.id())->sizeHint().width();
    session.setCustomTitle(QString(80, u'w'));
    const int wide = button(session.id())->sizeHint().width();
    EXPECT_GT(wide, narrow);
    // Both 80 and 200 letters are longer than the cut allows, so equal widths show that the title
    // no longer widens the capsule.
    session.setCustomTitle(QString(200, u'w'));
    EXPECT_EQ(button(session.id())->sizeHint().width(), wide);
    // Subtracting the narrow capsule cancels the padding and icon that both have in common. What
    // remains is the cut title's width less that of "short", which must be below 160.
    EXPECT_LT(wide - narrow, 160);
    (void)window;
}

TEST_F(TabStripUnderXvfb, PickingAnIconSetsItOnTheTabAndSavesItForTheFolder)
{
    openWindow();
    const QString folder = home.filePath(u"proj"_s);
    QDir().mkpath(folder);
    TerminalSession& session = readyTerminal(u"proj"_s, folder);
    // The picker reports a choice through this callback, with a name for a symbol and nullopt for
    // the "no icon" cell. Storing it in the session is left to the caller.
    SFSymbolPicker picker(session.iconSymbolName(), [&](const std::optional<QString>& name) {
        session.setIconSymbolName(name);
    });
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    EXPECT_FALSE(picker.note().isVisible());
    EXPECT_TRUE(picker.grab().save(screenshotPath(u"picker"_s)));

    picker.searchField().setText(u"  GEAR"_s);
    // The search ignores case and the spaces in front. Cell 0 is always "no icon", so four cells
    // mean three matching symbols, and gearshape in cell 2 is the second of them.
    ASSERT_EQ(picker.grid().cellCount(), 4);
    ASSERT_EQ(picker.grid().symbolAt(2), u"gearshape"_s);
    QTest::mouseClick(&picker.grid(), Qt::LeftButton, {}, picker.grid().cellRect(2).center());
    EXPECT_EQ(session.iconSymbolName(), u"gearshape"_s);
    // Writes the pending change out first, because the next lines read the customization back from
    // the files.
    persistence.flushNow();
    ASSERT_TRUE(reopenFiles().customization(folder).has_value());
    EXPECT_EQ(reopenFiles().customization(folder)->iconSymbolName, u"gearshape"_s);

    // The "no icon" cell stays in place under a search, so the icon can be taken away without
    // clearing the field.
    QTest::mouseClick(&picker.grid(), Qt::LeftButton, {}, picker.grid().cellRect(0).center());
    EXPECT_EQ(session.iconSymbolName(), std::nullopt);

    picker.searchField().setText(u"nothing-like-this"_s);
    // With no match the "no icon" cell is the one that is left.
    EXPECT_EQ(picker.grid().cellCount(), 1);
    EXPECT_FALSE(picker.note().isVisible());
}

TEST_F(TabStripUnderXvfb, APickerOverALongListShowsSixHundredAndTheNote)
{
    QStringList names;
    for (int index = 0; index < 700; ++index)
        names.append(u"s"_s + QString::number(index));
    // The callback is left empty because this test picks nothing; the 700 names s0 to s699 replace
    // the picker's own list.
    SFSymbolPicker picker(std::nullopt, {}, nullptr, names);
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    // 600 symbols and the "no icon" cell.
    EXPECT_EQ(picker.grid().cellCount(), 601);
    EXPECT_TRUE(picker.note().isVisible());
    EXPECT_EQ(picker.note().text(), u"Showing first 600 of 700 — refine the search to narrow down."_s);
    picker.searchField().setText(u"s6"_s);
    // "s6" matches s6 itself, the ten names s60 to s69 and the hundred names s600 to s699, 111 in
    // all, plus the "no icon" cell. That is below the limit of 600, so the note goes.
    EXPECT_EQ(picker.grid().cellCount(), 1 + 111);
    EXPECT_FALSE(picker.note().isVisible());
}

TEST_F(TabStripUnderXvfb, CapsulesInTheirStatesLookRightInLightAndDark)
{
    VelkWindow& window = openWindow();
    // Comes before the terminals, so that the fake gh is on PATH when the shop tab is opened in
    // the repository.
    const QString repo = repositoryWithPullRequest();
    TerminalSession& waiting = readyTerminal(u"claude — review"_s);
    TerminalSession& withPullRequest = readyTerminal(u"shop"_s, repo);
    TerminalSession& agent = readyTerminal(u"agent"_s);
    TerminalSession& hovered = readyTerminal(u"hovered"_s);
    TerminalSession& selected = readyTerminal(u"a rather long title that will not fit in the capsule"_s);
    // No session counts as the one in front while the notification is raised.
    FrontSession::setActiveSession(nullptr);
    waiting.raiseNotifyOnly(u"agent has a question"_s);
    agent.setIconSymbolName(u"bolt"_s);
    hovered.setTintColorID(sync::TabTint::aqua);
    selected.setIconSymbolName(u"terminal"_s);
    selected.setTintColorID(sync::TabTint::lilac);
    ASSERT_TRUE(test::waitUntil([&] { return withPullRequest.pullRequest().has_value(); }));
    // Set last: the store clears an agent its process scans do not find after a few seconds.
    agent.setRunningAgent(detect::AgentKind::claudeCode, QDateTime::currentDateTime());
    ASSERT_TRUE(test::waitUntil([&] {
        return button(agent.id()) && button(agent.id())->badges().size() == 1 && button(withPullRequest.id())
               && button(withPullRequest.id())->badges().size() == 1;
    }));
    EXPECT_TRUE(button(selected.id())->isSelected());
    hover(*button(hovered.id()), true);
    EXPECT_TRUE(button(hovered.id())->closeButton().isVisible());
    // Pictures taken during a motion would show capsules half faded or out of place.
    ASSERT_TRUE(test::waitUntil([&] { return window.contentView().tabStrip().isSettled(); }));
    for (Appearance appearance : {Appearance::dark, Appearance::light}) {
        QApplication::setPalette(stockWidgetPalette(appearance));
        // Lets the widgets handle the palette change and lay themselves out before the picture is
        // taken.
        QCoreApplication::processEvents();
        const QString name = appearance == Appearance::dark ? u"dark"_s : u"light"_s;
        // The look is for a person to judge; the test itself fails only if a picture cannot be
        // saved. The top 140 pixels hold the strip.
        EXPECT_TRUE(window.grab(QRect(0, 0, window.width(), 140)).save(screenshotPath(name))) << name.toStdString();
    }
}

} // namespace
} // namespace velk
