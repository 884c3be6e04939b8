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
#include <Velk/Browser/WebPage.h>
#include <Velk/Browser/PageHaltNotice.h>
#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Sessions/VelkTerminalView.h>
#include <Velk/Tabs/TabStrip.h>
#include <Velk/TopBar/TopBarView.h>
#include <Velk/WindowView/BrowserTabViews.h>
#include <Velk/WindowView/ContentView.h>
#include <Velk/WindowView/RightPaneSlot.h>
#include <Velk/WindowView/TerminalContainerView.h>

#include <support/RendererKill.h>
#include <support/ScopedEnvironment.h>
#include <support/WaitUntil.h>
#include <support/WindowManager.h>

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QWindow>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

// Unlike a parameterised suite, each test here picks the one appearance it opens its window in.
class BrowserTabWindow : public ::testing::Test, public test::BrowserViewsFixture {};

// White, with one green box near the top left corner.
test::LoopbackHttpServer::Reply greenBoxPage(const test::LoopbackHttpServer::Request& request)
{
    // The title is the path without its slash, so /seen gives "seen" and a test can wait for the
    // title to know which page has loaded. The box covers x from 20 to 139 and y from 20 to 99,
    // which puts its centre at (80, 60), where showsTheBox looks for green.
    test::LoopbackHttpServer::Reply reply;
    reply.headers = {{"Content-Type", "text/html"}};
    reply.body = "<title>" + request.path.mid(1) + "</title><body style='margin:0;background:#fff'>"
                 "<div style='position:absolute;left:20px;top:20px;width:120px;height:80px;"
                 "background:rgb(0,160,0)'></div></body>";
    return reply;
}

// The green box page at the given size in points, or at any size a pane may have.
::testing::AssertionResult showsTheBox(const std::optional<QByteArray>& png, std::optional<QSize> expected)
{
    // No data and data that is not a PNG both end as a null image, and so as a failure with a
    // message.
    const QImage image = png ? QImage::fromData(*png, "PNG") : QImage();
    if (image.isNull())
        return ::testing::AssertionFailure() << "no image";
    // The picture may have more pixels than the pane has points. A picture 800 pixels wide of a
    // pane 400 points wide gives a scale of 2, and the points sampled below are multiplied by it.
    // Without an expected size the picture is its own measure, at scale 1.
    const qreal scale = expected ? qreal(image.width()) / expected->width() : 1.0;
    const QSize size = expected.value_or(image.size());
    // The lower limit keeps the two samples apart. At 200 by 200 the centre is (100, 100), one row
    // below the box's last; in a smaller picture the centre could fall on the box and not on the
    // white page.
    if (size.width() < 200 || size.height() < 200)
        return ::testing::AssertionFailure() << "drawn at " << size.width() << "x" << size.height();
    const QColor box = image.pixelColor(QPointF(80, 60).toPoint() * scale);
    const QColor page = image.pixelColor(QPoint(size.width() / 2, size.height() / 2) * scale);
    // The scale comes from the width alone, so comparing the sizes here is what checks the height.
    // A picture of the right width that is cut short or stretched fails.
    if (box != QColor(0, 160, 0) || page != QColor(Qt::white) || image.size() != size * scale)
        return ::testing::AssertionFailure() << "box " << box.name().toStdString() << ", page "
                                             << page.name().toStdString() << ", " << image.width() << "x"
                                             << image.height();
    return ::testing::AssertionSuccess();
}

