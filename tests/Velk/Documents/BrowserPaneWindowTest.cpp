// A terminal's browser pane in a real window against a page on a loopback server, in the light and
// the dark appearance, saved as pictures for a person to look at.
#include "../Windows/WindowFixture.h"

#include <Velk/App/AppCommands.h>
#include <Velk/App/VelkWindow.h>
#include <Velk/AnswerSurface/GlassButton.h>
#include <Velk/Browser/BrowserAddressField.h>
#include <Velk/Browser/BrowserController.h>
#include <Velk/Browser/BrowserPaneView.h>
#include <Velk/Browser/BrowserSession.h>
#include <Velk/Browser/BrowserTabToolbar.h>
#include <Velk/Browser/BrowserTabView.h>
#include <Velk/Shell/StockWidgetPalette.h>
#include <Velk/WindowView/ContentView.h>
#include <Velk/WindowView/RightPaneSlot.h>
#include <Velk/WindowView/TerminalContainerView.h>

#include <support/LoopbackHttpServer.h>
#include <support/WaitUntil.h>

#include <QApplication>
#include <QLabel>
#include <QRegion>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

// Runs each test once per appearance. Tests reach the pane through the window's own model and
// content view, so the wiring between terminal, slot and pane is exercised along with the pane.
class BrowserPaneWindow : public ::testing::TestWithParam<Appearance>, public test::WindowFixture {
protected:
    BrowserPaneWindow()
    {
        server.setHandler([](const test::LoopbackHttpServer::Request& request) {
            test::LoopbackHttpServer::Reply reply;
            // The path without its leading slash becomes both title and heading: /first gives a
            // page titled "first". The tests wait for that title to know which page has loaded.
            const QByteArray name = request.path.mid(1);
            reply.body = "<title>" + name + "</title><body style='background:#2a6f97;color:white;font:24px sans-serif'>"
                         "<h1>" + name + "</h1><p>Served from the loopback server.</p></body>";
            reply.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "text/html; charset=utf-8"));
            return reply;
        });
    }
    // The destructor body runs before members are destroyed, so the window goes while the commands
    // and the server still exist. The QPointer is null if no window was opened or it is already
    // gone, and deleting null does nothing.
    ~BrowserPaneWindow() override { delete m_window.data(); }

    VelkWindow& openWindow()
    {
        // The palette belongs to the whole application, so it is set before the window's widgets
        // are made.
        QApplication::setPalette(stockWidgetPalette(GetParam()));
        m_window = new VelkWindow(WindowID::make(), store, commands, [](const WindowID&) {});
        m_window->resize(1200, 720);
        m_window->show();
        // These are EXPECTs because an ASSERT can't be used in a function that returns a value.
        // Activation matters as well as exposure: keyboard focus needs an active window.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window));
        m_window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_window));
        return *m_window;
    }
    static QString name() { return GetParam() == Appearance::dark ? u"dark"_s : u"light"_s; }
    static void save(QWidget& window, const QString& what)
    {
        // The appearance is part of the name, as in browser-pane-shared-dark.png, so the two runs
        // don't overwrite each other's pictures. They land beside the test program.
        window.grab().save(QCoreApplication::applicationDirPath() + u"/browser-pane-"_s + what + u"-"_s + name() + u".png"_s);
    }
    static bool showsPage(const std::optional<QByteArray>& png)
    {
        if (!png)
            return false;
        // Bytes that don't decode give a null image of height 0, so no colour is collected and the
        // answer is false.
        const QImage image = QImage::fromData(*png, "PNG");
        std::set<QRgb> colours;
        for (int y = 0; y < image.height(); y += 4)
            for (int x = 0; x < image.width(); x += 4)
                colours.insert(image.pixel(x, y));
        // Every fourth pixel in each direction is enough: an 8 by 8 image is read at 4 points. A
        // blank page has one colour, while the smoothed edges of text on a plain background bring
        // in more than two.
        return colours.size() > 2;
    }

    test::LoopbackHttpServer server;
    AppCommands commands{WindowStore::shared(), {}};
    QPointer<VelkWindow> m_window;
};

