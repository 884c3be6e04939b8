/*
 * Talks to the Yarrow command-line API over HTTP and turns the answers into records or a
 * YarrowClientError. An operation puts together a path, a query and sometimes a body and passes
 * them to send(), which builds the request with makeRequest(), awaits transfer(), and then has a
 * worker thread record the rate limit, judge the status and decode the body. Copies of a client
 * point to one Shared block, where only the rate-limit reading changes after construction and is
 * guarded by the mutex. Failures found before anything is sent come back through the same result
 * type as those from the service.
 */
#include "YarrowClient.h"

#include "Log.h"
#include "UuidText.h"

#include <QCoro/QCoroSignal>
#include <QHostAddress>
#include <QJsonDocument>
#include <QMetaObject>
#include <QNetworkReply>

#include <algorithm>
#include <mutex>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace velk::yarrow {

namespace {

// The limit of one request; the session's whole-exchange limit applies when it is shorter.
constexpr auto requestTimeLimit = 60s;

const QString insufficientCreditsCode = u"insufficient_ai_credits"_s;

// Deletes through the event loop instead of at once. The coroutine can be resumed from within the
// exchange's own finished signal, and destroying the sender there would pull it away under the
// running emission.
struct LaterDeleter {
    void operator()(QObject* object) const { object->deleteLater(); }
};

// A header line must not be split by the token: CR or LF would end it and start another header.
bool canTravelInHeader(const QString& token)
{
    // Refuses the whole control category, so tab, NUL and DEL fail along with CR and LF. An empty
    // token passes here; makeRequest() turns it away earlier.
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

// An identifier from the service put into a path as exactly one segment: "/", "?", "#" and "%" are escaped,
// and a segment that would name another resource (empty, "." or "..") is refused.
std::optional<QString> pathSegment(const QString& identifier)
{
    // Dots are not changed by percent-encoding, so "." and ".." have to be refused outright. Other
    // text is escaped: "a/b" becomes "a%2Fb" and stays one segment.
    if (identifier.isEmpty() || identifier == u"."_s || identifier == u".."_s)
        return std::nullopt;
    return QString::fromLatin1(QUrl::toPercentEncoding(identifier));
}

// Status 0 marks a failure for which there was no HTTP status. makeRequest() reports an unusable
// base URL in the same form.
YarrowClientError badURL()
{
    return YarrowClientError::http(0, u"bad URL"_s);
}

YarrowQuery appQuery(const QString& app)
{
    return YarrowQuery{{u"app"_s, app}};
}

} // namespace

// The state behind all copies of one client. The URL, key and session are written only in the
// constructor, before a copy can exist, and are then read without the lock; the mutex covers
// lastRateLimit alone. Making another member changeable would mean guarding it too.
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
    // A repository that is set but empty is still sent, as an empty string; only an unset one is
    // left out.
    if (repository)
        object.insert(u"repository"_s, *repository);
    return object;
}

YarrowClient::YarrowClient(QUrl baseURL, QString apiKey, std::shared_ptr<YarrowSession> session)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->baseURL = std::move(baseURL);
    m_shared->apiKey = std::move(apiKey);
    // A null session is replaced here, so the stored pointer is never null and transfer() can use
    // it without a check.
    m_shared->session = session ? std::move(session) : std::make_shared<YarrowSession>();
}

// The reference points into the shared block and stays valid only while some copy of this client,
// or a request in flight, keeps that block alive. The same holds for apiKey().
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
    // Worker threads write this reading while handling responses, so it is copied out under the
    // lock and not returned by reference.
    const std::lock_guard guard(m_shared->lock);
    return m_shared->lastRateLimit;
}

void YarrowClient::recordRateLimit(const Response& response) const
{
    // The headers are parsed before the lock is taken, which keeps the locked part to a single
    // move. This runs for error statuses as well, and with several requests in flight the response
    // handled last wins, whichever was sent last.
    RateLimitState state = RateLimitState::fromHeaders(response.headers);
    const std::lock_guard guard(m_shared->lock);
    m_shared->lastRateLimit = std::move(state);
}

