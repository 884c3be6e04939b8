// A download from a loopback server shown in a browser tab's downloads popover, with its progress,
// and "Show in file manager" reaching a fake file manager on the test's private session bus.
#include "BrowserViewsFixture.h"
#include "../Documents/FakeFileManager.h"

#include <Velk/AnswerSurface/GlassButton.h>
#include <Velk/Browser/BrowserDownloadsButton.h>
#include <Velk/Browser/BrowserDownloadsList.h>
#include <Velk/Browser/BrowserSession.h>
#include <Velk/Browser/BrowserTabToolbar.h>
#include <Velk/Browser/BrowserTabView.h>
#include <Velk/Browser/DownloadManager.h>
#include <Velk/Browser/DownloadRow.h>
#include <Velk/Documents/MiddleElidedLabel.h>
#include <Velk/WindowView/BrowserTabViews.h>
#include <Velk/WindowView/ContentView.h>

#include <support/WaitUntil.h>

#include <QDBusConnection>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

// Each test runs over its own window and server, but the download manager is one object for the
// whole process, so what a test leaves there would reach the next one. The fixture therefore
// points XDG_DOWNLOAD_DIR at a temporary folder for the length of a test, then clears the manager
// and puts the variable back. The item counts of 1, 2 and 8 and the check that the button starts
// hidden rest on that clearing.
class DownloadsPopoverWindow : public ::testing::TestWithParam<Appearance>, public test::BrowserViewsFixture {
protected:
    // The initialiser reads the old value before the body overwrites it; reading it later would
    // save the temporary path instead.
    DownloadsPopoverWindow()
        : m_savedFolder(qgetenv("XDG_DOWNLOAD_DIR"))
    {
        qputenv("XDG_DOWNLOAD_DIR", folder.path().toLocal8Bit());
        // Takes the place of the handler set by the base constructor. Every path but /report.pdf
        // is now titled "start", which the tests wait for to know that the page has loaded.
        server.setHandler([](const test::LoopbackHttpServer::Request& request) {
            test::LoopbackHttpServer::Reply reply;
            if (request.path == "/report.pdf") {
                // Slow enough that the transfer is seen running.
                reply.body = QByteArray(400'000, 'r');
                reply.headers = {{"Content-Type", "application/pdf"},
                                 {"Content-Disposition", "attachment; filename=\"report.pdf\""}};
                // 400,000 bytes in steps of 20,000 make 20 steps, and at 40 ms each the transfer
                // lasts about 0.8 s. The checks on the running state must fit in that time.
                reply.trickleBytes = 20'000;
                reply.interval = std::chrono::milliseconds(40);
            } else {
                reply.body = "<title>start</title><body>Downloads start here.</body>";
                reply.headers = {{"Content-Type", "text/html; charset=utf-8"}};
            }
            return reply;
        });
    }
    // This body runs before the members and the base are destroyed, so the temporary folder and
    // the window still exist while the manager is cleared.
    ~DownloadsPopoverWindow() override
    {
        DownloadManager::shared().clearFinished();
        qputenv("XDG_DOWNLOAD_DIR", m_savedFolder);
    }

    QTemporaryDir folder;

private:
    QByteArray m_savedFolder;
};

TEST_P(DownloadsPopoverWindow, ADownloadShowsItsProgressAndIsShownInTheFileManager)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected());
    FakeFileManager fileManager;
    // The object is registered before the name, so a caller that finds the name also finds the
    // object behind it.
    ASSERT_TRUE(bus.registerObject(u"/org/freedesktop/FileManager1"_s, &fileManager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(u"org.freedesktop.FileManager1"_s));

    // As large as the screen allows: the downloads button sits by its bottom right corner.
    VelkWindow& window = openWindow(GetParam());
    const QRect screen = window.screen()->availableGeometry();
    window.setGeometry(screen);
    // The window system may apply a new geometry later, and the position checks below need the
    // final one.
    ASSERT_TRUE(test::waitUntil([&] { return window.geometry() == screen; }));
    BrowserSession& tab = window.model().newBrowserTab(server.url(u"/start"_s));
    BrowserTabView& view = *window.contentView().browserTabs().view(tab.id());
    ASSERT_TRUE(test::waitUntil([&] { return tab.title() == u"start"_s; }));
    BrowserDownloadsButton& button = view.toolbar().downloadsButton();
    EXPECT_FALSE(button.isVisible()) << "no downloads, no button";

    tab.navigate(server.url(u"/report.pdf"_s).toString());
    DownloadManager& manager = DownloadManager::shared();
    ASSERT_TRUE(test::waitUntil([&] { return !manager.items().isEmpty(); }));
    // Taken while the list holds a single item, so first() can only be this download.
    DownloadItem& item = *manager.items().first();
    EXPECT_TRUE(test::waitUntil([&] { return button.isVisible(); }));
    button.click();
    ASSERT_NE(button.list(), nullptr);
    BrowserDownloadsList& list = *button.list();
    ASSERT_TRUE(test::waitUntil([&] { return list.isVisible() && list.rows().size() == 1; }));
    DownloadRow& row = *list.rows().first();
    EXPECT_EQ(row.nameLabel().text(), u"report.pdf"_s);
    EXPECT_FALSE(list.clearButton().isVisible()) << "nothing has ended yet";
    // Both conditions must be met while the transfer runs, because the bar is hidden once it
    // completes. Slow steps added between the click and this wait could miss that time.
    ASSERT_TRUE(test::waitUntil([&] { return row.progressBar().isVisible() && row.progressBar().value() > 0; }))
        << "the bar shows the transfer under way";
    EXPECT_TRUE(row.statusLabel().text().contains(u" of "_s)) << row.statusLabel().text().toStdString();
    EXPECT_EQ(row.actionButton().toolTip(), u"Cancel download"_s);
    // Maps the widget's corner to global coordinates, those of the screen rectangle; contains()
    // then requires the whole widget to be inside.
    const auto onScreen = [&](const QWidget& widget) {
        return screen.contains(QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size()));
    };
    EXPECT_TRUE(onScreen(*list.window())) << "the popover stays inside the screen";
    EXPECT_TRUE(onScreen(row.actionButton()));
    window.grab().save(picturePath(u"downloads-running"_s));
    list.window()->grab().save(picturePath(u"downloads-popover-running"_s));

    // The checks that follow do not wait, so the row and the clear button must already be up to
    // date when the item's phase reads completed.
    ASSERT_TRUE(test::waitUntil([&] { return item.phase().kind == DownloadItem::Phase::Kind::completed; }));
    EXPECT_FALSE(row.progressBar().isVisible());
    EXPECT_EQ(row.actionButton().toolTip(), u"Show in file manager"_s);
    EXPECT_TRUE(list.clearButton().isVisible());
    EXPECT_TRUE(onScreen(list.clearButton()));
    list.window()->grab().save(picturePath(u"downloads-popover"_s));

    // The same button that offered to cancel now shows the file. The request travels over the bus,
    // so its arrival has to be waited for.
    QTest::mouseClick(&row.actionButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !fileManager.shown.isEmpty(); }));
    EXPECT_EQ(fileManager.shown.first(), QStringList{QUrl::fromLocalFile(folder.filePath(u"report.pdf"_s)).toString()});

    // Another download while the popover is open: the popover grows to show both rows.
    const int oneRow = list.window()->height();
    tab.navigate(server.url(u"/report.pdf"_s).toString());
    ASSERT_TRUE(test::waitUntil([&] { return manager.items().size() == 2; }));
    // The rows are fetched anew on each try. The last row's rectangle is mapped into the popover's
    // coordinates, so a popover that grew too little to hold it does not pass.
    EXPECT_TRUE(test::waitUntil([&] {
        const QList<DownloadRow*> rows = list.rows();
        if (rows.size() != 2)
            return false;
        const QRect last(rows.last()->mapTo(list.window(), QPoint()), rows.last()->size());
        return list.window()->height() > oneRow && list.window()->rect().contains(last);
    })) << list.window()->height() << " after " << oneRow;
    list.window()->grab().save(picturePath(u"downloads-popover-two"_s));
    ASSERT_TRUE(test::waitUntil([&] { return !manager.hasActiveDownloads(); }));

    // More rows than fit: the popover grows away from its button, never over it or off the screen,
    // and its rows scroll.
    const auto clearOfTheButton = [&] {
        // A top-level widget's geometry is already global, so the button is mapped to global
        // coordinates before the two are compared.
        const QRect popover = list.window()->geometry();
        const QRect anchor(button.mapToGlobal(QPoint(0, 0)), button.size());
        return !popover.intersects(anchor) && screen.contains(popover);
    };
    EXPECT_TRUE(clearOfTheButton()) << "two rows";
    // With more going from 0 to 5 the list reaches 3 to 8 items, each download ending before the
    // next starts.
    for (int more = 0; more < 6; ++more) {
        tab.navigate(server.url(u"/report.pdf"_s).toString());
        ASSERT_TRUE(test::waitUntil([&] { return manager.items().size() == 3 + more && !manager.hasActiveDownloads(); }));
    }
    ASSERT_TRUE(test::waitUntil([&] { return list.rows().size() == 8; }));
    EXPECT_TRUE(test::waitUntil(clearOfTheButton)) << "eight rows";
    const QScrollArea* scroll = list.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_LE(scroll->height(), BrowserDownloadsList::maxListHeight);
    // A maximum above zero means that the rows are taller than the visible area.
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the rows scroll";
    list.window()->grab().save(picturePath(u"downloads-popover-many"_s));

    // All eight downloads have ended, so clearing the finished ones must empty the list at once.
    QTest::mouseClick(&list.clearButton(), Qt::LeftButton);
    EXPECT_TRUE(manager.items().isEmpty());
    EXPECT_TRUE(test::waitUntil([&] { return !button.isVisible() && !button.showPopover(); }))
        << "with the list empty the button and its popover go";
    // The name and path are released before fileManager goes out of scope, and so that the run in
    // the other appearance can register them again.
    bus.unregisterService(u"org.freedesktop.FileManager1"_s);
    bus.unregisterObject(u"/org/freedesktop/FileManager1"_s);
}

