// The top bar of real windows on a real display, with real shells on their pseudo-terminals in a
// temporary home: a tab dragged with the pointer from one window into another, the triage pill's
// count, the customization popup renaming and resetting a tab, and screenshots.
#include "../WindowView/ScriptedLLMBackend.h"
#include "../Windows/WindowFixture.h"

#include <Velk/App/AppCommands.h>
#include <Velk/App/VelkWindow.h>
#include <Velk/Sessions/FrontSession.h>
#include <Velk/Shell/StockWidgetPalette.h>
#include <Velk/Sidebar/SidebarSection.h>
#include <Velk/Sidebar/SidebarView.h>
#include <Velk/Shell/ApplicationAccessible.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Tabs/EdgeFade.h>
#include <Velk/Tabs/SFSymbolPicker.h>
#include <Velk/Tabs/SFSymbolPickerModel.h>
#include <Velk/Tabs/SymbolGrid.h>
#include <Velk/Tabs/TabButton.h>
#include <Velk/Tabs/TabCustomizePopover.h>
#include <Velk/Tabs/TabStrip.h>
#include <Velk/TopBar/NewTerminalCompoundButton.h>
#include <Velk/TopBar/TopBarView.h>
#include <Velk/TopBar/TriagePillButton.h>
#include <Velk/WindowView/ContentView.h>

#include <support/ShowsColour.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <cmath>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

// Gives a path beside the test executable, such as topbar-overflow-end.png for "overflow-end". A
// later run replaces the picture.
QString screenshotPath(const QString& name)
{
    return QCoreApplication::applicationDirPath() + u"/topbar-"_s + name + u".png"_s;
}