QList<std::pair<QString, QString>> YarrowClient::queryItems(const YarrowQuery& query)
{
    // QMap iterates in ascending key order, so the pairs come out sorted whatever the order of
    // insertion: "feature" added before "app" still follows it. The texts are not escaped yet;
    // makeRequest() does that.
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
    // An empty key and an unusable one are told apart: the first means no key is set, the second
    // is reported as the service would report a rejected one.
    if (apiKey.isEmpty())
        return unexpected(YarrowClientError::missingKey());
    if (!canTravelInHeader(apiKey))
        return unexpected(YarrowClientError::unauthorized());

    const QUrl& baseURL = m_shared->baseURL;
    if (!baseURL.isValid())
        return unexpected(YarrowClientError::http(0, u"bad URL"_s));
    QUrl url = baseURL;
    // Trailing slashes are cut because `path` brings its own leading one: a base path of "/v/" and
    // "/api/cli/apps" give "/v/api/cli/apps". The base path is taken fully encoded so that escapes
    // already in it survive being set again.
    QString basePath = baseURL.path(QUrl::FullyEncoded);
    while (basePath.endsWith(u'/'))
        basePath.chop(1);
    // Tolerant mode encodes what a path cannot carry and keeps the %XX an identifier segment arrives with.
    url.setPath(basePath + path, QUrl::TolerantMode);
    if (!query.isEmpty()) {
        QStringList pairs;
        // Name and value are escaped separately before being joined, so a value "a&b" goes out as
        // "a%26b" and cannot start another pair. Strict mode then takes the finished text as
        // already encoded.
        for (const auto& [name, value] : queryItems(query)) {
            pairs.append(QString::fromLatin1(QUrl::toPercentEncoding(name)) + u'='
                         + QString::fromLatin1(QUrl::toPercentEncoding(value)));
        }
        url.setQuery(pairs.join(u'&'), QUrl::StrictMode);
    }
    if (!url.isValid())
        return unexpected(YarrowClientError::http(0, u"bad URL"_s));
    // Checked on the finished URL and before the Authorization header is made, so a refused
    // address never gets a request that holds the token.
    if (!mayCarryToken(url)) {
        return unexpected(YarrowClientError::transport(
            QNetworkReply::ProtocolUnknownError,
            u"The token is only sent over https or to this machine."_s));
    }

    Request request{method.toLatin1(), std::move(url), {}, std::move(body)};
    request.headers.emplaceBack("Authorization", "Bearer " + apiKey.toUtf8());
    request.headers.emplaceBack("Accept", "application/json");
    // Depends on whether a body was given, not on its content: "{}" counts as a body and gets the
    // header.
    if (request.body)
        request.headers.emplaceBack("Content-Type", "application/json");
    return request;
}

// Takes the session and the request by value, so the coroutine's frame owns them while it is
// suspended, even if the caller's client is gone.
QCoro::Task<Expected<YarrowClient::Response, YarrowClientError>>
YarrowClient::transfer(std::shared_ptr<YarrowSession> session, Request request)
{
    const std::unique_ptr<HttpExchange, LaterDeleter> exchange(new HttpExchange(request));
    HttpExchange* const exchangePointer = exchange.get();
    // The whole exchange gets the shorter of the session's limit and 60 seconds: 10 seconds stay
    // 10, 5 minutes become 60 seconds. The explicit milliseconds type lets durations of different
    // units be compared.
    exchangePointer->setTimeLimits(session->timeouts().request,
                                   std::min<std::chrono::milliseconds>(session->timeouts().resource, requestTimeLimit));

    // An exchange that has already finished will not emit the signal again, and awaiting it then
    // would never resume.
    if (!exchangePointer->isFinished())
        co_await qCoro(exchangePointer, &HttpExchange::finished);

    const QNetworkReply::NetworkError error = exchangePointer->error();
    // The specific outcomes are tested before the general network error, so a timeout or a
    // non-HTTP answer keeps its own message even if an error code is set too. The status is
    // dereferenced only after all three tests.
    if (exchangePointer->timedOut())
        co_return unexpected(YarrowClientError::transport(QNetworkReply::TimeoutError, u"The request timed out."_s));
    if (exchangePointer->wasNotHttp())
        co_return unexpected(YarrowClientError::http(0, u"non-HTTP response"_s));
    if (error != QNetworkReply::NoError)
        co_return unexpected(YarrowClientError::transport(error, exchangePointer->errorString()));
    co_return Response{*exchangePointer->status(), exchangePointer->headers(), exchangePointer->readAll()};
}

