#pragma once

#include <support/LoopbackHttpServer.h>

#include <QByteArray>
#include <QMap>
#include <QUrl>

#include <utility>

namespace velk::yarrow::test {

// The Yarrow service as the client meets it, on 127.0.0.1 under the path prefix "/svc": requests are
// routed by method and path (without the prefix) to scripted replies, anything else gets the service's
// 404 error body, and every request is recorded.
class FakeYarrowServer {
public:
    using Reply = velk::test::LoopbackHttpServer::Reply;
    using Request = velk::test::LoopbackHttpServer::Request;

    FakeYarrowServer();

    // The base URL a client is given, prefix included.
    QUrl baseUrl() const;
    // `path` is the encoded path as it arrives, without the prefix.
    void route(const QByteArray& method, const QByteArray& path, Reply reply);
    QList<Request> requests() const { return m_http.requests(); }

private:
    velk::test::LoopbackHttpServer m_http;
    QMap<std::pair<QByteArray, QByteArray>, Reply> m_routes;
};

} // namespace velk::yarrow::test