// Follows one tab from its start prompt to a loaded page with a toolbar, then brings in a second
// tab to see which of the two fields Open Location reaches.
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
    BrowserAddressField& prompt = view.startPromptField();
    // The left edge of centred text: in a field 400 pixels wide, a placeholder of 100 starts at
    // 150. The caret's centre may lie at most one pixel beyond that edge.
    const int placeholderStart =
        (prompt.width() - QFontMetrics(prompt.font()).horizontalAdvance(prompt.placeholderText())) / 2;
    EXPECT_LE(prompt.inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x(), placeholderStart + 1)
        << "the caret stands before the centred placeholder, not in it";

    const QString typed = server.url(u"/first"_s).toString();
    QTest::keyClicks(&view.startPromptField(), typed);
    QTest::keyClick(&view.startPromptField(), Qt::Key_Return);
    // Checked without a wait, so Return itself must end the editing, before the page has answered.
    EXPECT_FALSE(view.presenter().addressFocused());
    ASSERT_TRUE(test::waitUntil([&] { return first.title() == u"first"_s; }));
    // The title comes from the session and the page view from the tab's view. One being there does
    // not promise the other, so both are waited for.
    ASSERT_TRUE(test::waitUntil([&] { return view.pageView() && view.pageView()->isVisible(); }));
    EXPECT_TRUE(view.toolbar().isVisible());
    EXPECT_TRUE(view.toolbar().newTabButton().isVisible());
    EXPECT_FALSE(view.toolbar().addressField().hasFocus());

    commands.openLocation.trigger();
    EXPECT_TRUE(test::waitUntil([&] { return view.toolbar().addressField().hasFocus(); }))
        << "Open Location focuses the toolbar field of the tab in front";
    EXPECT_TRUE(view.presenter().addressFocused());
    // Later the field must hold exactly these words, so what it showed before has to give way to
    // the typing.
    QTest::keyClicks(&view.toolbar().addressField(), u"half typed"_s);

    // A second tab: the first keeps its text while out of sight, and only the tab in front answers
    // Open Location.
    BrowserSession& second = model.newBrowserTab(server.url(u"/second"_s));
    ASSERT_NE(tabs.view(second.id()), nullptr);
    BrowserTabView& secondView = *tabs.view(second.id());
    ASSERT_TRUE(test::waitUntil([&] { return second.title() == u"second"_s; })) << "the tab in front loads";
    EXPECT_FALSE(view.isVisible());
    // Being hidden is not enough: the presenter must also know that its tab is no longer in front.
    EXPECT_FALSE(view.presenter().isActive());
    commands.openLocation.trigger();
    EXPECT_TRUE(test::waitUntil([&] { return secondView.toolbar().addressField().hasFocus(); }));
    // The second tab took the command, and the text left half typed in the first must not have
    // changed with it.
    EXPECT_EQ(view.toolbar().addressField().text(), u"half typed"_s);

    model.setViewMode(ViewMode::browser(first.id()));
    EXPECT_TRUE(test::waitUntil([&] { return view.toolbar().addressField().hasFocus(); }))
        << "the tab takes back the keyboard its field had";
    EXPECT_EQ(view.toolbar().addressField().text(), u"half typed"_s);
    save(window, u"tab"_s, {view.pageView()}, {&view.toolbar()});

    // Closing a tab takes its view away.
    model.closeBrowserTab(second.id());
    // Waited for, since the view may outlive the call that closes its tab.
    EXPECT_TRUE(test::waitUntil([&] { return tabs.view(second.id()) == nullptr; }));
}

// The first web view of a window once made Qt replace the window's native window, which lost the
// keyboard and gave it back to the terminal; and a focused start prompt that went with the address
// handed the keyboard to the next widget, the terminal.
TEST_F(BrowserTabWindow, ReturnInAPanesFieldLetsGoOfTheKeyboardWithoutHandingItToTheTerminal)
{
    VelkWindow& window = openWindow(Appearance::light);
    TerminalSession& terminal = window.model().newTerminal();
    // The terminal must have the keyboard first; otherwise the checks below that it does not get
    // it back would prove little.
    ASSERT_TRUE(test::waitUntil([&] { return terminal.terminalView().hasFocus(); }));
    // What the terminal's placing left queued runs before the test's own keys.
    QCoreApplication::processEvents();
    terminal.browserController().showPane();
    RightPaneSlot& slot = window.contentView().container(terminal.id())->rightPane();
    // The slot being visible and its pane existing are two conditions. The pane is dereferenced on
    // the next line, so it must be there.
    ASSERT_TRUE(test::waitUntil([&] { return slot.isVisible() && slot.browserPane(); }));
    BrowserTabView& view = slot.browserPane()->tabView();

    BrowserAddressField& prompt = view.startPromptField();
    ASSERT_TRUE(test::waitUntil([&] { return prompt.hasFocus(); })) << "an empty pane offers its field";
    QTest::keyClicks(&prompt, server.url(u"/first"_s).toString());
    QTest::keyClick(&prompt, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return view.pageView() && view.pageView()->isVisible(); }));
    ASSERT_TRUE(test::waitUntil([&] { return terminal.paneBrowser()->title() == u"first"_s; }));
    // This and the two checks after it go together: the window stays active, the prompt has let
    // go, and the terminal has not picked the keyboard up. A window that lost activation would
    // also leave the terminal without focus, so the last check alone could pass for the wrong
    // reason.
    EXPECT_EQ(QApplication::activeWindow(), &window) << "the window keeps the keyboard";
    EXPECT_FALSE(prompt.hasFocus());
    EXPECT_FALSE(terminal.terminalView().hasFocus()) << "the terminal does not take what the field let go of";

    // The second round goes through the toolbar's field. The page view exists by now, so this
    // covers going on to another address without a first web view being made.
    BrowserAddressField& field = view.toolbar().addressField();
    QTest::mouseClick(&field, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return field.hasFocus(); }));
    // With everything selected, the typed address replaces the field's text instead of being added
    // to it.
    field.selectAll();
    QTest::keyClicks(&field, server.url(u"/second"_s).toString());
    QTest::keyClick(&field, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return terminal.paneBrowser()->title() == u"second"_s; }));
    EXPECT_EQ(QApplication::activeWindow(), &window);
    EXPECT_FALSE(field.hasFocus());
    EXPECT_FALSE(terminal.terminalView().hasFocus());
}

