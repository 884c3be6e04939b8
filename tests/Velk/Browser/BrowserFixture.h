#pragma once

#include <Velk/Browser/BrowserController.h>
#include <Velk/Browser/BrowserSession.h>
#include <Velk/Sessions/SessionPersistence.h>
#include <Velk/Sessions/TerminalSession.h>

#include <support/LoopbackHttpServer.h>
#include <support/TempHome.h>
#include <support/WaitUntil.h>

#include <QCoro/QCoroTask>

#include <QMap>
#include <QWidget>

#include <memory>

namespace velk::test {

// A temporary HOME, a loopback web server serving the pages a test puts in `pages` (404 for any
// other path), and terminals whose browser panes the test drives. Views are shown, so that
// screenshots have frames to grab.
class BrowserFixture {
public:
    using Reply = LoopbackHttpServer::Reply;

    BrowserFixture()
        : persistence(home.filePath(QStringLiteral(".local/share/Velk")))
    {
        SessionPersistence::setShared(&persistence);
        server.setHandler([this](const LoopbackHttpServer::Request& request) {
            const auto page = pages.find(QString::fromUtf8(request.path));
            if (page == pages.end())
                return html(QByteArray(), 404);
            return page.value()(request);
        });
    }
    ~BrowserFixture()
    {
        terminals.clear();
        SessionPersistence::setShared(nullptr);
    }

    static Reply html(const QByteArray& body, int status = 200, LoopbackHttpServer::Headers headers = {})
    {
        Reply reply;
        reply.status = status;
        reply.body = body;
        headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "text/html; charset=utf-8"));
        reply.headers = std::move(headers);
        return reply;
    }

    void page(const QString& path, const QByteArray& body)
    {
        pages[path] = [body](const LoopbackHttpServer::Request&) { return html(body); };
    }

    QUrl url(const QString& path) const { return server.url(path); }

    TerminalSession& terminal()
    {
        terminals.push_back(std::make_unique<TerminalSession>(QUuid::createUuid(), QStringLiteral("Terminal"), home.path()));
        return *terminals.back();
    }

    // Waits for the controller's page to be complete, as an agent's read does first.
    static bool loaded(BrowserController& controller, std::optional<QString> selector = std::nullopt)
    {
        return QCoro::waitFor(controller.waitForLoad(std::move(selector))) == BrowserController::PageWait::ready;
    }

    static QString text(BrowserController& controller)
    {
        loaded(controller);
        return QCoro::waitFor(controller.pageText());
    }

    static void show(BrowserController& controller)
    {
        controller.webView()->resize(480, 320);
        controller.webView()->show();
    }

    TempHome home;
    SessionPersistence persistence;
    LoopbackHttpServer server;
    QMap<QString, std::function<Reply(const LoopbackHttpServer::Request&)>> pages;
    std::vector<std::unique_ptr<TerminalSession>> terminals;
};

} // namespace velk::test
