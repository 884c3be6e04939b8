/*
 * Loads small pages from a loopback server in a browser pane and checks the favicon and the theme
 * colour the session ends up with. Each test icon carries its number in its red channel, so one
 * pixel tells which link was chosen. The colour is read after the icon fetch has ended, and the
 * tests use that order: icon tests wait for a colour, and the colour test waits for an icon. Every
 * page gets a path of its own.
 */
#include "BrowserFixture.h"

#include <QBuffer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velk;
using velk::test::BrowserFixture;
using velk::test::LoopbackHttpServer;
using velk::test::waitUntil;

namespace {

// A square of one colour. PNG is lossless, so the exact red value can be read back from any pixel.
QByteArray png(const QColor& colour, int size = 16)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

LoopbackHttpServer::Reply image(const QByteArray& bytes, int status = 200)
{
    LoopbackHttpServer::Reply reply;
    reply.status = status;
    reply.body = bytes;
    reply.headers = {{"Content-Type", "image/png"}};
    return reply;
}

// Serves every icon path under /icons/ as a 16 px PNG whose red channel tells which one was fetched.
struct IconFixture : BrowserFixture {
    IconFixture()
    {
        // Shades 1 to 9 become red 20 to 180, which fits a channel and leaves 0 free to mean no
        // icon.
        for (int shade = 1; shade <= 9; ++shade) {
            const QByteArray bytes = png(QColor(shade * 20, 0, 0));
            pages[u"/icons/%1.png"_s.arg(shade)] = [bytes](const LoopbackHttpServer::Request&) { return image(bytes); };
        }
    }

    // The shade of the favicon the pane ends with after loading `head`; 0 when it has none.
    int iconShade(const QByteArray& head)
    {
        const QString path = u"/page%1"_s.arg(++m_pageCount);
        // The blue background gives each page a theme colour even without a meta, and the wait
        // below depends on getting one.
        page(path, "<html><head>" + head + "</head><body style='background: rgb(0, 0, 255)'>page</body></html>");
        TerminalSession& pane = terminal();
        pane.browserController().open(url(path), false);
        BrowserSession* session = pane.paneBrowser();
        // The theme colour is read after the icon fetch has ended, whatever its outcome.
        if (!waitUntil([&] { return session->pageThemeColor().has_value() && !session->isLoading(); }, std::chrono::seconds(60))) {
            ADD_FAILURE() << path.toStdString() << " did not settle: theme colour "
                          << (session->pageThemeColor() ? "set" : "unset") << ", still loading " << session->isLoading()
                          << ", title \"" << session->title().toStdString() << "\"";
            // No case expects -1, so a page that never settled is not mistaken for one without an
            // icon.
            return -1;
        }
        const QImage icon = session->favicon();
        // Undoes the encoding of the constructor: icon 3 has red 60, and 60 / 20 is 3.
        return icon.isNull() ? 0 : icon.pixelColor(0, 0).red() / 20;
    }

private:
    int m_pageCount = 0;
};

} // namespace