// A page beside a terminal is drawn into the window like any widget: the window keeps drawing
// without textures, so output in the terminal repaints its rows and not the whole window, and no
// native window is replaced under the widget that has the keyboard, though the terminal takes the
// keyboard whenever its window is activated.
TEST_F(BrowserTabWindow, APageBesideATerminalIsDrawnIntoTheWindowWithoutTexturesAndLeavesTheKeyboardAlone)
{
    VelkWindow& window = openWindow(Appearance::light);
    TerminalSession& terminal = window.model().newTerminal();
    ASSERT_TRUE(test::waitUntil([&] { return terminal.terminalView().hasFocus(); }));
    QCoreApplication::processEvents();

    // A field of the terminal's own tab, which the terminal's delayed grab after it is shown leaves alone.
    auto* field = new QLineEdit(window.contentView().container(terminal.id()));
    // A child added to a parent that is already visible stays hidden until it is shown, and a
    // hidden widget cannot take focus.
    field->show();
    field->setFocus();
    ASSERT_TRUE(test::waitUntil([&] { return field->hasFocus(); }));
    terminal.browserController().open(server.url(u"/first"_s), false);
    RightPaneSlot& slot = window.contentView().container(terminal.id())->rightPane();
    ASSERT_TRUE(test::waitUntil([&] {
        return slot.browserPane() && slot.browserPane()->tabView().pageView()
               && slot.browserPane()->tabView().pageView()->isVisible();
    }));
    QWidget& page = *slot.browserPane()->tabView().pageView();
    // The middle of the page in the window's coordinates, because the picture sampled below is of
    // the whole window.
    const QPoint inPage = page.mapTo(&window, QPoint(page.width() / 2, page.height() / 2));
    // grab() draws the window and its children into a picture, so the page's colour appears here
    // if the page takes part in ordinary widget drawing. It is tried repeatedly because the page
    // view can be visible before the page has painted.
    EXPECT_TRUE(test::waitUntil([&] { return window.grab().toImage().pixelColor(inPage) == QColor(0x2a, 0x6f, 0x97); }))
        << "the window's own drawing holds the page";
    // Qt changes the surface type of a top-level window that has to compose textures. A raster
    // surface shows that this has not happened.
    EXPECT_EQ(window.windowHandle()->surfaceType(), QSurface::RasterSurface);
    // The field had the keyboard before the page came, so it must still have it, and the terminal
    // must not have taken it.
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
    // The new terminal comes to the front, which leaves the browser tab open but out of sight.
    TerminalSession& terminal = model.newTerminal();
    ASSERT_TRUE(test::waitUntil([&] { return terminal.terminalView().hasFocus(); }));
    // The token is how a request to focus the address reaches the tab. Comparing it before and
    // after shows that none was made, which the field's lack of focus alone would not, as the
    // field is hidden.
    const int token = tab.focusAddressToken();
    commands.openLocation.trigger();
    EXPECT_EQ(tab.focusAddressToken(), token);
    EXPECT_TRUE(terminal.terminalView().hasFocus());
    EXPECT_FALSE(view.toolbar().addressField().hasFocus());
}