// WCAG's contrast ratio of two opaque colours.
double contrast(const QColor& one, const QColor& other)
{
    // Relative luminance: each sRGB channel is made linear, then weighted by how bright the eye
    // finds it. The weights add up to 1, so white gives 1 and black gives 0.
    const auto luminance = [](const QColor& colour) {
        const auto channel = [](double value) {
            return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
    };
    const double a = luminance(one);
    const double b = luminance(other);
    // The lighter colour goes on top, so the order of the arguments does not matter and the result
    // is at least 1. White and black give 1.05 / 0.05 = 21, two equal colours give 1.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The accessible child of the application whose object is `object`, or null.
QAccessibleInterface* applicationChild(QObject* object)
{
    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
    // A child may be null, so it is checked before its object is compared.
    for (int index = 0; index < application->childCount(); ++index)
        if (QAccessibleInterface* child = application->child(index); child && child->object() == object)
            return child;
    return nullptr;
}

// Unlike the strip's fixture this one can hold several windows, so its helpers take the window
// they work on. Tests that use the real pointer first wait until the widgets are visible, then
// turn their places into screen coordinates for xdotool.
class TopBarUnderXvfb : public ::testing::Test, public test::WindowFixture {
protected:
    TopBarUnderXvfb()
    {
        // Before anything asks for the application's accessible interface, as at the launch.
        ApplicationAccessible::install();
        store.setMonitoringPolicyStore(&policyStore);
        factory->backend = backend;
        preference.useOllama(u"llama3"_s);
        localLLM.configure();
        // The palette is shared by the whole process and the last screenshot test leaves it light.
        QApplication::setPalette(stockWidgetPalette(Appearance::dark));
        // Each window should start with the horizontal strip; a test that wants the sidebar
        // switches its own model.
        QSettings().setValue(WindowSessionModel::verticalTabsKey, false);
    }
    ~TopBarUnderXvfb() override
    {
        // The windows use the store and the commands, so they go before the members and the base
        // fixture. An entry whose window is already gone is null, and deleting null does nothing.
        for (const QPointer<VelkWindow>& window : m_windows)
            delete window.data();
        FrontSession::setActiveSession(nullptr);
    }

    // The position matters, because tests aim the real pointer at screen coordinates and place
    // windows so that they do not cover each other.
    VelkWindow& openWindow(QPoint at, QSize size = {800, 600})
    {
        auto* window = new VelkWindow(WindowID::make(), store, commands, {});
        window->resize(size);
        window->move(at);
        window->show();
        m_windows.append(window);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return *window;
    }
    // Returns once the shell has answered, so that later typing does not race with its start. The
    // plain prompt replaces whatever the shell's startup files set, and an empty cwd means no
    // folder is asked for.
    TerminalSession& readyTerminal(VelkWindow& window, const QString& title, const QString& cwd = {})
    {
        TerminalSession& session =
            window.model().newTerminal(title, cwd.isEmpty() ? std::nullopt : std::optional(cwd));
        type(session, u"PS1='$ '\r"_s);
        EXPECT_TRUE(waitForShell(session));
        return session;
    }
    static TopBarView& bar(VelkWindow& window) { return window.contentView().topBar(); }
    // Looks the capsule up anew on each call and gives null while there is none, so tests poll it
    // before they dereference it.
    static TabButton* button(VelkWindow& window, const QUuid& id)
    {
        return qobject_cast<TabButton*>(bar(window).tabStrip().button(id));
    }
    // What the X server shows where the widget lies has its drawing (a tab's title), not one colour.
    static bool showsOnScreen(QWidget& widget)
    {
        const QPoint at = widget.mapToGlobal(QPoint());
        // Reads the screen itself. Grabbing the widget would paint it afresh and succeed even
        // where it is covered, clipped or never drawn.
        const QImage shown =
            QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), widget.width(), widget.height()).toImage();
        QSet<QRgb> colours;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                colours.insert(shown.pixel(x, y));
        // An empty patch has a single colour, while the smoothed edges of letters bring in many
        // shades; more than eight count as a drawing.
        return colours.size() > 8;
    }
    // The centre of a widget in screen coordinates, laid out and shown.
    static QPoint centreOnScreen(QWidget& widget) { return widget.mapToGlobal(widget.rect().center()); }
    // Real pointer input through the X server, as a user's mouse makes it.
    static bool pointer(const QStringList& arguments)
    {
        QProcess xdotool;
        xdotool.start(u"xdotool"_s, arguments);
        // Waits with the event loop running, because this same process has to handle the pointer
        // events while xdotool sends them. A blocking wait would leave a drag or a menu without
        // answers until xdotool had ended.
        if (!test::waitUntil([&] { return xdotool.state() == QProcess::NotRunning; }, std::chrono::seconds(20)))
            return false;
        return xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
    }
    // One step of an xdotool command line. Steps can be joined with + into a single call, and
    // --sync holds back the next step until the pointer has really moved.
    static QStringList moveTo(QPoint point)
    {
        return {u"mousemove"_s, u"--sync"_s, QString::number(point.x()), QString::number(point.y())};
    }
    // Chooses an item of a capsule's context menu with the keyboard, as a user could.
    static void chooseFromMenu(TabButton& capsule, const QString& title)
    {
        // Queued before the menu is asked for, because the event sent below may not return until
        // the menu closes. The choice is then made from inside the menu's own event loop.
        QTimer::singleShot(0, &capsule, [title] {
            test::waitUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; });
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // The wait above can also end by timing out, so the menu is looked up again and may be
            // null.
            if (!menu)
                return;
            for (QAction* action : menu->actions())
                if (action->text() == title)
                    menu->setActiveAction(action);
            // Return triggers the item made active in the loop.
            QTest::keyClick(menu, Qt::Key_Return);
        });
        const QPoint centre = capsule.rect().center();
        // The request goes straight to the capsule, so the real pointer stays where it is.
        QContextMenuEvent event(QContextMenuEvent::Mouse, centre, capsule.mapToGlobal(centre));
        QApplication::sendEvent(&capsule, &event);
    }
    // Waits until the active popup is a visible popover. It can return null when none appears in
    // time, so callers assert on the result.
    static TabCustomizePopover* openPopover()
    {
        TabCustomizePopover* popover = nullptr;
        test::waitUntil([&] {
            popover = qobject_cast<TabCustomizePopover*>(QApplication::activePopupWidget());
            return popover != nullptr && popover->isVisible();
        });
        return popover;
    }
    // Reads the file afresh on each call, so that a test can poll it until a save has arrived.
    // Text that does not parse gives an empty object, which looks like no customization at all.
    QJsonObject customizations()
    {
        return QJsonDocument::fromJson(read(dataFile(u"tab-customizations.json"_s)))
            .object()
            .value(u"byCwd"_s)
            .toObject();
    }

    std::shared_ptr<test::ScriptedLLMBackend> backend = std::make_shared<test::ScriptedLLMBackend>();
    AppCommands commands{WindowStore::shared(), {}};
    // In the order of opening; the entries turn null by themselves when a window is deleted.
    QList<QPointer<VelkWindow>> m_windows;
};

