// The welcome tab in real windows on a real display, with real shells on their pseudo-terminals in
// a temporary home and fake agent tools on a temporary PATH: the agents page's cards and a launch,
// paging with the controls and the pointer, the colour and layout choices of one window of two,
// and screenshots of every page in both appearances.
#include "../Windows/WindowFixture.h"

#include <Velk/App/AppCommands.h>
#include <Velk/App/VelkWindow.h>
#include <Velk/Documents/MarkdownController.h>
#include <Velk/Sessions/FrontSession.h>
#include <Velk/Shell/Appearance.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Shell/StockWidgetPalette.h>
#include <Velk/Sidebar/SidebarView.h>
#include <Velk/Tabs/TabStrip.h>
#include <Velk/TopBar/TopBarView.h>
#include <Velk/Welcome/WelcomeCard.h>
#include <Velk/Welcome/WelcomeGlassButton.h>
#include <Velk/Welcome/WelcomePageDots.h>
#include <Velk/Welcome/WelcomeSwatch.h>
#include <Velk/Welcome/WelcomeTabButton.h>
#include <Velk/Welcome/WelcomeTabView.h>
#include <Velk/Windows/WelcomeTabModel.h>
#include <Velk/WindowView/ContentView.h>
#include <support/ShowsColour.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

// Drives whole windows with mouse and key events and reads the outcome back from the window model,
// the widgets and the stored settings. A test opens a window, brings the welcome tab to a step
// with showWelcome(), acts, and then waits, because paging, layout and the agent scan finish in
// the event loop. The fake tools have to be on PATH before the scan runs, so the constructor puts
// them there. PATH, the settings, the palette and the active session are process-wide, and the
// fixture sets or restores them around each test.
class WelcomeUnderXvfb : public ::testing::Test, public test::WindowFixture {
protected:
    WelcomeUnderXvfb()
        : m_savedPath(qgetenv("PATH"))
    {
        // Palette and layout setting are process-wide, so every test begins from the light palette
        // and tabs along the top.
        QApplication::setPalette(stockWidgetPalette(Appearance::light));
        QSettings().setValue(WindowSessionModel::verticalTabsKey, false);
        // Tools that print a marker and stay, as an agent waits for its user.
        for (const QString& name : {u"claude"_s, u"aider"_s}) {
            QFile script(m_bin.filePath(name));
            script.open(QIODevice::WriteOnly);
            // The tool prints its own file name and a product the shell works out, so claude
            // prints fake-claude-42. The typed command holds no 42, which tells real output from
            // an echo. The final cat waits on its input and keeps the terminal's program alive.
            script.write("#!/bin/sh\necho \"fake-$(basename \"$0\")-$((6*7))\"\nexec cat\n");
            script.close();
            // Without the execute bit the script could not be run as a command.
            script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        }
        // The temporary directory goes first so that the fakes win over installed tools of the
        // same name. The old PATH stays behind it because the scripts need basename and cat.
        qputenv("PATH", m_bin.path().toLocal8Bit() + ':' + m_savedPath);
    }
    ~WelcomeUnderXvfb() override
    {
        // The windows go while commands, which each of them was given, still exists. A window
        // destroyed earlier has left a null QPointer, and deleting null does nothing.
        for (const QPointer<VelkWindow>& window : m_windows)
            delete window.data();
        // The active session is static state and would otherwise carry over into the next test.
        FrontSession::setActiveSession(nullptr);
        qputenv("PATH", m_savedPath);
    }

