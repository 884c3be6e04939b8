#include "UpdatesModel.h"

#include <Velk/Yarrow/Connection/YarrowPreference.h>

#include <VelkYarrow/YarrowClient.h>

#include <QPointer>

#include <array>
#include <Velk/Yarrow/YarrowMessages.h>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

} // namespace

UpdatesModel::UpdatesModel(YarrowPreference& preference, Clock clock, QObject* parent)
    : QObject(parent)
    , m_preference(preference)
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
{
    // Another app chosen elsewhere is fetched at once.
    connect(&m_preference, &YarrowPreference::selectedAppIdChanged, this, [this] {
        if (!m_repairingSelection)
            [[maybe_unused]] auto task = refresh(true);
    });
    connect(&m_preference, &YarrowPreference::rateLimitChanged, this, &UpdatesModel::changed);
    connect(&m_preference, &YarrowPreference::lastFetchedAtChanged, this, &UpdatesModel::changed);
    connect(&m_preference.context(), &YarrowContext::changed, this, &UpdatesModel::forget);
    connect(&m_preference, &YarrowPreference::cachedAppsChanged, this, &UpdatesModel::appsArrived);
}

void UpdatesModel::forget(YarrowContext::Change change)
{
    // The digest of the product or account left goes at once (the spinner shows until the new one's
    // answer), and a load for it still on its way writes nothing.
    ++m_generation;
    m_digest.reset();
    m_loadError.reset();
    m_loading = false;
    m_answeredFor.reset();
    // A refused token waits for other credentials; any other change of account is the screen's to
    // follow, also when the new account's list keeps the chosen product and so changes no selection.
    if (change == YarrowContext::Change::account)
        m_awaitingApps = !m_preference.credentialsRefused();
    settle();
}

void UpdatesModel::appsArrived()
{
    if (!m_awaitingApps || m_preference.cachedApps().isEmpty())
        return;
    // Whoever filled the list repairs the selection right after; the load asks for what it became.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_awaitingApps)
                [[maybe_unused]] auto task = refresh(true);
        },
        Qt::QueuedConnection);
}

UpdatesModel::Content UpdatesModel::content() const
{
    if (m_preference.tokenSource() == YarrowTokenSource::none())
        return Content::emptyKey;
    if (m_loading && !m_digest)
        return Content::loading;
    // A refusal met elsewhere (a subscribe, another screen) leaves no error of this screen's own.
    if (m_loadError || (!m_digest && m_preference.credentialsRefused()))
        return Content::error;
    if (m_digest)
        return Content::digest;
    // Nothing asked yet for this product (the screen just made, new credentials waiting for their
    // app list, another product chosen): that there is no digest is not known.
    const auto& selected = m_preference.selectedAppId();
    return m_answeredFor && m_answeredFor == selected ? Content::noDigest : Content::loading;
}

QString UpdatesModel::errorMessage() const
{
    if (!m_loadError)
        return m_preference.credentialsRefused() ? yarrowMessages::keyRejected() : QString();
    switch (m_loadError->kind) {
    case LoadError::Kind::http:
        return u"HTTP "_s + QString::number(m_loadError->status) + u": "_s + m_loadError->message;
    case LoadError::Kind::transport:
        return u"Couldn't reach "_s + m_failedHost + u". "_s + m_loadError->message;
    case LoadError::Kind::unauthorized:
        return yarrowMessages::keyRejected();
    case LoadError::Kind::decode:
        return yarrowMessages::unknownFormat();
    case LoadError::Kind::noAppSelected:
        return u"No Yarrow app selected. Open Settings → Yarrow."_s;
    }
    return {};
}

QString UpdatesModel::statusLine() const
{
    const auto& rateLimit = m_preference.rateLimit();
    if (rateLimit && rateLimit->remaining && *rateLimit->remaining == 0)
        return u"Rate limited — try again shortly"_s;
    if (m_loading)
        return u"Loading…"_s;
    if (const auto& fetched = m_preference.lastFetchedAt())
        return u"Updated "_s + namedRelativeDate(*fetched, m_clock());
    return {};
}

QString UpdatesModel::selectedAppName() const
{
    const auto app = m_preference.selectedApp();
    return app ? app->name : u"the selected app"_s;
}

QString UpdatesModel::noDigestText() const
{
    return u"No digest yet for "_s + selectedAppName() + u". Come back tomorrow."_s;
}

bool UpdatesModel::refreshEnabled() const
{
    // Also on the placeholder: a login made meanwhile is read when it is pressed.
    return !m_loading;
}

QCoro::Task<void> UpdatesModel::refresh(bool force)
{
    if (m_preference.currentTokenSource() == YarrowTokenSource::none())
        co_return;
    const auto& fetched = m_preference.lastFetchedAt();
    if (!force && fetched && m_digest && fetched->secsTo(m_clock()) < activationDebounce.count())
        co_return;
    co_await load(++m_generation);
}