TEST_F(TopBarUnderXvfb, ATabDraggedIntoAnotherWindowMovesThereWithItsShell)
{
    VelkWindow& first = openWindow({0, 0});
    // Side by side, so neither covers the other whichever is in front.
    VelkWindow& second = openWindow({810, 0});
    TerminalSession& stays = readyTerminal(first, u"stays"_s);
    TerminalSession& mover = readyTerminal(first, u"mover"_s);
    TerminalSession& resident = readyTerminal(second, u"resident"_s);
    // The process ID before the move, compared afterwards to show that the tab took its running
    // shell along and did not start a new one.
    const qint32 pid = childPid(mover);
    ASSERT_TRUE(first.model().isSelected(mover.id()));
    ASSERT_TRUE(test::waitUntil([&] {
        return button(first, mover.id()) && button(first, mover.id())->isVisible() && button(second, resident.id())
               && button(second, resident.id())->isVisible();
    }));
    // Read after the wait above, since a capsule that is not laid out yet has no useful place on
    // the screen.
    const QPoint from = centreOnScreen(*button(first, mover.id()));
    const QPoint to = centreOnScreen(*button(second, resident.id()));
    // The row before the drop, from which the expected place of the moved tab is worked out.
    const QList<TabEntry> secondBefore = second.model().tabs();

    // The whole gesture is one xdotool call, so the button stays down throughout. The 12 pixel
    // move is longer than Qt's default drag distance of 10, and the pointer stops 2 pixels above
    // the target first, so that the last step is still a movement over it before the release.
    ASSERT_TRUE(pointer(moveTo(from) + QStringList{u"mousedown"_s, u"1"_s} + moveTo(from + QPoint(12, 0))
                        + moveTo(from + QPoint(40, 30)) + moveTo(to + QPoint(0, -2)) + moveTo(to)
                        + QStringList{u"mouseup"_s, u"1"_s}));
    // The drop is handled by the event loop and may come after xdotool has ended.
    ASSERT_TRUE(test::waitUntil([&] { return second.model().holds(mover.id()); }));
    // In front of the tab it was dropped on, and shown there.
    const qsizetype residentAt = std::find(secondBefore.begin(), secondBefore.end(), TabEntry::terminal(resident.id()))
                                 - secondBefore.begin();
    // The moved tab takes the index of the tab it was dropped on and pushes that one back: with
    // the resident at 0 before, the mover is now at 0 and the resident at 1.
    EXPECT_EQ(second.model().tabs().at(residentAt), TabEntry::terminal(mover.id()));
    EXPECT_TRUE(second.model().isSelected(mover.id()));
    // The first window shows its last remaining tab and stays open.
    EXPECT_FALSE(first.model().holds(mover.id()));
    EXPECT_TRUE(first.model().isSelected(first.model().tabs().last().id));
    EXPECT_TRUE(first.model().holds(stays.id()));
    EXPECT_TRUE(first.isVisible());
    // The same shell, still answering.
    EXPECT_EQ(childPid(mover), pid);
    EXPECT_FALSE(processGone(pid));
    // The typed line holds $((6*7)), not 42, so "moved-42" can appear on the screen only if the
    // shell worked it out, not as an echo of the input.
    type(mover, u"echo moved-$((6*7))\r"_s);
    EXPECT_TRUE(screenShows(mover, u"moved-42"_s));
    // Every drag ends with no tab marked as dragged.
    EXPECT_EQ(bar(first).tabStrip().draggedSessionID(), std::nullopt);
    EXPECT_TRUE(test::waitUntil([&] { return button(first, mover.id()) == nullptr; }));
}

TEST_F(TopBarUnderXvfb, ATabDroppedOnAnotherWindowsSidebarOutsideItsRowsGoesLast)
{
    VelkWindow& first = openWindow({0, 0});
    // Side by side, so neither covers the other whichever is in front.
    VelkWindow& second = openWindow({810, 0});
    // Only the second window is switched. The drag has to start from a capsule in the first
    // window's strip and end on the sidebar, so both layouts are needed side by side.
    second.model().setVerticalTabs(true);
    TerminalSession& mover = readyTerminal(first, u"mover"_s);
    readyTerminal(second, u"resident"_s);
    readyTerminal(second, u"other"_s);
    SidebarView& sidebar = second.contentView().sidebar();
    ASSERT_TRUE(test::waitUntil([&] {
        return button(first, mover.id()) && button(first, mover.id())->isVisible() && sidebar.isVisible()
               && sidebar.active().rows().size() >= 2;
    }));
    SidebarSection& active = sidebar.active();
    // On the list, below the last section.
    const QPoint to = active.mapToGlobal(QPoint(active.width() / 2, active.height() + 40));
    // Taken after the wait, when the capsule is visible and has its place.
    const QPoint from = centreOnScreen(*button(first, mover.id()));
    ASSERT_TRUE(pointer(moveTo(from) + QStringList{u"mousedown"_s, u"1"_s} + moveTo(from + QPoint(12, 0))
                        + moveTo(from + QPoint(40, 30)) + moveTo(to + QPoint(0, -2)) + moveTo(to)
                        + QStringList{u"mouseup"_s, u"1"_s}));
    ASSERT_TRUE(test::waitUntil([&] { return second.model().holds(mover.id()); }));
    // With no row under the pointer there is no tab to go in front of, so the moved one joins the
    // end, behind both residents.
    EXPECT_EQ(second.model().tabs().last(), TabEntry::terminal(mover.id()));
    EXPECT_TRUE(second.model().isSelected(mover.id()));
    EXPECT_FALSE(first.model().holds(mover.id()));
}