    // The fixture's destructor deletes the window, so callers just hold the reference. The wait
    // for exposure makes sure that later clicks, focus changes and grabs meet a window that is on
    // the display.
    VelkWindow& openWindow(QPoint at, QSize size = {1000, 760})
    {
        auto* window = new VelkWindow(WindowID::make(), store, commands, {});
        window->resize(size);
        window->move(at);
        window->show();
        m_windows.append(window);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return *window;
    }
    // Null while another tab is shown: the view goes when its tab is left and a new one comes with
    // the next visit, so a pointer to it must not be kept across a tab change.
    static WelcomeTabView* welcomeView(VelkWindow& window) { return window.contentView().welcomeView(); }
    // Opens the welcome tab on the page and waits for the pager to rest there.
    static WelcomeTabView& showWelcome(VelkWindow& window, WelcomeStep step)
    {
        // The tab has to be opened first, since the window has no welcome model without it.
        window.model().openWelcomeTab();
        window.model().welcomeModel()->setStep(step);
        // The model's step changes at once, but the view may not exist yet and the pager needs
        // time to arrive, so both are awaited.
        EXPECT_TRUE(test::waitUntil([&] { return welcomeView(window) && welcomeView(window)->visibleStep() == step; }));
        return *welcomeView(window);
    }
    // The cards of a page in reading order.
    static QStringList cardTitles(QWidget& page)
    {
        // findChildren() follows the object tree, which says nothing about places on screen. The
        // cards are therefore sorted by their position in the window, top to bottom and then left
        // to right; mapping to the window makes cards with different parents comparable.
        QList<WelcomeCard*> cards = page.findChildren<WelcomeCard*>();
        std::sort(cards.begin(), cards.end(), [](WelcomeCard* a, WelcomeCard* b) {
            const QPoint pa = a->mapTo(a->window(), QPoint());
            const QPoint pb = b->mapTo(b->window(), QPoint());
            return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
        });
        QStringList titles;
        for (WelcomeCard* card : cards)
            titles.append(card->objectName());
        return titles;
    }
    // A negative dx pulls the content left and so leads to the next page, a positive one to the
    // page before.
    static void drag(WelcomeTabView& view, int dx)
    {
        // The pager is a scroll area inside the view's outer one, hence the search in two steps.
        QWidget* viewport = view.findChild<QScrollArea*>()->findChild<QScrollArea*>()->viewport();
        const QPoint start = viewport->rect().center();
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        // Built by hand so that the event reports the left button as held during the move. It goes
        // straight to the viewport, so a dx wider than the page still arrives there.
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(dx, 0)), viewport->mapToGlobal(QPointF(start + QPoint(dx, 0))),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &move);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, start + QPoint(dx, 0));
    }
    static QAbstractButton* button(WelcomeTabView& view, const QString& text)
    {
        // Cards are buttons as well and are left out, so a card with the same text is not taken
        // for a control. Null means that no such button exists now, which tests also use to wait
        // for Done to appear.
        for (QAbstractButton* candidate : view.findChildren<QAbstractButton*>())
            if (candidate->text() == text && candidate->parentWidget() && !qobject_cast<WelcomeCard*>(candidate))
                return candidate;
        return nullptr;
    }

    AppCommands commands{WindowStore::shared(), {}};
    QTemporaryDir m_bin;
    QByteArray m_savedPath;
    QList<QPointer<VelkWindow>> m_windows;
};