TEST_F(BrowserTabWindow, TheWindowsTintReachesTheAddressFieldsOfTabsAndPanes)
{
    // Set before the window opens, because the model must already carry the tint when it is
    // checked below.
    QSettings().setValue(u"newTab.tint"_s, u"aqua"_s);
    VelkWindow& window = openWindow(Appearance::dark);
    WindowSessionModel& model = window.model();
    ASSERT_EQ(model.themeTint(), sync::TabTint::aqua);
    BrowserSession& tab = model.newBrowserTab(server.url(u"/tinted"_s));
    BrowserTabView& view = *window.contentView().browserTabs().view(tab.id());
    // Read right after the tab is made, without a wait: the fields must have the tint before any
    // page has loaded, and the start prompt too, although this tab has an address.
    EXPECT_EQ(view.toolbar().addressField().themeTint(), sync::TabTint::aqua);
    EXPECT_EQ(view.startPromptField().themeTint(), sync::TabTint::aqua);
    ASSERT_TRUE(test::waitUntil([&] { return tab.title() == u"tinted"_s && view.pageView() && view.pageView()->isVisible(); }));
    save(window, u"tab-tinted"_s, {view.pageView()}, {&view.toolbar()});

    // A pane has a tab view and toolbar of its own, reached through the terminal's slot, so the
    // tint has to get there by a second path.
    TerminalSession& terminal = model.newTerminal();
    terminal.browserController().open(server.url(u"/pane"_s), false);
    RightPaneSlot& slot = window.contentView().container(terminal.id())->rightPane();
    ASSERT_TRUE(test::waitUntil([&] { return slot.isVisible() && slot.browserPane(); }));
    EXPECT_EQ(slot.browserPane()->tabView().toolbar().addressField().themeTint(), sync::TabTint::aqua);
    // Settings outlive the window, so the key is taken out again to keep the tint from later
    // tests.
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
    // A widget's mask clips its children as well, so the mask of the tab view is what keeps the
    // page out of the corners.
    const QRegion mask = view.mask();
    // The corners of a QRect are pixels inside it: for a view of 400 by 300 the bottom right is
    // (399, 299). The loop therefore tests the outermost pixels of the view itself, which the mask
    // must leave out.
    const QRect area = view.rect();
    for (const QPoint corner : {area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight()})
        EXPECT_FALSE(mask.contains(corner)) << corner.x() << "," << corner.y();
    EXPECT_TRUE(mask.contains(area.center()));
    // The middle of the bottom edge has to stay in, so the mask cuts the corners and not a margin
    // along the whole edge.
    EXPECT_TRUE(mask.contains(QPoint(area.center().x(), area.bottom())));
}

TEST_F(BrowserTabWindow, ThePagesThemeColourFillsTheTopBarBehindTheTabsToo)
{
    // Set before the tab is opened, so that its first request already gets the page with a theme
    // colour.
    server.setHandler([](const test::LoopbackHttpServer::Request&) {
        test::LoopbackHttpServer::Reply reply;
        reply.headers = {{"Content-Type", "text/html"}};
        reply.body = "<title>themed</title><meta name='theme-color' content='#1e5b8a'><body>Themed</body>";
        return reply;
    });
    VelkWindow& window = openWindow(Appearance::light);
    // A second tab is needed so that the strip has a gap between two capsules to look through.
    BrowserSession& plain = window.model().newBrowserTab();
    BrowserSession& tab = window.model().newBrowserTab(server.url(u"/themed"_s));
    ASSERT_TRUE(test::waitUntil([&] { return tab.pageThemeColor().has_value(); }));
    TopBarView& topBar = window.contentView().topBar();
    TabStrip& strip = window.contentView().tabStrip();
    // The points below are worked out once from the buttons' positions, so the strip must have
    // stopped moving first.
    ASSERT_TRUE(test::waitUntil([&] { return strip.button(plain.id()) && strip.button(tab.id()) && strip.isSettled(); }));
    // In the gap between the two capsules, and on the bar just above the strip.
    const QWidget& left = *strip.button(plain.id());
    // A capsule 200 pixels wide covers x from 0 to 199, so width() + 1 is 201, the second pixel
    // past its right edge.
    const QPoint behindTabs = left.mapTo(&topBar, QPoint(left.width() + 1, left.height() / 2));
    // The same x as the first point and two pixels above the strip, so the two samples differ in
    // height alone. The check that follows makes sure that this is still on the bar.
    const QPoint aboveStrip(behindTabs.x(), strip.mapTo(&topBar, QPoint(0, 0)).y() - 2);
    ASSERT_GE(aboveStrip.y(), 0);
    // Declared outside the lambda so that the failure message can name the colours of the last
    // try.
    QColor behind, above;
    EXPECT_TRUE(test::waitUntil([&] {
        const QImage picture = topBar.grab().toImage();
        // The points are in widget coordinates and the picture is in device pixels: at a ratio of
        // 2, the point (100, 10) is read at pixel (200, 20).
        const qreal scale = picture.devicePixelRatio();
        behind = picture.pixelColor(behindTabs * scale);
        above = picture.pixelColor(aboveStrip * scale);
        // Equal colours alone would also hold for a bar left white, so white is ruled out.
        return behind == above && above != QColor(Qt::white);
    })) << "behind the tabs " << behind.name().toStdString() << ", above them " << above.name().toStdString();
    save(window, u"tab-themed"_s);
}