TEST(PageDecoration, TheFaviconIsTheFirstUsableIconUnlessALaterOneFitsBetter)
{
    IconFixture fixture;
    struct Case {
        const char* name;
        QByteArray links;
        int shade;
    };
    // Of two unsized icons the later wins. Sizes 16, 64 and 256 give 64: it is larger than 16, and
    // 256 is beyond 128. A first icon of 180 stays although 32 follows. "16x16 96x96" counts as
    // 16, so it does not replace 48. No handler is registered for missing.png, which leaves the
    // pane without an icon.
    const std::vector<Case> cases{
        {"an unsized icon, then one sized 32", R"h(<link rel="icon" href="/icons/1.png"><link rel="icon" sizes="32x32" href="/icons/2.png">)h", 2},
        {"two unsized icons", R"h(<link rel="icon" href="/icons/1.png"><link rel="shortcut icon" href="/icons/2.png">)h", 2},
        {"a first icon larger than 128", R"h(<link rel="apple-touch-icon" sizes="180x180" href="/icons/3.png"><link rel="icon" sizes="32x32" href="/icons/4.png">)h", 3},
        {"a larger icon within 128 replaces a smaller one", R"h(<link rel="icon" sizes="16x16" href="/icons/5.png"><link rel="icon" sizes="64x64" href="/icons/6.png"><link rel="icon" sizes="256x256" href="/icons/7.png">)h", 6},
        {"the first number of several sizes counts", R"h(<link rel="icon" sizes="48x48" href="/icons/8.png"><link rel="icon" sizes="16x16 96x96" href="/icons/9.png">)h", 8},
        {"an icon link that answers 404", R"h(<link rel="icon" href="/icons/missing.png">)h", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fixture.iconShade(c.links), c.shade) << c.name;
}

TEST(PageDecoration, WithoutIconLinksTheOriginsFaviconIsAskedFor)
{
    IconFixture fixture;
    EXPECT_EQ(fixture.iconShade("<title>no icon</title>"), 0) << "/favicon.ico answers 404";
    // Shade 0 alone would also fit a browser that never asked, so the server's request log has to
    // show the path.
    const auto asked = fixture.server.requests();
    EXPECT_TRUE(std::any_of(asked.begin(), asked.end(), [](const auto& request) { return request.path == "/favicon.ico"; }));

    const QByteArray ico = png(QColor(100, 0, 0));
    fixture.pages[u"/favicon.ico"_s] = [ico](const LoopbackHttpServer::Request&) { return image(ico); };
    // Red 100 / 20 is 5. The earlier 404 must not keep the next page from asking for the icon
    // again.
    EXPECT_EQ(fixture.iconShade("<title>no icon</title>"), 5);
}

TEST(PageDecoration, AnIconBodyWithoutEndIsCutAtTheLimit)
{
    IconFixture fixture;
    // Sends chunk after chunk for as long as the client reads.
    QTcpServer endless;
    ASSERT_TRUE(endless.listen(QHostAddress::LocalHost));
    qint64 sent = 0;
    bool clientHungUp = false;
    int connections = 0;
    QObject::connect(&endless, &QTcpServer::newConnection, [&] {
        ++connections;
        QTcpSocket* socket = endless.nextPendingConnection();
        // The size line is hexadecimal, "10000" for 65536 bytes, and the chunk with its framing is
        // 65545 bytes long.
        const QByteArray chunk = QByteArray::number(64 * 1024, 16) + "\r\n" + QByteArray(64 * 1024, 'x') + "\r\n";
        auto more = [socket, chunk, &sent] {
            // Adds a chunk only while less than 256 KiB is queued; otherwise the queue would grow
            // without bound once the client reads slowly or stops.
            if (socket->bytesToWrite() < 256 * 1024) {
                socket->write(chunk);
                sent += chunk.size();
            }
        };
        // The request triggers the head and the first chunk. From then on each bytesWritten signal
        // calls `more` again, so the sending feeds itself until the client closes.
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, more] {
            socket->readAll();
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nTransfer-Encoding: chunked\r\n\r\n");
            more();
        });
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [&clientHungUp] { clientHungUp = true; });
    });
    const QByteArray link = "<link rel=\"icon\" href=\"http://127.0.0.1:" + QByteArray::number(endless.serverPort()) + "/endless.png\">";

    // A body that is cut off gives no icon, and the page still has to settle.
    EXPECT_EQ(fixture.iconShade(link), 0);
    EXPECT_TRUE(waitUntil([&] { return clientHungUp; }, std::chrono::seconds(60)))
        << "connections: " << connections << ", bytes sent: " << sent;
    // At least 16 chunks must have been queued: 16 * 65545 = 1048720, just over 1 MiB. This shows
    // that the client did not give up early on.
    EXPECT_GT(sent, 1024 * 1024);
}

TEST(PageDecoration, TheThemeColourComesFromTheMetaElseAnOpaqueBackground)
{
    IconFixture fixture;
    // Every page has a working icon because its arrival is the signal to wait for. The theme
    // colour cannot be that signal, as the last case expects none.
    const QByteArray icon = R"h(<link rel="icon" href="/icons/1.png">)h";
    struct Case {
        const char* name;
        QByteArray html;
        std::optional<QColor> colour;
    };
    // The half-transparent red is expected as plain red, its alpha dropped. The root's background
    // counts when the body has none. With a meta that is no colour the white background is passed
    // over and the text colour is the result.
    const std::vector<Case> cases{
        {"a theme-color meta in hex", R"h(<head><meta name="theme-color" content="#3366cc">)h" + icon + R"h(</head><body>x</body>)h",
         QColor(0x33, 0x66, 0xcc)},
        {"a half-transparent body background", R"h(<head>)h" + icon + R"h(</head><body style="background: rgba(255, 0, 0, 0.5)">x</body>)h",
         QColor(255, 0, 0)},
        {"a root background", R"h(<html style="background: rgb(0, 128, 0)"><head>)h" + icon + R"h(</head><body>x</body></html>)h",
         QColor(0, 128, 0)},
        {"a meta that is not a colour gives the body's text colour",
         R"h(<head><meta name="theme-color" content="not a colour">)h" + icon
             + R"h(</head><body style="color: rgb(1, 2, 3); background: white">x</body>)h",
         QColor(1, 2, 3)},
        {"transparent backgrounds", R"h(<head>)h" + icon + R"h(</head><body>x</body>)h", std::nullopt},
    };
    int index = 0;
    for (const Case& c : cases) {
        const QString path = u"/colour%1"_s.arg(++index);
        fixture.page(path, c.html);
        TerminalSession& terminal = fixture.terminal();
        BrowserController& controller = terminal.browserController();
        controller.open(fixture.url(path), false);
        BrowserSession* pane = terminal.paneBrowser();
        // The colour script follows the icon fetch; a script sent after it answers after it.
        ASSERT_TRUE(waitUntil([&] { return !pane->favicon().isNull(); })) << c.name;
        QCoro::waitFor(controller.evaluate(u"1"_s));
        EXPECT_EQ(pane->pageThemeColor(), c.colour) << c.name;
    }
}