TEST_F(WelcomeUnderXvfb, TheAgentsPageLaunchesAFoundAgentInANewTerminalAndEndsTheTour)
{
    VelkWindow& window = openWindow({40, 40});
    WelcomeTabView& view = showWelcome(window, WelcomeStep::agents);
    WelcomeTabModel* model = window.model().welcomeModel();
    // The list has no value until the scan has ended, which is different from a scan that found
    // nothing.
    ASSERT_TRUE(test::waitUntil([&] { return model->detectedAgents().has_value(); }));
    QWidget* page = view.page(WelcomeStep::agents);
    ASSERT_NE(page, nullptr);
    // The model knows the agents before the page has cards for them. Four is the two fakes with
    // Terminal and Browser.
    ASSERT_TRUE(test::waitUntil([&] { return cardTitles(*page).size() == 4; }));
    EXPECT_EQ(cardTitles(*page), (QStringList{u"Claude Code"_s, u"Aider"_s, u"Terminal"_s, u"Browser"_s}));
    // Two agents: a line of three and a second line with Browser alone, centred under it.
    auto* terminalCard = page->findChild<WelcomeCard*>(u"Terminal"_s);
    auto* browserCard = page->findChild<WelcomeCard*>(u"Browser"_s);
    // Measured anew at each call, because the wait below has to see the layout move the cards.
    const auto top = [page](const QWidget* card) { return card->mapTo(page, QPoint()).y(); };
    // The cards exist before the page's layout has placed them.
    EXPECT_TRUE(test::waitUntil([&] { return top(browserCard) > top(terminalCard); }))
        << top(browserCard) << " " << top(terminalCard);
    EXPECT_EQ(terminalCard->width(), 150);

    auto* claude = page->findChild<WelcomeCard*>(u"Claude Code"_s);
    QTest::mouseClick(claude, Qt::LeftButton);
    // Launching ends the tour, so model, page and the cards taken above are not touched after this
    // point.
    ASSERT_TRUE(test::waitUntil([&] { return window.model().welcomeModel() == nullptr; }));
    TerminalSession* launched = window.model().activeSession();
    ASSERT_NE(launched, nullptr);
    EXPECT_EQ(launched->title(), u"Claude Code"_s);
    // The title alone could come from the card; the marker shows that the fake tool itself ran in
    // the new terminal.
    EXPECT_TRUE(screenShows(*launched, u"fake-claude-42"_s));
    for (const TabEntry& tab : window.model().tabs())
        EXPECT_NE(tab.kind, TabEntry::Kind::welcome);
    // The view goes after the model does, so its absence is waited for.
    EXPECT_TRUE(test::waitUntil([&] { return welcomeView(window) == nullptr; }));
}