TEST_F(BrowserTabWindow, AClickOnTheToolbarsRowBesideItsControlsReachesThePage)
{
    // A cookie banner's button along the page's foot, under the floating toolbar.
    server.setHandler([](const test::LoopbackHttpServer::Request&) {
        // The page's button reports through the title: a click sets it to "accepted", which the
        // test can read from the session.
        test::LoopbackHttpServer::Reply reply;
        reply.headers = {{"Content-Type", "text/html"}};
        reply.body = "<title>footer</title><body style='margin:0'><button style='position:fixed;left:0;bottom:0;"
                     "width:100%;height:40px' onclick=\"document.title='accepted'\">Accept</button></body>";
        return reply;
    });
    VelkWindow& window = openWindow(Appearance::light);
    WindowSessionModel& model = window.model();
    BrowserSession& tab = model.newBrowserTab(server.url(u"/footer"_s));
    BrowserTabView& view = *window.contentView().browserTabs().view(tab.id());
    ASSERT_TRUE(test::waitUntil([&] { return tab.title() == u"footer"_s && view.pageView() && view.pageView()->isVisible(); }));
    BrowserTabToolbar& toolbar = view.toolbar();
    ASSERT_TRUE(test::waitUntil([&] { return toolbar.isVisible(); }));

    // Between the navigation group and the address field: no control of the toolbar's is there.
    const QWidget& group = *toolbar.backButton().parentWidget();
    // Twelve pixels right of the navigation group, at half the toolbar's height. The next check
    // makes sure that this is still left of the address field.
    const QPoint free(group.geometry().right() + 12, toolbar.height() / 2);
    ASSERT_LT(free.x(), toolbar.addressField().geometry().left());
    // The engine drops input that comes before the page's first frame has reached the view.
    QWidget& page = *view.pageView();
    // Goes by way of the window because mapTo and mapFrom need an ancestor, and neither the page
    // nor the toolbar is assumed to contain the other.
    const QPoint onButton = page.mapFrom(&window, toolbar.mapTo(&window, free));
    // The page's body is white, so another colour at this point means that the button has been
    // drawn where the click will land.
    ASSERT_TRUE(test::waitUntil([&] { return page.grab().toImage().pixelColor(onButton) != QColor(Qt::white); }));
    // Sent to the native window and not to a widget, so that Qt itself finds which widget lies
    // under the point. A click sent straight to the page would pass even with the toolbar in the
    // way.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, toolbar.mapTo(&window, free));
    EXPECT_TRUE(test::waitUntil([&] { return tab.title() == u"accepted"_s; })) << "the page's button took the click";

    // The toolbar's own controls still take theirs.
    const qsizetype tabs = model.tabs().size();
    QWidget& newTab = toolbar.newTabButton();
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, newTab.mapTo(&window, newTab.rect().center()));
    EXPECT_TRUE(test::waitUntil([&] { return model.tabs().size() == tabs + 1; }));
}

