// The sidebar of a real window on a real display, with real shells on their pseudo-terminals, in a
// temporary home: regrouping as programs wait and are answered, the first reveal of the tray, the
// row menu, the layout switcher, and screenshots.
#include "../WindowView/ScriptedLLMBackend.h"
#include "../Windows/WindowFixture.h"

#include <Velk/App/AppCommands.h>
#include <Velk/App/VelkWindow.h>
#include <Velk/Browser/BrowserSession.h>
#include <Velk/Tabs/TabCustomizePopover.h>
#include <Velk/Sessions/AgentBadge.h>
#include <Velk/Sessions/FrontSession.h>
#include <Velk/Shell/StockWidgetPalette.h>
#include <Velk/Sidebar/BackgroundTray.h>
#include <Velk/Sidebar/BackgroundTrayState.h>
#include <Velk/Sidebar/EasedValue.h>
#include <Velk/Sidebar/LoadingSpinner.h>
#include <Velk/Sidebar/LayoutSwitcher.h>
#include <Velk/Sidebar/SidebarRow.h>
#include <Velk/Sidebar/SidebarRowSlides.h>
#include <Velk/Sidebar/SidebarSection.h>
#include <Velk/Sidebar/SidebarView.h>
#include <Velk/Sidebar/SidebarYarrowPills.h>
#include <Velk/Sidebar/TrayHeader.h>
#include <Velk/Tabs/TabStrip.h>
#include <Velk/WindowView/ContentView.h>
#include <Velk/Yarrow/Changes/ChangesPillButton.h>
#include <Velk/Yarrow/Connection/YarrowPreference.h>
#include <Velk/Yarrow/Notifications/NotificationsBellButton.h>
#include <Velk/Yarrow/Notifications/NotificationsStore.h>
#include <Velk/Yarrow/Pins/PinsStore.h>
#include <Velk/Yarrow/Plan/ProductSwitcherButton.h>
#include <Velk/TopBar/TopBarView.h>
#include <VelkYarrow/YarrowCLIAuth.h>

#include <support/LoopbackHttpServer.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QScopeGuard>
#include <QSettings>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

// Pictures land beside the test program, not in the temporary home, so they outlast the run. The
// name "dark" gives sidebar-dark.png, and a new run writes over it.
QString screenshotPath(const QString& name)
{
    return QCoreApplication::applicationDirPath() + u"/sidebar-"_s + name + u".png"_s;
}

// Owns the windows a test opens and the helpers that type into shells, find rows and read menus. A
// test opens its window first, then asks its model for tabs and waits until the sidebar has rows
// for them.
class SidebarUnderXvfb : public ::testing::Test, public test::WindowFixture {
protected:
    SidebarUnderXvfb()
    {
        store.setMonitoringPolicyStore(&policyStore);
        // The scripted backend is in the factory before configure() runs, so that nothing set up
        // from the preference finds another one there.
        factory->backend = backend;
        preference.useOllama(u"llama3"_s);
        localLLM.configure();
        QApplication::setPalette(stockWidgetPalette(Appearance::dark));
        // A window takes its layout from this setting when it opens, so it has to be written
        // before openWindow().
        QSettings().setValue(WindowSessionModel::verticalTabsKey, true);
    }
    // Windows go first, while the commands and stores they were given still exist; members are
    // destroyed only after this body. The front session is global state and would carry over into
    // the next test.
    ~SidebarUnderXvfb() override
    {
        closeWindows();
        FrontSession::setActiveSession(nullptr);
    }
    void closeWindows()
    {
        // A window already gone has left a null pointer here, and deleting null does nothing.
        // Clearing the list makes a second call harmless, which happens when a derived destructor
        // has closed the windows before this one.
        for (const QPointer<VelkWindow>& window : m_windows)
            delete window.data();
        m_windows.clear();
    }

    // The callback given to the window leads back here, so windows that the application opens by
    // itself are tracked and deleted like the others. Size and position are fixed to keep pictures
    // and mouse positions steady; waiting for exposure matters because animations run only on
    // screen.
    VelkWindow& openWindow(WindowID id = WindowID::make())
    {
        auto* window = new VelkWindow(id, store, commands, [this](const WindowID& other) { openWindow(other); });
        window->resize(1100, 720);
        window->move(0, 0);
        window->show();
        m_windows.append(window);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return *window;
    }
    // Opens a tab and returns once its shell answers. The prompt is set to a bare "$ " so that
    // what the screen shows does not depend on the shell's own default.
    TerminalSession& readyTerminal(VelkWindow& window, const QString& title)
    {
        TerminalSession& session = window.model().newTerminal(title);
        type(session, u"PS1='$ '\r"_s);
        EXPECT_TRUE(waitForShell(session));
        return session;
    }
    static SidebarView& sidebar(VelkWindow& window) { return window.contentView().sidebar(); }
    // Finds a row by its tab's id, which is the session's id. Null means the tab is not in these
    // rows, and tests use that to show that it has left a section.
    static SidebarRow* rowIn(const QList<SidebarRow*>& rows, const QUuid& id)
    {
        for (SidebarRow* row : rows)
            if (row->tab().id == id)
                return row;
        return nullptr;
    }
    // Returns the titles of the row's context menu, with a dash for each separator, or an empty
    // list if no menu came up. The timer has to be queued before the event is sent: sendEvent()
    // returns only once the menu has closed, so nothing after it could read the open menu.
    static QStringList menuTitles(SidebarRow& row)
    {
        QStringList titles;
        // The menu runs its own loop; read it once it shows, then close it.
        QTimer::singleShot(0, &row, [&titles] {
            test::waitUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; });
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* action : menu->actions())
                titles.append(action->isSeparator() ? u"—"_s : action->text());
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, row.rect().center(), row.mapToGlobal(row.rect().center()));
        QApplication::sendEvent(&row, &event);
        return titles;
    }

    // Shared with the factory, and created before the constructor body that passes it on.
    std::shared_ptr<test::ScriptedLLMBackend> backend = std::make_shared<test::ScriptedLLMBackend>();
    AppCommands commands{WindowStore::shared(), {}};
    // Guarded pointers, since a window may be deleted before the fixture gets to it.
    QList<QPointer<VelkWindow>> m_windows;
};