TEST_F(WelcomeUnderXvfb, ThePagerMovesOnePageAtATimeAndTheControlsFollow)
{
    qputenv("VELK_SIGNUP_URL", "https://velk.example/#signup");
    VelkWindow& window = openWindow({40, 40});
    // The terminal gives the window another tab, needed later to leave the tour for and to fall
    // back on when it ends.
    window.model().newTerminal();
    WelcomeTabView& view = showWelcome(window, WelcomeStep::intro);
    WelcomeTabModel* model = window.model().welcomeModel();
    QAbstractButton* back = button(view, u"Back"_s);
    ASSERT_NE(back, nullptr);
    // On the first page Back is disabled but still there, so the pointer stays good while the
    // pages change.
    EXPECT_FALSE(back->isEnabled());

    // The tour takes the keyboard as its tab is chosen: Return moves it on.
    ASSERT_EQ(window.focusWidget(), button(view, u"Continue"_s));
    QTest::keyClick(window.focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(test::waitUntil([&] { return view.visibleStep() == WelcomeStep::notifications; }));
    EXPECT_TRUE(back->isEnabled());

    // A drag of 5 % of the page snaps back; 7 % moves one page; a long fling still moves one.
    const int width = view.findChild<QScrollArea*>()->findChild<QScrollArea*>()->viewport()->width();
    // The turning point lies between these two drags: on a page 1000 pixels wide, 50 pixels are
    // too few and 70 are enough.
    drag(view, -width * 5 / 100);
    EXPECT_TRUE(test::waitUntil([&] { return view.visibleStep() == WelcomeStep::notifications; }));
    EXPECT_EQ(model->step(), WelcomeStep::notifications);
    drag(view, -width * 7 / 100);
    EXPECT_TRUE(test::waitUntil([&] { return model->step() == WelcomeStep::buckets; }));
    EXPECT_EQ(view.findChild<WelcomePageDots*>()->accessibleName(), u"Step 3 of 7"_s);
    // Three page widths from buckets would pass the last page if distance counted; the pager stops
    // at layout, the next one.
    drag(view, -width * 3);
    EXPECT_TRUE(test::waitUntil([&] { return view.visibleStep() == WelcomeStep::layout; }));
    EXPECT_EQ(model->step(), WelcomeStep::layout);
    // A drag to the right goes back, from layout to buckets.
    drag(view, width / 3);
    EXPECT_TRUE(test::waitUntil([&] { return view.visibleStep() == WelcomeStep::buckets; }));

    // The sixth dot goes straight to its page; Back goes one page back.
    auto* dots = view.findChild<WelcomePageDots*>();
    // The dots begin 4 pixels in and follow each other every 14, so 4 + 5 * 14 + 3 = 77 falls
    // inside the dot of index 5, the signup page.
    QTest::mouseClick(dots, Qt::LeftButton, {}, QPoint(4 + 5 * 14 + 3, dots->height() / 2));
    EXPECT_TRUE(test::waitUntil([&] { return view.visibleStep() == WelcomeStep::signup; }));
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_TRUE(test::waitUntil([&] { return view.visibleStep() == WelcomeStep::theme; }));

    // Another tab and back: the pager opens on the same page.
    window.model().select(window.model().tabs().first());
    // The first view is gone after this, and view, back and dots with it; the rest of the test
    // works on again.
    EXPECT_TRUE(test::waitUntil([&] { return welcomeView(window) == nullptr; }));
    WelcomeTabView& again = showWelcome(window, WelcomeStep::theme);
    // The new pager has no intro page, since it opened on theme and did not build a page that far
    // away.
    EXPECT_EQ(again.page(WelcomeStep::intro), nullptr);
    EXPECT_EQ(window.focusWidget(), button(again, u"Continue"_s));

    // A resized window keeps its page.
    window.resize(1200, 760);
    // Theme has index 4, so the pager must rest at four times the new page width. Keeping the old
    // offset would leave it between two pages, and both values are read in each round because the
    // resize takes effect over time.
    EXPECT_TRUE(test::waitUntil([&] {
        QScrollBar* bar = again.findChild<QScrollArea*>()->findChild<QScrollArea*>()->horizontalScrollBar();
        return bar->value() == 4 * again.findChild<QScrollArea*>()->findChild<QScrollArea*>()->viewport()->width();
    }));
    EXPECT_EQ(again.visibleStep(), WelcomeStep::theme);

    model->setStep(WelcomeStep::agents);
    // The button's text changes with the step, so finding Done means that the controls have caught
    // up with the model.
    EXPECT_TRUE(test::waitUntil([&] { return button(again, u"Done"_s) != nullptr; }));
    const QList<TabEntry> before = window.model().tabs();
    QTest::mouseClick(button(again, u"Done"_s), Qt::LeftButton);
    EXPECT_TRUE(test::waitUntil([&] { return window.model().welcomeModel() == nullptr; }));
    // Ending the tour removes just its own tab and shows the last of those left.
    EXPECT_EQ(window.model().viewMode(), window.model().tabs().last().viewMode());
    EXPECT_EQ(window.model().tabs().size(), before.size() - 1);
    qunsetenv("VELK_SIGNUP_URL");
}

TEST_F(WelcomeUnderXvfb, BackToTheFirstPageKeepsTheKeyboardInTheTour)
{
    VelkWindow& window = openWindow({40, 40});
    window.model().newTerminal();
    WelcomeTabView& view = showWelcome(window, WelcomeStep::notifications);
    // hasFocus() is true only in the active window, so the window is activated before Back gets
    // the keyboard.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QAbstractButton* back = button(view, u"Back"_s);
    ASSERT_NE(back, nullptr);
    back->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(back->hasFocus());
    // Back goes away on the first page: the keyboard moves on it, to the button that moves the
    // tour on, and never to a tab of the window.
    QTest::keyClick(back, Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return view.visibleStep() == WelcomeStep::intro; }));
    EXPECT_EQ(window.focusWidget(), button(view, u"Continue"_s));
    // Having the focus is not enough: Return must also work on the button that received it.
    QTest::keyClick(window.focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(test::waitUntil([&] { return view.visibleStep() == WelcomeStep::notifications; }));
    // The view is checked for null first, so that view is used only while the window still has
    // one.
    EXPECT_TRUE(welcomeView(window) != nullptr && view.isAncestorOf(window.focusWidget()));
}