TEST_F(BrowserTabWindow, AScreenshotOfAPaneOutOfSightShowsThePageAtThePanesSize)
{
    server.setHandler(greenBoxPage);
    VelkWindow& window = openWindow(Appearance::light);
    WindowSessionModel& model = window.model();
    // Made first and then covered by the next terminal, so its pane gets a page without having
    // been in front with one.
    TerminalSession& background = model.newTerminal();
    TerminalSession& seen = model.newTerminal();
    seen.browserController().open(server.url(u"/seen"_s), false);
    RightPaneSlot& slot = window.contentView().container(seen.id())->rightPane();
    ASSERT_TRUE(test::waitUntil([&] { return slot.browserPane() && slot.browserPane()->tabView().pageView(); }));
    BrowserTabView& pane = slot.browserPane()->tabView();
    ASSERT_TRUE(test::waitUntil([&] { return pane.pageView()->isVisible() && seen.paneBrowser()->title() == u"seen"_s; }));
    // Taken while the pane is in sight, as the size that a picture made out of sight must have.
    const QSize paneSize = pane.size();

    // An agent opens a page beside a terminal that is not in front, and one beside a terminal it
    // has since left.
    model.newTerminal();
    // The third terminal has hidden the pane, which has to be so before the pictures are taken.
    ASSERT_TRUE(test::waitUntil([&] { return !pane.pageView()->isVisible(); }));
    BrowserController& unseen = background.browserController();
    unseen.open(server.url(u"/unseen"_s), false);
    // waitFor runs the event loop until the coroutine ends, so the page can load although the
    // test's code stands still here.
    ASSERT_EQ(QCoro::waitFor(unseen.waitForLoad(std::nullopt)), BrowserController::PageWait::ready);
    // This pane has not been shown with a page, so there is no size to hold the picture to;
    // anything from 200 by 200 up will do.
    EXPECT_TRUE(showsTheBox(QCoro::waitFor(unseen.screenshotPNG()), std::nullopt));
    EXPECT_FALSE(unseen.webView()->isVisible()) << "the view goes back out of sight";
    // Kept in a variable so that the same picture is both checked and saved.
    const std::optional<QByteArray> left = QCoro::waitFor(seen.browserController().screenshotPNG());
    EXPECT_TRUE(showsTheBox(left, paneSize));
    if (left)
        QImage::fromData(*left, "PNG").save(picturePath(u"screenshot-out-of-sight"_s));

    // The pane has its view back where it was.
    EXPECT_EQ(pane.pageView(), seen.browserController().webView());
    // The view must be the same object under the same parent, so whatever was done with it for the
    // picture has been undone.
    EXPECT_EQ(pane.pageView()->parentWidget(), &pane);
    model.setViewMode(ViewMode::terminal(seen.id()));
    ASSERT_TRUE(test::waitUntil([&] { return pane.pageView()->isVisible(); }));
    // Back in front, the view must fill the pane, not keep a place or size from the time out of
    // sight.
    EXPECT_EQ(pane.pageView()->geometry(), pane.rect());
    // Every try takes a new picture, as the first ones after the switch may come before the page
    // is drawn again.
    EXPECT_TRUE(test::waitUntil([&] { return showsTheBox(QCoro::waitFor(seen.browserController().screenshotPNG()), paneSize); }));
}

TEST_F(BrowserTabWindow, AScreenshotOfAPaneInAMinimisedWindowShowsThePage)
{
    server.setHandler(greenBoxPage);
    VelkWindow& window = openWindow(Appearance::light);
    // Without a window manager a minimised window stays on the screen and goes on drawing. One that
    // starts takes over the windows already shown.
    test::WindowManager manager;
    // Without a working manager the window would not leave the screen when minimised, so the rest
    // would test nothing.
    ASSERT_TRUE(manager.isManaging());
    TerminalSession& terminal = window.model().newTerminal();
    BrowserController& controller = terminal.browserController();
    controller.open(server.url(u"/minimised"_s), false);
    RightPaneSlot& slot = window.contentView().container(terminal.id())->rightPane();
    ASSERT_TRUE(test::waitUntil([&] { return slot.browserPane() && slot.browserPane()->tabView().pageView(); }));
    BrowserTabView& pane = slot.browserPane()->tabView();
    ASSERT_TRUE(test::waitUntil([&] { return pane.pageView()->isVisible() && terminal.paneBrowser()->title() == u"minimised"_s; }));
    const QSize paneSize = pane.size();
    // First a picture in the ordinary state: it shows that the page is drawn and that paneSize is
    // the right measure for the minimised one.
    ASSERT_TRUE(test::waitUntil([&] { return showsTheBox(QCoro::waitFor(controller.screenshotPNG()), paneSize); }));

    window.showMinimized();
    // A window that is not exposed is one the platform does not show. This waits for the
    // minimising to take effect, not merely to be asked for.
    ASSERT_TRUE(test::waitUntil([&] { return !window.windowHandle()->isExposed(); })) << "the window left the screen";
    const std::optional<QByteArray> shot = QCoro::waitFor(controller.screenshotPNG());
    // Held to the same size as before: minimising must not shrink the picture or leave it blank.
    EXPECT_TRUE(showsTheBox(shot, paneSize));
    if (shot)
        QImage::fromData(*shot, "PNG").save(picturePath(u"screenshot-minimised"_s));
    EXPECT_EQ(pane.pageView(), controller.webView());
    EXPECT_EQ(pane.pageView()->parentWidget(), &pane) << "the pane has its view back";

    window.showNormal();
    ASSERT_TRUE(test::waitUntil([&] { return window.windowHandle()->isExposed(); }));
    // Shows that the page draws at the pane's size again once the window is back.
    EXPECT_TRUE(test::waitUntil([&] { return showsTheBox(QCoro::waitFor(controller.screenshotPNG()), paneSize); }));
    // The page is back under its toolbar, whose buttons take clicks again.
    for (QWidget* control : {static_cast<QWidget*>(&pane.toolbar().reloadButton()),
                             static_cast<QWidget*>(&pane.toolbar().closeButton())}) {
        const QPoint centre = control->mapTo(&pane, control->rect().center());
        // childAt gives the topmost visible child at the point, so a page view lying over the
        // toolbar would be found here in place of the button. A child of the button counts as the
        // button.
        QWidget* hit = pane.childAt(centre);
        EXPECT_TRUE(hit == control || control->isAncestorOf(hit)) << (hit ? hit->metaObject()->className() : "nothing");
    }
}

