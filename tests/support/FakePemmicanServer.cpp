/*
 * Plays a runner service whose requests all pass through handle(), which checks the key, then the
 * prefix, then the route and the runner. The setters fill a table of runners that handle()
 * consults for each request. A scripted reply takes precedence over the one built from the
 * runner's output.
 */
#include "FakePemmicanServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace velk::test {

FakePemmicanServer::FakePemmicanServer(QByteArray apiKey, QByteArray prefix)
    : m_apiKey(std::move(apiKey))
    , m_prefix(std::move(prefix))
    , m_probe(Reply::json(200, R"({"runners":[]})"))
{
    m_http.setHandler([this](const Request& request) { return handle(request); });
}

QString FakePemmicanServer::baseUrl() const
{
    return m_http.url(QString::fromLatin1(m_prefix)).toString();
}

void FakePemmicanServer::setProbeReply(Reply reply)
{
    m_probe = std::move(reply);
}

void FakePemmicanServer::setOutput(const QString& runnerId, const QJsonValue& output)
{
    // Indexing creates the runner if it is new, so calling any one of the three setters is enough
    // to make it known. Without this call its output is null.
    m_runners[runnerId].output = output;
}

void FakePemmicanServer::setCreateReply(const QString& runnerId, Reply reply)
{
    m_runners[runnerId].create = std::move(reply);
}

void FakePemmicanServer::setReadReply(const QString& runnerId, Reply reply)
{
    m_runners[runnerId].read = std::move(reply);
}

FakePemmicanServer::Reply FakePemmicanServer::runDocument(const QJsonValue& document)
{
    // A value that is neither an object nor an array is sent as an empty array.
    return Reply::json(200, document.isObject() ? QJsonDocument(document.toObject()).toJson()
                                                : QJsonDocument(document.toArray()).toJson());
}

FakePemmicanServer::Reply FakePemmicanServer::handle(const Request& request)
{
    // The key is checked first, so a request without it gets 401 even for a path that does not
    // exist.
    if (request.header("Authorization") != QByteArray("Bearer ").append(m_apiKey))
        return Reply::json(401, R"({"error":"unauthorized"})");
    // The slash belongs to the comparison: with the prefix "/pm", a path starting "/pmx/" is
    // turned away.
    if (!request.path.startsWith(QByteArray(m_prefix).append('/')))
        return Reply::json(404, R"({"error":"not found"})");
    // "/pm/api/runners/a%2Fb/runs" gives the segments api, runners, a%2Fb and runs. The id is
    // decoded only after the split, so an encoded slash does not cut it in two.
    const QList<QByteArray> segments = request.path.mid(m_prefix.size() + 1).split('/');
    if (request.method == "GET" && segments == QList<QByteArray>{"api", "runners"})
        return m_probe;
    if (segments.size() < 4 || segments[0] != "api" || segments[1] != "runners" || segments[3] != "runs")
        return Reply::json(404, R"({"error":"not found"})");
    const auto runner = m_runners.find(QUrl::fromPercentEncoding(segments[2]));
    if (runner == m_runners.end())
        return Reply::json(404, R"({"error":"no such runner"})");
    if (request.method == "POST" && segments.size() == 4) {
        if (runner->create)
            return *runner->create;
        // The counter is shared by all runners, and a scripted create reply does not advance it.
        const QString id = u"run-"_s + QString::number(++m_runs);
        return Reply::json(201, QJsonDocument(QJsonObject{{u"id"_s, id}, {u"status"_s, u"queued"_s}}).toJson());
    }
    if (request.method == "GET" && segments.size() == 5) {
        if (runner->read)
            return *runner->read;
        // The run is reported completed from the first read on. Other states are scripted with
        // setReadReply.
        return runDocument(QJsonObject{{u"id"_s, QString::fromLatin1(segments[4])},
                                       {u"status"_s, u"completed"_s},
                                       {u"output"_s, runner->output}});
    }
    return Reply::json(404, R"({"error":"not found"})");
}

} // namespace velk::test