TEST_F(WelcomeUnderXvfb, TheColoursAndLayoutsAreRadioGroupsThatFitBesideTheMarkdownPane)
{
    // Stored before the window opens, so the theme page comes up with Aqua as the chosen colour.
    QSettings().setValue(u"newTab.tint"_s, u"aqua"_s);
    // A small window, which the Markdown pane opened below makes narrower still for the page.
    VelkWindow& window = openWindow({40, 40}, {800, 539});
    window.model().newTerminal();
    // Declared in the test's own scope so that the opened file stays on disk until the test ends.
    QTemporaryDir folder;
    QFile notes(folder.filePath(u"notes.md"_s));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("# Notes\n");
    notes.close();
    window.model().markdownController().open(QUrl::fromLocalFile(notes.fileName()));
    WelcomeTabView& view = showWelcome(window, WelcomeStep::theme);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QWidget* page = view.page(WelcomeStep::theme);
    ASSERT_NE(page, nullptr);
    QList<WelcomeSwatch*> swatches = page->findChildren<WelcomeSwatch*>();
    ASSERT_EQ(swatches.size(), 9);
    // Row first, then column, as the indexes below rely on reading order: 0 is No colour, 1 Slate,
    // 2 Aqua and 3 Mint.
    std::sort(swatches.begin(), swatches.end(), [](WelcomeSwatch* a, WelcomeSwatch* b) {
        return std::pair(a->mapTo(a->window(), QPoint()).y(), a->mapTo(a->window(), QPoint()).x())
            < std::pair(b->mapTo(b->window(), QPoint()).y(), b->mapTo(b->window(), QPoint()).x());
    });
    EXPECT_EQ(swatches.first()->accessibleName(), u"No colour"_s);
    // Every swatch, ring included, shows whole beside the pane.
    EXPECT_TRUE(test::waitUntil([&] {
        // visibleRegion() leaves out what a parent clips, so a bounding box equal to the full
        // rectangle means that nothing of the swatch is cut off.
        return std::all_of(swatches.begin(), swatches.end(), [](WelcomeSwatch* swatch) {
            return swatch->isVisible() && swatch->visibleRegion().boundingRect() == swatch->rect();
        });
    }));
    const QRect area = view.rect();
    for (WelcomeSwatch* swatch : swatches)
        EXPECT_TRUE(area.contains(QRect(swatch->mapTo(&view, QPoint()), swatch->size()))) << swatch->accessibleName().toStdString();
    // The picture is saved beside the test program for a person to look at; no check depends on
    // it.
    view.grab().save(QCoreApplication::applicationDirPath() + u"/welcome-theme-beside-markdown.png"_s);

    // One Tab stop, on the chosen colour; the arrows move the choice.
    const auto stops = [&] {
        // Collects the swatches that Tab can reach at the moment of the call. In a radio group
        // that must be just the chosen one, so the list is taken again after each move.
        QStringList names;
        for (WelcomeSwatch* swatch : swatches)
            if (swatch->focusPolicy() & Qt::TabFocus)
                names.append(swatch->accessibleName());
        return names;
    };
    EXPECT_EQ(stops(), QStringList{u"Aqua"_s});
    WelcomeSwatch* aqua = swatches.at(2);
    aqua->setFocus(Qt::TabFocusReason);
    // An arrow key moves focus and choice together and stores the colour at once, with no further
    // key to confirm it.
    QTest::keyClick(aqua, Qt::Key_Right);
    EXPECT_TRUE(swatches.at(3)->hasFocus());
    EXPECT_TRUE(swatches.at(3)->isSelected());
    EXPECT_EQ(QSettings().value(u"newTab.tint"_s).toString(), u"mint"_s);
    EXPECT_EQ(stops(), QStringList{u"Mint"_s});
    // Two steps left from Mint: over Aqua to Slate. Each key goes to the swatch that has the focus
    // by then.
    QTest::keyClick(swatches.at(3), Qt::Key_Left);
    QTest::keyClick(swatches.at(2), Qt::Key_Left);
    EXPECT_TRUE(swatches.at(1)->hasFocus());
    EXPECT_EQ(QSettings().value(u"newTab.tint"_s).toString(), u"slate"_s);
    EXPECT_EQ(stops(), QStringList{u"Slate"_s});

    window.model().welcomeModel()->setStep(WelcomeStep::layout);
    ASSERT_TRUE(test::waitUntil([&] { return view.visibleStep() == WelcomeStep::layout; }));
    auto* horizontal = view.page(WelcomeStep::layout)->findChild<WelcomeCard*>(u"Horizontal"_s);
    auto* vertical = view.page(WelcomeStep::layout)->findChild<WelcomeCard*>(u"Vertical"_s);
    ASSERT_TRUE(horizontal && vertical);
    // The fixture stored horizontal tabs, so Horizontal is the chosen card and the group's one Tab
    // stop.
    EXPECT_TRUE(horizontal->focusPolicy() & Qt::TabFocus);
    EXPECT_FALSE(vertical->focusPolicy() & Qt::TabFocus);
    horizontal->setFocus(Qt::TabFocusReason);
    // The layout cards behave like the swatches: the arrow changes the window's layout and takes
    // the focus and the Tab stop along.
    QTest::keyClick(horizontal, Qt::Key_Right);
    EXPECT_TRUE(window.model().verticalTabs());
    EXPECT_TRUE(vertical->hasFocus());
    EXPECT_TRUE(vertical->focusPolicy() & Qt::TabFocus);
    EXPECT_FALSE(horizontal->focusPolicy() & Qt::TabFocus);
    QTest::keyClick(vertical, Qt::Key_Left);
    EXPECT_FALSE(window.model().verticalTabs());
    EXPECT_TRUE(horizontal->hasFocus());
}

