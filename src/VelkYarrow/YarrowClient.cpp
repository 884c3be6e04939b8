#include "YarrowClient.h"

#include "Log.h"
#include "YarrowAppRecords.h"

#include <QCoro/QCoroNetworkReply>
#include <QHostAddress>
#include <QJsonDocument>
#include <QMetaObject>
#include <QNetworkReply>
#include <QTimer>

#include <algorithm>
#include <mutex>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace velk::yarrow {

namespace {

// The limit of one request; the session's whole-exchange limit applies when it is shorter.
constexpr auto requestTimeLimit = 60s;

const QString insufficientCreditsCode = u"insufficient_ai_credits"_s;

struct LaterDeleter {
    void operator()(QObject* object) const { object->deleteLater(); }
};

// A header line must not be split by the token: CR or LF would end it and start another header.
bool canTravelInHeader(const QString& token)
{
    return std::none_of(token.cbegin(), token.cend(),
                        [](QChar c) { return c.category() == QChar::Other_Control; });
}

// The token goes only over https, or over plain http to this machine.
bool mayCarryToken(const QUrl& url)
{
    const QString scheme = url.scheme();
    if (scheme == u"https"_s)
        return !url.host().isEmpty();
    if (scheme != u"http"_s)
        return false;
    const QString host = url.host();
    return host.compare(u"localhost"_s, Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
}

// Errors of the network layer itself, as opposed to those QNetworkReply derives from an HTTP status.
bool failedBelowHttp(QNetworkReply::NetworkError error)
{
    return (error >= QNetworkReply::ConnectionRefusedError && error <= QNetworkReply::UnknownNetworkError)
        || error == QNetworkReply::ProtocolFailure;
}

} // namespace

struct YarrowClient::Shared {
    QUrl baseURL;
    QString apiKey;
    std::shared_ptr<YarrowSession> session;
    std::mutex lock;
    std::optional<RateLimitState> lastRateLimit;
};

QJsonObject YarrowClient::Body::toJson() const
{
    QJsonObject object;
    if (repository)
        object.insert(u"repository"_s, *repository);
    return object;
}

YarrowClient::YarrowClient(QUrl baseURL, QString apiKey, std::shared_ptr<YarrowSession> session)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->baseURL = std::move(baseURL);
    m_shared->apiKey = std::move(apiKey);
    m_shared->session = session ? std::move(session) : std::make_shared<YarrowSession>();
}

const QUrl& YarrowClient::baseURL() const
{
    return m_shared->baseURL;
}

const QString& YarrowClient::apiKey() const
{
    return m_shared->apiKey;
}

std::shared_ptr<YarrowSession> YarrowClient::session() const
{
    return m_shared->session;
}

std::optional<RateLimitState> YarrowClient::lastRateLimit() const
{
    const std::lock_guard guard(m_shared->lock);
    return m_shared->lastRateLimit;
}

void YarrowClient::recordRateLimit(const Response& response) const
{
    RateLimitState state = RateLimitState::fromHeaders(response.headers);
    const std::lock_guard guard(m_shared->lock);
    m_shared->lastRateLimit = std::move(state);
}

QList<std::pair<QString, QString>> YarrowClient::queryItems(const YarrowQuery& query)
{
    QList<std::pair<QString, QString>> items;
    items.reserve(query.size());
    for (auto it = query.cbegin(); it != query.cend(); ++it)
        items.append({it.key(), it.value()});
    return items;
}

