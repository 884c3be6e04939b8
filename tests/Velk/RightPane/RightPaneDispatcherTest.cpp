// The pane dispatcher over real terminals, real web views, a real Markdown viewer and a loopback web
// server, in a temporary home. Each request's reply is read from the run folder as the tool reads it.
#include "../AgentChannel/Printers.h"
#include "../Browser/HeldResponseServer.h"
#include "../Windows/WindowFixture.h"

#include <Velk/AgentChannel/VelkAskRequest.h>
#include <Velk/Browser/BrowserController.h>
#include <Velk/Browser/BrowserPreference.h>
#include <Velk/Browser/BrowserSession.h>
#include <Velk/Browser/PageScript.h>
#include <Velk/Browser/WebPage.h>
#include <Velk/Documents/DiagramController.h>
#include <Velk/Documents/MarkdownController.h>
#include <Velk/RightPane/RightPaneDispatcher.h>

#include <support/LoopbackHttpServer.h>
#include <support/RendererKill.h>
#include <support/ScopedEnvironment.h>
#include <support/WaitUntil.h>

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>

#include <algorithm>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

// The processor time, in clock ticks, that the renderers of this process have used so far.
qint64 rendererTicks()
{
    qint64 ticks = 0;
    for (int pid : test::rendererProcesses()) {
        QFile stat(u"/proc/%1/stat"_s.arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // The fields after the command's closing parenthesis: utime and stime are the 12th and 13th.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            ticks += fields.at(11).toLongLong() + fields.at(12).toLongLong();
    }
    return ticks;
}

// Half a second of a processor's time: far more than an idle page uses while the test looks.
const qint64 spinningTicks = sysconf(_SC_CLK_TCK) / 2;

// What the tool finds in the run folder for one request.
struct Reply {
    std::optional<QByteArray> error;
    std::optional<QByteArray> answer;
    friend bool operator==(const Reply&, const Reply&) = default;
};

void PrintTo(const Reply& reply, std::ostream* os)
{
    *os << "error=" << (reply.error ? '"' + reply.error->toStdString() + '"' : std::string("none"))
        << " answer=" << (reply.answer ? '"' + reply.answer->toStdString() + '"' : std::string("none"));
}

Reply answered(const QByteArray& text = {})
{
    return {std::nullopt, text};
}

// An error reply: the message without a line end, and the empty answer the tool waits for.
Reply refused(const QString& message)
{
    return {message.toUtf8(), QByteArray()};
}

std::optional<QByteArray> readIfPresent(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

class RightPaneDispatcherTest : public ::testing::Test, public test::WindowFixture {
protected:
    RightPaneDispatcherTest()
    {
        store.setMonitoringPolicyStore(&policyStore);
        server.setHandler([](const test::LoopbackHttpServer::Request& request) {
            if (request.path == "/slow")
                return test::LoopbackHttpServer::Reply::stall();
            test::LoopbackHttpServer::Reply reply;
            reply.headers = {{"Content-Type", "text/html; charset=utf-8"}};
            reply.body = "<html><head><title>Fixture " + request.path + "</title></head><body>Hello</body></html>";
            // A document that arrives while one of its parts never does.
            if (request.path == "/slow-image")
                reply.body.replace("Hello", "Hello<img src='/slow'>");
            return reply;
        });
    }
    ~RightPaneDispatcherTest() override
    {
        for (WindowSessionModel* window : m_windows)
            WindowStore::shared().removeModel(window->id());
        BrowserPreference::shared().setAllowAgentReads(true);
    }

    // A window registered where the dispatcher looks for windows.
    WindowSessionModel& window()
    {
        WindowSessionModel& model = makeWindow(false);
        WindowStore::shared().registerModel(model);
        m_windows.append(&model);
        return model;
    }
    // A terminal that no window holds.
    TerminalSession& looseTerminal()
    {
        m_loose.push_back(makeSession(home.path()));
        return *m_loose.back();
    }

    static VelkAskRequest request(const QString& op)
    {
        VelkAskRequest made;
        made.op = op;
        return made;
    }
    // Runs the request to its end and reads its reply files.
    Reply send(TerminalSession* session, VelkAskRequest made)
    {
        made.id = nextId();
        QCoro::Task<> dispatching = dispatchRightPaneRequest(made, session);
        QCoro::waitFor(dispatching);
        return replyTo(made.id);
    }
    QString nextId() { return u"req-test-%1"_s.arg(++m_requests); }
    static Reply replyTo(const QString& id)
    {
        const QString base = runDirectoryPath() + u'/' + id;
        return {readIfPresent(base + u".error"_s), readIfPresent(base + u".answer"_s)};
    }
    static bool hasAnswer(const QString& id) { return QFile::exists(runDirectoryPath() + u'/' + id + u".answer"_s); }

    static VelkAskRequest open(const QUrl& url)
    {
        VelkAskRequest made = request(u"browse.open"_s);
        made.url = url.toString();
        return made;
    }
    static VelkAskRequest read(const QString& field)
    {
        VelkAskRequest made = request(u"browse.read"_s);
        made.field = field;
        return made;
    }

    test::LoopbackHttpServer server;

private:
    QList<WindowSessionModel*> m_windows;
    std::vector<std::unique_ptr<TerminalSession>> m_loose;
    int m_requests = 0;
};

TEST_F(RightPaneDispatcherTest, WithoutAPaneOnlyAddressReadsAndNavigationAreAnsweredAndNothingOpens)
{
    TerminalSession& terminal = looseTerminal();
    const QString noPane = u"browse: no pane open — open one with `velk browse <url>` first"_s;
    EXPECT_EQ(send(&terminal, read(u"url"_s)), answered());
    EXPECT_EQ(send(&terminal, request(u"browse.reload"_s)), answered());
    EXPECT_EQ(send(&terminal, request(u"browse.back"_s)), answered());
    EXPECT_EQ(send(&terminal, request(u"browse.forward"_s)), answered());
    EXPECT_EQ(send(&terminal, read(u"title"_s)), refused(noPane));
    EXPECT_EQ(send(&terminal, read(u"screenshot"_s)), refused(noPane));
    VelkAskRequest script = request(u"browse.eval"_s);
    script.js = u"document.title"_s;
    EXPECT_EQ(send(&terminal, script), refused(noPane));
    EXPECT_EQ(terminal.paneBrowser(), nullptr);
    EXPECT_EQ(terminal.browserController().webView(), nullptr);
}

TEST_F(RightPaneDispatcherTest, RefusedRequestsLeaveEveryPaneAsItWas)
{
    WindowSessionModel& shown = window();
    TerminalSession& terminal = shown.newTerminal();
    EXPECT_EQ(send(&terminal, open(server.url(u"/a"_s))), answered());
    ASSERT_NE(terminal.browserController().webView(), nullptr);

    VelkAskRequest capitalField = read(u"Title"_s);
    EXPECT_EQ(send(&terminal, capitalField), refused(u"browse: parse error: unknownField(\"Title\")"_s));
    EXPECT_EQ(send(&terminal, request(u"browse.open"_s)), refused(u"browse: parse error: missingURL"_s));
    EXPECT_EQ(send(&terminal, request(u"md.open"_s)), refused(u"md: parse error: missingPath"_s));
    EXPECT_EQ(send(&terminal, request(u"diagram.open"_s)), refused(u"diagram: parse error: missingDSL"_s));
    EXPECT_EQ(send(&terminal, request(u"pane.close"_s)), refused(u"right-pane dispatcher: unknown op pane.close"_s));
    EXPECT_NE(terminal.paneBrowser(), nullptr) << "the browser pane stays open";
    EXPECT_EQ(shown.markdownController().path(), std::nullopt);
    EXPECT_EQ(terminal.diagramSource(), std::nullopt);

    // With capitals the operation is still known.
    EXPECT_EQ(send(&terminal, request(u"Browse.Close"_s)), answered());
    EXPECT_EQ(terminal.paneBrowser(), nullptr);
}

TEST_F(RightPaneDispatcherTest, OpenIsAnsweredBeforeThePageLoadsAndAReadWaitsForIt)
{
    TerminalSession& terminal = looseTerminal();
    QSignalSpy received(&server, &test::LoopbackHttpServer::requestReceived);
    EXPECT_EQ(send(&terminal, open(server.url(u"/slow"_s))), answered());

    VelkAskRequest title = read(u"title"_s);
    title.id = nextId();
    QCoro::Task<> reading = dispatchRightPaneRequest(title, &terminal);
    ASSERT_TRUE(received.wait(30000) || !received.isEmpty());
    // The page is held back by the server: the read has nothing to answer yet.
    QCoreApplication::processEvents();
    EXPECT_FALSE(hasAnswer(title.id));

    test::LoopbackHttpServer::Reply page;
    page.headers = {{"Content-Type", "text/html"}};
    page.body = "<title>Late page</title>";
    server.respond(received.first().first().toInt(), page);
    QCoro::waitFor(reading);
    EXPECT_EQ(replyTo(title.id), answered("Late page"));
}

TEST_F(RightPaneDispatcherTest, APageWhoseRendererEndedAnswersEveryRequestAtOnceUntilItLoadsAgain)
{
    const QString stopped = u"the page stopped: reload it or open an address"_s;
    TerminalSession& terminal = looseTerminal();
    EXPECT_EQ(send(&terminal, open(server.url(u"/a"_s))), answered());
    EXPECT_EQ(send(&terminal, read(u"title"_s)), answered("Fixture /a"));

    // A read waiting for an element that never comes is waiting when the renderer goes: it is
    // answered then, with why, and never later.
    VelkAskRequest waiting = read(u"text"_s);
    waiting.selector = u"#never"_s;
    waiting.id = nextId();
    QCoro::Task<> reading = dispatchRightPaneRequest(waiting, &terminal);
    ASSERT_GT(test::killRenderers(), 0);
    QCoro::waitFor(reading);
    EXPECT_EQ(replyTo(waiting.id), refused(stopped));

    for (const QString& field : {u"url"_s, u"title"_s, u"text"_s, u"screenshot"_s})
        EXPECT_EQ(send(&terminal, read(field)), refused(stopped)) << field.toStdString();
    VelkAskRequest script = request(u"browse.eval"_s);
    script.js = u"document.title"_s;
    EXPECT_EQ(send(&terminal, script), refused(stopped));

    // Reload starts a new renderer on the same page; so does a new address.
    EXPECT_EQ(send(&terminal, request(u"browse.reload"_s)), answered());
    EXPECT_EQ(send(&terminal, read(u"title"_s)), answered("Fixture /a"));
    EXPECT_EQ(send(&terminal, script), answered("\"Fixture /a\""));
    ASSERT_GT(test::killRenderers(), 0);
    ASSERT_TRUE(test::waitUntil([&] { return send(&terminal, read(u"title"_s)) == refused(stopped); }));
    EXPECT_EQ(send(&terminal, open(server.url(u"/b"_s))), answered());
    EXPECT_EQ(send(&terminal, read(u"title"_s)), answered("Fixture /b"));
    EXPECT_EQ(send(&terminal, read(u"url"_s)), answered(server.url(u"/b"_s).toString().toUtf8()));
}

TEST_F(RightPaneDispatcherTest, ALoadThatNeverFinishesFailsAtItsTimeOutAndReadsThenAnswerAtOnce)
{
    // The application gives a load 60 s; the test as little as a loaded machine allows.
    const auto applicationTimeout = WebPage::loadTimeout();
    WebPage::setLoadTimeout(std::chrono::seconds(3));
    const auto restore = qScopeGuard([&] { WebPage::setLoadTimeout(applicationTimeout); });
    const QUrl never = server.url(u"/slow"_s);
    const QString failed = u"browse: the page did not load: "_s + never.toString() + u" did not answer within 3 s"_s;

    TerminalSession& terminal = looseTerminal();
    EXPECT_EQ(send(&terminal, open(never)), answered());
    EXPECT_EQ(send(&terminal, read(u"title"_s)), refused(failed)) << "the read waiting for it ends with the load";
    EXPECT_EQ(terminal.browserController().page()->halt(), WebPage::Halt::loadTimedOut);
    EXPECT_FALSE(terminal.browserController().page()->isLoading());
    EXPECT_EQ(send(&terminal, read(u"url"_s)), refused(failed));

    // Asked again, the page is loaded whatever came before.
    EXPECT_EQ(send(&terminal, open(server.url(u"/a"_s))), answered());
    EXPECT_EQ(send(&terminal, read(u"title"_s)), answered("Fixture /a"));

    // Given up on from a page that loaded, the engine stays on that page while the pane names the
    // address that failed, and Reload asks for that one.
    EXPECT_EQ(send(&terminal, open(never)), answered());
    EXPECT_EQ(send(&terminal, read(u"title"_s)), refused(failed));
    EXPECT_TRUE(test::waitUntil([&] { return terminal.paneBrowser()->url() == never; }))
        << terminal.paneBrowser()->url().value_or(QUrl()).toString().toStdString();
    const qsizetype asked = server.requests().size();
    EXPECT_EQ(send(&terminal, request(u"browse.reload"_s)), answered());
    // The engine may ask for the site's icon around it: what counts is that the failed address is asked.
    EXPECT_TRUE(test::waitUntil([&] {
        const auto requests = server.requests();
        return std::any_of(requests.begin() + asked, requests.end(),
                           [](const auto& request) { return request.path == "/slow"; });
    }));
    EXPECT_EQ(send(&terminal, open(server.url(u"/a"_s))), answered());
    EXPECT_EQ(send(&terminal, read(u"title"_s)), answered("Fixture /a"));

    // A document that came, with a part that never does, is read as it is once its load is given up.
    // Given up before the renderer has parsed the document, the page would be empty: the renderer's
    // start on a loaded machine is given more than the three seconds above.
    WebPage::setLoadTimeout(std::chrono::seconds(15));
    EXPECT_EQ(send(&terminal, open(server.url(u"/slow-image"_s))), answered());
    EXPECT_EQ(send(&terminal, read(u"text"_s)), answered("Hello"));
    EXPECT_EQ(terminal.browserController().page()->halt(), WebPage::Halt::none);
}

TEST_F(RightPaneDispatcherTest, APageThatNeverYieldsEndsEachRequestWithinItsWaitAndReloadOrANewAddressRecoversIt)
{
    // The application waits 30 s for the page to answer; the test as little as a loaded machine allows.
    const auto applicationWait = WebPage::answerTimeout();
    WebPage::setAnswerTimeout(std::chrono::seconds(3));
    const auto restore = qScopeGuard([&] { WebPage::setAnswerTimeout(applicationWait); });
    const QString busy = u"the page does not answer: it has been busy for 3 s; reload it or open an address"_s;
    // Its reply, or none when it has none long after its wait: a request the page holds for good.
    const auto sendWithin = [&](TerminalSession& terminal, VelkAskRequest made) -> std::optional<Reply> {
        made.id = nextId();
        QCoro::Task<> dispatching = dispatchRightPaneRequest(made, &terminal);
        if (!test::waitUntil([&] { return hasAnswer(made.id); }, WebPage::answerTimeout() + std::chrono::seconds(30)))
            return std::nullopt;
        return replyTo(made.id);
    };
    // The page's own script loops for ever once the agent's script has handed it over.
    VelkAskRequest spin = request(u"browse.eval"_s);
    spin.js = u"setTimeout(() => { for (;;) {} }, 0), 'spinning'"_s;

    TerminalSession& terminal = looseTerminal();
    // Whether the request met the page spinning (refused), or came before the page's timer fired (answered).
    const auto untilSpinning = [&](const VelkAskRequest& made) {
        const std::optional<Reply> reply = sendWithin(terminal, made);
        return reply && *reply == refused(busy);
    };
    EXPECT_EQ(send(&terminal, open(server.url(u"/a"_s))), answered());
    EXPECT_EQ(send(&terminal, spin), answered("\"spinning\""));
    // The page's timer may fire only after a read that came at once: read until the page spins. The
    // read that meets the spinning page waits its wait out; every request after it is told at once.
    EXPECT_TRUE(test::waitUntil([&] { return untilSpinning(read(u"url"_s)); })) << "even the bare address read";
    for (const QString& field : {u"url"_s, u"title"_s, u"text"_s, u"screenshot"_s})
        EXPECT_EQ(sendWithin(terminal, read(field)), refused(busy)) << field.toStdString();
    VelkAskRequest script = request(u"browse.eval"_s);
    script.js = u"document.title"_s;
    EXPECT_EQ(sendWithin(terminal, script), refused(busy));

    // Reload brings the page back on a renderer that answers. A new renderer's start on a loaded
    // machine may take longer than the short wait above, which only the spinning pages need.
    EXPECT_EQ(send(&terminal, request(u"browse.reload"_s)), answered());
    WebPage::setAnswerTimeout(std::chrono::seconds(20));
    EXPECT_EQ(sendWithin(terminal, read(u"title"_s)), answered("Fixture /a"));
    EXPECT_EQ(sendWithin(terminal, script), answered("\"Fixture /a\""));
    WebPage::setAnswerTimeout(std::chrono::seconds(3));

    // A page not yet known to hold the renderer gets a new one for a new address all the same.
    const qint64 worked = rendererTicks();
    EXPECT_EQ(send(&terminal, spin), answered("\"spinning\""));
    // Its timer has fired once the renderer works on: the new address then meets the spinning page.
    EXPECT_TRUE(test::waitUntil([&] { return rendererTicks() - worked >= spinningTicks; }));
    WebPage::setAnswerTimeout(std::chrono::seconds(20));
    EXPECT_EQ(send(&terminal, open(server.url(u"/c"_s))), answered());
    EXPECT_EQ(sendWithin(terminal, read(u"title"_s)), answered("Fixture /c"));
    WebPage::setAnswerTimeout(std::chrono::seconds(3));

    // So does a new address on the same site, and so does a script that finally yields.
    EXPECT_EQ(send(&terminal, spin), answered("\"spinning\""));
    EXPECT_TRUE(test::waitUntil([&] { return untilSpinning(read(u"title"_s)); }));
    EXPECT_EQ(send(&terminal, open(server.url(u"/b"_s))), answered());
    WebPage::setAnswerTimeout(std::chrono::seconds(20));
    EXPECT_EQ(sendWithin(terminal, read(u"title"_s)), answered("Fixture /b"));
    EXPECT_EQ(sendWithin(terminal, read(u"url"_s)), answered(server.url(u"/b"_s).toString().toUtf8()));
    WebPage::setAnswerTimeout(std::chrono::seconds(3));
    spin.js = u"setTimeout(() => { const end = Date.now() + 10000; while (Date.now() < end) {} }, 0), 'busy'"_s;
    EXPECT_EQ(send(&terminal, spin), answered("\"busy\""));
    EXPECT_TRUE(test::waitUntil([&] { return untilSpinning(read(u"title"_s)); }));
    EXPECT_TRUE(test::waitUntil([&] { return sendWithin(terminal, read(u"title"_s)) == answered("Fixture /b"); }))
        << "the page answers again once its script has yielded";
}

// A response that stalls after its head, or partway through its document, is a page that did not
// load, in the pane and to the agent, however much of it came.
TEST_F(RightPaneDispatcherTest, AResponseThatStallsBeforeItsDocumentEndsFailsAtTheLoadTimeOut)
{
    const auto applicationTimeout = WebPage::loadTimeout();
    const auto restore = qScopeGuard([&] { WebPage::setLoadTimeout(applicationTimeout); });
    struct Case {
        const char* what;
        QByteArray first;
    };
    for (const Case& c : {Case{"the head alone", ""},
                          Case{"the head and part of the document",
                               "<!doctype html><html><head><title>Cut short</title></head><body><p>The first words"}}) {
        SCOPED_TRACE(c.what);
        test::HeldResponseServer stalled("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n\r\n", c.first,
                                         "</p></body></html>");
        const QUrl held = stalled.url(u"/held"_s);
        const QString failed = u"browse: the page did not load: "_s + held.toString() + u" did not answer within 3 s"_s;

        TerminalSession& terminal = looseTerminal();
        WebPage::setLoadTimeout(applicationTimeout);
        EXPECT_EQ(send(&terminal, open(server.url(u"/a"_s))), answered());
        EXPECT_EQ(send(&terminal, read(u"title"_s)), answered("Fixture /a"));
        // Only the held page is given the short time: the first page's renderer may start slowly.
        WebPage::setLoadTimeout(std::chrono::seconds(3));
        VelkAskRequest nav = request(u"browse.nav"_s);
        nav.url = held.toString();
        EXPECT_EQ(send(&terminal, nav), answered());
        EXPECT_EQ(send(&terminal, read(u"text"_s)), refused(failed)) << "the read waiting for it ends with the load";
        EXPECT_GE(stalled.answered(), 1) << "the server sent what it had";
        EXPECT_EQ(terminal.browserController().page()->halt(), WebPage::Halt::loadTimedOut);
        EXPECT_EQ(send(&terminal, read(u"title"_s)), refused(failed));
        // The pane names the address that failed, not the page the engine fell back to, and says so.
        EXPECT_TRUE(test::waitUntil([&] { return terminal.paneBrowser()->url() == held; }))
            << terminal.paneBrowser()->url().value_or(QUrl()).toString().toStdString();
        EXPECT_TRUE(test::waitUntil([&] { return terminal.paneBrowser()->halt() == WebPage::Halt::loadTimedOut; }));

        // Reload asks the server again.
        stalled.release();
        EXPECT_EQ(send(&terminal, request(u"browse.reload"_s)), answered());
        EXPECT_TRUE(test::waitUntil([&] { return terminal.paneBrowser()->halt() == WebPage::Halt::none; }));
    }
}

// A read whose own wait runs out while the page's document is still arriving says the page did not
// load, long before the load itself is given up; a document that arrived whole, with only one of its
// parts still to come, is read as it is.
TEST_F(RightPaneDispatcherTest, AReadWhoseWaitEndsBeforeTheDocumentHasArrivedSaysThePageDidNotLoad)
{
    const auto applicationWait = WebPage::answerTimeout();
    const auto restore = qScopeGuard([&] { WebPage::setAnswerTimeout(applicationWait); });
    TerminalSession& terminal = looseTerminal();
    EXPECT_EQ(send(&terminal, open(server.url(u"/a"_s))), answered());
    EXPECT_EQ(send(&terminal, read(u"title"_s)), answered("Fixture /a"));

    struct Case {
        const char* what;
        QByteArray first;
    };
    for (const Case& c : {Case{"the head alone", ""},
                          Case{"the head and part of the document",
                               "<!doctype html><html><head><title>Cut short</title></head><body><p>The first words"}}) {
        SCOPED_TRACE(c.what);
        test::HeldResponseServer stalled("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n\r\n", c.first,
                                         "</p></body></html>");
        const QUrl held = stalled.url(u"/held"_s);
        WebPage::setAnswerTimeout(applicationWait);
        VelkAskRequest nav = request(u"browse.nav"_s);
        nav.url = held.toString();
        EXPECT_EQ(send(&terminal, nav), answered());
        ASSERT_TRUE(test::waitUntil([&] { return stalled.answered() >= 1; })) << "the server sent what it had";
        // Only the read's wait is short: the load keeps the time it has.
        WebPage::setAnswerTimeout(std::chrono::seconds(5));
        EXPECT_EQ(send(&terminal, read(u"text"_s)),
                  refused(u"browse: the page did not load: "_s + held.toString() + u" did not answer within 5 s"_s));
        EXPECT_EQ(terminal.browserController().page()->halt(), WebPage::Halt::none) << "the load goes on";
    }

    WebPage::setAnswerTimeout(applicationWait);
    EXPECT_EQ(send(&terminal, open(server.url(u"/slow-image"_s))), answered());
    const QPointer<WebPage> page = terminal.browserController().page();
    ASSERT_TRUE(test::waitUntil([&] {
        return QCoro::waitFor(runPageScript(page, u"document.readyState"_s)).text() == u"interactive"_s;
    })) << "the document arrived and waits on its image";
    WebPage::setAnswerTimeout(std::chrono::seconds(5));
    EXPECT_EQ(send(&terminal, read(u"text"_s)), answered("Hello"));
}

// The page an agent goes to from a document still arriving has its own time to load: the load it
// left is not given up over it.
TEST_F(RightPaneDispatcherTest, AnAddressOpenedWhileTheDocumentStillArrivesHasTheLoadTimeOfItsOwn)
{
    const auto applicationTimeout = WebPage::loadTimeout();
    const auto restore = qScopeGuard([&] { WebPage::setLoadTimeout(applicationTimeout); });
    test::HeldResponseServer stalled("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n\r\n",
                                     "<!doctype html><html><body><p>The first words", "</p></body></html>");
    TerminalSession& terminal = looseTerminal();
    EXPECT_EQ(send(&terminal, open(server.url(u"/a"_s))), answered());
    EXPECT_EQ(send(&terminal, read(u"title"_s)), answered("Fixture /a"));
    // Long enough for the document that follows to be read on a loaded machine.
    WebPage::setLoadTimeout(std::chrono::seconds(10));
    EXPECT_EQ(send(&terminal, open(stalled.url(u"/held"_s))), answered());
    ASSERT_TRUE(test::waitUntil([&] { return stalled.answered() >= 1; }));
    // Its image never comes: the read ends when that load is given up, which keeps its document.
    EXPECT_EQ(send(&terminal, open(server.url(u"/slow-image"_s))), answered());
    EXPECT_EQ(send(&terminal, read(u"text"_s)), answered("Hello"));
    EXPECT_EQ(terminal.browserController().page()->halt(), WebPage::Halt::none);
}

TEST_F(RightPaneDispatcherTest, AnAddressThePageWouldRefuseEndsTheRequestNamingIt)
{
    TerminalSession& terminal = looseTerminal();
    const auto openText = [](const QString& address) {
        VelkAskRequest made = request(u"browse.open"_s);
        made.url = address;
        return made;
    };
    for (const QString& address : {u"localhost:8751/index.html"_s, u"javascript:alert(1)"_s, u"example.com"_s,
                                   u"http://"_s, u"http://:8751/x"_s}) {
        const Reply reply = send(&terminal, openText(address));
        ASSERT_TRUE(reply.error) << address.toStdString();
        EXPECT_TRUE(reply.error->startsWith(QByteArray("browse: cannot open " + address.toUtf8() + ": "))) << reply.error->toStdString();
        EXPECT_EQ(terminal.paneBrowser(), nullptr) << "no pane opens on an address that never loads";
    }

    // With a page shown, a refused address leaves it there to read at once.
    EXPECT_EQ(send(&terminal, open(server.url(u"/a"_s))), answered());
    VelkAskRequest nav = request(u"browse.nav"_s);
    nav.url = u"example.com"_s;
    EXPECT_TRUE(send(&terminal, nav).error);
    EXPECT_EQ(send(&terminal, read(u"title"_s)), answered("Fixture /a"));
}

TEST_F(RightPaneDispatcherTest, ReadsAndScriptsAreRefusedWhileTheSettingIsOff)
{
    TerminalSession& terminal = looseTerminal();
    EXPECT_EQ(send(&terminal, open(server.url(u"/a"_s))), answered());
    BrowserPreference::shared().setAllowAgentReads(false);
    EXPECT_EQ(send(&terminal, read(u"text"_s)), refused(u"browse: agent reads disabled in Settings"_s));
    EXPECT_EQ(send(&terminal, read(u"url"_s)), refused(u"browse: agent reads disabled in Settings"_s));
    VelkAskRequest script = request(u"browse.eval"_s);
    script.js = u"document.title"_s;
    EXPECT_EQ(send(&terminal, script), refused(u"browse: agent eval disabled in Settings"_s));
    // Navigating is never restricted.
    EXPECT_EQ(send(&terminal, open(server.url(u"/b"_s))), answered());

    BrowserPreference::shared().setAllowAgentReads(true);
    EXPECT_EQ(send(&terminal, script), answered("\"Fixture /b\""));
    script.js = u"missingName + 1"_s;
    const Reply failed = send(&terminal, script);
    ASSERT_TRUE(failed.error.has_value());
    EXPECT_TRUE(failed.error->contains("missingName")) << failed.error->toStdString();
    EXPECT_EQ(failed.answer, QByteArray());
}

TEST_F(RightPaneDispatcherTest, ATerminalClosedWhileItsReadWaitsIsStillAnsweredOnce)
{
    std::unique_ptr<TerminalSession> terminal = makeSession(home.path());
    QSignalSpy received(&server, &test::LoopbackHttpServer::requestReceived);
    EXPECT_EQ(send(terminal.get(), open(server.url(u"/slow"_s))), answered());
    ASSERT_TRUE(received.wait(30000) || !received.isEmpty());

    VelkAskRequest title = read(u"title"_s);
    title.id = nextId();
    QCoro::Task<> reading = dispatchRightPaneRequest(title, terminal.get());
    terminal.reset();
    QCoro::waitFor(reading);
    EXPECT_EQ(replyTo(title.id), refused(u"velk: no such terminal session"_s));

    // A request whose task had not started yet when its terminal went.
    std::unique_ptr<TerminalSession> other = makeSession(home.path());
    VelkAskRequest queued = read(u"url"_s);
    queued.id = nextId();
    rightPaneDispatchTask(queued, *other);
    other.reset();
    ASSERT_TRUE(test::waitUntil([&] { return hasAnswer(queued.id); }));
    EXPECT_EQ(replyTo(queued.id), refused(u"velk: no such terminal session"_s));
}

TEST_F(RightPaneDispatcherTest, MarkdownGoesToTheFirstWindowHoldingTheTerminalElseTheActiveWindow)
{
    TerminalSession& loose = looseTerminal();
    const QString notes = home.filePath(u"notes.md"_s);
    SessionStoreFixture::write(notes, "# Notes\n");
    VelkAskRequest openNotes = request(u"md.open"_s);
    openNotes.path = notes;
    EXPECT_EQ(send(&loose, openNotes), refused(u"md: markdown controller unavailable"_s));
    EXPECT_EQ(send(&loose, request(u"md.read"_s)), refused(u"md: markdown controller unavailable"_s));

    WindowSessionModel& first = window();
    WindowSessionModel& second = window();
    TerminalSession& held = second.newTerminal();
    EXPECT_EQ(send(&held, request(u"md.reveal"_s)),
              refused(u"md: no file open — open one with `velk md <path>` first"_s));

    // Opening the viewer closes the side panes of the window's terminals.
    EXPECT_EQ(send(&held, open(server.url(u"/a"_s))), answered());
    ASSERT_NE(held.paneBrowser(), nullptr);
    EXPECT_EQ(send(&held, openNotes), answered());
    EXPECT_EQ(second.markdownController().path(), QUrl::fromLocalFile(notes));
    EXPECT_EQ(first.markdownController().path(), std::nullopt);
    EXPECT_EQ(held.paneBrowser(), nullptr);
    EXPECT_EQ(send(&held, request(u"md.read"_s)), answered(notes.toUtf8())) << "the path, not the content";

    // A terminal no window holds uses the active window: without a key window, the first one.
    const QString other = home.filePath(u"other.md"_s);
    VelkAskRequest openOther = request(u"md.open"_s);
    openOther.path = u"file://"_s + other;
    EXPECT_EQ(send(&loose, openOther), answered());
    EXPECT_EQ(first.markdownController().path(), QUrl::fromLocalFile(other));

    EXPECT_EQ(send(&held, request(u"md.close"_s)), answered());
    EXPECT_EQ(second.markdownController().path(), std::nullopt);
    EXPECT_EQ(send(&held, request(u"md.read"_s)), answered());
}

TEST_F(RightPaneDispatcherTest, ADiagramReadNamesWhatTheTerminalsPaneShows)
{
    TerminalSession& terminal = looseTerminal();
    EXPECT_EQ(send(&terminal, request(u"diagram.read"_s)), answered());

    VelkAskRequest inlineText = request(u"diagram.open"_s);
    inlineText.dsl = u"graph TD; A-->B"_s;
    EXPECT_EQ(send(&terminal, inlineText), answered());
    EXPECT_EQ(send(&terminal, request(u"diagram.read"_s)), answered("(inline)"));
    EXPECT_EQ(terminal.diagramController().currentDSL(), u"graph TD; A-->B"_s);

    const QString file = home.filePath(u"flow chart.mmd"_s);
    SessionStoreFixture::write(file, "graph LR; X-->Y\n");
    VelkAskRequest fromFile = request(u"diagram.open-file"_s);
    fromFile.path = file;
    EXPECT_EQ(send(&terminal, fromFile), answered());
    EXPECT_EQ(send(&terminal, request(u"diagram.read"_s)), answered(file.toUtf8()));

    EXPECT_EQ(send(&terminal, request(u"diagram.close"_s)), answered());
    EXPECT_EQ(send(&terminal, request(u"diagram.read"_s)), answered());
    EXPECT_EQ(terminal.diagramSource(), std::nullopt);
}

TEST_F(RightPaneDispatcherTest, ADiagramWhileTheBrowserPaneIsOpenIsTakenAndTheBrowserStaysInFront)
{
    WindowSessionModel& shown = window();
    TerminalSession& terminal = shown.newTerminal();
    EXPECT_EQ(send(&terminal, open(server.url(u"/a"_s))), answered());
    VelkAskRequest drawing = request(u"diagram.open"_s);
    drawing.dsl = u"graph TD; A-->B"_s;
    EXPECT_EQ(send(&terminal, drawing), answered());
    EXPECT_NE(terminal.paneBrowser(), nullptr) << "the browser pane is left open and shown";
    EXPECT_EQ(send(&terminal, request(u"diagram.read"_s)), answered("(inline)"));

    // Closing the browser uncovers the diagram; opening it again closes the diagram.
    EXPECT_EQ(send(&terminal, request(u"browse.close"_s)), answered());
    EXPECT_EQ(terminal.diagramController().currentDSL(), u"graph TD; A-->B"_s);
    EXPECT_EQ(send(&terminal, open(server.url(u"/b"_s))), answered());
    EXPECT_EQ(send(&terminal, request(u"diagram.read"_s)), answered());
}

TEST_F(RightPaneDispatcherTest, AsRootWithTheSandboxOnNoWebViewIsMadeAndTheAgentHearsWhy)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "the web engine refuses only an effective root";
    const QString asRoot = u"The built-in browser does not run as root. Set QTWEBENGINE_DISABLE_SANDBOX=1 to run it "
                           "without its sandbox."_s;
    WindowSessionModel& shown = window();
    TerminalSession& terminal = shown.newTerminal();
    QSignalSpy received(&server, &test::LoopbackHttpServer::requestReceived);
    {
        test::ScopedEnvironment disable("QTWEBENGINE_DISABLE_SANDBOX", std::nullopt);
        test::ScopedEnvironment flags("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
        EXPECT_EQ(send(&terminal, open(server.url(u"/a"_s))), refused(asRoot));
        EXPECT_NE(terminal.paneBrowser(), nullptr) << "the pane opens to show the user why";
        EXPECT_EQ(terminal.browserController().webView(), nullptr);
        EXPECT_EQ(send(&terminal, read(u"url"_s)), refused(asRoot));
        EXPECT_EQ(send(&terminal, read(u"screenshot"_s)), refused(asRoot));
        EXPECT_EQ(send(&terminal, request(u"browse.close"_s)), answered());
        EXPECT_EQ(terminal.paneBrowser(), nullptr);

        VelkAskRequest drawing = request(u"diagram.open"_s);
        drawing.dsl = u"graph TD; A-->B"_s;
        EXPECT_EQ(send(&terminal, drawing), refused(asRoot));
        EXPECT_EQ(terminal.diagramController().webView(), nullptr);
        EXPECT_EQ(terminal.diagramController().renderError(), asRoot) << "the diagram pane says why";
        EXPECT_EQ(send(&terminal, request(u"diagram.close"_s)), answered());
    }
    EXPECT_TRUE(received.isEmpty()) << "no page was asked for";

    // With the sandbox turned off the same request shows the page.
    EXPECT_EQ(send(&terminal, open(server.url(u"/a"_s))), answered());
    EXPECT_NE(terminal.browserController().webView(), nullptr);
    EXPECT_TRUE(received.wait(30000) || !received.isEmpty());
}

} // namespace
} // namespace velk