TEST_F(WelcomeUnderXvfb, WithoutASignupAddressThePagerSkipsTheSignupPage)
{
    qunsetenv("VELK_SIGNUP_URL");
    VelkWindow& window = openWindow({40, 40});
    WelcomeTabView& view = showWelcome(window, WelcomeStep::theme);
    // Theme keeps its number 5, since the page left out comes after it; only the total drops to 6.
    EXPECT_EQ(view.findChild<WelcomePageDots*>()->accessibleName(), u"Step 5 of 6"_s);
    QTest::mouseClick(button(view, u"Continue"_s), Qt::LeftButton);
    EXPECT_TRUE(test::waitUntil([&] { return view.visibleStep() == WelcomeStep::agents; }));
    EXPECT_EQ(view.page(WelcomeStep::signup), nullptr);
    QScrollArea* pager = view.findChild<QScrollArea*>()->findChild<QScrollArea*>();
    // Agents rests at index 5, so the pager keeps no empty place where the signup page would be.
    EXPECT_EQ(pager->horizontalScrollBar()->value(), 5 * pager->viewport()->width()) << "the last page is the sixth";
}

TEST_F(WelcomeUnderXvfb, MintAndVerticalChangeOnlyTheWindowTheyWereChosenIn)
{
    VelkWindow& a = openWindow({20, 20});
    VelkWindow& b = openWindow({500, 200});
    TerminalSession& aTerminal = a.model().newTerminal();
    TerminalSession& bTerminal = b.model().newTerminal();
    WelcomeTabView& view = showWelcome(a, WelcomeStep::theme);
    QWidget* page = view.page(WelcomeStep::theme);
    ASSERT_NE(page, nullptr);
    // Looked up by accessible name, which does not depend on where the swatch stands in the grid.
    WelcomeSwatch* mint = nullptr;
    for (WelcomeSwatch* swatch : page->findChildren<WelcomeSwatch*>())
        if (swatch->accessibleName() == u"Mint"_s)
            mint = swatch;
    ASSERT_NE(mint, nullptr);
    QTest::mouseClick(mint, Qt::LeftButton);
    EXPECT_TRUE(mint->isSelected());
    EXPECT_EQ(a.model().themeTint(), sync::TabTint::mint);
    EXPECT_EQ(aTerminal.tintColorID(), sync::TabTint::mint);
    // Both windows are open during the choice. The stored colour is for new tabs, so b's open
    // terminal and its theme stay without one.
    EXPECT_EQ(b.model().themeTint(), std::nullopt);
    EXPECT_EQ(bTerminal.tintColorID(), std::nullopt);
    EXPECT_EQ(QSettings().value(u"newTab.tint"_s).toString(), u"mint"_s);

    a.model().welcomeModel()->setStep(WelcomeStep::layout);
    ASSERT_TRUE(test::waitUntil([&] { return view.visibleStep() == WelcomeStep::layout; }));
    auto* vertical = view.page(WelcomeStep::layout)->findChild<WelcomeCard*>(u"Vertical"_s);
    ASSERT_NE(vertical, nullptr);
    QTest::mouseClick(vertical, Qt::LeftButton);
    EXPECT_TRUE(a.model().verticalTabs());
    // The model switches at once, while the bars change places later, so both are awaited
    // together.
    EXPECT_TRUE(test::waitUntil([&] { return a.contentView().sidebar().isVisible() && !a.contentView().topBar().isVisible(); }));
    EXPECT_FALSE(b.model().verticalTabs());
    EXPECT_TRUE(b.contentView().topBar().isVisible());
}