TEST_P(BrowserPaneWindow, ThePaneSitsBesideItsTerminalAndItsAddressFieldNavigates)
{
    VelkWindow& window = openWindow();
    TerminalSession& terminal = window.model().activeSession() ? *window.model().activeSession()
                                                               : window.model().newTerminal();
    BrowserController& controller = terminal.browserController();
    // False asks for a shared pane; the private one further down passes true.
    controller.open(server.url(u"/first"_s), false);
    RightPaneSlot& slot = window.contentView().container(terminal.id())->rightPane();
    // The pane appears some time after open(). This is an ASSERT because the next lines
    // dereference browserPane().
    ASSERT_TRUE(test::waitUntil([&] { return slot.isVisible() && slot.browserPane(); }));
    BrowserTabView& tab = slot.browserPane()->tabView();
    ASSERT_TRUE(test::waitUntil([&] { return terminal.paneBrowser()->title() == u"first"_s; }));
    EXPECT_EQ(tab.pageView(), controller.webView()) << "the pane shows its controller's view";
    EXPECT_TRUE(tab.pageView()->isVisible());
    // What `velk browse --screenshot` answers: the page as drawn in the pane.
    EXPECT_TRUE(test::waitUntil([&] { return showsPage(QCoro::waitFor(controller.screenshotPNG())); }));
    BrowserTabToolbar& toolbar = tab.toolbar();
    EXPECT_TRUE(toolbar.isVisible());
    EXPECT_FALSE(toolbar.freshBadge().isVisible());
    EXPECT_EQ(toolbar.addressField().text(), server.url(u"/first"_s).toString());
    save(window, u"shared"_s);

    BrowserAddressField& field = toolbar.addressField();
    field.selectAll();
    const QString typed = server.url(u"/second"_s).toString();
    // Measured while the first address is still in the field, so the longer text typed next has
    // something to exceed.
    const int narrow = field.preferredWidth();
    QTest::keyClicks(&field, typed + u"/and/a/much/longer/path/to/widen/the/field"_s);
    EXPECT_GT(field.preferredWidth(), narrow) << "the field follows its text, as far as the toolbar has room";
    EXPECT_LE(field.width(), 480);
    // The layout may settle after the typing, hence the wait.
    EXPECT_TRUE(test::waitUntil([&] { return field.geometry().right() < toolbar.closeButton().geometry().left(); }));
    // The long text is replaced before Return. Left in place, it would load a page titled
    // "second/and/a/much/..." and the wait for "second" would time out.
    field.selectAll();
    QTest::keyClicks(&field, typed);
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_FALSE(tab.presenter().addressFocused()) << "Return lets go of the field";
    EXPECT_TRUE(test::waitUntil([&] { return terminal.paneBrowser()->title() == u"second"_s; }));
    // The button becomes enabled because the first page now lies behind the second in the history.
    EXPECT_TRUE(test::waitUntil([&] { return toolbar.backButton().isEnabled(); }));
    EXPECT_EQ(field.text(), typed);

    // A private pane says so in its toolbar.
    controller.open(server.url(u"/private"_s), true);
    ASSERT_TRUE(test::waitUntil([&] { return terminal.paneBrowser()->title() == u"private"_s; }));
    // Looked up again, so that nothing below relies on the private pane keeping the shared pane's
    // widgets.
    BrowserTabToolbar& freshToolbar = slot.browserPane()->tabView().toolbar();
    EXPECT_TRUE(test::waitUntil([&] { return freshToolbar.freshBadge().isVisible(); }));
    EXPECT_EQ(freshToolbar.freshBadge().toolTip(), u"This pane uses a non-persistent data store — cookies and storage "
                                                   "are isolated and discarded when the pane closes."_s);
    // The pane may take up the controller's new view later than the title arrives.
    EXPECT_TRUE(test::waitUntil([&] { return slot.browserPane()->tabView().pageView() == controller.webView(); }));
    // Each try takes a new picture, since a page can have its title before it has painted.
    EXPECT_TRUE(test::waitUntil([&] { return showsPage(QCoro::waitFor(controller.screenshotPNG())); }));
    save(window, u"fresh"_s);

    // A long address at the pane's first width: the field gives way to the badge and the button
    // beside it rather than running under them.
    BrowserAddressField& freshField = freshToolbar.addressField();
    freshField.selectAll();
    QTest::keyClicks(&freshField, typed + u"/and/a/much/longer/path/than/the/pane/has/room/for/at/its/first/width"_s);
    // Compares the geometries in the toolbar's coordinates. The last condition subtracts the mask
    // from the field: a field spanning 0 to 299 under a mask ending at 199 leaves 200 to 299, so
    // it fails. A toolbar with no mask set fails too, because mask() is then an empty region.
    const auto clear = [&] {
        for (const QWidget* control : {static_cast<QWidget*>(&freshToolbar.freshBadge()),
                                       static_cast<QWidget*>(&freshToolbar.closeButton())})
            if (freshField.geometry().intersects(control->geometry()))
                return false;
        // The whole field takes clicks and shows, not only the part it had before it widened.
        return freshToolbar.rect().contains(freshToolbar.closeButton().geometry())
            && (QRegion(freshField.geometry()) - freshToolbar.mask()).isEmpty();
    };
    EXPECT_TRUE(test::waitUntil(clear)) << "the field " << freshField.geometry().right() << " in a toolbar "
                                        << freshToolbar.width() << " wide";
    save(window, u"fresh-long-address"_s);

    QTest::mouseClick(&freshToolbar.closeButton(), Qt::LeftButton);
    // The terminal drops its browser during the click itself, while the slot may empty later.
    EXPECT_EQ(terminal.paneBrowser(), nullptr);
    EXPECT_TRUE(test::waitUntil([&] { return !slot.isVisible() && !slot.browserPane(); }));
}

