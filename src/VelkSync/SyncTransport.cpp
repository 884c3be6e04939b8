/*
 * Sends one authenticated request to the sync server and turns every outcome into either a
 * Response or a SyncError. send first refuses accounts and addresses the login must not travel to,
 * then builds the URL and headers, runs an HttpExchange and waits for its end. Transport failures
 * are mapped by connectionError, while HTTP statuses go through errorForStatus, which takes its
 * text from the body and its delay from the Retry-After header. No state is kept between calls.
 */
#include "SyncTransport.h"

#include <QCoro/QCoroSignal>
#include <QDateTime>
#include <QHostAddress>
#include <QJsonObject>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace velk::sync {

namespace {

// The coroutine can resume inside the exchange's own finished signal, so deleting the exchange
// directly would destroy it while it is still emitting. deleteLater waits for the event loop.
struct LaterDeleter {
    void operator()(QObject* object) const { object->deleteLater(); }
};

// The login must not be able to end the header line, and the name may hold no ":" (it ends the name
// in Basic authentication).
bool canTravelInHeader(const QString& text)
{
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

bool mayCarryLogin(const QUrl& url)
{
    if (url.scheme() == u"https"_s)
        return true;
    if (url.scheme() != u"http"_s)
        return false;
    const QString host = url.host();
    return host.compare(u"localhost"_s, Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
}

// Seconds as a number, a date as the seconds left until it, anything else as the text it was.
QVariant retryAfterValue(const QByteArray& header)
{
    const QByteArray text = header.trimmed();
    bool numeric = false;
    const double seconds = text.toDouble(&numeric);
    if (numeric)
        return seconds;
    const QDateTime date = QDateTime::fromString(QString::fromLatin1(text), Qt::RFC2822Date);
    // A date that has already passed gives 0, never a negative wait.
    if (date.isValid())
        return std::max<double>(0, double(QDateTime::currentDateTimeUtc().secsTo(date)));
    return QString::fromLatin1(text);
}

QString serverReason(const QByteArray& body)
{
    // A body that is not a JSON object yields an empty object here, so the reason is simply left
    // out. With error "conflict" and reason "stale" the result is "conflict: stale"; a reason
    // without an error is ignored.
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    const QString error = object.value(u"error"_s).toString();
    const QString reason = object.value(u"reason"_s).toString();
    if (error.isEmpty())
        return {};
    return reason.isEmpty() ? error : error + u": "_s + reason;
}

SyncError connectionError(QNetworkReply::NetworkError error, const QString& text)
{
    // Only a failed name lookup counts as being offline; every other transport error is a plain
    // failure.
    if (error == QNetworkReply::HostNotFoundError)
        return SyncError::make(SyncError::networkUnavailable, text);
    return SyncError::make(SyncError::networkFailure, text);
}

} // namespace

QString SyncTransport::segment(const QString& text)
{
    // Percent-encoded text is pure ASCII, so Latin-1 loses nothing. "a/b" becomes "a%2Fb" and
    // stays one segment.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

std::optional<SyncError> SyncTransport::errorForStatus(int status, const QByteArray& body,
                                                       const std::optional<QByteArray>& retryAfterHeader)
{
    if (status >= 200 && status <= 299)
        return std::nullopt;
    // Without the header this stays an invalid QVariant. The delay is attached to 429, to 5xx and
    // to the statuses no case names, so 503 with "120" gives serviceUnavailable and 120.
    const QVariant retryAfter = retryAfterHeader ? retryAfterValue(*retryAfterHeader) : QVariant();
    QString message = u"HTTP "_s + QString::number(status);
    if (const QString reason = serverReason(body); !reason.isEmpty())
        message += u" ("_s + reason + u')';
    switch (status) {
    case 401:
    case 403:
        return SyncError::make(SyncError::notAuthenticated, message);
    case 404:
        return SyncError::make(SyncError::zoneNotFound, message);
    case 409:
    case 412:
        return SyncError::make(SyncError::serverRecordChanged, message);
    case 413:
        return SyncError::make(SyncError::quotaExceeded, message);
    case 429:
        return SyncError::make(SyncError::requestRateLimited, message, retryAfter);
    // This also receives everything below 200 and the 3xx redirects, which count as rejected
    // because they are not followed.
    default:
        if (status >= 500)
            return SyncError::make(SyncError::serviceUnavailable, message, retryAfter);
        return SyncError::make(SyncError::serverRejectedRequest, message, retryAfter);
    }
}

// The parameters are taken by value because the coroutine outlives the call: references to the
// caller's temporaries would dangle after the first suspension.
QCoro::Task<Expected<SyncTransport::Response, SyncError>>
SyncTransport::send(SyncAccount account, TimeLimits limits, QByteArray method, QString path, QUrlQuery query,
                    std::optional<QByteArray> body, QPointer<QObject> scope)
{
    if (!account.isConfigured())
        co_return unexpected(SyncError::make(SyncError::notAuthenticated, u"Sync is not set up."_s));
    if (!mayCarryLogin(account.serverURL)) {
        co_return unexpected(SyncError::make(SyncError::notAuthenticated,
                                             u"The login is only sent over https or to this machine."_s));
    }
    // Only the name is barred from holding ":", since the first colon ends it and the password may
    // contain more.
    if (!canTravelInHeader(account.login) || !canTravelInHeader(account.password) || account.login.contains(u':'))
        co_return unexpected(SyncError::make(SyncError::notAuthenticated, u"The login cannot be sent."_s));

    QUrl url = account.serverURL;
    QString basePath = url.path(QUrl::FullyEncoded);
    // Trailing slashes go because path brings its own leading one: "/db/" and "/zone" give
    // "/db/zone". Both parts are already encoded, and the strict mode keeps "%2F" as it is instead
    // of escaping it again.
    while (basePath.endsWith(u'/'))
        basePath.chop(1);
    url.setPath(basePath + path, QUrl::StrictMode);
    if (!query.isEmpty())
        url.setQuery(query);

    HttpExchange::Request request{method, url, {}, std::move(body)};
    request.headers.emplaceBack("Authorization",
                                "Basic " + (account.login + u':' + account.password).toUtf8().toBase64());
    request.headers.emplaceBack("Accept", "application/json");
    // The test reads request.body because body itself was moved from above.
    if (request.body)
        request.headers.emplaceBack("Content-Type", "application/json");

    const std::unique_ptr<HttpExchange, LaterDeleter> exchange(new HttpExchange(request));
    HttpExchange* const exchangePointer = exchange.get();
    exchangePointer->setTimeLimits(limits.idle, limits.total);
    if (scope) {
        // With the exchange as context object the connection ends together with it, so the lambda
        // cannot run on a deleted pointer.
        QObject::connect(scope.data(), &QObject::destroyed, exchangePointer,
                         [exchangePointer] { exchangePointer->abort(); });
    }

    // An exchange that has already finished will not emit the signal again, and awaiting it would
    // then hang forever.
    if (!exchangePointer->isFinished())
        co_await qCoro(exchangePointer, &HttpExchange::finished);

    const QNetworkReply::NetworkError error = exchangePointer->error();
    // These two cases are tested before the general error so that they keep their own messages.
    if (exchangePointer->timedOut())
        co_return unexpected(SyncError::make(SyncError::networkFailure, u"The sync server did not answer in time."_s));
    if (exchangePointer->wasNotHttp())
        co_return unexpected(SyncError::make(SyncError::networkFailure, u"The sync server's answer is not HTTP."_s));
    if (error != QNetworkReply::NoError)
        co_return unexpected(connectionError(error, exchangePointer->errorString()));

    // Reading the status without a check relies on the tests above having caught every exchange
    // that ended without one.
    Response response{*exchangePointer->status(), exchangePointer->readAll()};
    std::optional<QByteArray> retryAfter;
    for (const auto& [name, value] : exchangePointer->headers()) {
        // Header names are case-insensitive in HTTP. If the header is repeated, the last value
        // wins.
        if (name.compare("retry-after", Qt::CaseInsensitive) == 0)
            retryAfter = value;
    }
    if (auto failure = errorForStatus(response.status, response.body, retryAfter))
        co_return unexpected(std::move(*failure));
    co_return response;
}

} // namespace velk::sync