TEST_F(WelcomeUnderXvfb, TheTabButtonCarriesItsCloseButtonWhileTheWelcomeTabIsShown)
{
    VelkWindow& window = openWindow({40, 40});
    TerminalSession& terminal = window.model().newTerminal();
    window.model().openWelcomeTab();
    // The id is taken while the tour exists; it finds the tab's button in the strip and names the
    // tab in the view mode.
    const QUuid id = window.model().welcomeModel()->id();
    TabStrip& strip = window.contentView().tabStrip();
    WelcomeTabButton* capsule = nullptr;
    // The strip adds the button after the model has the tab. The condition stores the pointer as
    // it tests it, so capsule is set once the wait succeeds.
    ASSERT_TRUE(test::waitUntil([&] { return (capsule = qobject_cast<WelcomeTabButton*>(strip.button(id))) != nullptr; }));
    auto* close = capsule->findChild<QAbstractButton*>();
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(capsule->isActive());
    // isVisibleTo() asks whether the button would show if the capsule did, so the answer does not
    // depend on how far the strip has got.
    EXPECT_TRUE(close->isVisibleTo(capsule));

    window.model().select(TabEntry::terminal(terminal.id()));
    EXPECT_FALSE(capsule->isActive());
    EXPECT_FALSE(close->isVisibleTo(capsule));

    // Tab passes over hidden widgets, so the capsule must be visible and the strip at rest before
    // the keyboard is tried.
    ASSERT_TRUE(test::waitUntil([&] { return strip.isSettled() && capsule->isVisible(); }));
    // The capsule is a Tab stop after the terminal's tab, ringed; Space shows the tour, which takes the keyboard.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QWidget* terminalTab = strip.button(terminal.id());
    terminalTab->setFocus(Qt::TabFocusReason);
    QTest::keyClick(terminalTab, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), capsule);
    // The focus ring is found by its colour: the accent, resolved for the appearance the capsule
    // is drawn in, has to occur in its picture.
    EXPECT_TRUE(test::shows(capsule->grab().toImage(), Palette::accent().resolve(appearanceOf(capsule->palette()))));
    QTest::keyClick(capsule, Qt::Key_Space);
    EXPECT_TRUE(window.model().viewMode() == ViewMode::welcome(id));
    EXPECT_EQ(QApplication::focusWidget(), button(*welcomeView(window), u"Continue"_s));
    window.model().select(TabEntry::terminal(terminal.id()));
    // Leaving the tour hides the close button again, so the click below starts from a capsule that
    // is not active.
    ASSERT_TRUE(test::waitUntil([&] { return strip.isSettled() && !close->isVisible(); }));

    QTest::mouseClick(capsule, Qt::LeftButton, {}, QPoint(8, capsule->height() / 2));
    EXPECT_TRUE(window.model().viewMode() == ViewMode::welcome(id));
    ASSERT_TRUE(test::waitUntil([&] { return close->isVisible(); }));
    // The close button ends the tour as Done does, and the window falls back on its last tab, the
    // terminal.
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_TRUE(test::waitUntil([&] { return window.model().welcomeModel() == nullptr; }));
    EXPECT_TRUE(window.model().viewMode() == ViewMode::terminal(window.model().tabs().last().id));
}

