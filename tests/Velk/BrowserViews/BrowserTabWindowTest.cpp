// Standalone browser tabs in a real window against a loopback server: the tab's view in the main
// area, its address field and Open Location, the window's tint on the address fields, and the page
// kept inside a pane's rounded corners.
#include "BrowserViewsFixture.h"

#include <Velk/AnswerSurface/GlassButton.h>
#include <Velk/Browser/BrowserAddressField.h>
#include <Velk/Browser/BrowserController.h>
#include <Velk/Browser/BrowserPaneView.h>
#include <Velk/Browser/BrowserSession.h>
#include <Velk/Browser/BrowserTabToolbar.h>
#include <Velk/Browser/BrowserTabView.h>
#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Sessions/VelkTerminalView.h>
#include <Velk/Shell/WebViewSurface.h>
#include <Velk/WindowView/BrowserTabViews.h>
#include <Velk/WindowView/ContentView.h>
#include <Velk/WindowView/RightPaneSlot.h>
#include <Velk/WindowView/TerminalContainerView.h>

#include <support/WaitUntil.h>

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

class BrowserTabWindow : public ::testing::Test, public test::BrowserViewsFixture {};

TEST_F(BrowserTabWindow, ANewTabOffersItsFieldAndOpenLocationFocusesTheTabInFront)
{
    VelkWindow& window = openWindow(Appearance::light);
    WindowSessionModel& model = window.model();
    BrowserSession& first = model.newBrowserTab();
    BrowserTabViews& tabs = window.contentView().browserTabs();
    ASSERT_NE(tabs.view(first.id()), nullptr);
    BrowserTabView& view = *tabs.view(first.id());
    ASSERT_TRUE(test::waitUntil([&] { return view.isVisible() && view.startPromptField().hasFocus(); }))
        << "an empty tab in front is ready for typing";
    EXPECT_FALSE(view.toolbar().isVisible()) << "a tab without an address has no toolbar";

    const QString typed = server.url(u"/first"_s).toString();
    QTest::keyClicks(&view.startPromptField(), typed);
    QTest::keyClick(&view.startPromptField(), Qt::Key_Return);
    EXPECT_FALSE(view.presenter().addressFocused());
    ASSERT_TRUE(test::waitUntil([&] { return first.title() == u"first"_s; }));
    ASSERT_TRUE(test::waitUntil([&] { return view.pageView() && view.pageView()->isVisible(); }));
    EXPECT_TRUE(view.toolbar().isVisible());
    EXPECT_TRUE(view.toolbar().newTabButton().isVisible());
    EXPECT_FALSE(view.toolbar().addressField().hasFocus());

    commands.openLocation.trigger();
    EXPECT_TRUE(test::waitUntil([&] { return view.toolbar().addressField().hasFocus(); }))
        << "Open Location focuses the toolbar field of the tab in front";
    EXPECT_TRUE(view.presenter().addressFocused());
    QTest::keyClicks(&view.toolbar().addressField(), u"half typed"_s);

    // A second tab: the first keeps its text while out of sight, and only the tab in front answers
    // Open Location.
    BrowserSession& second = model.newBrowserTab(server.url(u"/second"_s));
    ASSERT_NE(tabs.view(second.id()), nullptr);
    BrowserTabView& secondView = *tabs.view(second.id());
    ASSERT_TRUE(test::waitUntil([&] { return second.title() == u"second"_s; })) << "the tab in front loads";
    EXPECT_FALSE(view.isVisible());
    EXPECT_FALSE(view.presenter().isActive());
    commands.openLocation.trigger();
    EXPECT_TRUE(test::waitUntil([&] { return secondView.toolbar().addressField().hasFocus(); }));
    EXPECT_EQ(view.toolbar().addressField().text(), u"half typed"_s);

    model.setViewMode(ViewMode::browser(first.id()));
    EXPECT_TRUE(test::waitUntil([&] { return view.toolbar().addressField().hasFocus(); }))
        << "the tab takes back the keyboard its field had";
    EXPECT_EQ(view.toolbar().addressField().text(), u"half typed"_s);
    save(window, u"tab"_s, {view.pageView()}, {&view.toolbar()});

    // Closing a tab takes its view away.
    model.closeBrowserTab(second.id());
    EXPECT_TRUE(test::waitUntil([&] { return tabs.view(second.id()) == nullptr; }));
}