void UpdatesModel::cancelLoad()
{
    ++m_generation;
    if (m_loading) {
        m_loading = false;
        Q_EMIT changed();
    }
}

QCoro::Task<void> UpdatesModel::load(quint64 started)
{
    quint64 generation = started;
    auto client = m_preference.client();
    if (!client)
        co_return;
    const QString host = client->baseURL().host();
    m_awaitingApps = false;
    m_loading = true;
    m_loadError.reset();
    settle();
    const QPointer<UpdatesModel> self(this);

    if (m_preference.cachedApps().isEmpty()) {
        auto request = client->apps();
        const auto apps = co_await request;
        if (!self || generation != m_generation)
            co_return;
        if (!apps) {
            m_preference.noticeFailure(*client, apps.error());
            m_failedHost = host;
            fail(loadErrorFor(apps.error()));
            co_return;
        }
        m_preference.setCachedApps(*apps);
    }
    m_preference.setRateLimit(client->lastRateLimit());
    // This load goes on to fetch the repaired selection itself; a second, forced load for the same
    // change would only cancel this one and ask again.
    m_repairingSelection = true;
    m_preference.repairSelection();
    m_repairingSelection = false;
    // A repaired selection dropped this load with what the screen showed: it goes on for the new one.
    if (generation != m_generation) {
        generation = ++m_generation;
        m_loading = true;
        settle();
    }
    const auto target = m_preference.context().target();
    if (!target) {
        fail(LoadError{LoadError::Kind::noAppSelected, 0, {}});
        co_return;
    }
    const yarrow::YarrowApp& app = target->app;
    auto request = target->client.digest(app.slug);
    const auto digest = co_await request;
    if (!self || generation != m_generation || !m_preference.context().isCurrent(target->generation))
        co_return;
    if (!digest) {
        m_preference.noticeFailure(target->client, digest.error());
        m_failedHost = host;
        fail(loadErrorFor(digest.error()));
        co_return;
    }
    m_digest = *digest;
    m_answeredFor = app.id;
    m_preference.setRateLimit(target->client.lastRateLimit());
    m_preference.setLastFetchedAt(m_clock());
    m_loading = false;
    settle();
}

UpdatesModel::LoadError UpdatesModel::loadErrorFor(const yarrow::YarrowClientError& error)
{
    using Kind = yarrow::YarrowClientError::Kind;
    switch (error.kind) {
    case Kind::http:
        return {LoadError::Kind::http, error.status, error.message};
    case Kind::transport:
        return {LoadError::Kind::transport, 0, error.message};
    case Kind::decode:
        return {LoadError::Kind::decode, 0, {}};
    case Kind::unauthorized:
        return {LoadError::Kind::unauthorized, 0, {}};
    case Kind::insufficientAICredits:
    case Kind::missingKey:
        break;
    }
    return {LoadError::Kind::http, 0, u"The operation couldn't be completed."_s};
}

void UpdatesModel::fail(LoadError error)
{
    m_loadError = std::move(error);
    m_loading = false;
    settle();
}

void UpdatesModel::settle()
{
    // The seen date is written every time the card comes on screen, and again when its date changes.
    if (content() == Content::digest) {
        if (m_cardDate != m_digest->digestDate) {
            m_cardDate = m_digest->digestDate;
            m_preference.setLastSeenDigestDate(m_digest->digestDate);
        }
    } else {
        m_cardDate.reset();
    }
    Q_EMIT changed();
}

QString UpdatesModel::namedRelativeDate(const QDateTime& date, const QDateTime& now)
{
    struct Unit {
        qint64 seconds;
        const char16_t* name;
        const char16_t* previous;
    };
    static constexpr std::array units{
        Unit{365 * 86400, u"year", u"last year"}, Unit{30 * 86400, u"month", u"last month"},
        Unit{7 * 86400, u"week", u"last week"},   Unit{86400, u"day", u"yesterday"},
        Unit{3600, u"hour", nullptr},             Unit{60, u"minute", nullptr},
        Unit{1, u"second", nullptr},
    };
    const qint64 difference = now.secsTo(date);
    const qint64 distance = std::llabs(difference);
    if (distance < 1)
        return u"now"_s;
    for (const Unit& unit : units) {
        if (distance < unit.seconds)
            continue;
        const qint64 count = distance / unit.seconds;
        if (count == 1 && unit.previous && difference < 0)
            return QString::fromUtf16(unit.previous);
        const QString amount = QString::number(count) + u' ' + QString::fromUtf16(unit.name) + (count == 1 ? u""_s : u"s"_s);
        return difference < 0 ? amount + u" ago"_s : u"in "_s + amount;
    }
    return u"now"_s;
}

} // namespace velk