TEST_F(BrowserTabWindow, APaneAndATabWhoseRendererEndedSaySoAndReloadBringsThePageBack)
{
    VelkWindow& window = openWindow(Appearance::light);
    WindowSessionModel& model = window.model();
    TerminalSession& terminal = model.newTerminal();
    terminal.browserController().open(server.url(u"/pane"_s), false);
    RightPaneSlot& slot = window.contentView().container(terminal.id())->rightPane();
    ASSERT_TRUE(test::waitUntil([&] { return slot.browserPane() && terminal.paneBrowser()->title() == u"pane"_s; }));
    BrowserTabView& pane = slot.browserPane()->tabView();
    ASSERT_TRUE(test::waitUntil([&] { return pane.pageView() && pane.pageView()->isVisible(); }));

    // The call returns how many renderers it ended. With none, the page would still be alive and
    // the wait below could not succeed.
    ASSERT_GT(test::killRenderers(), 0);
    ASSERT_TRUE(test::waitUntil([&] { return pane.haltNotice().isVisible(); }));
    EXPECT_EQ(pane.haltNotice().titleLabel().text(), u"The page stopped"_s);
    EXPECT_TRUE(pane.haltNotice().reloadButton().isVisible());
    // The view gives up the page while the session keeps the address, and Reload needs that
    // address to bring the page back.
    EXPECT_EQ(pane.pageView(), nullptr) << "the dead page is not shown";
    EXPECT_TRUE(pane.toolbar().isVisible());
    EXPECT_EQ(terminal.paneBrowser()->url(), server.url(u"/pane"_s)) << "the address stays, to reload";
    save(window, u"pane-stopped"_s);

    pane.haltNotice().reloadButton().click();
    // Visible means that the view is back, not that the page has loaded, so the load is waited for
    // separately below.
    ASSERT_TRUE(test::waitUntil([&] { return pane.pageView() && pane.pageView()->isVisible(); }));
    EXPECT_FALSE(pane.haltNotice().isVisible());
    ASSERT_EQ(QCoro::waitFor(terminal.browserController().waitForLoad(std::nullopt)),
              BrowserController::PageWait::ready);
    // A visible view could still be blank; an answer from a script takes a live renderer. The
    // result comes back as JSON, which is why the expected title is in quotes.
    const BrowserController::Evaluation title = QCoro::waitFor(terminal.browserController().evaluate(u"document.title"_s));
    EXPECT_EQ(title.text, u"\"pane\""_s) << "the page answers again";

    // A standalone tab, shown in front, the same.
    BrowserSession& tab = model.newBrowserTab(server.url(u"/tab"_s));
    BrowserTabView& view = *window.contentView().browserTabs().view(tab.id());
    ASSERT_TRUE(test::waitUntil([&] { return tab.title() == u"tab"_s && view.pageView() && view.pageView()->isVisible(); }));
    // With the keyboard in the page: it goes to Reload, and back into the page that Reload brings.
    view.pageView()->setFocus();
    // The keyboard may be held by the page view or by a child inside it, so either will do.
    ASSERT_TRUE(test::waitUntil([&] { return view.pageView()->isAncestorOf(QApplication::focusWidget()) || view.pageView()->hasFocus(); }));
    ASSERT_GT(test::killRenderers(), 0);
    ASSERT_TRUE(test::waitUntil([&] { return view.haltNotice().isVisible(); }));
    EXPECT_EQ(view.haltNotice().titleLabel().text(), u"The page stopped"_s);
    EXPECT_TRUE(view.toolbar().isVisible());
    // The page had the keyboard when it went, so the notice's button must receive it, or the key
    // press below would need a click first.
    EXPECT_TRUE(view.haltNotice().reloadButton().hasFocus());
    save(window, u"tab-stopped"_s);
    // Space presses the focused button, so this round goes by keyboard where the pane's went
    // through click().
    QTest::keyClick(&view.haltNotice().reloadButton(), Qt::Key_Space);
    EXPECT_TRUE(test::waitUntil([&] { return view.pageView() && view.pageView()->isVisible() && !view.haltNotice().isVisible(); }));
    // The session must forget the halt as well, not just the view hide its notice.
    EXPECT_EQ(tab.halt(), WebPage::Halt::none);
    // There may be no focus widget at all, so the pointer is checked before it is compared. As
    // above, a child of the page view counts as the page.
    QWidget* focused = QApplication::focusWidget();
    EXPECT_TRUE(focused && (focused == view.pageView() || view.pageView()->isAncestorOf(focused)));
}