TEST_F(SidebarUnderXvfb, AWaitingProgramMovesItsTabToReviewAndAnAnswerMovesItBack)
{
    VelkWindow& window = openWindow();
    ASSERT_TRUE(window.model().verticalTabs());
    TerminalSession& session = readyTerminal(window, u"asks"_s);
    SidebarView& view = sidebar(window);
    ASSERT_TRUE(test::waitUntil([&] { return rowIn(view.active().rows(), session.id()) != nullptr; }));
    EXPECT_FALSE(view.review().isVisible());

    // With no session in front, the question cannot pass as one the user is already looking at.
    FrontSession::setActiveSession(nullptr);
    // The typed command builds its prompt with printf: only the printed prompt may read as a question,
    // never the echo of the command line before the program runs.
    type(session, u"read -p \"$(printf '%s? [Y/%s] ' Proceed n)\" a; echo \"got:$a\"\r"_s);
    // The program prints "Proceed? [Y/n] ", while its typed command holds the same words only in
    // pieces. The long limit leaves room for a slow shell.
    ASSERT_TRUE(test::waitUntil([&] { return session.needsAttention(); }, std::chrono::seconds(30)));
    // No tick is needed: the change itself regroups.
    EXPECT_TRUE(test::waitUntil([&] { return rowIn(view.review().rows(), session.id()) != nullptr; }));
    EXPECT_TRUE(view.review().isVisible());
    // The row has to leave "Active" as well as turn up for review; a tab listed twice would pass
    // the checks above.
    EXPECT_EQ(rowIn(view.active().rows(), session.id()), nullptr);

    session.deliverAnswer(u"y"_s);
    // The echoed "got:y" proves that the answer reached the program's read and was entered, not
    // merely shown on the screen.
    EXPECT_TRUE(screenShows(session, u"got:y"_s));
    EXPECT_TRUE(test::waitUntil([&] { return rowIn(view.active().rows(), session.id()) != nullptr; }));
    // With its one row gone, the review section hides again.
    EXPECT_FALSE(view.review().isVisible());
}

// One session runs through the states in turn, and the real menu is opened each time. The entries
// around the pin item stay the same, so only that item varies from case to case.
TEST_F(SidebarUnderXvfb, RowMenuOffersThePinItemOfEachState)
{
    VelkWindow& window = openWindow();
    TerminalSession& session = readyTerminal(window, u"menu"_s);
    SidebarView& view = sidebar(window);
    const QStringList head{u"Move to New Window"_s, u"Open Browser in Tab"_s, u"—"_s, u"Triage"_s, u"—"_s,
                           u"Customize…"_s, u"—"_s, u"New Terminal Here"_s, u"New Claude Here"_s, u"New Codex Here"_s, u"—"_s};
    const QStringList tail{u"—"_s, u"Remind Me About This Later"_s};
    const struct {
        SessionPin pin;
        bool server;
        QString item;
    } cases[] = {
        {SessionPin::auto_, false, u"Pin to Background"_s},
        {SessionPin::auto_, true, u"Pin out of Background"_s},
        {SessionPin::background, false, u"Unpin from Background"_s},
        {SessionPin::foreground, false, u"Unpin (auto-detect)"_s},
        {SessionPin::idle, false, u"Unpin (auto-detect)"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item.toStdString());
        session.setPin(c.pin);
        // The role is set in each round, also to nothing, because the session is reused: the
        // server role of the second case would otherwise still hold in the third.
        session.setDetectedRole(c.server ? std::optional(detect::DetectedServerRole{
                                               detect::DetectedServerRole::HttpServer{u"Vite"_s, 5173}})
                                         : std::nullopt);
        SidebarRow* row = nullptr;
        // Each state may put the tab in a different section, so the row is looked up again in all
        // four after every regrouping. A row pointer kept from the round before might no longer be
        // the one on show. The assignment inside the condition is intended: it keeps the row that
        // was found.
        ASSERT_TRUE(test::waitUntil([&] {
            view.regroup();
            for (const QList<SidebarRow*>& rows :
                 {view.review().rows(), view.active().rows(), view.idle().rows(), view.tray().rows()})
                if ((row = rowIn(rows, session.id())))
                    return true;
            return false;
        }));
        EXPECT_EQ(menuTitles(*row), head + QStringList{c.item} + tail);
    }
}