TEST_F(WelcomeUnderXvfb, EveryPageInBothAppearances)
{
    qputenv("VELK_SIGNUP_URL", "https://velk.example/#signup");
    // A new window's size: every page fits it without a scroll bar.
    VelkWindow& window = openWindow({40, 40}, {1100, 720});
    window.model().setThemeTint(sync::TabTint::aqua);
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        // The appearance is switched through the application's palette with the window open, so
        // the dark round also covers a change while running.
        QApplication::setPalette(stockWidgetPalette(appearance));
        for (WelcomeStep step : allWelcomeSteps) {
            WelcomeTabView& view = showWelcome(window, step);
            if (step == WelcomeStep::agents) {
                // The scan fills this page later than the others, and a picture taken before that
                // would lack the cards.
                ASSERT_TRUE(test::waitUntil([&] { return cardTitles(*view.page(step)).size() == 4; }));
                // The page grows to the cards that replaced "Scanning…": none is cut off.
                const auto* last = view.page(step)->findChild<QWidget*>(u"Browser"_s);
                ASSERT_NE(last, nullptr);
                // Both conditions are needed: a squeezed card can be fully visible and still be
                // lower than its size hint, and one of full height can be clipped by the page.
                EXPECT_TRUE(test::waitUntil([&] {
                    return last->height() >= last->sizeHint().height() && last->visibleRegion().boundingRect() == last->rect();
                }));
            }
            ASSERT_TRUE(test::waitUntil([&] { return window.contentView().tabStrip().isSettled(); }));
            // Runs layout and paint events still waiting, so that the scroll bars and the picture
            // show the finished page.
            QCoreApplication::processEvents();
            // The search covers the pager's bars and those of the pages, so a page too large in
            // either direction fails here.
            for (const QScrollBar* bar : view.findChildren<QScrollBar*>())
                EXPECT_FALSE(bar->isVisible()) << rawValue(step);
            // Step and appearance are both in the name, so the dark round does not overwrite the
            // light pictures.
            const QString name = QCoreApplication::applicationDirPath() + u"/welcome-%1-%2.png"_s.arg(rawValue(step)).arg(
                                     appearance == Appearance::dark ? u"dark"_s : u"light"_s);
            EXPECT_TRUE(window.grab().toImage().save(name)) << name.toStdString();
        }
    }
    qunsetenv("VELK_SIGNUP_URL");
}

} // namespace
} // namespace velk
