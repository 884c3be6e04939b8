#pragma once

#include <support/LoopbackHttpServer.h>

#include <QByteArray>
#include <QMap>
#include <QUrl>

#include <functional>
#include <utility>

namespace velk::yarrow::test {

// The Yarrow service as the client meets it, on 127.0.0.1 under the path prefix "/svc": requests are
// routed by method and path (without the prefix) to scripted replies, anything else gets the service's
// 404 error body, and every request is recorded.
class FakeYarrowServer {
public:
    using Reply = velk::test::LoopbackHttpServer::Reply;
    using Request = velk::test::LoopbackHttpServer::Request;
    using Script = std::function<Reply(const Request&)>;

    FakeYarrowServer();

    // The base URL a client is given, prefix included.
    QUrl baseUrl() const;
    // `path` is the encoded path as it arrives, without the prefix.
    void route(const QByteArray& method, const QByteArray& path, Reply reply);
    // The reply is worked out for each request, so a test can answer the first differently, or stall it.
    void route(const QByteArray& method, const QByteArray& path, Script script);
    QList<Request> requests() const { return m_http.requests(); }
    // The requests of one method whose path (without the prefix) starts with `pathPrefix`.
    QList<Request> requests(const QByteArray& method, const QByteArray& pathPrefix) const;
    // Stalled requests are answered, and arrivals watched, through the server underneath.
    velk::test::LoopbackHttpServer& http() { return m_http; }

private:
    velk::test::LoopbackHttpServer m_http;
    QMap<std::pair<QByteArray, QByteArray>, Script> m_routes;
};

} // namespace velk::yarrow::test