TEST_F(SidebarUnderXvfb, TheLayoutSwitcherMovesTheTabsAndIsRememberedForNewWindows)
{
    // Overrides the fixture's vertical default, and must come before the window opens to have an
    // effect on it.
    QSettings().setValue(WindowSessionModel::verticalTabsKey, false);
    VelkWindow& first = openWindow();
    readyTerminal(first, u"one"_s);
    EXPECT_FALSE(first.model().verticalTabs());
    EXPECT_FALSE(sidebar(first).isVisible());

    // The switcher in the top band: the second button puts the tabs in the sidebar.
    auto switchers = first.contentView().findChildren<LayoutSwitcher*>();
    // The window holds more than one switcher. A child of a hidden parent is not visible, so with
    // the sidebar hidden the visible one is that of the top band.
    LayoutSwitcher* top = nullptr;
    for (LayoutSwitcher* switcher : switchers)
        if (switcher->isVisible())
            top = switcher;
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->verticalButton().toolTip(), u"Vertical Tabs (Ctrl+Shift+O)"_s);
    QTest::mouseClick(&top->verticalButton(), Qt::LeftButton);
    EXPECT_TRUE(first.model().verticalTabs());
    // The click changes this window's model and the stored setting alike; the setting is what the
    // second window starts from.
    EXPECT_TRUE(QSettings().value(WindowSessionModel::verticalTabsKey).toBool());
    EXPECT_TRUE(test::waitUntil([&] { return sidebar(first).isVisible(); }));
    EXPECT_FALSE(first.contentView().tabStrip().isVisible());

    VelkWindow& second = openWindow();
    EXPECT_TRUE(second.model().verticalTabs());
    EXPECT_TRUE(test::waitUntil([&] { return sidebar(second).isVisible(); }));

    // Back to the top band in the second window only; the first keeps its sidebar.
    QTest::mouseClick(&sidebar(second).layoutSwitcher().horizontalButton(), Qt::LeftButton);
    EXPECT_FALSE(second.model().verticalTabs());
    EXPECT_TRUE(first.model().verticalTabs());
    // The setting now says horizontal while the first window is still vertical: it holds the
    // latest choice and does not drive windows already open.
    EXPECT_FALSE(QSettings().value(WindowSessionModel::verticalTabsKey).toBool());
}

// Plays a whole drag from an active or idle row to the tray and checks three results: the pin, the
// cleared drag mark and the tray's count.
TEST_F(SidebarUnderXvfb, ARowDraggedOntoTheTrayGoesToTheBackgroundAndTheDragLeavesNothingMarked)
{
    VelkWindow& window = openWindow();
    TerminalSession& server = readyTerminal(window, u"npm run dev"_s);
    TerminalSession& moved = readyTerminal(window, u"moved"_s);
    readyTerminal(window, u"shown"_s);
    // The tray needs a row before it can serve as a target, so one tab is in the background from
    // the start.
    server.setPin(SessionPin::background);
    SidebarView& view = sidebar(window);
    SidebarRow* row = nullptr;
    // The positions below are read once, so both the row and the tray have to be on screen before
    // that.
    ASSERT_TRUE(test::waitUntil([&] {
        row = rowIn(view.active().rows() + view.idle().rows(), moved.id());
        return row && row->isVisible() && view.tray().header().count() == 1 && view.tray().isVisible();
    }));

    // The mouse goes through the window system's queue, as the display's own events do. The drag runs
    // its own loop inside the move that starts it: the rest of the gesture comes from a timer there.
    QWindow* handle = window.windowHandle();
    // Events sent to the window handle take window coordinates, so both ends are mapped to the
    // window.
    const QPoint from = row->mapTo(&window, row->rect().center());
    const QPoint to = view.tray().mapTo(&window, view.tray().rect().center());
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    bool started = false;
    // Queued before the move that starts the drag, since that move does not return until the drag
    // is over. When this runs inside the drag's loop, the model must already name the dragged
    // session.
    QTimer::singleShot(0, &window, [&] {
        started = view.model().draggedSessionID() == moved.id();
        // Four even steps. Over a distance of (40, 80) the pointer stands at (10, 20), (20, 40),
        // (30, 60) and (40, 80) from the start, so the last step is on the target.
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(handle, from + (to - from) * step / 4);
        // The release waits for another turn of the loop, so the drag has met the moves before it
        // ends.
        QTimer::singleShot(0, &window, [&] { QTest::mouseRelease(handle, Qt::LeftButton, {}, to); });
    });
    // Just past the distance at which a press becomes a drag: with a threshold of 10 the pointer
    // moves 12 pixels straight down.
    QTest::mouseMove(handle, from + QPoint(0, QApplication::startDragDistance() + 2));
    // Readable only now: the timer set it while the call above was still running.
    EXPECT_TRUE(started);
    ASSERT_TRUE(test::waitUntil([&] { return moved.pin() == SessionPin::background; })) << "pin " << int(moved.pin());
    EXPECT_TRUE(test::waitUntil([&] { return !view.model().draggedSessionID().has_value(); }));
    EXPECT_TRUE(test::waitUntil([&] { return view.tray().header().count() == 2; }));
}

