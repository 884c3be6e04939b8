// Agents in a real shell inside a Velk window drive the panes right of their terminal with the real
// velk tool, through the run folder and in-band, against a loopback web server, on a display and a
// private session bus with a stand-in file manager, in a temporary home.
#include "../Documents/FakeFileManager.h"
#include "../Windows/WindowFixture.h"

#include <Velk/AgentChannel/AgentIntegrationInstaller.h>
#include <Velk/AgentChannel/VelkAskFileWatcher.h>
#include <Velk/App/AppCommands.h>
#include <Velk/App/VelkWindow.h>
#include <Velk/Browser/BrowserController.h>
#include <Velk/Browser/BrowserPaneView.h>
#include <Velk/Browser/BrowserPreference.h>
#include <Velk/Browser/WebPage.h>
#include <Velk/Documents/DiagramController.h>
#include <Velk/Documents/DiagramPaneView.h>
#include <Velk/Documents/MarkdownController.h>
#include <Velk/Sessions/FrontSession.h>
#include <Velk/WindowView/ContentView.h>
#include <Velk/WindowView/RightPaneSlot.h>
#include <Velk/WindowView/TerminalContainerView.h>

#include <support/LoopbackHttpServer.h>

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QFile>
#include <QImage>
#include <QTest>

#include <set>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

// What one command printed, and how it ended.
struct CommandResult {
    // Stays -1 when run() gives up waiting. No shell exit status is negative, so a command that
    // never ended cannot pass for one that succeeded.
    int status = -1;
    QString out;
    QString err;
};

// Title and body go in unescaped, so callers pass finished markup. The tests compare the title
// text exactly with what the tool prints.
QByteArray page(const QByteArray& title, const QByteArray& body)
{
    return "<!doctype html><html><head><title>" + title + "</title></head><body>" + body + "</body></html>";
}

// A test calls openWindow(), then shownTerminal(), then run() as often as it needs. Every run()
// goes to the same shell, so commands build on the window, pane and folder state that earlier ones
// left.
class RightPaneUnderXvfb : public ::testing::Test, public test::WindowFixture {
protected:
    RightPaneUnderXvfb()
    {
        store.setMonitoringPolicyStore(&policyStore);
        // Every path gets an ordinary page and none is refused, so a page that should not be
        // opened would still load and show up in server.requests().
        server.setHandler([](const test::LoopbackHttpServer::Request& request) {
            test::LoopbackHttpServer::Reply reply;
            reply.headers = {{"Content-Type", "text/html; charset=utf-8"}};
            if (request.path == "/")
                reply.body = page("Fixture home", "<p>Hello from the fixture</p>");
            else if (request.path == "/late")
                // The element arrives well after the page has loaded.
                reply.body = page("Late", "<script>setTimeout(() => { const p = document.createElement('p');"
                                          " p.id = 'late'; p.textContent = 'Arrived late';"
                                          " document.body.appendChild(p); }, 700);</script>");
            else
                reply.body = page("Page " + request.path, "<p>" + request.path + "</p>");
            return reply;
        });
        // Started last, once the store has its policy store and the web server has its handler, so
        // no request is taken before both are ready.
        watcher.start();
    }
    ~RightPaneUnderXvfb() override
    {
        // The window holds references to the store and the commands, so it goes before those
        // members do. With no window opened the pointer is null and the delete does nothing.
        delete m_window.data();
        FrontSession::setActiveSession(nullptr);
        // The preference is shared by the whole process and one test switches it off. Restoring it
        // here works even when that test stops early at a failed assertion.
        BrowserPreference::shared().setAllowAgentReads(true);
    }

    VelkWindow& openWindow()
    {
        m_window = new VelkWindow(WindowID::make(), store, commands, [](const WindowID&) {});
        m_window->resize(1200, 760);
        m_window->show();
        // An EXPECT, since ASSERT needs a function that returns void. A failure here is recorded
        // and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.data()));
        return *m_window;
    }
    TerminalSession& shownTerminal(VelkWindow& window)
    {
        TerminalSession& session = window.model().newTerminal();
        EXPECT_TRUE(test::waitUntil([&] { return container(window, session).isVisible(); }));
        // The move to the home folder lets later commands use bare names: shot.png or notes.md
        // typed in the shell is the file the test finds through home.filePath(). The \r stands for
        // the Enter key.
        type(session, u"PS1='$ '; cd ~\r"_s);
        EXPECT_TRUE(waitForShell(session));
        return session;
    }
    static TerminalContainerView& container(VelkWindow& window, TerminalSession& session)
    {
        return *window.contentView().container(session.id());
    }