std::optional<YarrowClientError> YarrowClient::errorForStatus(const Response& response)
{
    const qint64 status = response.status;
    // A 401 needs no look at the body. Everything else outside 200 to 299 is an error, redirects
    // included, since they are not followed.
    if (status == 401)
        return YarrowClientError::unauthorized();
    if (status >= 200 && status <= 299)
        return std::nullopt;
    // The service's own message is used if the body decodes as its error envelope. A 402 with
    // another code stays a plain http error with that message; a 503 carrying an HTML page gives
    // "HTTP 503".
    const auto envelope = YarrowDecoder::shared().decode<YarrowErrorEnvelope>(response.body);
    if (status == 402 && envelope && envelope->error.code == insufficientCreditsCode)
        return YarrowClientError::insufficientAICredits();
    // The raw body is never shown: it may be a proxy's HTML page.
    return YarrowClientError::http(status, envelope ? envelope->error.message
                                                    : u"HTTP "_s + QString::number(status));
}

// `path` is the one passed to send(), without the base URL and the query, so the selected app's
// slug is not part of it.
void YarrowClient::logDecodeFailure(QLatin1StringView typeName, const QString& path, const QString& description)
{
    qCWarning(lcYarrow).noquote() << u"decode failed for "_s + typeName + u" at "_s + path + u": "_s
            + description;
}

// The operations below use `this` only before their first co_await: send() keeps its own copy of the client.
// Each starts its exchange in a statement of its own and then awaits it by name, so that no argument is a
// temporary of the co_await (see "Coroutines" in the README).

auto YarrowClient::apps() const -> Result<QList<YarrowApp>>
{
    auto exchange = send<YarrowAppList>(u"GET"_s, u"/api/cli/apps"_s, {});
    auto list = co_await exchange;
    if (!list)
        co_return unexpected(list.error());
    // The records are moved out of the local envelope; callers get the bare list and never see the
    // wrapper.
    co_return std::move(list->apps);
}

auto YarrowClient::digest(QString app) const -> Result<std::optional<YarrowDigest>>
{
    auto exchange = send<YarrowDigestEnvelope>(u"GET"_s, u"/api/cli/digest"_s, appQuery(app));
    auto envelope = co_await exchange;
    if (!envelope)
        co_return unexpected(envelope.error());
    // Success may still hold no digest. Callers have to tell that apart from an error, which
    // arrives as the unexpected value.
    co_return std::move(envelope->digest);
}

auto YarrowClient::specs(QString app, std::optional<QString> feature) const -> Result<QList<YarrowSpecSummary>>
{
    YarrowQuery query = appQuery(app);
    // A feature that is given but empty is still sent, as "feature=".
    if (feature)
        query.insert(u"feature"_s, *feature);
    auto exchange = send<YarrowSpecList>(u"GET"_s, u"/api/cli/specs"_s, std::move(query));
    auto list = co_await exchange;
    if (!list)
        co_return unexpected(list.error());
    co_return std::move(list->specs);
}

auto YarrowClient::spec(QString app, QUuid id) const -> Result<YarrowSpec>
{
    auto exchange = send<YarrowSpec>(u"GET"_s, u"/api/cli/specs/"_s + uuidText(id), appQuery(app));
    co_return co_await exchange;
}

auto YarrowClient::features(QString app) const -> Result<QList<YarrowFeatureSummary>>
{
    auto exchange = send<YarrowFeatureList>(u"GET"_s, u"/api/cli/features"_s, appQuery(app));
    auto list = co_await exchange;
    if (!list)
        co_return unexpected(list.error());
    co_return std::move(list->features);
}