// Covers three animations in turn, the tray's opening, the agent badge and a new row, then hides
// the window and expects the tray and the badge to jump to their ends. Values below 1 are read
// right after the change, before a wait can let the fade advance.
TEST_F(SidebarUnderXvfb, TrayRowsSlideAndNewRowsAndTheAgentBadgeFadeOnlyWhileOnScreen)
{
    VelkWindow& window = openWindow();
    TerminalSession& server = readyTerminal(window, u"npm run dev"_s);
    TerminalSession& agent = readyTerminal(window, u"agent"_s);
    server.setPin(SessionPin::background);
    SidebarView& view = sidebar(window);
    BackgroundTray& tray = view.tray();
    // The row has to be visible, which also means that the tray is open, so that the first click
    // closes it.
    ASSERT_TRUE(test::waitUntil([&] { return tray.rows().size() == 1 && tray.rows().first()->isVisible(); }));
    SidebarRow& trayRow = *tray.rows().first();

    QTest::mouseClick(&tray.header(), Qt::LeftButton);
    EXPECT_TRUE(tray.openness().isRunning());
    ASSERT_TRUE(test::waitUntil([&] { return !tray.openness().isRunning(); }));
    // The row is hidden at the end of the closing, when openness is down to 0; the second click
    // runs it back up.
    EXPECT_EQ(tray.openness().value(), 0);
    EXPECT_FALSE(trayRow.isVisible());
    QTest::mouseClick(&tray.header(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !tray.openness().isRunning(); }));
    EXPECT_TRUE(trayRow.isVisible());
    // Laid out once the opening is over.
    EXPECT_TRUE(test::waitUntil([&] { return trayRow.height() == trayRow.sizeHint().height(); }));

    // A widget without an effect counts as fully opaque, so a fade that removes its effect at the
    // end still reads as 1.
    const auto opacity = [](const QWidget* badge) {
        const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(badge->graphicsEffect());
        return effect ? effect->opacity() : 1.0;
    };
    SidebarRow* row = rowIn(view.active().rows() + view.idle().rows(), agent.id());
    ASSERT_NE(row, nullptr);
    agent.setRunningAgent(detect::AgentKind::claudeCode, QDateTime::currentDateTimeUtc());
    ASSERT_NE(row->agentBadge(), nullptr);
    EXPECT_LT(opacity(row->agentBadge()), 1);
    ASSERT_TRUE(test::waitUntil([&] { return opacity(row->agentBadge()) == 1; }));
    // The row gives up its badge at once, while the old widget lives on to fade out. The guarded
    // pointer turns null when that widget is deleted, which marks the end of the fade.
    const QPointer<const QWidget> leaving = row->agentBadge();
    agent.clearRunningAgent();
    EXPECT_EQ(row->agentBadge(), nullptr);
    EXPECT_TRUE(test::waitUntil([&] { return leaving.isNull(); }));

    // A tab new to the list eases in.
    TerminalSession& added = window.model().newTerminal(u"added"_s);
    // Regrouping by hand creates the row here and now, so its opacity can be caught near the start
    // of the fade.
    view.regroup();
    SidebarRow* addedRow = rowIn(view.active().rows() + view.idle().rows(), added.id());
    ASSERT_NE(addedRow, nullptr);
    EXPECT_LT(opacity(addedRow), 1);
    EXPECT_TRUE(test::waitUntil([&] { return opacity(addedRow) == 1; }));

    // Off screen nothing runs: the tray and the badge take their ends at once.
    window.hide();
    QTest::mouseClick(&tray.header(), Qt::LeftButton);
    EXPECT_FALSE(tray.openness().isRunning());
    // The click still reaches the hidden window's header, and the tray goes from open to 0 without
    // passing through the values between.
    EXPECT_EQ(tray.openness().value(), 0);
    agent.setRunningAgent(detect::AgentKind::codex, QDateTime::currentDateTimeUtc());
    ASSERT_NE(row->agentBadge(), nullptr);
    EXPECT_EQ(opacity(row->agentBadge()), 1);
}

