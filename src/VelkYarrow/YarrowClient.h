#pragma once

#include <VelkSupport/Expected.h>
#include <VelkSupport/HttpExchange.h>
#include <VelkYarrow/RateLimitState.h>
#include <VelkYarrow/YarrowAppRecords.h>
#include <VelkYarrow/YarrowChangesRecords.h>
#include <VelkYarrow/YarrowClientError.h>
#include <VelkYarrow/YarrowDecoder.h>
#include <VelkYarrow/YarrowDigestRecords.h>
#include <VelkYarrow/YarrowEventRecords.h>
#include <VelkYarrow/YarrowFeatureRecords.h>
#include <VelkYarrow/YarrowNotificationRecords.h>
#include <VelkYarrow/YarrowPinRecords.h>
#include <VelkYarrow/YarrowSession.h>
#include <VelkYarrow/YarrowSpecRecords.h>

#include <QByteArray>
#include <QJsonObject>
#include <QLatin1StringView>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <optional>
#include <utility>

namespace velk::yarrow {

// Query keys and values as text; the order in which they go out carries no meaning.
using YarrowQuery = QMap<QString, QString>;

// The client of the Yarrow command-line API. A client is a handle: copies share one session and one
// last rate-limit reading, and a request in flight keeps both alive after every handle is gone. Requests
// may be made from any thread with an event loop; several may be in flight at once.
class YarrowClient final {
public:
    // The body of the sync request: an absent repository is left out, giving an empty object.
    struct Body {
        std::optional<QString> repository;

        QJsonObject toJson() const;
    };

    // The body type of every request that sends none; it is never put on the wire.
    struct EmptyBody {
        QJsonObject toJson() const { return {}; }
    };

    // A request built and ready to go: nothing in it needs checking again.
    using Request = HttpExchange::Request;

    // What came back over HTTP, whatever the status.
    struct Response {
        qint64 status = 0;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
    };

    template <class T>
    using Result = QCoro::Task<Expected<T, YarrowClientError>>;

    // With no session the client makes its own, with the default limits.
    YarrowClient(QUrl baseURL, QString apiKey, std::shared_ptr<YarrowSession> session = nullptr);

    const QUrl& baseURL() const;
    const QString& apiKey() const;

    // The reading of the last HTTP response this client handled; absent before the first.
    std::optional<RateLimitState> lastRateLimit() const;

    // The endpoint operations. Each but apps() takes the selected app's slug first and sends it as "app",
    // an empty one too. Optional query values are sent only when given; a feature slug goes into the path
    // as one escaped segment, and an empty slug, "." or ".." fails with http status 0 "bad URL" unsent.
    Result<QList<YarrowApp>> apps() const;
    Result<std::optional<YarrowDigest>> digest(QString app) const;
    Result<QList<YarrowSpecSummary>> specs(QString app, std::optional<QString> feature = std::nullopt) const;
    Result<YarrowSpec> spec(QString app, QUuid id) const;
    Result<QList<YarrowFeatureSummary>> features(QString app) const;
    Result<YarrowFeature> feature(QString app, QString slug) const;
    Result<std::optional<YarrowFeatureStatus>> featureStatus(QString app, QString slug) const;
    Result<QList<YarrowEventSummary>> events(QString app, std::optional<QString> feature = std::nullopt,
                                             std::optional<qint64> limit = std::nullopt) const;
    Result<YarrowChangesListEnvelope> changes(QString app) const;
    Result<YarrowChangesViewSettings> changesViewSettings(QString app) const;
    Result<YarrowChangesViewSettings> updateChangesViewSettings(QString app, YarrowChangesViewSettingsPatch patch) const;
    // Always sends a body: {"repository": ...} or {} for all repositories.
    Result<YarrowChangesSyncResult> syncChanges(QString app, std::optional<QString> repository = std::nullopt) const;
    Result<YarrowChangesRetagResult> retagChanges(QString app, QString repo) const;
    Result<QList<YarrowPin>> pins(QString app, std::optional<QString> entityType = std::nullopt) const;
    Result<YarrowPin> createPin(QString app, YarrowCreatePinBody body) const;
    Result<void> deletePin(QString app, QUuid id) const;
    Result<YarrowNotificationList> notifications(QString app, qint64 limit, bool unreadOnly) const;
    // Needs at least one id: an empty list fails with http status 0 and sends nothing. The service's "ok"
    // is not looked at; callers reload afterwards.
    Result<void> markNotificationsRead(QString app, QList<QUuid> ids) const;
    Result<void> markAllNotificationsRead(QString app) const;
    Result<YarrowNotificationPreferences> notificationPreferences(QString app) const;
    Result<YarrowNotificationPreferences> updateNotificationPreferences(QString app,
                                                                       YarrowNotificationPreferencesPatch patch) const;

