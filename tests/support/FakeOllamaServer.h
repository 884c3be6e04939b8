#pragma once

#include <support/LoopbackHttpServer.h>

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <utility>

namespace velk::test {

// An Ollama server as Velk meets it, on 127.0.0.1: the model list, warm-up, chat and download endpoints
// answer with scripted replies routed by method and path; anything unrouted gets Ollama's 404 with an
// error object. Every request is recorded.
class FakeOllamaServer {
public:
    using Reply = LoopbackHttpServer::Reply;
    using Request = LoopbackHttpServer::Request;

    // Serves an empty model list and accepts every warm-up.
    FakeOllamaServer();

    // http://127.0.0.1:<port>
    QString baseUrl() const;
    void route(const QByteArray& method, const QByteArray& path, Reply reply);
    // GET /api/tags lists these names, in this order.
    void setModels(const QStringList& names);

    QList<Request> requests() const { return m_http.requests(); }
    // The requests to one endpoint, in order.
    QList<Request> requests(const QByteArray& method, const QByteArray& path) const;
    LoopbackHttpServer& http() { return m_http; }

    // A whole chat reply whose message content is `content` (for structured output, the JSON text).
    static Reply chatAnswer(const QString& content);
    // A streamed chat reply: one line per piece, then a line with done true.
    static QByteArray chatStream(const QStringList& pieces);
    // Newline-delimited JSON, one compact object per line.
    static QByteArray jsonLines(const QList<QJsonObject>& lines);

private:
    LoopbackHttpServer m_http;
    QMap<std::pair<QByteArray, QByteArray>, Reply> m_routes;
};

} // namespace velk::test