// A window smaller than the screen, its downloads button by its bottom edge: a popover of one row
// opens where it fits within the window, not below the button and out of the window.
TEST_P(DownloadsPopoverWindow, AShortPopoverOpensWithinItsWindow)
{
    VelkWindow& window = openWindow(GetParam());
    const QRect screen = window.screen()->availableGeometry();
    // On a 1920 by 1080 area this gives 1280 by 720 at the top left. The free screen below the
    // window is the point: a popover hanging out of the window would still be on the screen, so
    // the check is against the window.
    const QRect smaller(screen.topLeft(), QSize(screen.width() * 2 / 3, screen.height() * 2 / 3));
    window.setGeometry(smaller);
    ASSERT_TRUE(test::waitUntil([&] { return window.geometry() == smaller; }));
    BrowserSession& tab = window.model().newBrowserTab(server.url(u"/start"_s));
    BrowserTabView& view = *window.contentView().browserTabs().view(tab.id());
    ASSERT_TRUE(test::waitUntil([&] { return tab.title() == u"start"_s; }));
    tab.navigate(server.url(u"/report.pdf"_s).toString());
    DownloadManager& manager = DownloadManager::shared();
    // Having no active downloads is also true before the transfer begins, so the list must be seen
    // to hold an item as well.
    ASSERT_TRUE(test::waitUntil([&] { return !manager.items().isEmpty() && !manager.hasActiveDownloads(); }));
    BrowserDownloadsButton& button = view.toolbar().downloadsButton();
    ASSERT_TRUE(test::waitUntil([&] { return button.isVisible(); }));

    button.click();
    ASSERT_NE(button.list(), nullptr);
    BrowserDownloadsList& list = *button.list();
    ASSERT_TRUE(test::waitUntil([&] { return list.isVisible() && list.rows().size() == 1; }));
    EXPECT_TRUE(window.geometry().contains(list.window()->geometry()))
        << "popover " << list.window()->geometry().y() << "+" << list.window()->height() << " in window "
        << window.geometry().y() << "+" << window.geometry().height();
    window.grab().save(picturePath(u"downloads-popover-short"_s));
    button.setShowPopover(false);
}

// Runs each test once per appearance and ends its name in "light" or "dark".
INSTANTIATE_TEST_SUITE_P(Appearances, DownloadsPopoverWindow, ::testing::Values(Appearance::light, Appearance::dark),
                         [](const auto& info) { return info.param == Appearance::dark ? "dark" : "light"; });

} // namespace
} // namespace velk