TEST_F(BrowserTabWindow, AsRootWithTheSandboxOnTabsAndPanesShowWhyTheyHoldNoPage)
{
    // The refusal depends on the effective user, so under another user there is nothing to see and
    // the test is skipped.
    if (geteuid() != 0)
        GTEST_SKIP() << "the web engine refuses only an effective root";
    const QString asRoot = u"The built-in browser does not run as root. Set QTWEBENGINE_DISABLE_SANDBOX=1 to run it "
                           "without its sandbox."_s;
    // This variable turns the sandbox off, so it must be absent for the refusal to come up. The
    // flags are replaced too, since they could carry a switch with the same effect.
    test::ScopedEnvironment disable("QTWEBENGINE_DISABLE_SANDBOX", std::nullopt);
    test::ScopedEnvironment flags("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    // Made before the window opens, so that a request sent at any time from then on is counted.
    QSignalSpy received(&server, &test::LoopbackHttpServer::requestReceived);
    VelkWindow& window = openWindow(Appearance::dark);
    WindowSessionModel& model = window.model();

    // A tab with an address, as a restored one has, shown in front.
    BrowserSession& tab = model.newBrowserTab(server.url(u"/saved"_s));
    BrowserTabView& view = *window.contentView().browserTabs().view(tab.id());
    // There is no page to wait for here; once the view is visible, the notice must already be in
    // place.
    ASSERT_TRUE(test::waitUntil([&] { return view.isVisible(); }));
    EXPECT_TRUE(view.unavailableNotice().isVisible());
    EXPECT_EQ(view.unavailableNotice().text(), asRoot);
    EXPECT_EQ(view.pageView(), nullptr);
    // Neither the view nor the session may hold a page: the refusal comes before one is made.
    EXPECT_EQ(tab.webPage(), nullptr);
    EXPECT_FALSE(view.startPrompt().isVisible());
    // The tab shows neither prompt nor toolbar, just the notice. The pane below differs: its
    // toolbar stays for the close button, with the address field hidden and Reload disabled.
    EXPECT_FALSE(view.toolbar().isVisible());
    EXPECT_EQ(tab.url(), server.url(u"/saved"_s)) << "the saved address stays";
    save(window, u"tab-as-root"_s);

    TerminalSession& terminal = model.newTerminal();
    terminal.browserController().open(server.url(u"/pane"_s), false);
    RightPaneSlot& slot = window.contentView().container(terminal.id())->rightPane();
    ASSERT_TRUE(test::waitUntil([&] { return slot.isVisible() && slot.browserPane(); }));
    BrowserTabView& pane = slot.browserPane()->tabView();
    EXPECT_TRUE(pane.unavailableNotice().isVisible());
    EXPECT_EQ(pane.unavailableNotice().text(), asRoot);
    EXPECT_EQ(terminal.browserController().webView(), nullptr);
    EXPECT_TRUE(pane.toolbar().closeButton().isVisible()) << "the pane can still be closed";
    EXPECT_FALSE(pane.toolbar().addressField().isVisible());
    EXPECT_FALSE(pane.toolbar().reloadButton().isEnabled());
    save(window, u"pane-as-root"_s);
    QTest::mouseClick(&pane.toolbar().closeButton(), Qt::LeftButton);
    // Closing must drop the pane's browser at once, even though it never had a page.
    EXPECT_EQ(terminal.paneBrowser(), nullptr);
    // Lets events still queued run first, so that a request already on its way would be in the spy
    // before it is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(received.isEmpty()) << "no page was asked for";
}

} // namespace
} // namespace velk