TEST_F(TopBarUnderXvfb, ThePillCountsWaitingProgramsAndOpensTriage)
{
    VelkWindow& window = openWindow({0, 0});
    TerminalSession& session = readyTerminal(window, u"asks"_s);
    TriagePillButton& pill = bar(window).triagePill();
    EXPECT_EQ(pill.toolTip(), u"Assistant (Ctrl+Shift+R)"_s);
    EXPECT_EQ(pill.presenter().badgeText(), u""_s);
    // The width without a count, to show below that the badge takes room of its own.
    const int bare = pill.sizeHint().width();

    // No terminal counts as the one in front while the program below starts to wait.
    FrontSession::setActiveSession(nullptr);
    // The question is put together by printf when the line runs. The typed text contains "%s?
    // [Y/%s]", so its echo is not yet a question; "Proceed? [Y/n]" appears only once read is
    // waiting for an answer.
    type(session, u"read -p \"$(printf '%s? [Y/%s] ' Proceed n)\" a; echo \"got:$a\"\r"_s);
    // Allows 30 seconds, since the shell must run the line and its question must be noticed first.
    ASSERT_TRUE(test::waitUntil([&] { return session.needsAttention(); }, std::chrono::seconds(30)));
    EXPECT_TRUE(test::waitUntil([&] { return pill.presenter().badgeText() == u"1"_s; }));
    EXPECT_GT(pill.sizeHint().width(), bare);
    EXPECT_EQ(pill.presenter().symbolName(), u"tray"_s);

    QTest::mouseClick(&pill, Qt::LeftButton, {}, pill.rect().center());
    EXPECT_EQ(window.model().viewMode(), ViewMode::triage());
    EXPECT_EQ(pill.presenter().symbolName(), u"tray.fill"_s);

    session.deliverAnswer(u"y"_s);
    // The typed line holds "got:$a", so "got:y" proves that the waiting read received the answer.
    // After that nothing waits and the count disappears.
    EXPECT_TRUE(screenShows(session, u"got:y"_s));
    EXPECT_TRUE(test::waitUntil([&] { return pill.presenter().badgeText().isEmpty(); }));
}

TEST_F(TopBarUnderXvfb, ThePlusButtonOpensATerminalAndTheStripHidesWithoutTabs)
{
    VelkWindow& window = openWindow({0, 0});
    for (const TabEntry& tab : window.model().tabs())
        window.model().closeTerminalTab(tab.id);
    // Without tabs the strip hides, while the rest of the bar stays, as the next line checks with
    // the pill.
    EXPECT_TRUE(test::waitUntil([&] { return !bar(window).tabStrip().isVisible(); }));
    EXPECT_TRUE(bar(window).triagePill().isVisible());
    NewTerminalCompoundButton& add = bar(window).newTerminalButton();
    EXPECT_EQ(add.newTerminalButton().toolTip(), u"New Terminal (Ctrl+Shift+T)"_s);
    EXPECT_EQ(add.menuButton().toolTip(), u"New Claude / Codex…"_s);
    QTest::mouseClick(&add.newTerminalButton(), Qt::LeftButton);
    // The row was emptied above, so a count of 1 means the click opened exactly one terminal.
    ASSERT_EQ(window.model().tabs().size(), 1);
    EXPECT_TRUE(window.model().isSelected(window.model().tabs().first().id));
    EXPECT_TRUE(test::waitUntil([&] { return bar(window).tabStrip().isVisible(); }));
    // The bar ends at the right edge with the button.
    EXPECT_EQ(add.mapTo(&bar(window), QPoint(add.width(), 0)).x() + 16, bar(window).width());
}

TEST_F(TopBarUnderXvfb, ATabAddedToARowWithRoomShowsOnTheScreen)
{
    VelkWindow& window = openWindow({0, 0});
    TabStrip& strip = bar(window).tabStrip();
    // Lets the row come to rest first, so that the wait after the new tab covers that tab's own
    // entry.
    ASSERT_TRUE(test::waitUntil([&] { return strip.isSettled(); }));
    // Opened through the model without waiting for its shell: the capsule's drawing needs a title,
    // not a prompt.
    TerminalSession& added = window.model().newTerminal(u"Added"_s, std::nullopt);
    ASSERT_TRUE(test::waitUntil([&] { return button(window, added.id()) && strip.isSettled(); }));
    TabButton& capsule = *button(window, added.id());
    // A settled strip and an existing button do not prove that anything was painted, so the screen
    // is looked at.
    EXPECT_TRUE(test::waitUntil([&] { return showsOnScreen(capsule); }));
}