// The first web view of a window makes Qt replace the window's native window, which once lost the
// keyboard and gave it back to the terminal; and a focused start prompt that went with the address
// handed the keyboard to the next widget, the terminal.
TEST_F(BrowserTabWindow, ReturnInAPanesFieldLetsGoOfTheKeyboardWithoutHandingItToTheTerminal)
{
    VelkWindow& window = openWindow(Appearance::light);
    TerminalSession& terminal = window.model().newTerminal();
    ASSERT_TRUE(test::waitUntil([&] { return terminal.terminalView().hasFocus(); }));
    // What the terminal's placing left queued runs before the test's own keys.
    QCoreApplication::processEvents();
    terminal.browserController().showPane();
    RightPaneSlot& slot = window.contentView().container(terminal.id())->rightPane();
    ASSERT_TRUE(test::waitUntil([&] { return slot.isVisible() && slot.browserPane(); }));
    BrowserTabView& view = slot.browserPane()->tabView();

    BrowserAddressField& prompt = view.startPromptField();
    ASSERT_TRUE(test::waitUntil([&] { return prompt.hasFocus(); })) << "an empty pane offers its field";
    QTest::keyClicks(&prompt, server.url(u"/first"_s).toString());
    QTest::keyClick(&prompt, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return view.pageView() && view.pageView()->isVisible(); }));
    ASSERT_TRUE(test::waitUntil([&] { return terminal.paneBrowser()->title() == u"first"_s; }));
    EXPECT_EQ(QApplication::activeWindow(), &window) << "the window keeps the keyboard";
    EXPECT_FALSE(prompt.hasFocus());
    EXPECT_FALSE(terminal.terminalView().hasFocus()) << "the terminal does not take what the field let go of";

    BrowserAddressField& field = view.toolbar().addressField();
    QTest::mouseClick(&field, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return field.hasFocus(); }));
    field.selectAll();
    QTest::keyClicks(&field, server.url(u"/second"_s).toString());
    QTest::keyClick(&field, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return terminal.paneBrowser()->title() == u"second"_s; }));
    EXPECT_EQ(QApplication::activeWindow(), &window);
    EXPECT_FALSE(field.hasFocus());
    EXPECT_FALSE(terminal.terminalView().hasFocus());
}