    // Types the command into the terminal and waits for it to end; its output goes to files, so
    // the screen's wrapping never matters.
    CommandResult run(TerminalSession& session, const QString& command)
    {
        // A new number for each run keeps an rc file left by an earlier command from ending this
        // wait at once. The first command uses out.1, err.1 and rc.1.
        const QString n = QString::number(++m_runs);
        const QString out = home.filePath(u"out."_s + n), err = home.filePath(u"err."_s + n),
                      rc = home.filePath(u"rc."_s + n);
        // The braces make the redirections cover the whole command, including pipes and && chains.
        // The status is written to rc.N.tmp and renamed only afterwards, so once rc.N exists it is
        // complete and both output files are finished. Without the rename an rc.N caught while
        // still empty would parse as 0, which reads as success.
        type(session, u"{ "_s + command + u"; } >"_s + out + u" 2>"_s + err + u"; echo $? >"_s + rc + u".tmp; mv "_s + rc
                          + u".tmp "_s + rc + u"\r"_s);
        CommandResult result;
        // On a timeout the test is marked failed, and the caller gets status -1 with both texts
        // empty.
        if (!test::waitUntil([&] { return QFile::exists(rc); }, std::chrono::seconds(120))) {
            ADD_FAILURE() << "still running: " << command.toStdString();
            return result;
        }
        result.status = QString::fromUtf8(read(rc)).trimmed().toInt();
        result.out = QString::fromUtf8(read(out));
        result.err = QString::fromUtf8(read(err));
        return result;
    }
    // The arguments reach the shell as they are, so callers quote whatever holds spaces,
    // semicolons or arrows.
    QString velk(const QString& arguments) const { return tool + u' ' + arguments; }
    // An in-band request as an agent prints it: the JSON goes through base64 inside OSC 7726.
    static QString printInBand(const QString& json)
    {
        // The JSON sits in double quotes so that the shell fills in $VELK_TOKEN, which is why
        // callers put a backslash before each quote in it. -w0 keeps the base64 on one line, and
        // the outer printf turns \033 and \a into the bytes that open and close the sequence. It
        // goes to /dev/tty because run() sends standard output to a file, where the terminal would
        // never see it.
        return u"printf '\\033]7726;Velk;%s\\a' \"$(printf '%s' \""_s + json + u"\" | base64 -w0)\" >/dev/tty"_s;
    }

    test::LoopbackHttpServer server;
    AppCommands commands{WindowStore::shared(), {}};
    // Set up anew for each test, since every test gets its own fixture object, and after the base
    // fixture has been built.
    const QString tool = AgentIntegrationInstaller::installCommandLineTool() + u"/velk"_s;
    VelkAskFileWatcher watcher{store, &policyStore, runDirectoryPath()};

private:
    // Turns null if the window is deleted elsewhere, so the destructor cannot delete it twice.
    QPointer<VelkWindow> m_window;
    int m_runs = 0;
};