    // Sends one request and decodes a success body as Record. `path` starts with "/api/cli/" and is
    // appended to the base URL's own path; a segment taken from outside data must already be
    // percent-encoded as one segment. The request is sent once, never retried and never redirected. The
    // response is handled and decoded on a worker thread, so that a long answer does not hold up the
    // caller's thread; the result comes back on the caller's thread.
    template <class Record, class BodyType = EmptyBody>
    QCoro::Task<Expected<Record, YarrowClientError>> send(QString method, QString path, YarrowQuery query,
                                                          std::optional<BodyType> body = std::nullopt) const
    {
        // Only this copy is used once the coroutine has suspended: the handle it was called on may be gone.
        const YarrowClient self = *this;
        std::optional<QByteArray> encoded;
        if (body)
            encoded = encodeBody(body->toJson());
        auto request = self.makeRequest(method, path, query, std::move(encoded));
        if (!request)
            co_return unexpected(request.error());
        auto exchange = transfer(self.session(), std::move(*request));
        auto response = co_await exchange;
        if (!response)
            co_return unexpected(response.error());
        // The worker owns copies of all it reads, so it may finish after this coroutine is gone.
        auto handling = QtConcurrent::run([self, response = std::move(*response), path] {
            return self.handleResponse<Record>(response, path);
        });
        co_return co_await handling;
    }

    // The building stage of send(): fails with missingKey, unauthorized (a token no header can carry),
    // http status 0 "bad URL", or transport (a URL the token may not travel to) before anything is sent.
    Expected<Request, YarrowClientError> makeRequest(const QString& method, const QString& path,
                                                     const YarrowQuery& query,
                                                     std::optional<QByteArray> body) const;

    // The response stage of send(): records the rate limit, maps the status, decodes the body.
    template <class Record>
    Expected<Record, YarrowClientError> handleResponse(const Response& response, const QString& path) const
    {
        recordRateLimit(response);
        if (auto error = errorForStatus(response))
            return unexpected(std::move(*error));
        auto record = YarrowDecoder::shared().decode<Record>(response.body);
        if (!record) {
            const QString description = record.error().description();
            logDecodeFailure(QLatin1StringView(Record::typeName), path, description);
            return unexpected(YarrowClientError::decode(description));
        }
        return std::move(*record);
    }

    static QList<std::pair<QString, QString>> queryItems(const YarrowQuery& query);

private:
    struct Shared;

    std::shared_ptr<YarrowSession> session() const;
    static QByteArray encodeBody(const QJsonObject& body);
    static QCoro::Task<Expected<Response, YarrowClientError>> transfer(std::shared_ptr<YarrowSession> session,
                                                                       Request request);
    static std::optional<YarrowClientError> errorForStatus(const Response& response);
    static void logDecodeFailure(QLatin1StringView typeName, const QString& path, const QString& description);
    void recordRateLimit(const Response& response) const;

    std::shared_ptr<Shared> m_shared;
};

} // namespace velk::yarrow