// A window draws without textures until its first web view comes, and the widget that had the
// keyboard then still has it, though the terminal takes the keyboard whenever its window is
// activated; a pane opened on a page leaves the keyboard alone as well.
TEST_F(BrowserTabWindow, AWindowTakesTexturesOnlyWithItsFirstWebViewAndTheKeyboardStaysWhereItWas)
{
    VelkWindow& window = openWindow(Appearance::light);
    TerminalSession& terminal = window.model().newTerminal();
    ASSERT_TRUE(test::waitUntil([&] { return terminal.terminalView().hasFocus(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(window.windowHandle()->surfaceType(), QSurface::RasterSurface);

    // A field of the terminal's own tab, which the terminal's delayed grab after it is shown leaves alone.
    auto* field = new QLineEdit(window.contentView().container(terminal.id()));
    field->show();
    field->setFocus();
    ASSERT_TRUE(test::waitUntil([&] { return field->hasFocus(); }));
    terminal.browserController().open(server.url(u"/first"_s), false);
    RightPaneSlot& slot = window.contentView().container(terminal.id())->rightPane();
    ASSERT_TRUE(test::waitUntil([&] {
        return slot.browserPane() && slot.browserPane()->tabView().pageView()
               && slot.browserPane()->tabView().pageView()->isVisible();
    }));
    EXPECT_EQ(window.windowHandle()->surfaceType(), QSurface::OpenGLSurface);
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == &window && !isReturningKeyboard(window); }))
        << "the replaced window asks for the keyboard back";
    EXPECT_TRUE(field->hasFocus());
    EXPECT_FALSE(terminal.terminalView().hasFocus());
}

TEST_F(BrowserTabWindow, OpenLocationOnATerminalDoesNothingToBrowserTabs)
{
    VelkWindow& window = openWindow(Appearance::light);
    WindowSessionModel& model = window.model();
    BrowserSession& tab = model.newBrowserTab(server.url(u"/page"_s));
    BrowserTabView& view = *window.contentView().browserTabs().view(tab.id());
    ASSERT_TRUE(test::waitUntil([&] { return tab.title() == u"page"_s; }));
    TerminalSession& terminal = model.newTerminal();
    ASSERT_TRUE(test::waitUntil([&] { return terminal.terminalView().hasFocus(); }));
    const int token = tab.focusAddressToken();
    commands.openLocation.trigger();
    EXPECT_EQ(tab.focusAddressToken(), token);
    EXPECT_TRUE(terminal.terminalView().hasFocus());
    EXPECT_FALSE(view.toolbar().addressField().hasFocus());
}

TEST_F(BrowserTabWindow, TheWindowsTintReachesTheAddressFieldsOfTabsAndPanes)
{
    QSettings().setValue(u"newTab.tint"_s, u"aqua"_s);
    VelkWindow& window = openWindow(Appearance::dark);
    WindowSessionModel& model = window.model();
    ASSERT_EQ(model.themeTint(), sync::TabTint::aqua);
    BrowserSession& tab = model.newBrowserTab(server.url(u"/tinted"_s));
    BrowserTabView& view = *window.contentView().browserTabs().view(tab.id());
    EXPECT_EQ(view.toolbar().addressField().themeTint(), sync::TabTint::aqua);
    EXPECT_EQ(view.startPromptField().themeTint(), sync::TabTint::aqua);
    ASSERT_TRUE(test::waitUntil([&] { return tab.title() == u"tinted"_s && view.pageView() && view.pageView()->isVisible(); }));
    save(window, u"tab-tinted"_s, {view.pageView()}, {&view.toolbar()});

    TerminalSession& terminal = model.newTerminal();
    terminal.browserController().open(server.url(u"/pane"_s), false);
    RightPaneSlot& slot = window.contentView().container(terminal.id())->rightPane();
    ASSERT_TRUE(test::waitUntil([&] { return slot.isVisible() && slot.browserPane(); }));
    EXPECT_EQ(slot.browserPane()->tabView().toolbar().addressField().themeTint(), sync::TabTint::aqua);
    QSettings().remove(u"newTab.tint"_s);
}

TEST_F(BrowserTabWindow, APanesPageStaysInsideTheCardsRoundedCorners)
{
    VelkWindow& window = openWindow(Appearance::light);
    TerminalSession& terminal = window.model().newTerminal();
    terminal.browserController().open(server.url(u"/corners"_s), false);
    RightPaneSlot& slot = window.contentView().container(terminal.id())->rightPane();
    ASSERT_TRUE(test::waitUntil([&] { return slot.isVisible() && slot.browserPane(); }));
    BrowserTabView& view = slot.browserPane()->tabView();
    ASSERT_TRUE(test::waitUntil([&] { return view.pageView() && view.pageView()->isVisible(); }));
    const QRegion mask = view.mask();
    const QRect area = view.rect();
    for (const QPoint corner : {area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight()})
        EXPECT_FALSE(mask.contains(corner)) << corner.x() << "," << corner.y();
    EXPECT_TRUE(mask.contains(area.center()));
    EXPECT_TRUE(mask.contains(QPoint(area.center().x(), area.bottom())));
}

} // namespace
} // namespace velk