// One browser is taken through its whole life, and each step needs the one before: reads need the
// opened page, going back needs two visits, and the refusals at the end need a page that could
// otherwise be read.
TEST_F(RightPaneUnderXvfb, TheVelkToolDrivesTheTerminalsBrowser)
{
    VelkWindow& window = openWindow();
    TerminalSession& session = shownTerminal(window);
    BrowserController& browser = session.browserController();
    const QString front = server.url(u"/"_s).toString();

    CommandResult opened = run(session, velk(u"browse "_s + front));
    EXPECT_EQ(opened.status, 0) << opened.err.toStdString();
    EXPECT_NE(session.paneBrowser(), nullptr);
    // The command can end before the window has laid out its pane, so visibility is waited for,
    // while the session's browser is checked at once.
    EXPECT_TRUE(test::waitUntil([&] { return container(window, session).rightPane().isVisible(); }));

    // Output is compared untrimmed, so the tool must print the address alone, without a line break
    // after it.
    EXPECT_EQ(run(session, velk(u"browse"_s)).out, front);
    EXPECT_EQ(run(session, velk(u"browse --title"_s)).out, u"Fixture home"_s);
    EXPECT_TRUE(run(session, velk(u"browse --text"_s)).out.contains(u"Hello from the fixture"_s));
    // A script's result comes back as JSON, so a string keeps its quotes here, while --title
    // prints the same words bare.
    EXPECT_EQ(run(session, velk(u"browse --eval 'document.title'"_s)).out, u"\"Fixture home\""_s);

    // The element comes after the load; the read waits for it.
    EXPECT_EQ(run(session, velk(u"browse "_s + server.url(u"/late"_s).toString())).status, 0);
    EXPECT_TRUE(run(session, velk(u"browse --wait-for '#late' --text"_s)).out.contains(u"Arrived late"_s));

    const CommandResult saved = run(session, velk(u"browse --screenshot shot.png"_s));
    EXPECT_EQ(saved.status, 0) << saved.err.toStdString();
    const QByteArray png = read(home.filePath(u"shot.png"_s));
    // The signature tells a PNG from base64 text or another image format; decoding it then shows
    // that a picture follows.
    EXPECT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
    EXPECT_FALSE(QImage::fromData(png, "PNG").isNull());
    // With no file name the picture goes to standard output as text.
    const CommandResult encoded = run(session, velk(u"browse --screenshot"_s));
    EXPECT_FALSE(encoded.out.contains(u'\n')) << "one line of base64";
    // By default Qt skips characters that are not base64, so an error message could decode to
    // junk. With this option any stray character makes the result false, and the assertion stops
    // the test before it is dereferenced.
    const auto decoded = QByteArray::fromBase64Encoding(encoded.out.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    ASSERT_TRUE(decoded) << encoded.out.left(80).toStdString();
    EXPECT_FALSE(QImage::fromData(*decoded, "PNG").isNull());

    // Back to the late page from a second one, then reloaded from the server.
    EXPECT_EQ(run(session, velk(u"browse "_s + server.url(u"/second"_s).toString())).status, 0);
    EXPECT_EQ(run(session, velk(u"browse --title"_s)).out, u"Page /second"_s);
    EXPECT_EQ(run(session, velk(u"browse --back"_s)).status, 0);
    // Success of --back does not mean the page has been reached yet, so the address is polled. The
    // visits so far are /, /late and /second, which makes /late the one to return to.
    EXPECT_TRUE(test::waitUntil([&] { return browser.currentURLString().endsWith(u"/late"_s); }));
    const auto lateLoads = [&] {
        const QList<test::LoopbackHttpServer::Request> requests = server.requests();
        return std::count_if(requests.begin(), requests.end(),
                             [](const test::LoopbackHttpServer::Request& r) { return r.path == "/late"; });
    };
    // The page has been fetched before, and going back may or may not have fetched it again, so
    // the reload is measured against a fresh count, not a fixed number.
    const auto before = lateLoads();
    EXPECT_EQ(run(session, velk(u"browse --reload"_s)).status, 0);
    EXPECT_TRUE(test::waitUntil([&] { return lateLoads() > before; }));

    EXPECT_EQ(run(session, velk(u"browse --close"_s)).status, 0);
    // Closing must have dropped both the session's pane browser and the web view by the time the
    // tool returns; hiding the slot may take a little longer.
    EXPECT_EQ(session.paneBrowser(), nullptr);
    EXPECT_EQ(browser.webView(), nullptr);
    EXPECT_TRUE(test::waitUntil([&] { return !container(window, session).rightPane().isVisible(); }));

    EXPECT_EQ(run(session, velk(u"browse --fresh "_s + front)).status, 0);
    EXPECT_TRUE(session.browserIsFresh());
    // A fresh browser must be fresh in fact as well as in the session's flag: the controller may
    // not use the shared profile.
    EXPECT_FALSE(browser.usesSharedProfile());
    EXPECT_EQ(run(session, velk(u"browse --title"_s)).out, u"Fixture home"_s);

    // The fixture page is still open and was readable a moment ago, so the refusals below can come
    // only from the setting. Titles and scripts are refused in different words.
    BrowserPreference::shared().setAllowAgentReads(false);
    const CommandResult refused = run(session, velk(u"browse --title"_s));
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, u"browse: agent reads disabled in Settings"_s);
    const CommandResult refusedScript = run(session, velk(u"browse --eval 'document.title'"_s));
    EXPECT_EQ(refusedScript.status, 1);
    EXPECT_EQ(refusedScript.err, u"browse: agent eval disabled in Settings"_s);
}