TEST_F(TopBarUnderXvfb, ThePopupRenamesATabUnderItsFolderAndResetForgetsIt)
{
    VelkWindow& window = openWindow({0, 0});
    const QString folder = home.filePath(u"proj"_s);
    QDir().mkpath(folder);
    const QString link = home.filePath(u"proj-link"_s);
    ASSERT_TRUE(QFile::link(folder, link));
    // The terminal is opened through the link, but its customization is filed under the folder the
    // link leads to. The canonical path resolves this link and any in the path of the temporary
    // home.
    const QString key = QFileInfo(folder).canonicalFilePath();
    TerminalSession& session = readyTerminal(window, u"shell title"_s, link);
    ASSERT_TRUE(test::waitUntil([&] { return button(window, session.id()) != nullptr; }));

    chooseFromMenu(*button(window, session.id()), u"Customize…"_s);
    TabCustomizePopover* popover = openPopover();
    ASSERT_NE(popover, nullptr);
    // The field holds just a custom name; while there is none, the terminal's own title shows as
    // the placeholder.
    EXPECT_EQ(popover->nameField().text(), u""_s);
    EXPECT_EQ(popover->nameField().placeholderText(), session.title());
    EXPECT_FALSE(popover->clearButton().isVisible());
    EXPECT_FALSE(popover->warning().isVisible());
    // The spaces around the name are there to be trimmed: "  Release build " is stored as "Release
    // build".
    QTest::keyClicks(&popover->nameField(), u"  Release build "_s);
    EXPECT_TRUE(popover->clearButton().isVisible());
    // Typing alone renames nothing.
    EXPECT_EQ(session.customTitle(), std::nullopt);
    // A click outside the popup closes it, which commits the name.
    const QPoint outside = window.mapToGlobal(QPoint(window.width() / 2, window.height() - 40));
    // A real click, because it has to reach the open popup as a press outside it, the way the X
    // server delivers it.
    ASSERT_TRUE(pointer(moveTo(outside) + QStringList{u"click"_s, u"1"_s}));
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activePopupWidget() == nullptr; }));
    EXPECT_EQ(session.customTitle(), u"Release build"_s);
    EXPECT_EQ(button(window, session.id())->titleText(), u"Release build"_s);
    // The session and the capsule change at once, while the file is written later and so has to be
    // polled.
    EXPECT_TRUE(test::waitUntil([&] {
        return customizations().value(key).toObject().value(u"customTitle"_s).toString() == u"Release build"_s;
    }));

    chooseFromMenu(*button(window, session.id()), u"Customize…"_s);
    popover = openPopover();
    ASSERT_NE(popover, nullptr);
    EXPECT_EQ(popover->nameField().text(), u"Release build"_s);
    // Swatch 6 is coral. Unlike the name, a colour takes effect at the click, with the popup still
    // open.
    QTest::mouseClick(popover->swatchButtons().at(6), Qt::LeftButton);
    EXPECT_EQ(session.tintColorID(), sync::TabTint::coral);
    // The highlight moves to the picked icon at once, and back to "No icon" with the reset.
    SymbolGrid& icons = popover->symbolPicker().grid();
    // Cell 0 stands for "no icon", which is the choice of a tab without a symbol.
    EXPECT_EQ(icons.currentCell(), 0);
    QTest::mouseClick(&icons, Qt::LeftButton, {}, icons.cellRect(3).center());
    EXPECT_EQ(session.iconSymbolName(), icons.symbolAt(3));
    EXPECT_EQ(icons.currentCell(), 3);
    // The reset clears the name, the colour and the icon and leaves the popup open.
    QTest::mouseClick(&popover->resetButton(), Qt::LeftButton);
    EXPECT_EQ(popover->nameField().text(), u""_s);
    EXPECT_EQ(session.tintColorID(), std::nullopt);
    EXPECT_EQ(icons.currentCell(), 0);
    // Closing commits the name field. The reset has emptied it, so the old name must not come back
    // here.
    popover->close();
    EXPECT_EQ(session.customTitle(), std::nullopt);
    // With nothing left to remember, the folder's whole entry goes, rather than staying behind
    // with empty values.
    EXPECT_TRUE(test::waitUntil([&] { return !customizations().contains(key); }));
}