QByteArray YarrowClient::encodeBody(const QJsonObject& body)
{
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

Expected<YarrowClient::Request, YarrowClientError>
YarrowClient::makeRequest(const QString& method, const QString& path, const YarrowQuery& query,
                          std::optional<QByteArray> body) const
{
    const QString& apiKey = m_shared->apiKey;
    if (apiKey.isEmpty())
        return unexpected(YarrowClientError::missingKey());
    if (!canTravelInHeader(apiKey))
        return unexpected(YarrowClientError::unauthorized());

    const QUrl& baseURL = m_shared->baseURL;
    if (!baseURL.isValid())
        return unexpected(YarrowClientError::http(0, u"bad URL"_s));
    QUrl url = baseURL;
    QString basePath = baseURL.path(QUrl::FullyEncoded);
    while (basePath.endsWith(u'/'))
        basePath.chop(1);
    // Tolerant mode encodes what a path cannot carry and keeps the %XX an identifier segment arrives with.
    url.setPath(basePath + path, QUrl::TolerantMode);
    if (!query.isEmpty()) {
        QStringList pairs;
        for (const auto& [name, value] : queryItems(query)) {
            pairs.append(QString::fromLatin1(QUrl::toPercentEncoding(name)) + u'='
                         + QString::fromLatin1(QUrl::toPercentEncoding(value)));
        }
        url.setQuery(pairs.join(u'&'), QUrl::StrictMode);
    }
    if (!url.isValid())
        return unexpected(YarrowClientError::http(0, u"bad URL"_s));
    if (!mayCarryToken(url)) {
        return unexpected(YarrowClientError::transport(
            QNetworkReply::ProtocolUnknownError,
            u"The token is only sent over https or to this machine."_s));
    }

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork);
    request.setRawHeader("Authorization", "Bearer " + apiKey.toUtf8());
    request.setRawHeader("Accept", "application/json");
    if (body)
        request.setRawHeader("Content-Type", "application/json");
    return Request{std::move(request), method.toLatin1(), std::move(body)};
}

QCoro::Task<Expected<YarrowClient::Response, YarrowClientError>>
YarrowClient::transfer(std::shared_ptr<YarrowSession> session, Request request)
{
    QNetworkAccessManager& manager = session->manager();
    std::unique_ptr<QNetworkReply, LaterDeleter> reply(
        request.body ? manager.sendCustomRequest(request.request, request.method, *request.body)
                     : manager.sendCustomRequest(request.request, request.method));

    // Both limits abort the reply through the event loop, so that the coroutine never resumes, and frees
    // these timers, from inside one of their own signals.
    bool timedOut = false;
    QTimer idle;
    QTimer total;
    idle.setSingleShot(true);
    total.setSingleShot(true);
    QNetworkReply* const replyPointer = reply.get();
    const auto expire = [replyPointer, &timedOut] {
        timedOut = true;
        QMetaObject::invokeMethod(replyPointer, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    QObject::connect(&idle, &QTimer::timeout, &idle, expire);
    QObject::connect(&total, &QTimer::timeout, &total, expire);
    const auto stillActive = [&idle] { idle.start(); };
    QObject::connect(replyPointer, &QNetworkReply::metaDataChanged, &idle, stillActive);
    QObject::connect(replyPointer, &QNetworkReply::downloadProgress, &idle, stillActive);
    QObject::connect(replyPointer, &QNetworkReply::uploadProgress, &idle, stillActive);
    idle.start(session->timeouts().request);
    total.start(std::min<std::chrono::milliseconds>(session->timeouts().resource, requestTimeLimit));

    co_await replyPointer;

    const QNetworkReply::NetworkError error = replyPointer->error();
    if (timedOut && error == QNetworkReply::OperationCanceledError)
        co_return unexpected(YarrowClientError::transport(QNetworkReply::TimeoutError, u"The request timed out."_s));
    const QVariant status = replyPointer->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (failedBelowHttp(error) || (!status.isValid() && error != QNetworkReply::NoError))
        co_return unexpected(YarrowClientError::transport(error, replyPointer->errorString()));
    if (!status.isValid())
        co_return unexpected(YarrowClientError::http(0, u"non-HTTP response"_s));
    co_return Response{status.toLongLong(), replyPointer->rawHeaderPairs(), replyPointer->readAll()};
}

std::optional<YarrowClientError> YarrowClient::errorForStatus(const Response& response)
{
    const qint64 status = response.status;
    if (status == 401)
        return YarrowClientError::unauthorized();
    if (status >= 200 && status <= 299)
        return std::nullopt;
    const auto envelope = YarrowDecoder::shared().decode<YarrowErrorEnvelope>(response.body);
    if (status == 402 && envelope && envelope->error.code == insufficientCreditsCode)
        return YarrowClientError::insufficientAICredits();
    // The raw body is never shown: it may be a proxy's HTML page.
    return YarrowClientError::http(status, envelope ? envelope->error.message
                                                    : u"HTTP "_s + QString::number(status));
}

void YarrowClient::logDecodeFailure(QLatin1StringView typeName, const QString& path, const QString& description)
{
    qCWarning(lcYarrow).noquote() << u"decode failed for "_s + typeName + u" at "_s + path + u": "_s
            + description;
}

} // namespace velk::yarrow