auto YarrowClient::feature(QString app, QString slug) const -> Result<YarrowFeature>
{
    const auto segment = pathSegment(slug);
    if (!segment)
        co_return unexpected(badURL());
    // The segment arrives escaped and makeRequest() keeps the escapes, so the slug "a b" travels
    // as "/api/cli/features/a%20b".
    auto exchange = send<YarrowFeatureShow>(u"GET"_s, u"/api/cli/features/"_s + *segment, appQuery(app));
    auto show = co_await exchange;
    if (!show)
        co_return unexpected(show.error());
    co_return std::move(show->feature);
}

auto YarrowClient::featureStatus(QString app, QString slug) const -> Result<std::optional<YarrowFeatureStatus>>
{
    const auto segment = pathSegment(slug);
    if (!segment)
        co_return unexpected(badURL());
    // "/status" is added after the slug has been escaped, so its slash remains a separator.
    auto exchange = send<YarrowFeatureStatusEnvelope>(
        u"GET"_s, u"/api/cli/features/"_s + *segment + u"/status"_s, appQuery(app));
    auto envelope = co_await exchange;
    if (!envelope)
        co_return unexpected(envelope.error());
    co_return std::move(envelope->status);
}

auto YarrowClient::events(QString app, std::optional<QString> feature, std::optional<qint64> limit) const
    -> Result<QList<YarrowEventSummary>>
{
    YarrowQuery query = appQuery(app);
    if (feature)
        query.insert(u"feature"_s, *feature);
    // The number is passed on as given; zero and negative values are not filtered here.
    if (limit)
        query.insert(u"limit"_s, QString::number(*limit));
    auto exchange = send<YarrowEventList>(u"GET"_s, u"/api/cli/events"_s, std::move(query));
    auto list = co_await exchange;
    if (!list)
        co_return unexpected(list.error());
    co_return std::move(list->events);
}

auto YarrowClient::changes(QString app) const -> Result<YarrowChangesListEnvelope>
{
    auto exchange = send<YarrowChangesListEnvelope>(u"GET"_s, u"/api/cli/changes"_s, appQuery(app));
    co_return co_await exchange;
}

auto YarrowClient::changesViewSettings(QString app) const -> Result<YarrowChangesViewSettings>
{
    auto exchange = send<YarrowChangesViewSettings>(u"GET"_s, u"/api/cli/changes/view-settings"_s,
                                                    appQuery(app));
    co_return co_await exchange;
}

auto YarrowClient::updateChangesViewSettings(QString app, YarrowChangesViewSettingsPatch patch) const
    -> Result<YarrowChangesViewSettings>
{
    // The body type has to be named, because it cannot be deduced from the patch through send()'s
    // optional parameter and would default to EmptyBody. A patch with nothing set still sends
    // "{}".
    auto exchange = send<YarrowChangesViewSettings, YarrowChangesViewSettingsPatch>(
        u"PUT"_s, u"/api/cli/changes/view-settings"_s, appQuery(app), std::move(patch));
    co_return co_await exchange;
}

auto YarrowClient::syncChanges(QString app, std::optional<QString> repository) const -> Result<YarrowChangesSyncResult>
{
    auto exchange = send<YarrowChangesSyncResult, Body>(u"POST"_s, u"/api/cli/changes/sync"_s, appQuery(app),
                                                        Body{std::move(repository)});
    co_return co_await exchange;
}

auto YarrowClient::retagChanges(QString app, QString repo) const -> Result<YarrowChangesRetagResult>
{
    YarrowQuery query = appQuery(app);
    // The repository travels in the query, so this POST has no body and no Content-Type header,
    // unlike syncChanges().
    query.insert(u"repo"_s, repo);
    auto exchange = send<YarrowChangesRetagResult>(u"POST"_s, u"/api/cli/changes/retag"_s, std::move(query));
    co_return co_await exchange;
}

auto YarrowClient::pins(QString app, std::optional<QString> entityType) const -> Result<QList<YarrowPin>>
{
    YarrowQuery query = appQuery(app);
    if (entityType)
        query.insert(u"entity_type"_s, *entityType);
    auto exchange = send<YarrowPinList>(u"GET"_s, u"/api/cli/pins"_s, std::move(query));
    auto list = co_await exchange;
    if (!list)
        co_return unexpected(list.error());
    co_return std::move(list->pins);
}