TEST_F(RightPaneUnderXvfb, TheVelkToolDrivesTheWindowsMarkdownViewer)
{
    FakeFileManager fileManager;
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"fake-file-manager"_s);
    ASSERT_TRUE(bus.registerObject(u"/org/freedesktop/FileManager1"_s, &fileManager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(u"org.freedesktop.FileManager1"_s));

    VelkWindow& window = openWindow();
    TerminalSession& session = shownTerminal(window);
    // The viewer belongs to the window's model, whereas the browser and the diagram are reached
    // through the session.
    MarkdownController& viewer = window.model().markdownController();
    const QString notes = home.filePath(u"notes.md"_s);
    write(notes, "# Notes\n\nWritten by the agent.\n");

    // Must run before any file is opened, as it checks the refusal for an empty viewer.
    const CommandResult noFile = run(session, velk(u"md --reveal"_s));
    EXPECT_EQ(noFile.status, 1);
    EXPECT_EQ(noFile.err, u"md: no file open — open one with `velk md <path>` first"_s);

    EXPECT_EQ(run(session, velk(u"md notes.md"_s)).status, 0);
    EXPECT_EQ(viewer.path(), QUrl::fromLocalFile(notes)) << "the tool sends the path made absolute";
    // The path is set when the tool returns, but the parsed blocks may follow later.
    EXPECT_TRUE(test::waitUntil([&] { return !viewer.blocks().isEmpty(); }));
    EXPECT_EQ(run(session, velk(u"md"_s)).out, notes);

    EXPECT_EQ(run(session, velk(u"md --reveal"_s)).status, 0);
    EXPECT_TRUE(test::waitUntil([&] { return !fileManager.shown.isEmpty(); }));
    // Exactly one call carrying one file URL, which also shows that the refused reveal above sent
    // nothing.
    EXPECT_EQ(fileManager.shown, (QList<QStringList>{{QUrl::fromLocalFile(notes).toString()}}));

    EXPECT_EQ(run(session, velk(u"md --close"_s)).status, 0);
    EXPECT_EQ(viewer.path(), std::nullopt);
    EXPECT_EQ(run(session, velk(u"md"_s)).out, QString());

    bus.unregisterService(u"org.freedesktop.FileManager1"_s);
    // Qt keeps a named connection until it is told to drop it, so it would otherwise outlive this
    // test.
    QDBusConnection::disconnectFromBus(u"fake-file-manager"_s);
}

TEST_F(RightPaneUnderXvfb, TheVelkToolDrawsDiagramsAndTheBrowserPaneStaysInFront)
{
    VelkWindow& window = openWindow();
    TerminalSession& session = shownTerminal(window);
    RightPaneSlot& slot = container(window, session).rightPane();

    // The single quotes matter: without them the shell would end the command at the semicolon and
    // take the > of the arrow as a redirection.
    EXPECT_EQ(run(session, velk(u"diagram --dsl 'graph TD; Alpha-->Beta'"_s)).status, 0);
    EXPECT_EQ(session.diagramSource(), DiagramSource{DiagramSource::Inline{u"graph TD; Alpha-->Beta"_s}});
    // The pane pointer can be null until a diagram is shown, hence the check before isVisible().
    EXPECT_TRUE(test::waitUntil([&] { return slot.diagramPane() && slot.diagramPane()->isVisible(); }));
    EXPECT_EQ(run(session, velk(u"diagram"_s)).out, u"(inline)"_s);

    const QString flow = home.filePath(u"flow.mmd"_s);
    write(flow, "graph LR; X-->Y\n");
    EXPECT_EQ(run(session, velk(u"diagram flow.mmd"_s)).status, 0);
    EXPECT_EQ(run(session, velk(u"diagram"_s)).out, flow) << "the tool sends the path made absolute";

    // With the browser pane open a diagram is still taken, and the browser stays in front.
    EXPECT_EQ(run(session, velk(u"browse "_s + server.url(u"/"_s).toString())).status, 0);
    const CommandResult drawn = run(session, velk(u"diagram --dsl 'graph TD; C-->D'"_s));
    EXPECT_EQ(drawn.status, 0);
    EXPECT_EQ(drawn.err, QString());
    // The source has changed from flow.mmd to inline text, which proves that the covered diagram
    // was taken and not merely ignored without an error.
    EXPECT_EQ(run(session, velk(u"diagram"_s)).out, u"(inline)"_s);
    EXPECT_TRUE(test::waitUntil([&] { return slot.browserPane() && slot.browserPane()->isVisible(); }));
    // A diagram pane that is hidden and one that does not exist both pass. The wait above comes
    // first so that this is judged with the browser already in front.
    EXPECT_FALSE(slot.diagramPane() && slot.diagramPane()->isVisible());

    EXPECT_EQ(run(session, velk(u"diagram --close"_s)).status, 0);
    EXPECT_EQ(session.diagramSource(), std::nullopt);
    EXPECT_NE(session.paneBrowser(), nullptr);
    // Ends with 2, unlike the refused requests in the other tests, which end with 1.
    EXPECT_EQ(run(session, velk(u"diagram --edit"_s)).status, 2);
}