TEST_F(TopBarUnderXvfb, ThePopoverIsWorkedByTheKeyboardAndReadByScreenReaders)
{
    VelkWindow& window = openWindow({0, 0});
    TerminalSession& session = readyTerminal(window, u"shell"_s);
    ASSERT_TRUE(test::waitUntil([&] { return button(window, session.id()) != nullptr; }));
    chooseFromMenu(*button(window, session.id()), u"Customize…"_s);
    TabCustomizePopover* popover = openPopover();
    ASSERT_NE(popover, nullptr);
    // The helper below sends keys to whichever widget has the focus, so the focus must have
    // arrived first.
    ASSERT_TRUE(test::waitUntil([&] { return popover->nameField().hasFocus(); }));
    // Sends Tab to the focused widget, or Shift+Tab when given that modifier. It needs a focused
    // widget, as it does not check for null.
    const auto tab = [](Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
    };

    // Screen readers find the popover among the application's windows, and its fields by name.
    QAccessibleInterface* shown = applicationChild(popover);
    ASSERT_NE(shown, nullptr) << "the popover is in the application's accessibility tree";
    EXPECT_EQ(shown->text(QAccessible::Name), u"Customize Tab"_s);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&popover->nameField())->text(QAccessible::Name), u"Name"_s);
    SFSymbolPicker& picker = popover->symbolPicker();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&picker.searchField())->text(QAccessible::Name),
              u"Search icons"_s);

    // The colours are one Tab stop, on the chosen one (no colour yet); the arrows move the choice
    // in screen order, the keyboard's ring with it.
    const QColor ring = Palette::accent().resolve(Appearance::dark);
    // The swatch at index 6, six steps to the right of "no colour" at index 0.
    QAbstractButton& coral = *popover->swatchButtons().at(6);
    // The ring's colour must be absent before the focus arrives, or finding it later would prove
    // nothing.
    EXPECT_FALSE(test::shows(coral.grab().toImage(), ring));
    tab();
    ASSERT_EQ(QApplication::focusWidget(), popover->swatchButtons().first());
    // Starting at index 0, six presses of Right end on index 6. Every step checks that the focus
    // landed on the next swatch and that it has a name to be read out.
    for (qsizetype index = 1; index <= 6; ++index) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QAbstractButton* swatch = popover->swatchButtons().at(index);
        ASSERT_EQ(QApplication::focusWidget(), swatch) << swatch->accessibleName().toStdString();
        EXPECT_FALSE(swatch->accessibleName().isEmpty());
    }
    EXPECT_TRUE(test::shows(coral.grab().toImage(), ring)) << "the focused colour shows the focus ring";
    // No key was pressed to confirm: among the colours the choice moves with the focus.
    EXPECT_EQ(session.tintColorID(), sync::TabTint::coral);
    QAccessibleInterface* coralReading = QAccessible::queryAccessibleInterface(&coral);
    ASSERT_NE(coralReading, nullptr);
    // The swatches present themselves as radio buttons, of which the chosen one is checked.
    EXPECT_EQ(coralReading->role(), QAccessible::RadioButton);
    EXPECT_TRUE(coralReading->state().checked) << "screen readers hear the chosen colour";

    // Then the search field, then the icons: arrows move the focused cell, Space picks it.
    tab();
    EXPECT_EQ(QApplication::focusWidget(), &picker.searchField());
    tab();
    SymbolGrid& icons = picker.grid();
    ASSERT_EQ(QApplication::focusWidget(), &icons);
    EXPECT_EQ(icons.focusedCell(), 0) << "the keyboard starts on the tab's choice, no icon";
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Left})
        QTest::keyClick(&icons, key);
    // From cell 0 the keys lead to 1, then 2, then one row down to columns + 2, then left to
    // columns + 1. The path uses both directions, so a wrong row length would show.
    const int cell = SymbolGrid::columns + 1;
    EXPECT_EQ(icons.focusedCell(), cell);
    // The cells are reached through the grid's accessible interface, which names the focused one
    // as its focus child, while the keyboard focus stays on the grid widget.
    QAccessibleInterface* focusedCell = QAccessible::queryAccessibleInterface(&icons)->focusChild();
    ASSERT_NE(focusedCell, nullptr);
    EXPECT_EQ(focusedCell->text(QAccessible::Name), SFSymbolPickerModel::spokenName(icons.symbolAt(cell)))
        << "screen readers hear the focused cell, in words";
    // One pixel more on each side, so that a ring drawn on the cell's edge is in the picture.
    const QImage grid = icons.grab(icons.cellRect(cell).adjusted(-1, -1, 1, 1)).toImage();
    EXPECT_TRUE(test::shows(grid, ring)) << "the focused cell shows the focus ring";
    QTest::keyClick(&icons, Qt::Key_Space);
    // focusedCell() is where the keyboard stands and currentCell() is what the tab uses. Space
    // makes the first into the second and hands the symbol to the session.
    EXPECT_EQ(session.iconSymbolName(), icons.symbolAt(cell));
    EXPECT_EQ(icons.currentCell(), cell);
    // A cell far down the grid is scrolled into view.
    for (int step = 0; step < 12; ++step)
        QTest::keyClick(&icons, Qt::Key_Down);
    // A scroll area puts its content inside its viewport, so the area itself is two parents up
    // from the grid.
    auto* scroll = qobject_cast<QScrollArea*>(icons.parentWidget()->parentWidget());
    ASSERT_NE(scroll, nullptr);
    // The cell's place is given in the grid's coordinates, which scroll along with it. Mapped to
    // the viewport it can be compared with what is visible, and contains() asks for the whole
    // cell.
    const QRect far(icons.mapTo(scroll->viewport(), icons.cellRect(icons.focusedCell()).topLeft()),
                    icons.cellRect(icons.focusedCell()).size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(far)) << "the focused cell is in view";
    popover->grab().save(screenshotPath(u"popover-keyboard"_s));

    // Last the reset, with its ring, the grid left scrolled as it was; Shift+Tab goes back.
    const int scrolled = scroll->verticalScrollBar()->value();
    tab();
    // Moving the focus out of the grid must not make the scroll area jump back to the top.
    EXPECT_EQ(scroll->verticalScrollBar()->value(), scrolled);
    ASSERT_EQ(QApplication::focusWidget(), &popover->resetButton());
    EXPECT_TRUE(test::shows(popover->resetButton().grab().toImage(), ring));
    tab(Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), &icons);

    // The dividers between the sections stand out from the popover in the dark look.
    const QImage picture = popover->grab().toImage();
    int dividers = 0;
    // The dividers are recognised by their shape, exactly 1 pixel high and at least 100 wide, at
    // any depth inside the popover.
    for (const QWidget* child : popover->findChildren<QWidget*>()) {
        if (child->height() != 1 || child->width() < 100)
            continue;
        ++dividers;
        const QPoint line = child->mapTo(popover, QPoint(child->width() / 2, 0));
        // The picture is measured in device pixels and the widgets in logical ones, hence the
        // factor: at a ratio of 2, point (50, 10) is pixel (100, 20).
        const QColor drawn = picture.pixelColor(line * picture.devicePixelRatio());
        // Four pixels above the line lies the plain background that the line has to stand out
        // from.
        const QColor card = picture.pixelColor((line - QPoint(0, 4)) * picture.devicePixelRatio());
        // 3 to 1 is the least contrast WCAG asks of graphics that are not text.
        EXPECT_GE(contrast(drawn, card), 3.0) << drawn.name().toStdString() << " on " << card.name().toStdString();
    }
    // Without this count the loop would also pass if it found no divider at all.
    EXPECT_EQ(dividers, 3);

    // Sent to the grid, which has the focus after Shift+Tab: Escape closes the popup from there
    // too, not just from the name field.
    QTest::keyClick(&icons, Qt::Key_Escape);
    EXPECT_TRUE(test::waitUntil([&] { return QApplication::activePopupWidget() == nullptr; }));
}

