/*
 * Routes requests under a fixed path prefix to scripts that work out the reply. Fixed replies are
 * wrapped as scripts too, so the table holds one kind of entry and the handler has one way to
 * answer.
 */
#include "FakeYarrowServer.h"

using namespace Qt::StringLiterals;

namespace velk::yarrow::test {

namespace {

constexpr char prefix[] = "/svc";

} // namespace

FakeYarrowServer::FakeYarrowServer()
{
    m_http.setHandler([this](const Request& request) {
        if (request.path.startsWith(prefix)) {
            // sizeof counts the terminating zero, hence the minus one: "/svc" takes up 5 bytes, so
            // 4 are cut and "/svc/me" is looked up as "/me".
            const auto route = m_routes.find({request.method, request.path.mid(sizeof prefix - 1)});
            if (route != m_routes.end())
                return (*route)(request);
        }
        return Reply::json(404, R"({"error":{"code":"not_found","message":"No such endpoint"}})");
    });
}

QUrl FakeYarrowServer::baseUrl() const
{
    return m_http.url(QString::fromLatin1(prefix));
}

void FakeYarrowServer::route(const QByteArray& method, const QByteArray& path, Reply reply)
{
    route(method, path, [reply = std::move(reply)](const Request&) { return reply; });
}

void FakeYarrowServer::route(const QByteArray& method, const QByteArray& path, Script script)
{
    // A later script for the same method and path replaces the earlier one.
    m_routes.insert({method, path}, std::move(script));
}

QList<FakeYarrowServer::Request> FakeYarrowServer::requests(const QByteArray& method, const QByteArray& pathPrefix) const
{
    QList<Request> matching;
    // An empty pathPrefix matches each request of that method under "/svc".
    for (const Request& request : m_http.requests())
        if (request.method == method && request.path.startsWith(QByteArray(QByteArray(prefix) + pathPrefix)))
            matching.append(request);
    return matching;
}

} // namespace velk::yarrow::test