TEST_P(BrowserPaneWindow, AnEmptyPaneShowsTheStartPromptWithItsToolbar)
{
    VelkWindow& window = openWindow();
    TerminalSession& terminal = window.model().activeSession() ? *window.model().activeSession()
                                                               : window.model().newTerminal();
    // Shows the pane without an address, so the start prompt stands where a page would be, and
    // there is nothing to reload or to show in the address field.
    terminal.browserController().showPane();
    RightPaneSlot& slot = window.contentView().container(terminal.id())->rightPane();
    ASSERT_TRUE(test::waitUntil([&] { return slot.isVisible() && slot.browserPane(); }));
    BrowserTabView& tab = slot.browserPane()->tabView();
    EXPECT_TRUE(tab.startPrompt().isVisible());
    EXPECT_TRUE(tab.toolbar().isVisible());
    EXPECT_FALSE(tab.toolbar().addressField().isVisible());
    EXPECT_FALSE(tab.toolbar().reloadButton().isEnabled());
    EXPECT_TRUE(tab.toolbar().closeButton().isVisible());
    save(window, u"empty"_s);

    // The prompt has a field of its own; Return in it must navigate just as the toolbar's field
    // does.
    QTest::keyClicks(&tab.startPromptField(), server.url(u"/typed"_s).toString());
    QTest::keyClick(&tab.startPromptField(), Qt::Key_Return);
    EXPECT_TRUE(test::waitUntil([&] { return terminal.paneBrowser()->title() == u"typed"_s; }));
    // pageView() is tested for null first, as an empty pane need not have a page view yet.
    EXPECT_TRUE(test::waitUntil([&] { return tab.pageView() && tab.pageView()->isVisible(); }));
    EXPECT_FALSE(tab.startPrompt().isVisible());
}

// The last argument names the runs "light" and "dark" in the test report, where the default would
// be 0 and 1. Test names allow only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Appearances, BrowserPaneWindow, ::testing::Values(Appearance::light, Appearance::dark),
                         [](const auto& info) { return info.param == Appearance::dark ? "dark" : "light"; });

} // namespace
} // namespace velk