TEST_F(TopBarUnderXvfb, ACapsuleLosesItsHoverLookWhenItsMenuClosesWithThePointerElsewhere)
{
    VelkWindow& window = openWindow({0, 0});
    TerminalSession& session = readyTerminal(window, u"shell"_s);
    ASSERT_TRUE(test::waitUntil([&] { return button(window, session.id()) && button(window, session.id())->isVisible(); }));
    // A capsule still sliding would not be where the pointer is sent.
    ASSERT_TRUE(test::waitUntil([&] { return bar(window).tabStrip().isSettled(); }));
    TabButton& capsule = *button(window, session.id());
    // The real pointer is used so that the hover begins and ends as the X server reports it, which
    // events sent by hand would not show.
    ASSERT_TRUE(pointer(moveTo(centreOnScreen(capsule))));
    ASSERT_TRUE(test::waitUntil([&] { return capsule.isHovered(); }));
    // The menu runs its own event loop: the pointer leaves and the menu closes from inside it.
    const QPoint away = window.mapToGlobal(QPoint(window.width() / 2, window.height() - 40));
    bool closedAway = false;
    QTimer poll;
    // Polls every 10 milliseconds, because the code after the click may not run again until the
    // menu has closed.
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &capsule, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        // Stopped before the pointer moves: pointer() runs the event loop while it waits, and
        // another timeout there would enter this function a second time.
        poll.stop();
        if (!pointer(moveTo(away)))
            return;
        // Escape comes after the pointer has left, so that the menu closes while the pointer is no
        // longer over the capsule.
        QTest::keyClick(menu, Qt::Key_Escape);
        closedAway = true;
    });
    poll.start();
    // Button 3 is the right one; it is pressed where the pointer already rests, on the capsule.
    ASSERT_TRUE(pointer({u"click"_s, u"3"_s}));
    // closedAway stays false if the pointer could not be moved, so the test does not pass without
    // having tried the case.
    ASSERT_TRUE(test::waitUntil([&] { return closedAway && QApplication::activePopupWidget() == nullptr; }));
    EXPECT_TRUE(test::waitUntil([&] { return !capsule.isHovered(); }));
}

TEST_F(TopBarUnderXvfb, ThePopupsCornersShowTheWindowBehindWithoutACompositor)
{
    VelkWindow& window = openWindow({0, 0});
    TerminalSession& session = readyTerminal(window, u"shell"_s);
    ASSERT_TRUE(test::waitUntil([&] { return button(window, session.id()) && button(window, session.id())->isVisible(); }));
    ASSERT_TRUE(test::waitUntil([&] { return bar(window).tabStrip().isSettled(); }));
    TabButton& capsule = *button(window, session.id());
    // The popup's top-left corner pixel, on the screen as the X server shows it.
    const QPoint corner = capsule.mapToGlobal(QPoint(0, capsule.height() + 4));
    // One pixel from the screen itself, since a picture of the popup alone could not show what
    // lies behind its corner.
    auto screenPixel = [&] { return QGuiApplication::primaryScreen()->grabWindow(0, corner.x(), corner.y(), 1, 1).toImage().pixel(0, 0); };
    // Taken before the popup exists, so this is the colour of the window behind it.
    const QRgb before = screenPixel();
    auto* popover = new TabCustomizePopover(session, &capsule);
    popover->showNextTo(capsule, Qt::BottomEdge);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popover));
    // The corner was worked out by hand as 4 pixels below the capsule. If the popup stood anywhere
    // else, the pixel compared below would not be its corner.
    ASSERT_EQ(popover->pos(), corner);
    // Polled, because the screen may be a little behind the window's exposure.
    EXPECT_TRUE(test::waitUntil([&] { return screenPixel() == before; }))
        << std::hex << screenPixel() << " instead of " << before;
    popover->close();
}