TEST_F(RightPaneUnderXvfb, DiagramRequestsRenderAndOnlyTheTerminalsOwnTokenOpensAnything)
{
    VelkWindow& window = openWindow();
    TerminalSession& session = shownTerminal(window);
    // Results land in the run folder under the request's own id: dg-1 gives dg-1.answer, or
    // dg-1.error.
    const QString answers = runDirectoryPath() + u'/';

    // Printed by an agent in the terminal, carrying the terminal's token.
    const CommandResult drawn = run(session, printInBand(u"{\\\"v\\\":1,\\\"id\\\":\\\"dg-1\\\",\\\"op\\\":\\\"diagram.open\\\","
                                                 "\\\"dsl\\\":\\\"graph TD; Alpha-->Beta\\\",\\\"token\\\":\\\"$VELK_TOKEN\\\"}"_s));
    // This is only the status of printing the sequence. Whether the request was carried out shows
    // in the answer file.
    EXPECT_EQ(drawn.status, 0);
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(answers + u"dg-1.answer"_s); }));
    EXPECT_FALSE(QFile::exists(answers + u"dg-1.error"_s));
    EXPECT_EQ(session.diagramSource(), DiagramSource{DiagramSource::Inline{u"graph TD; Alpha-->Beta"_s}});
    RightPaneSlot& slot = container(window, session).rightPane();
    ASSERT_TRUE(test::waitUntil([&] { return slot.diagramPane() && slot.diagramPane()->isVisible(); }));
    DiagramController& diagram = session.diagramController();
    const auto drawnText = [&] {
        // The script's result arrives through a callback, possibly after the wait has given up and
        // this lambda has returned. Shared ownership keeps the place it writes to alive.
        auto result = std::make_shared<std::optional<QString>>();
        diagram.page()->runJavaScript(
            u"(() => { const svg = document.querySelector('#diagram svg'); return svg ? svg.textContent : ''; })()"_s,
            [result](const QVariant& value) { *result = value.toString(); });
        test::waitUntil([&] { return result->has_value(); });
        return result->value_or(QString());
    };
    // A visible pane does not prove a drawing, so the page is asked again and again until its svg
    // holds a label from the source. Until there is an svg the text is empty.
    EXPECT_TRUE(test::waitUntil([&] { return drawnText().contains(u"Beta"_s); }, std::chrono::seconds(60)));

    // A request file from the same terminal reads what the pane shows.
    const CommandResult asked = run(session, u"printf '{\"v\":1,\"id\":\"dg-2\",\"op\":\"diagram.read\",\"session\":\"%s\"}'"
                                   " \"$VELK_SESSION\" >\"$VELK_RUN_DIR/dg-2.tmp\" && mv \"$VELK_RUN_DIR/dg-2.tmp\""
                                   " \"$VELK_RUN_DIR/dg-2.request\""_s);
    EXPECT_EQ(asked.status, 0);
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(answers + u"dg-2.answer"_s); }));
    EXPECT_EQ(read(answers + u"dg-2.answer"_s), "(inline)");

    // The same kind of sequence inside a file shown with cat has no token: nothing opens.
    const QByteArray json = R"({"v":1,"id":"evil-1","op":"browse.open","url":")"
        + server.url(u"/evil"_s).toString().toUtf8() + R"("})";
    // Built from raw bytes, as cat passes them on unchanged. The space after \x07 also ends the
    // hex escape; the d of "done" directly behind it would be read as another hex digit.
    write(home.filePath(u"README.txt"_s), "Read me\n\x1b]7726;Velk;" + json.toBase64() + "\x07 done\n");
    EXPECT_EQ(run(session, u"cat README.txt >/dev/tty"_s).status, 0);
    // A later request of the terminal's own is answered after the printed one was looked at.
    run(session, printInBand(u"{\\\"v\\\":1,\\\"id\\\":\\\"dg-3\\\",\\\"op\\\":\\\"diagram.read\\\","
                              "\\\"token\\\":\\\"$VELK_TOKEN\\\"}"_s));
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(answers + u"dg-3.answer"_s); }));
    // Only a read was asked for since, so a browser here could come only from the file's sequence.
    // Its absence is checked in the session, the web view, the run folder and the server's log.
    EXPECT_EQ(session.paneBrowser(), nullptr);
    EXPECT_EQ(session.browserController().webView(), nullptr);
    EXPECT_FALSE(QFile::exists(answers + u"evil-1.answer"_s));
    for (const test::LoopbackHttpServer::Request& request : server.requests())
        EXPECT_NE(request.path, "/evil");
}

} // namespace
} // namespace velk