// A moved row takes its new place in the layout at once, while its picture starts at the old place
// and travels there. The test compares the two, place() for the layout and drawnAt() for the
// picture, across sections, within one section and off screen.
TEST_F(SidebarUnderXvfb, RowsSlideToTheirNewPlacesOnlyWhileOnScreen)
{
    VelkWindow& window = openWindow();
    TerminalSession& first = readyTerminal(window, u"first"_s);
    TerminalSession& second = readyTerminal(window, u"second"_s);
    TerminalSession& third = readyTerminal(window, u"third"_s);
    SidebarView& view = sidebar(window);
    const SidebarRowSlides& slides = view.rowSlides();
    // Looks the row up on each call, because regrouping may have put it in another section.
    const auto row = [&](const TerminalSession& session) {
        return rowIn(view.review().rows() + view.active().rows() + view.idle().rows(), session.id());
    };
    // Rows of different sections compare only in one common frame, here that of the sections'
    // parent.
    const auto place = [&](const TerminalSession& session) {
        return row(session)->mapTo(view.review().parentWidget(), QPoint(0, 0));
    };
    // Rows fade in when they are new. Waiting for that to end, as well as for any slide, keeps a
    // leftover effect from passing for part of the moves below.
    ASSERT_TRUE(test::waitUntil([&] {
        return view.active().rows().size() == 3 && !slides.isSliding() && !row(third)->graphicsEffect();
    }));

    // Pinned idle, the first tab leaves "Active" for "Idle" below; it sets off from where it stood
    // and the two under it move up.
    const QPoint stood = place(first);
    // Both places are read before the regrouping, which changes the layout immediately.
    const QPoint secondStood = place(second);
    first.setPin(SessionPin::idle);
    view.regroup();
    // row() looks in "Idle" last, so this equality also means that the tab is in neither of the
    // other two sections.
    ASSERT_EQ(rowIn(view.idle().rows(), first.id()), row(first));
    EXPECT_GT(place(first).y(), stood.y());
    EXPECT_LT(place(second).y(), secondStood.y());
    EXPECT_TRUE(slides.isSliding());
    // Right after the regrouping the layout has moved and the picture has not: it still stands at
    // the old place.
    EXPECT_EQ(slides.drawnAt(*row(first)), stood);
    EXPECT_EQ(slides.drawnAt(*row(second)), secondStood);
    ASSERT_TRUE(test::waitUntil([&] { return !slides.isSliding(); }));
    // One more round of events lets what follows the end of a slide happen before the row is
    // examined.
    QCoreApplication::processEvents();
    EXPECT_EQ(slides.drawnAt(*row(first)), place(first));
    EXPECT_EQ(row(first)->graphicsEffect(), nullptr) << "drawn by itself again";

    // A new order of the tabs slides the rows within their section.
    const QPoint thirdStood = place(third);
    QList<TabEntry> tabs = window.model().tabs();
    // Takes the tab at index 2 to the front: first, second, third becomes third, first, second.
    // With the first in "Idle", "Active" then shows the third above the second.
    tabs.move(2, 0);
    window.model().setTabs(tabs);
    view.regroup();
    EXPECT_LT(place(third).y(), thirdStood.y());
    EXPECT_TRUE(slides.isSliding());
    EXPECT_EQ(slides.drawnAt(*row(third)), thirdStood);
    ASSERT_TRUE(test::waitUntil([&] { return !slides.isSliding(); }));
    EXPECT_EQ(slides.drawnAt(*row(third)), place(third));

    // Off screen nothing slides: a row is at its new place at once, and a slide under way ends.
    first.setPin(SessionPin::auto_);
    view.regroup();
    // A slide has to be under way here, or hiding the window would prove nothing about ending one.
    ASSERT_TRUE(slides.isSliding());
    window.hide();
    EXPECT_FALSE(slides.isSliding());
    EXPECT_EQ(row(first)->graphicsEffect(), nullptr);
    // The second half of the rule: a move made while the window is hidden starts no slide at all.
    second.setPin(SessionPin::idle);
    view.regroup();
    EXPECT_FALSE(slides.isSliding());
}

