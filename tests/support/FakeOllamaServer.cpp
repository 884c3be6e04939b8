/*
 * Answers HTTP requests from a table of replies keyed by method and path, and builds the JSON that
 * the chat and model list endpoints send. The constructor fills in the defaults and installs the
 * handler. The handler searches the table anew for each request, so a test can change a reply
 * between requests.
 */
#include "FakeOllamaServer.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace velk::test {

namespace {

QJsonObject chatLine(const QString& content, bool done)
{
    return QJsonObject{
        {u"model"_s, u"fake"_s},
        {u"created_at"_s, u"2025-01-01T00:00:00Z"_s},
        {u"message"_s, QJsonObject{{u"role"_s, u"assistant"_s}, {u"content"_s, content}}},
        {u"done"_s, done},
    };
}

} // namespace

FakeOllamaServer::FakeOllamaServer()
{
    setModels({});
    route("POST", "/api/generate",
          Reply::json(200, R"({"model":"fake","created_at":"2025-01-01T00:00:00Z","response":"","done":true})"));
    // The handler captures this, so the server object has to stay where it was constructed.
    m_http.setHandler([this](const Request& request) {
        const auto route = m_routes.find({request.method, request.path});
        if (route != m_routes.end())
            return *route;
        return Reply::json(404, R"({"error":"404 page not found"})");
    });
}

QString FakeOllamaServer::baseUrl() const
{
    return m_http.url().toString();
}

void FakeOllamaServer::route(const QByteArray& method, const QByteArray& path, Reply reply)
{
    // Inserting under an existing key replaces the earlier reply, which is how a test overrides
    // the defaults.
    m_routes.insert({method, path}, std::move(reply));
}

void FakeOllamaServer::setModels(const QStringList& names)
{
    QJsonArray models;
    for (const QString& name : names)
        models.append(QJsonObject{{u"name"_s, name}, {u"model"_s, name}, {u"size"_s, 1929912432}});
    // This takes the place of whatever was routed for GET /api/tags before, including a reply set
    // through route().
    route("GET", "/api/tags", Reply::json(200, QJsonDocument(QJsonObject{{u"models"_s, models}}).toJson()));
}

QList<FakeOllamaServer::Request> FakeOllamaServer::requests(const QByteArray& method, const QByteArray& path) const
{
    QList<Request> matching;
    for (const Request& request : m_http.requests()) {
        // The path must match in full, not just by its beginning.
        if (request.method == method && request.path == path)
            matching.append(request);
    }
    return matching;
}

FakeOllamaServer::Reply FakeOllamaServer::chatAnswer(const QString& content)
{
    return Reply::json(200, QJsonDocument(chatLine(content, true)).toJson(QJsonDocument::Compact));
}

// The pieces "He" and "llo" give three lines: two with done false, then one with empty content and
// done true. No pieces give the last line alone.
QByteArray FakeOllamaServer::chatStream(const QStringList& pieces)
{
    QList<QJsonObject> lines;
    for (const QString& piece : pieces)
        lines.append(chatLine(piece, false));
    lines.append(chatLine(QString(), true));
    return jsonLines(lines);
}

QByteArray FakeOllamaServer::jsonLines(const QList<QJsonObject>& lines)
{
    QByteArray body;
    for (const QJsonObject& line : lines) {
        // The compact form is needed because indented JSON would spread one object over several
        // lines and break the one-object-per-line framing.
        body.append(QJsonDocument(line).toJson(QJsonDocument::Compact));
        body.append('\n');
    }
    return body;
}

} // namespace velk::test
