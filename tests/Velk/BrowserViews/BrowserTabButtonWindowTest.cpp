// Browser tabs' capsules in a real window's tab strip: the icon in each state, hover and the close
// button, the customization popover that commits its name when it closes, and putting a terminal in
// a tab's place; pictures of the states in light and dark.
#include "BrowserViewsFixture.h"

#include <Velk/Browser/BrowserSession.h>
#include <Velk/Sidebar/LoadingSpinner.h>
#include <Velk/Tabs/TabButton.h>
#include <Velk/Tabs/TabCustomizePopover.h>
#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Tabs/OpenTerminalInTabMenuItems.h>
#include <Velk/Tabs/TabStrip.h>
#include <Velk/TopBar/TopBarView.h>
#include <Velk/WindowView/ContentView.h>

#include <support/WaitUntil.h>

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

// The parameter is the window's appearance, so each test here runs once in light and once in dark.
class BrowserTabButtonWindow : public ::testing::TestWithParam<Appearance>, public test::BrowserViewsFixture {
protected:
    // Waits until the strip has made the button and come to rest, so that sizes and positions read
    // from it hold still. The check is an EXPECT because gtest's ASSERT macros need a function
    // that returns void.
    TabButton& buttonOf(VelkWindow& window, const BrowserSession& session)
    {
        TabStrip& strip = window.contentView().tabStrip();
        EXPECT_TRUE(test::waitUntil([&] { return strip.button(session.id()) && strip.isSettled(); }));
        return *qobject_cast<TabButton*>(strip.button(session.id()));
    }
    // A button without a spinner child counts as not turning, so the same call serves to wait for
    // the start and for the end of loading.
    static bool spinnerTurns(const TabButton& button)
    {
        const auto* spinner = button.findChild<LoadingSpinner*>();
        return spinner && spinner->isTurning();
    }
};

TEST_P(BrowserTabButtonWindow, TheCapsuleShowsSpinnerSymbolFaviconOrGlobeAndItsCloseButton)
{
    VelkWindow& window = openWindow(GetParam());
    WindowSessionModel& model = window.model();
    BrowserSession& loading = model.newBrowserTab();
    loading.setCustomTitle(u"Loading page"_s);
    BrowserSession& symbol = model.newBrowserTab();
    symbol.setCustomTitle(u"Chosen symbol"_s);
    symbol.setIconSymbolName(u"star"_s);
    symbol.setTintColorID(sync::TabTint::coral);
    BrowserSession& globe = model.newBrowserTab();
    globe.setCustomTitle(u"A title far too long to fit in the hundred and sixty pixels of a tab"_s);
    globe.setTintColorID(sync::TabTint::aqua);
    BrowserSession& plain = model.newBrowserTab();
    // With the symbol tab in front, the plain tab is neither selected nor hovered, which is the
    // state in which its close button must be hidden.
    model.setViewMode(ViewMode::browser(symbol.id()));

    TabButton& loadingButton = buttonOf(window, loading);
    TabButton& symbolButton = buttonOf(window, symbol);
    TabButton& globeButton = buttonOf(window, globe);
    TabButton& plainButton = buttonOf(window, plain);
    EXPECT_TRUE(symbolButton.isSelected());
    EXPECT_TRUE(symbolButton.closeButton().isVisible()) << "the selected tab shows its close button";
    EXPECT_FALSE(plainButton.closeButton().isVisible());
    // The bound comes to 205 pixels: 160 for the title and 45 for everything else across the
    // capsule.
    EXPECT_LE(globeButton.width(), 12 + 14 + 7 + 160 + 12) << "a long title is cut within 160 px";

    // A page on its way turns the spinner, even over a chosen symbol; the server holds it back.
    server.setHandler([](const test::LoopbackHttpServer::Request& request) {
        // Just the path /loading is held back; other requests get the fixture's page at once.
        return request.path == "/loading" ? test::LoopbackHttpServer::Reply::stall() : page(request);
    });
    loading.setIconSymbolName(u"star"_s);
    loading.navigate(server.url(u"/loading"_s).toString());
    window.model().setViewMode(ViewMode::browser(loading.id()));
    // The request must have arrived before it can be answered: respond(0, ...) below refers to the
    // first one received.
    ASSERT_TRUE(test::waitUntil([&] { return server.requests().size() == 1; }));
    EXPECT_TRUE(test::waitUntil([&] { return loading.isLoading() && spinnerTurns(loadingButton); }));
    window.contentView().topBar().grab().save(picturePath(u"tab-button-loading"_s));
    server.respond(0, page(server.requests().first()));
    // Loading has to end in the session and on the button, since the spinner follows the session's
    // state.
    EXPECT_TRUE(test::waitUntil([&] { return !loading.isLoading() && !spinnerTurns(loadingButton); }));
    model.setViewMode(ViewMode::browser(symbol.id()));

    // From elsewhere first: the display keeps the pointer where an earlier case left it.
    QTest::mouseMove(&window, QPoint(600, 400));
    QTest::mouseMove(&plainButton);
    EXPECT_TRUE(test::waitUntil([&] { return plainButton.isHovered() && plainButton.closeButton().isVisible(); }));
    window.contentView().topBar().grab().save(picturePath(u"tab-buttons"_s));

    // The click lands 20 pixels from the left edge, so that it selects the tab. On the close
    // button it would remove the tab, and the next check would fail.
    QTest::mouseClick(&plainButton, Qt::LeftButton, {}, QPoint(20, plainButton.height() / 2));
    EXPECT_EQ(model.viewMode(), ViewMode::browser(plain.id()));
    QTest::mouseClick(&plainButton.closeButton(), Qt::LeftButton);
    EXPECT_FALSE(model.holds(plain.id()));
}

