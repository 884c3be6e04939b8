#include "YarrowPreference.h"

#include <Velk/Detection/Keychain.h>
#include <VelkSupport/SettingBoolean.h>
#include <VelkYarrow/UuidText.h>
#include <VelkYarrow/YarrowCLIAuth.h>

#include <QPointer>
#include <QSettings>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

YarrowPreference* sharedPreference = nullptr;

QVariant storedValue(const char* key)
{
    return QSettings().value(QString::fromLatin1(key));
}

void store(const char* key, const std::optional<QVariant>& value)
{
    QSettings settings;
    if (value)
        settings.setValue(QString::fromLatin1(key), *value);
    else
        settings.remove(QString::fromLatin1(key));
}

std::optional<QString> storedText(const char* key)
{
    const QVariant value = storedValue(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

// An absolute URL with a host; anything else (the empty text included) is no address.
std::optional<QUrl> usableURL(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace

YarrowPreference::YarrowPreference(Keychain& keychain, YarrowDeployment deployment, QObject* parent)
    : QObject(parent)
    , m_keychain(keychain)
    , m_deployment(std::move(deployment))
    , m_context(new YarrowContext(*this))
{
    m_appsRetry.setSingleShot(true);
    connect(&m_appsRetry, &QTimer::timeout, this, [this] { [[maybe_unused]] auto apps = loadAppsIfNeeded(); });
    m_enabled = settingBoolean(storedValue(enabledKey)).value_or(true);

    const auto selection = storedText(selectedAppIdKey);
    m_selectedAppId = selection ? yarrow::parseUuidText(*selection) : std::nullopt;
    store(selectedAppIdKey, m_selectedAppId ? std::optional<QVariant>(yarrow::uuidText(*m_selectedAppId)) : std::nullopt);

    bool numeric = false;
    const double seconds = storedValue(lastFetchedAtKey).toDouble(&numeric);
    if (numeric && seconds > 0)
        m_lastFetchedAt = QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000.0), Qt::UTC);
    store(lastFetchedAtKey, numeric && seconds > 0 ? std::optional<QVariant>(seconds) : std::nullopt);

    m_lastSeenDigestDate = storedText(lastSeenDigestDateKey);
    store(lastSeenDigestDateKey, m_lastSeenDigestDate ? std::optional<QVariant>(*m_lastSeenDigestDate) : std::nullopt);

    connect(&m_keychain, &Keychain::answered, this, &YarrowPreference::pastedTokenAnswered);
}

YarrowPreference& YarrowPreference::shared()
{
    Q_ASSERT(sharedPreference);
    return *sharedPreference;
}

bool YarrowPreference::hasShared()
{
    return sharedPreference != nullptr;
}

void YarrowPreference::setShared(YarrowPreference* preference)
{
    sharedPreference = preference;
}

void YarrowPreference::setEnabled(bool on)
{
    store(enabledKey, on);
    if (m_enabled == on)
        return;
    m_enabled = on;
    Q_EMIT enabledChanged(on);
}

void YarrowPreference::setSelectedAppId(const std::optional<QUuid>& id)
{
    store(selectedAppIdKey, id ? std::optional<QVariant>(yarrow::uuidText(*id)) : std::nullopt);
    if (m_selectedAppId == id)
        return;
    m_selectedAppId = id;
    // What was shown of the product left goes before anyone loads the new one.
    m_context->raise(YarrowContext::Change::product);
    Q_EMIT selectedAppIdChanged();
}

void YarrowPreference::setLastFetchedAt(const std::optional<QDateTime>& when)
{
    const bool present = when && when->toMSecsSinceEpoch() > 0;
    store(lastFetchedAtKey, present ? std::optional<QVariant>(double(when->toMSecsSinceEpoch()) / 1000.0) : std::nullopt);
    const std::optional<QDateTime> value = present ? when : std::nullopt;
    if (m_lastFetchedAt == value)
        return;
    m_lastFetchedAt = value;
    Q_EMIT lastFetchedAtChanged();
}

void YarrowPreference::setLastSeenDigestDate(const std::optional<QString>& date)
{
    store(lastSeenDigestDateKey, date ? std::optional<QVariant>(*date) : std::nullopt);
    if (m_lastSeenDigestDate == date)
        return;
    m_lastSeenDigestDate = date;
    Q_EMIT lastSeenDigestDateChanged();
}

void YarrowPreference::setCachedApps(const QList<yarrow::YarrowApp>& apps)
{
    if (m_cachedApps == apps)
        return;
    const auto before = selectedApp();
    m_cachedApps = apps;
    // The chosen product renamed or gone from the list is another product for whatever showed it; one
    // that a first list confirms is the same.
    if (before && selectedApp() != before)
        m_context->raise(YarrowContext::Change::product);
    Q_EMIT cachedAppsChanged();
}

void YarrowPreference::setRateLimit(const std::optional<yarrow::RateLimitState>& state)
{
    if (m_rateLimit == state)
        return;
    m_rateLimit = state;
    Q_EMIT rateLimitChanged();
}

std::optional<yarrow::YarrowApp> YarrowPreference::selectedApp() const
{
    if (!m_selectedAppId)
        return std::nullopt;
    for (const yarrow::YarrowApp& app : m_cachedApps)
        if (app.id == *m_selectedAppId)
            return app;
    return std::nullopt;
}

YarrowTokenSource YarrowPreference::tokenSource() const
{
    if (const auto login = yarrow::YarrowCLIAuth::load(yarrow::YarrowCLIAuth::filePath()))
        return YarrowTokenSource::cliLogin(login->apiBase);
    if (!m_deployment.endpoint())
        return YarrowTokenSource::none();
    return pastedToken().isEmpty() ? YarrowTokenSource::none() : YarrowTokenSource::pastedToken();
}

std::optional<YarrowPreference::Credentials> YarrowPreference::credentials() const
{
    if (const auto login = yarrow::YarrowCLIAuth::load(yarrow::YarrowCLIAuth::filePath())) {
        auto baseURL = login->apiBase ? usableURL(*login->apiBase) : std::nullopt;
        if (!baseURL)
            baseURL = m_deployment.endpoint();
        if (!baseURL)
            return std::nullopt;
        return Credentials{login->token, *baseURL};
    }
    const auto endpoint = m_deployment.endpoint();
    const QString token = pastedToken();
    if (!endpoint || token.isEmpty())
        return std::nullopt;
    return Credentials{token, *endpoint};
}

YarrowTokenSource YarrowPreference::currentTokenSource()
{
    follow(credentials());
    return tokenSource();
}

std::optional<yarrow::YarrowClient> YarrowPreference::client()
{
    const auto found = credentials();
    follow(found);
    if (!found)
        return std::nullopt;
    return yarrow::YarrowClient(found->baseURL, found->token);
}

void YarrowPreference::follow(const std::optional<Credentials>& found)
{
    const std::optional<QString> token = found ? std::optional<QString>(found->token) : std::nullopt;
    const std::optional<std::optional<QString>> before = std::exchange(m_lastSeenToken, token);
    // The first reading since launch has nothing to compare with: the stored selection belongs to
    // whatever it finds.
    if (!before || *before == token)
        return;
    // Credentials that follow a refusal are mostly a new login to the same account: the product chosen
    // stays if the new app list has it.
    const bool afterRefusal = m_refusedToken.has_value();
    m_refusedToken.reset();
    changeAccount(before->has_value(), afterRefusal);
}

void YarrowPreference::changeAccount(bool dropCachedState, bool keepSelection)
{
    // The old account's apps, selection and rate limit go before anyone hears of the change, so that
    // nothing told of it can still ask about the old account's product with the new credentials.
    const bool appsDropped = dropCachedState && !m_cachedApps.isEmpty();
    const bool selectionDropped = dropCachedState && !keepSelection && m_selectedAppId;
    const bool rateLimitDropped = dropCachedState && m_rateLimit;
    if (dropCachedState) {
        m_cachedApps.clear();
        m_rateLimit.reset();
        if (!keepSelection) {
            m_selectedAppId.reset();
            store(selectedAppIdKey, std::nullopt);
        }
    }
    // What was loaded for the old credentials goes first, so that the loads a dropped selection
    // starts belong to the new ones.
    m_context->raise(YarrowContext::Change::account);
    Q_EMIT credentialsChanged();
    if (appsDropped)
        Q_EMIT cachedAppsChanged();
    if (selectionDropped)
        Q_EMIT selectedAppIdChanged();
    if (rateLimitDropped)
        Q_EMIT rateLimitChanged();
    // Whatever waited to ask again asked with the old credentials.
    m_appsRetry.stop();
    m_nextAppsRetryDelay = m_firstAppsRetryDelay;
    // The redraws and the new app list follow from the event loop, once for any number of changes
    // meanwhile: a change is often noticed in the middle of a load or a redraw.
    if (std::exchange(m_announcementQueued, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_announcementQueued = false;
            Q_EMIT tokenSourceChanged();
            [[maybe_unused]] auto apps = loadAppsIfNeeded();
        },
        Qt::QueuedConnection);
}

void YarrowPreference::noticeFailure(const yarrow::YarrowClient& client, const yarrow::YarrowClientError& error)
{
    if (error.kind != yarrow::YarrowClientError::Kind::unauthorized)
        return;
    const QString& token = client.apiKey();
    if (!m_lastSeenToken || *m_lastSeenToken != std::optional(token) || m_refusedToken == token)
        return;
    m_refusedToken = token;
    changeAccount(true, true);
}

void YarrowPreference::noticeCredentials()
{
    follow(credentials());
}

QString YarrowPreference::serviceHost() const
{
    const auto found = credentials();
    return found ? found->baseURL.host() : QString();
}

QCoro::Task<void> YarrowPreference::loadAppsIfNeeded()
{
    if (currentTokenSource() == YarrowTokenSource::none() || !m_cachedApps.isEmpty())
        co_return;
    const auto made = client();
    if (!made)
        co_return;
    const yarrow::YarrowClient client = *made;
    const QPointer<YarrowPreference> self(this);
    // The list belongs to the account: one asked for before a change of it is not kept.
    const quint64 generation = m_context->generation();
    ++m_appsRequests;
    auto request = client.apps();
    const auto apps = co_await request;
    if (!self)
        co_return;
    --m_appsRequests;
    if (!apps) {
        noticeFailure(client, apps.error());
        // Asked again later, unless the list came another way, the credentials changed meanwhile (the
        // new ones ask for their own) or the service refused them (nothing more until they change).
        if (m_cachedApps.isEmpty() && m_context->isCurrent(generation) && !credentialsRefused())
            scheduleAppsRetry();
        co_return;
    }
    // Several callers may ask at once; the first answer fills the list, and a later one must not
    // replace what was set since, nor an answer for credentials dropped meanwhile.
    if (!m_cachedApps.isEmpty() || !m_context->isCurrent(generation))
        co_return;
    m_appsRetry.stop();
    m_nextAppsRetryDelay = m_firstAppsRetryDelay;
    setCachedApps(*apps);
    setRateLimit(client.lastRateLimit());
    repairSelection();
}

void YarrowPreference::setAppsRetryDelays(std::chrono::milliseconds first, std::chrono::milliseconds longest)
{
    m_firstAppsRetryDelay = first;
    m_longestAppsRetryDelay = std::max(first, longest);
    m_nextAppsRetryDelay = first;
}

void YarrowPreference::scheduleAppsRetry()
{
    if (m_appsRetry.isActive())
        return;
    m_appsRetry.start(m_nextAppsRetryDelay);
    m_nextAppsRetryDelay = std::min(m_nextAppsRetryDelay * 2, m_longestAppsRetryDelay);
}

void YarrowPreference::noticeShown()
{
    follow(credentials());
    // A change of credentials just noticed asks for the apps from the event loop by itself.
    const bool credentialsPresent = m_lastSeenToken && m_lastSeenToken->has_value();
    if (!credentialsPresent || credentialsRefused() || !m_cachedApps.isEmpty() || m_appsRequests > 0
        || m_announcementQueued)
        return;
    m_appsRetry.stop();
    [[maybe_unused]] auto apps = loadAppsIfNeeded();
}

void YarrowPreference::repairSelection()
{
    if (selectedApp())
        return;
    setSelectedAppId(m_cachedApps.isEmpty() ? std::nullopt : std::optional<QUuid>(m_cachedApps.first().id));
}

void YarrowPreference::recheckTokenSource()
{
    follow(credentials());
    Q_EMIT tokenSourceChanged();
}

void YarrowPreference::deferKeyringReads()
{
    m_keyringReadsDeferred = true;
}

void YarrowPreference::allowKeyringReads()
{
    if (!std::exchange(m_keyringReadsDeferred, false))
        return;
    follow(credentials());
    Q_EMIT tokenSourceChanged();
}

QString YarrowPreference::pastedToken() const
{
    if (m_keyringReadsDeferred)
        return {};
    return m_keychain.read(Keychain::Account::yarrow).value_or(QString());
}

void YarrowPreference::pastedTokenAnswered(Keychain::Account account)
{
    // Until the keyring answered, the token counted as none.
    if (account != Keychain::Account::yarrow || m_keyringReadsDeferred)
        return;
    follow(credentials());
    Q_EMIT tokenSourceChanged();
}

void YarrowPreference::savePastedToken(const QString& text, Keychain::SaveDone done)
{
    const QString token = text.trimmed();
    const QString previous = pastedToken();
    m_keychain.saveInBackground(token, Keychain::Account::yarrow, this,
                                [this, token, previous, done = std::move(done)](const std::optional<QString>& failure) {
                                    if (!failure) {
                                        Q_EMIT tokenSourceChanged();
                                        // Also a token that a login file keeps out of force drops
                                        // the apps, which are fetched again.
                                        if (token != previous)
                                            changeAccount(true);
                                        follow(credentials());
                                    }
                                    if (done)
                                        done(failure);
                                });
}

} // namespace velk