// Follows one tab from a page held back by the server to its favicon, then opens a second tab
// whose page names no icon. Holding the reply back gives the test control over how long the
// spinner turns.
TEST_F(SidebarUnderXvfb, ABrowserRowSpinsWhileItsPageLoadsThenShowsItsFaviconOrAGlobe)
{
    using Server = test::LoopbackHttpServer;
    // A plain red square is easy to find again in a grabbed row: 230 red and 20 green lie well
    // within the limits that showsRed() sets.
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(QColor(230, 20, 20));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    Server server;
    // The held path gets no answer until the test sends one; paths other than the icon's get the
    // plain page. The handler refers to the picture bytes, which are declared before the server
    // and so outlive it.
    server.setHandler([&png](const Server::Request& request) {
        Server::Reply reply;
        if (request.path == "/held")
            return Server::Reply::stall();
        if (request.path == "/icon.png") {
            reply.headers = {{"Content-Type", "image/png"}};
            reply.body = png;
            return reply;
        }
        reply.headers = {{"Content-Type", "text/html; charset=utf-8"}};
        reply.body = "<html><head><title>Plain page</title></head><body>plain</body></html>";
        return reply;
    });
    VelkWindow& window = openWindow();
    SidebarView& view = sidebar(window);
    // Whether the leading icon's column of the row holds the favicon's red.
    const auto showsRed = [](SidebarRow& row) {
        const QImage image = row.grab().toImage();
        // Samples one column, 15 logical pixels from the left, down the whole height. A grab is in
        // device pixels, so at a ratio of 2 the column is 30.
        const int x = int(15 * image.devicePixelRatio());
        for (int y = 0; y < image.height(); ++y)
            if (const QColor colour = image.pixelColor(x, y); colour.red() > 200 && colour.green() < 80)
                return true;
        return false;
    };

    // The tab's page loads as the window's browser view would have it load.
    BrowserSession& held = window.model().newBrowserTab(server.url(u"/held"_s));
    held.loadCurrentURL();
    SidebarRow* row = nullptr;
    // The row, its spinner and the turning may each come later than the call that starts the load,
    // so all three are asked for together.
    ASSERT_TRUE(test::waitUntil([&] {
        row = rowIn(view.active().rows(), held.id());
        return row && row->spinner() && row->spinner()->isTurning();
    }, std::chrono::seconds(30)));
    EXPECT_TRUE(held.isLoading());
    EXPECT_TRUE(window.grab().save(screenshotPath(u"browser-loading"_s)));

    // Stays -1 until the server has seen the request; the index then tells respond() which stalled
    // request to answer.
    int index = -1;
    ASSERT_TRUE(test::waitUntil([&] {
        for (const Server::Request& request : server.requests())
            if (request.path == "/held")
                index = request.index;
        return index >= 0;
    }, std::chrono::seconds(30)));
    Server::Reply page;
    page.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    page.body = R"(<html><head><title>Icon page</title><link rel="icon" href="/icon.png"></head><body>icon</body></html>)";
    server.respond(index, page);
    // Both conditions are needed, as the icon is fetched separately and may come in after the page
    // has finished.
    ASSERT_TRUE(test::waitUntil([&] { return !held.isLoading() && !held.favicon().isNull(); }, std::chrono::seconds(30)));
    EXPECT_FALSE(row->spinner()->isTurning());
    EXPECT_TRUE(test::waitUntil([&] { return showsRed(*row); })) << "the favicon is drawn";

    BrowserSession& plain = window.model().newBrowserTab(server.url(u"/plain"_s));
    plain.loadCurrentURL();
    SidebarRow* plainRow = nullptr;
    // Not loading is also true before a load begins, so the page's title is what shows that this
    // one has finished.
    ASSERT_TRUE(test::waitUntil([&] {
        plainRow = rowIn(view.active().rows(), plain.id());
        return plainRow && plain.url() && !plain.isLoading() && plain.title() == u"Plain page"_s;
    }, std::chrono::seconds(30)));
    EXPECT_TRUE(plain.favicon().isNull());
    EXPECT_FALSE(plainRow->spinner()->isTurning());
    // The first tab's red icon is still on show in the same list, so this row has to have kept its
    // own.
    EXPECT_FALSE(showsRed(*plainRow)) << "a globe, not the other tab's icon";
    EXPECT_TRUE(window.grab().save(screenshotPath(u"browser-loaded"_s)));
}

// Opens the menu twice: first to read how it ends, then to choose the last entry. The page never
// has to load, since the tab has its row from the start.
TEST_F(SidebarUnderXvfb, ABrowserRowsMenuEndsWithCustomizeWhichOpensItsPopupBesideTheRow)
{
    VelkWindow& window = openWindow();
    BrowserSession& browser = window.model().newBrowserTab(QUrl(u"http://127.0.0.1:9/"_s));
    SidebarRow* row = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        row = rowIn(sidebar(window).active().rows(), browser.id());
        return row && row->isVisible();
    }));
    const QStringList titles = menuTitles(*row);
    ASSERT_GE(titles.size(), 3);
    // Looks at the last two entries, so what comes before them can vary without touching this
    // test.
    EXPECT_EQ(titles.mid(titles.size() - 2), (QStringList{u"—"_s, u"Customize…"_s}));

    // Queued ahead of the event, because the menu blocks sendEvent() until it closes. Return on
    // the active entry both triggers it and closes the menu.
    QTimer::singleShot(0, row, [] {
        test::waitUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; });
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        menu->setActiveAction(menu->actions().last());
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, row->rect().center(), row->mapToGlobal(row->rect().center()));
    QApplication::sendEvent(row, &event);
    TabCustomizePopover* popover = nullptr;
    // The popup takes the menu's place as the active popup, so the cast finds it only once the
    // menu has gone.
    ASSERT_TRUE(test::waitUntil([&] {
        popover = qobject_cast<TabCustomizePopover*>(QApplication::activePopupWidget());
        return popover && popover->isVisible();
    }));
    // Both sides are in screen coordinates: the popup is a window of its own, and the row's right
    // edge is mapped to the screen.
    EXPECT_GE(popover->x(), row->mapToGlobal(QPoint(row->width(), 0)).x()) << "beside the row, on its trailing side";
    popover->close();
}