TEST_P(BrowserTabButtonWindow, TheCustomizePopoverCommitsItsNameWhenItCloses)
{
    VelkWindow& window = openWindow(GetParam());
    BrowserSession& tab = window.model().newBrowserTab(server.url(u"/custom"_s));
    // The page's own title has to be in before the popover opens, because it is expected there as
    // the name field's placeholder.
    ASSERT_TRUE(test::waitUntil([&] { return tab.title() == u"custom"_s; }));
    TabButton& button = buttonOf(window, tab);

    // The tab's menu, opened as a right click opens it; its last item opens the popover.
    QStringList items;
    // The menu is answered from a timer because sendEvent below may not return while the menu is
    // open. The items are read as soon as it does return, so they must have been collected by
    // then.
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, &button, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // Stopped before the key press, so that a later tick cannot press Return in whatever popup
        // is open by then.
        answer.stop();
        for (QAction* action : menu->actions())
            items.append(action->isSeparator() ? u"-"_s : action->text());
        // Making the last item active first means that Return triggers that item, whatever the
        // menu had highlighted.
        menu->setActiveAction(menu->actions().last());
        QTest::keyClick(menu, Qt::Key_Return);
    });
    answer.start();
    const QPoint centre = button.rect().center();
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, centre, button.mapToGlobal(centre));
    QApplication::sendEvent(&button, &rightClick);
    // Guards the next line, which starts two items from the end: with five items, mid(3) gives the
    // last two.
    ASSERT_GE(items.size(), 2);
    EXPECT_EQ(items.mid(items.size() - 2), (QStringList{u"-"_s, u"Customize…"_s}));
    ASSERT_TRUE(test::waitUntil([&] { return button.customizePopover() != nullptr; }));
    TabCustomizePopover& popover = *button.customizePopover();
    ASSERT_TRUE(test::waitUntil([&] { return popover.isVisible(); }));
    EXPECT_EQ(popover.nameField().placeholderText(), u"custom"_s);
    EXPECT_FALSE(popover.clearButton().isVisible());
    // Index 5 is the sixth swatch. The colour is checked right after the click, with no wait, and
    // the popover is still open.
    QTest::mouseClick(popover.swatchButtons().at(5), Qt::LeftButton);
    EXPECT_EQ(tab.tintColorID(), sync::TabTint::amber) << "a colour applies at once";
    // The spaces around the name are typed on purpose: the title committed later must be
    // "Research" without them.
    QTest::keyClicks(&popover.nameField(), u"  Research "_s);
    EXPECT_EQ(tab.customTitle(), std::nullopt) << "typing alone changes nothing";
    EXPECT_TRUE(popover.clearButton().isVisible());
    popover.grab().save(picturePath(u"customize"_s));

    popover.close();
    // Checked without a wait, so the name has to be committed within close() and not when the
    // popover is later destroyed.
    EXPECT_EQ(tab.customTitle(), u"Research"_s) << "closing keeps the typed name";
    // The button lets go of the popover some time after close(), so the reference to it must not
    // be used from here on.
    EXPECT_TRUE(test::waitUntil([&] { return button.customizePopover() == nullptr; }));
    EXPECT_EQ(button.titleText(), u"Research"_s);
}

TEST_P(BrowserTabButtonWindow, OpenTerminalInTabPutsATerminalAtTheSameIndex)
{
    VelkWindow& window = openWindow(GetParam());
    WindowSessionModel& model = window.model();
    model.newBrowserTab();
    BrowserSession& middle = model.newBrowserTab(server.url(u"/moved"_s));
    model.newBrowserTab();
    // Taken while the tab still exists, like the copy of its id below: after the swap the model no
    // longer holds the browser tab, and neither could be asked of it. The tabs on both sides show
    // that the terminal goes to this place and not to an end.
    const qsizetype index = model.tabs().indexOf(TabEntry::browser(middle.id()));
    const QUuid browserID = middle.id();
    QMenu menu;
    // The items are added to a plain menu that is never shown, so the action can be triggered
    // directly, without a popup to answer.
    OpenTerminalInTabMenuItems::add(menu, model, middle);
    ASSERT_FALSE(menu.actions().isEmpty());
    EXPECT_EQ(menu.actions().first()->text(), u"Open Terminal in Tab"_s);
    menu.actions().first()->trigger();
    EXPECT_FALSE(model.holds(browserID));
    // The new terminal must also be the active session, which is how the test gets hold of it.
    TerminalSession* terminal = model.activeSession();
    ASSERT_NE(terminal, nullptr);
    EXPECT_EQ(model.tabs().at(index), TabEntry::terminal(terminal->id())) << "the terminal takes the tab's place";
    ASSERT_NE(terminal->paneBrowser(), nullptr);
    EXPECT_TRUE(test::waitUntil([&] { return terminal->paneBrowser()->title() == u"moved"_s; }))
        << "the page moves to the terminal's pane";
}

// The lambda ends the test names in "dark" or "light" instead of an index. gtest accepts just
// letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Appearances, BrowserTabButtonWindow, ::testing::Values(Appearance::light, Appearance::dark),
                         [](const auto& info) { return info.param == Appearance::dark ? "dark" : "light"; });

} // namespace
} // namespace velk