auto YarrowClient::createPin(QString app, YarrowCreatePinBody body) const -> Result<YarrowPin>
{
    // The pin returned is the one in the service's answer, not one rebuilt from the body that was
    // sent.
    auto exchange = send<YarrowPinEnvelope, YarrowCreatePinBody>(u"POST"_s, u"/api/cli/pins"_s,
                                                                 appQuery(app), std::move(body));
    auto envelope = co_await exchange;
    if (!envelope)
        co_return unexpected(envelope.error());
    co_return std::move(envelope->pin);
}

auto YarrowClient::deletePin(QString app, QUuid id) const -> Result<void>
{
    // The answer must decode, although the id in it is not compared with the one asked for.
    auto exchange = send<YarrowPinDeleted>(u"DELETE"_s, u"/api/cli/pins/"_s + uuidText(id), appQuery(app));
    auto deleted = co_await exchange;
    if (!deleted)
        co_return unexpected(deleted.error());
    co_return Expected<void, YarrowClientError>{};
}

auto YarrowClient::notifications(QString app, qint64 limit, bool unreadOnly) const -> Result<YarrowNotificationList>
{
    YarrowQuery query = appQuery(app);
    query.insert(u"limit"_s, QString::number(limit));
    // False is expressed by leaving the key out; "unread_only=false" is never sent. The limit, by
    // contrast, always goes out.
    if (unreadOnly)
        query.insert(u"unread_only"_s, u"true"_s);
    auto exchange = send<YarrowNotificationList>(u"GET"_s, u"/api/cli/notifications"_s, std::move(query));
    co_return co_await exchange;
}

auto YarrowClient::markNotificationsRead(QString app, QList<QUuid> ids) const -> Result<void>
{
    if (ids.isEmpty())
        co_return unexpected(YarrowClientError::http(0, u"no notification to mark read"_s));
    YarrowNotificationReadBody body;
    // The optional list has to be set before the loop, since appending through an unset optional
    // is undefined behaviour.
    body.ids = QStringList();
    for (const QUuid& id : std::as_const(ids))
        body.ids->append(uuidText(id));
    // An "ok" of false is taken as done: the notifications store reloads after marking anyway.
    auto exchange = send<YarrowNotificationAck, YarrowNotificationReadBody>(
        u"PATCH"_s, u"/api/cli/notifications/read"_s, appQuery(app), std::move(body));
    auto ack = co_await exchange;
    if (!ack)
        co_return unexpected(ack.error());
    co_return Expected<void, YarrowClientError>{};
}

auto YarrowClient::markAllNotificationsRead(QString app) const -> Result<void>
{
    YarrowNotificationReadBody body;
    // Only `all` is set and `ids` stays unset, which is what sets this request apart from
    // markNotificationsRead() on the same path.
    body.all = true;
    auto exchange = send<YarrowNotificationAck, YarrowNotificationReadBody>(
        u"PATCH"_s, u"/api/cli/notifications/read"_s, appQuery(app), std::move(body));
    auto ack = co_await exchange;
    if (!ack)
        co_return unexpected(ack.error());
    co_return Expected<void, YarrowClientError>{};
}

auto YarrowClient::notificationPreferences(QString app) const -> Result<YarrowNotificationPreferences>
{
    auto exchange = send<YarrowNotificationPreferences>(u"GET"_s, u"/api/cli/notifications/preferences"_s,
                                                        appQuery(app));
    co_return co_await exchange;
}

auto YarrowClient::updateNotificationPreferences(QString app, YarrowNotificationPreferencesPatch patch) const
    -> Result<YarrowNotificationPreferences>
{
    // On success the result is the preferences as the service returned them, so callers can take
    // them over without a second read.
    auto exchange = send<YarrowNotificationPreferences, YarrowNotificationPreferencesPatch>(
        u"PUT"_s, u"/api/cli/notifications/preferences"_s, appQuery(app), std::move(patch));
    co_return co_await exchange;
}

} // namespace velk::yarrow