// With the Yarrow stores the application keeps, and a command-line login to the service.
class SidebarWithYarrowUnderXvfb : public SidebarUnderXvfb {
protected:
    SidebarWithYarrowUnderXvfb()
    {
        // The shared stores and the login are in place before a test opens its window, so the
        // sidebar is built with them there.
        YarrowPreference::setShared(&yarrow);
        PinsStore::setShared(&pins);
        NotificationsStore::setShared(&notifications);
        // Opening a file for writing does not create its folder, so that has to exist first.
        QDir(home.path()).mkpath(u".yarrow"_s);
        QFile login(yarrow::YarrowCLIAuth::filePath());
        EXPECT_TRUE(login.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Nothing listens there: the screens the pills open may ask and fail, the pills do not care.
        login.write(QJsonDocument(QJsonObject{{u"token"_s, u"tok-sidebar"_s}, {u"api_base"_s, u"http://127.0.0.1:9"_s}})
                        .toJson());
    }
    // The windows close while the stores are still shared, then the shared pointers are cleared in
    // the reverse order of setting. The stores themselves are members and go after this body, so
    // no pointer is left to a dead one.
    ~SidebarWithYarrowUnderXvfb() override
    {
        closeWindows();
        NotificationsStore::setShared(nullptr);
        PinsStore::setShared(nullptr);
        YarrowPreference::setShared(nullptr);
    }

    // Declared before the two stores that are built on it, and therefore destroyed after them.
    YarrowPreference yarrow{keychain, YarrowDeployment{}};
    PinsStore pins{yarrow};
    NotificationsStore notifications{yarrow};
};

TEST_F(SidebarWithYarrowUnderXvfb, ThePillsShowTheirScreensAndHideWithTheIntegrationOff)
{
    VelkWindow& window = openWindow();
    SidebarYarrowPills& pills = sidebar(window).yarrowPills();
    ASSERT_TRUE(test::waitUntil([&] { return pills.isVisible(); }));
    const QList<QWidget*> row = pills.pills();
    // An assertion, because the rest of the test takes the pills by position.
    ASSERT_EQ(row.size(), 4);
    EXPECT_EQ(row.at(0)->toolTip(), u"Updates"_s);
    EXPECT_EQ(row.at(1)->toolTip(), u"Plan"_s);
    EXPECT_NE(qobject_cast<ChangesPillButton*>(row.at(2)), nullptr);
    EXPECT_NE(qobject_cast<NotificationsBellButton*>(row.at(3)), nullptr);

    // The first three pills, each with the mode it opens and the symbol it shows while its screen
    // is up. The bell is not pressed here.
    const struct {
        int pill;
        ViewMode mode;
        QString symbol;
    } cases[] = {
        {0, ViewMode::updates(), u"newspaper.fill"_s},
        {1, ViewMode::plan(), u"list.bullet.rectangle.fill"_s},
        {2, ViewMode::changes(), u"rectangle.split.3x1.fill"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol.toStdString());
        // One type covers all three, so they can share the checks for symbol and tint.
        auto* pill = qobject_cast<ChangesIconPill*>(row.at(c.pill));
        ASSERT_NE(pill, nullptr);
        QTest::mouseClick(pill, Qt::LeftButton, {}, pill->rect().center());
        EXPECT_EQ(window.model().viewMode(), c.mode);
        EXPECT_EQ(pill->symbolName(), c.symbol);
        EXPECT_TRUE(pill->tint().has_value());
        // Pressed again, the pill keeps its screen.
        QTest::mouseClick(pill, Qt::LeftButton, {}, pill->rect().center());
        EXPECT_EQ(window.model().viewMode(), c.mode);
        // The tint marks the pill whose screen is up, so pressing one has to take it from
        // whichever had it before.
        for (const auto& other : cases) {
            if (other.pill != c.pill) {
                EXPECT_FALSE(qobject_cast<ChangesIconPill*>(row.at(other.pill))->tint().has_value());
            }
        }
    }

    // Switched off, the pills go and their row keeps only its padding.
    const int withPills = sidebar(window).yarrowPills().parentWidget()->sizeHint().height();
    // The height with pills was measured before this line; afterwards there would be nothing to
    // compare with.
    yarrow.setEnabled(false);
    EXPECT_FALSE(pills.isVisible());
    // The pills hide at once, but the row's size hint may follow later, hence the wait.
    EXPECT_TRUE(test::waitUntil([&] { return pills.parentWidget()->sizeHint().height() < withPills; }));
    yarrow.setEnabled(true);
    EXPECT_TRUE(pills.isVisible());
}

// The row depends on two things, more than one app to choose from and the integration being on.
// The choice is made in the sidebar and read back from the top bar, which shows that both follow
// one selection.
TEST_F(SidebarWithYarrowUnderXvfb, TheProductSwitcherRowShowsWithTwoAppsAndItsPickIsTheTopBars)
{
    VelkWindow& window = openWindow();
    auto* switcher = sidebar(window).findChild<ProductSwitcherButton*>();
    ASSERT_NE(switcher, nullptr);
    QWidget* row = switcher->parentWidget();
    yarrow.setCachedApps({{QUuid(u"0f8fad5b-d9cb-469f-a165-708677289501"_s), u"velk"_s, u"Velk"_s}});
    EXPECT_FALSE(row->isVisible()) << "one app, nothing to switch";

    yarrow.setCachedApps({{QUuid(u"0f8fad5b-d9cb-469f-a165-708677289501"_s), u"velk"_s, u"Velk"_s},
        {QUuid(u"0f8fad5b-d9cb-469f-a165-708677289502"_s), u"docs"_s, u"Docs"_s}});
    // Settles which app is selected after the list has changed; the sidebar then shows the first,
    // "Velk".
    yarrow.repairSelection();
    ASSERT_TRUE(test::waitUntil([&] { return row->isVisible(); }));
    EXPECT_EQ(switcher->text(), u"Velk"_s);
    // The index counts from 0 in the order given above, so 1 is "Docs".
    switcher->choose(1);
    EXPECT_EQ(window.contentView().topBar().productSwitcher()->text(), u"Docs"_s);
    EXPECT_TRUE(window.grab().save(screenshotPath(u"product-switcher-row"_s)));

    // Two apps are still cached, so it is the switch alone that hides the row.
    yarrow.setEnabled(false);
    EXPECT_FALSE(row->isVisible());
}

// Sets up one tab for review, two in the background, one idle and two active, waits until nothing
// moves, and takes a picture in each appearance. The counts and the tray's state are checked; the
// pictures are only saved, not compared.
TEST_F(SidebarWithYarrowUnderXvfb, SixTabsInFourStatesAndTheYarrowPillsLookRightInLightAndDark)
{
    VelkWindow& window = openWindow();
    // The first window of a run starts with a terminal of its own: only the six tabs are shown.
    for (const TabEntry& tab : window.model().tabs())
        window.model().closeTerminalTab(tab.id);
    TerminalSession& waiting = readyTerminal(window, u"claude — review"_s);
    TerminalSession& server = readyTerminal(window, u"npm run dev"_s);
    TerminalSession& tail = readyTerminal(window, u"tail -f app.log"_s);
    TerminalSession& quiet = readyTerminal(window, u"old shell"_s);
    readyTerminal(window, u"tests"_s);
    TerminalSession& shown = readyTerminal(window, u"editor"_s);
    // Cleared after the last tab opens, and before the notice is raised, so that the notice counts
    // as unseen.
    FrontSession::setActiveSession(nullptr);
    waiting.raiseNotifyOnly(u"agent has a question"_s);
    // The process scans see only shells, and drop a role once its last sighting is older than their
    // debounce: with the clock standing still, the roles given here stay however late a scan comes.
    const QDateTime frozen = TerminalSession::now();
    TerminalSession::setClock([frozen] { return frozen; });
    // Puts the real clock back however the test ends, including when an assertion returns early.
    // The frozen one is global and would otherwise stop time for later tests.
    const auto clockBack = qScopeGuard([] { TerminalSession::setClock(nullptr); });
    server.setDetectedRole(detect::DetectedServerRole{detect::DetectedServerRole::HttpServer{u"Vite"_s, 5173}});
    // The last sighting equals the frozen time, so its age is 0 at each scan and never passes the
    // debounce. The same holds for the log tail below.
    server.setLastBackgroundDetectedAt(frozen);
    tail.setDetectedRole(detect::DetectedServerRole{detect::DetectedServerRole::LogTail{u"Log tail"_s}});
    tail.setLastBackgroundDetectedAt(frozen);
    quiet.setPin(SessionPin::idle);
    shown.setTintColorID(sync::TabTint::aqua);
    SidebarView& view = sidebar(window);
    // The four counts add up to the six tabs: 1 + 2 + 1 + 2. They are awaited together, since the
    // tabs reach their sections one after another; on a timeout the message says where they were.
    ASSERT_TRUE(test::waitUntil([&] {
        return view.review().rows().size() == 1 && view.active().rows().size() == 2 && view.idle().rows().size() == 1
               && view.tray().header().count() == 2;
    })) << view.review().rows().size() << " review, " << view.active().rows().size() << " active, "
        << view.idle().rows().size() << " idle, " << view.tray().header().count() << " background";
    EXPECT_TRUE(view.yarrowPills().isVisible());
    // The very first tray opens by itself.
    EXPECT_FALSE(BackgroundTrayState::collapsed());
    EXPECT_TRUE(BackgroundTrayState::everSeen());
    EXPECT_TRUE(view.tray().header().expanded());
    // Laid out and at rest: every row of the tray at its full height, no row sliding or fading in.
    ASSERT_TRUE(test::waitUntil([&] {
        // While the tray opens, its rows are lower than their size hint. An effect on a row in the
        // other sections means that it is still fading or sliding.
        for (SidebarRow* row : view.tray().rows())
            if (row->height() < row->sizeHint().height())
                return false;
        for (SidebarRow* row : view.review().rows() + view.active().rows() + view.idle().rows())
            if (row->graphicsEffect())
                return false;
        return !view.rowSlides().isSliding();
    }));
    for (Appearance appearance : {Appearance::dark, Appearance::light}) {
        // The palette belongs to the whole application and the loop leaves it light; the fixture's
        // constructor sets the dark one again for the next test. The round of events after it lets
        // widgets take up the new colours before the picture.
        QApplication::setPalette(stockWidgetPalette(appearance));
        QCoreApplication::processEvents();
        const QString name = appearance == Appearance::dark ? u"dark"_s : u"light"_s;
        EXPECT_TRUE(window.grab().save(screenshotPath(name))) << name.toStdString();
    }
}

} // namespace
} // namespace velk