TEST_F(TopBarUnderXvfb, OverflowingTabsKeepTheSelectedOneInViewAndFadeOnlyWhereMoreLies)
{
    VelkWindow& window = openWindow({0, 0}, {800, 600});
    TabStrip& strip = bar(window).tabStrip();
    // One after another, as a user opens them: each enters into a row that may already be faded.
    for (int index = 0; index < 10; ++index) {
        window.model().newTerminal(u"Terminal %1"_s.arg(index + 1), std::nullopt);
        // Waits in every round, so that each tab enters a row at rest and not the end of the
        // previous tab's motion.
        ASSERT_TRUE(test::waitUntil([&] { return strip.isSettled(); }));
    }
    // True when the whole capsule lies inside the visible part of the row; one that is cut off at
    // an edge, or has no button, does not count.
    const auto inView = [&](const TabEntry& tab) {
        QWidget* shown = strip.button(tab.id);
        return shown && strip.visibleRow().contains(shown->geometry());
    };
    // The newest tab is selected, at the end of the row.
    ASSERT_TRUE(test::waitUntil([&] { return strip.isSettled() && inView(window.model().tabs().last()); }));
    // Scrolled to the end, the row has more tabs before the visible part and none after it, so
    // just the leading edge fades.
    EXPECT_TRUE(strip.edgeFade().leadingFaded());
    EXPECT_FALSE(strip.edgeFade().trailingFaded());
    // Every tab wholly in view is drawn on the screen, under the fade as well.
    for (const TabEntry& tab : window.model().tabs()) {
        // Tabs scrolled out of view, wholly or in part, have no full drawing on the screen to look
        // for.
        if (!inView(tab))
            continue;
        EXPECT_TRUE(test::waitUntil([&] { return showsOnScreen(*strip.button(tab.id)); })) << tab.id.toString().toStdString();
    }
    EXPECT_TRUE(window.grab(QRect(0, 0, window.width(), 60)).save(screenshotPath(u"overflow-end"_s)));

    window.model().select(window.model().tabs().first());
    // Selecting the first tab scrolls the row back to its start, and with it the two fades change
    // places.
    ASSERT_TRUE(test::waitUntil([&] { return inView(window.model().tabs().first()); }));
    EXPECT_FALSE(strip.edgeFade().leadingFaded());
    EXPECT_TRUE(strip.edgeFade().trailingFaded());
    EXPECT_TRUE(window.grab(QRect(0, 0, window.width(), 60)).save(screenshotPath(u"overflow-start"_s)));
}

TEST_F(TopBarUnderXvfb, FiveTabsATintedOneAndThePopupLookRightInLightAndDark)
{
    VelkWindow& window = openWindow({0, 0}, {1100, 620});
    // Clears the row, so that the picture shows exactly the five tabs opened below.
    for (const TabEntry& tab : window.model().tabs())
        window.model().closeTerminalTab(tab.id);
    TerminalSession& waiting = readyTerminal(window, u"claude — review"_s);
    readyTerminal(window, u"npm run dev"_s);
    TerminalSession& tinted = readyTerminal(window, u"api"_s);
    readyTerminal(window, u"tests"_s);
    TerminalSession& shown = readyTerminal(window, u"editor"_s);
    // No session counts as the one in front while the notification is raised.
    FrontSession::setActiveSession(nullptr);
    waiting.raiseNotifyOnly(u"agent has a question"_s);
    tinted.setTintColorID(sync::TabTint::lilac);
    tinted.setIconSymbolName(u"bolt"_s);
    shown.setTintColorID(sync::TabTint::mint);
    // One tab asks for attention, so the pill must show 1 before the picture is taken.
    ASSERT_TRUE(test::waitUntil([&] { return bar(window).triagePill().presenter().badgeText() == u"1"_s; }));
    ASSERT_TRUE(test::waitUntil([&] { return button(window, shown.id()) && button(window, shown.id())->isVisible(); }));
    ASSERT_TRUE(test::waitUntil([&] { return bar(window).tabStrip().isSettled(); }));
    // The popup belongs to the tinted tab, while the last one opened, "editor", stays selected;
    // the picture shows both states at once.
    auto* popover = new TabCustomizePopover(tinted, button(window, tinted.id()));
    popover->showNextTo(*button(window, tinted.id()), Qt::BottomEdge);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popover));
    for (Appearance appearance : {Appearance::dark, Appearance::light}) {
        QApplication::setPalette(stockWidgetPalette(appearance));
        // Delivers the palette change to the window and the popup before they are drawn.
        QCoreApplication::processEvents();
        QImage shot = window.grab(QRect(0, 0, window.width(), 560)).toImage();
        QPainter painter(&shot);
        // The popup is a window of its own and missing from the main window's picture, so it is
        // painted in. The picture starts at the window's corner, so the popup's position mapped
        // into the window is also its place in the picture.
        painter.drawPixmap(window.mapFromGlobal(popover->pos()), popover->grab());
        // The painter has to let go of the image before it is saved.
        painter.end();
        const QString name = appearance == Appearance::dark ? u"dark"_s : u"light"_s;
        EXPECT_TRUE(shot.save(screenshotPath(name))) << name.toStdString();
    }
    popover->close();
}

} // namespace
} // namespace velk
