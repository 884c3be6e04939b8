/*
 * Loads a product's pull requests and view settings, keeps the user's filters, and computes
 * columns and contributors from them on request. Work runs in coroutines on one thread, and state
 * can change at each co_await, so after each one the code checks that the model still exists and
 * that its load, polling or product is still the current one. Two counters drop superseded loads
 * and pollings, while actions compare the context's generation. State is written through setters
 * that signal, and forget clears the board when the context changes.
 */
#include "ChangesModel.h"

#include <Velk/Yarrow/Connection/YarrowPreference.h>
#include <Velk/Yarrow/Pins/PinsStore.h>
#include <VelkYarrow/YarrowClient.h>

#include <QCoro/QCoroTimer>
#include <QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

using yarrow::ChangesColumnKey;
using yarrow::ChangesColumns;
using yarrow::YarrowClientError;
using Kind = YarrowClientError::Kind;

// The client's errors carry no sentence of their own.
const QString genericDescription = u"The operation couldn't be completed."_s;

QString countOfPRs(qint64 count)
{
    // 1 gives "1 PR"; 0 and 3 give "0 PRs" and "3 PRs".
    return QString::number(count) + u" PR"_s + (count == 1 ? QString() : u"s"_s);
}

} // namespace

ChangesModel::ChangesModel(YarrowPreference& preference, PinsStore& pins, Timing timing, QObject* parent)
    : QObject(parent)
    , m_preference(preference)
    , m_pins(pins)
    , m_timing(std::move(timing))
{
    connect(&m_preference.context(), &YarrowContext::changed, this, &ChangesModel::forget);
}

void ChangesModel::forget(YarrowContext::Change change)
{
    // The board left goes at once, with its loads, pollings and actions still on their way.
    ++m_loadGeneration;
    ++m_pollGeneration;
    // The envelope goes before its product, so a listener to envelopeChanged never finds a board
    // without the product it belongs to.
    setEnvelope(std::nullopt);
    setViewSettings(std::nullopt);
    setLoadedProduct(std::nullopt);
    setLastFetchedAt(std::nullopt);
    setLoadError(std::nullopt);
    // The dropped coroutines return without touching their flags, so the flags have to be cleared
    // here.
    setLoading(false);
    setSyncInFlight(false);
    setRetagInFlight(false);
    // A feature tag names a feature of the product left; repositories and authors may recur in the
    // next product, but not in another account.
    setSelectedFeatureIDs({});
    if (change == YarrowContext::Change::account) {
        setActiveRepo(std::nullopt);
        setSelectedContributor(std::nullopt);
        setSearchQuery(QString());
    }
}

ChangesModel::~ChangesModel() = default;

QString ChangesModel::describe(const YarrowClientError& error)
{
    // Only a transport error's own message is used here; every other kind, and a transport error
    // with an empty message, gets the generic sentence.
    return error.kind == Kind::transport && !error.message.isEmpty() ? error.message : genericDescription;
}

QCoro::Task<void> ChangesModel::refresh(bool force)
{
    // `force` skips the freshness test below but not this one: without a token nothing is loaded.
    if (m_preference.currentTokenSource() == YarrowTokenSource::none())
        co_return;
    // A last fetch in the future counts as fresh.
    if (!force && m_lastFetchedAt && m_envelope
        && m_lastFetchedAt->msecsTo(now()) < std::chrono::milliseconds(freshFor).count())
        co_return;
    auto running = load();
    co_await running;
}

QCoro::Task<void> ChangesModel::load()
{
    // Without a client the function returns before it raises the counter, so a load already
    // running goes on undisturbed.
    const auto client = m_preference.client();
    if (!client)
        co_return;
    quint64 generation = ++m_loadGeneration;
    const QPointer<ChangesModel> self(this);
    // Any change of product or account meanwhile has dropped this load with the board.
    const auto current = [&] { return self && generation == m_loadGeneration; };
    setLoading(true);
    setLoadError(std::nullopt);

    // The list of apps is fetched only while none is cached; later loads go straight to the board.
    if (m_preference.cachedApps().isEmpty()) {
        auto request = client->apps();
        const auto apps = co_await request;
        if (!current())
            co_return;
        if (!apps) {
            failLoad(*client, apps.error());
            co_return;
        }
        m_preference.setCachedApps(*apps);
        m_preference.repairSelection();
        // current() would not do here: a destroyed model must stop, but a changed generation may
        // still be taken up again below.
        if (!self)
            co_return;
        // A selection the repair changed dropped this load with the board: it goes on for the product
        // chosen, unless the screen already started a load of its own for it.
        if (generation != m_loadGeneration) {
            // forget has set m_loading to false, so true here means that a newer load has begun
            // since.
            if (m_loading)
                co_return;
            generation = ++m_loadGeneration;
            setLoading(true);
        }
    }
    const auto target = m_preference.context().target();
    if (!target) {
        setLoadError(LoadError::of(LoadError::Kind::noAppSelected));
        setLoading(false);
        co_return;
    }

    // Both requests are made before either is awaited, so the settings do not have to wait for the
    // list.
    auto changesRequest = target->client.changes(target->app.slug);
    auto settingsRequest = target->client.changesViewSettings(target->app.slug);
    const auto changes = co_await changesRequest;
    // The load must still be the newest, and the target it asked for must still be the chosen one.
    if (!current() || !m_preference.context().isCurrent(target->generation))
        co_return;
    if (!changes) {
        // The settings request runs on by itself; its answer is dropped with its task.
        failLoad(target->client, changes.error());
        co_return;
    }
    // The product is set before the envelope, so whoever reacts to envelopeChanged can already
    // read the product of the new cards.
    setLoadedProduct(target->product());
    setEnvelope(*changes);
    // The board is already shown at this point, with the settings held so far or the default
    // columns, and is regrouped once the settings arrive.
    const auto settings = co_await settingsRequest;
    if (!current() || !m_preference.context().isCurrent(target->generation))
        co_return;
    // Failed settings do not fail the load: the ones held before stay in use.
    if (settings)
        setViewSettings(*settings);
    // Started but not awaited, so the load ends without waiting for the pins.
    [[maybe_unused]] auto pinsLoad = m_pins.load(true);
    // Set only when a load succeeds, so the freshness period runs from the end of the last good
    // load.
    setLastFetchedAt(now());
    m_preference.setRateLimit(target->client.lastRateLimit());
    setLoadError(std::nullopt);
    setLoading(false);
}

void ChangesModel::failLoad(const yarrow::YarrowClient& client, const YarrowClientError& error)
{
    // The callers make sure that their load is still the newest one; otherwise clearing the
    // loading flag below would end the display of a later load. An envelope already held is left
    // in place.
    m_preference.noticeFailure(client, error);
    switch (error.kind) {
    case Kind::http:
        setLoadError(LoadError::http(error.status, error.message));
        break;
    case Kind::transport:
        setLoadError(LoadError::transport(describe(error), client.baseURL().host()));
        break;
    case Kind::decode:
        setLoadError(LoadError::of(LoadError::Kind::decode));
        break;
    case Kind::unauthorized:
        setLoadError(LoadError::of(LoadError::Kind::unauthorized));
        break;
    case Kind::insufficientAICredits:
    case Kind::missingKey:
        // These kinds have no status to pass on, so they are stored as an http error with status
        // 0.
        setLoadError(LoadError::http(0, genericDescription));
        break;
    }
    setLoading(false);
}

bool ChangesModel::takeActionError(const yarrow::YarrowClient& client, const YarrowClientError& error, bool creditsCount)
{
    // Sorts a failed action's error: http and unauthorized become the load error, and so does a
    // lack of credits if `creditsCount` is true, as it is for re-tagging but not for syncing. The
    // rest, transport and decode among them, return false, and the caller shows a toast.
    m_preference.noticeFailure(client, error);
    switch (error.kind) {
    case Kind::http:
        setLoadError(LoadError::http(error.status, error.message));
        return true;
    case Kind::unauthorized:
        setLoadError(LoadError::of(LoadError::Kind::unauthorized));
        return true;
    case Kind::insufficientAICredits:
        if (!creditsCount)
            return false;
        setLoadError(LoadError::of(LoadError::Kind::insufficientAICredits));
        return true;
    default:
        return false;
    }
}

void ChangesModel::syncReviews(const std::optional<QString>& repository)
{
    // The repositories offered are those of the board shown: the action is for its product.
    const auto product = m_loadedProduct;
    if (!product)
        return;
    auto target = m_preference.context().targetFor(product->generation);
    if (!target)
        return;
    // Set before the task starts, because the task clears the flag at its end; set afterwards, it
    // could stay on if the task finished at once.
    setSyncInFlight(true);
    [[maybe_unused]] auto task = runSync(std::move(*target), repository);
}

QCoro::Task<void> ChangesModel::runSync(YarrowContext::Target target, std::optional<QString> repository)
{
    const QPointer<ChangesModel> self(this);
    // Refers into `target`, which is a by-value parameter and so lives in the coroutine's frame
    // across the await.
    const yarrow::YarrowClient& client = target.client;
    auto request = client.syncChanges(target.app.slug, repository);
    const auto result = co_await request;
    // The board it was for has gone, and its flag with it.
    if (!self || !m_preference.context().isCurrent(target.generation))
        co_return;
    if (result) {
        setToast(u"Syncing "_s + countOfPRs(result->queued) + u"\u2026"_s);
        // Polling goes on by itself; the in-flight flag below ends with the answer to the request,
        // not with the last reload.
        startPolling();
    } else if (!takeActionError(client, result.error(), false)) {
        setToast(u"Sync failed: "_s + describe(result.error()));
    }
    setSyncInFlight(false);
}

void ChangesModel::retag(const QString& repository)
{
    // The repositories offered are those of the board shown: the action is for its product.
    const auto product = m_loadedProduct;
    if (!product)
        return;
    auto target = m_preference.context().targetFor(product->generation);
    if (!target)
        return;
    setRetagInFlight(true);
    [[maybe_unused]] auto task = runRetag(std::move(*target), repository);
}

QCoro::Task<void> ChangesModel::runRetag(YarrowContext::Target target, QString repository)
{
    const QPointer<ChangesModel> self(this);
    const yarrow::YarrowClient& client = target.client;
    auto request = client.retagChanges(target.app.slug, repository);
    const auto result = co_await request;
    if (!self || !m_preference.context().isCurrent(target.generation))
        co_return;
    if (!result) {
        if (!takeActionError(client, result.error(), true))
            setToast(u"Re-tag failed: "_s + describe(result.error()));
    } else if (result->results) {
        setToast(u"Re-tagged "_s + countOfPRs(result->results->updated));
        // Forced, because the board may be under 30 s old and would otherwise keep the tags from
        // before. The flag stays on until this reload has ended.
        auto reload = refresh(true);
        co_await reload;
        // The reload was another wait, so the check made after the request no longer holds and is
        // repeated.
        if (!self || !m_preference.context().isCurrent(target.generation))
            co_return;
    } else if (result->processing.value_or(false)) {
        setToast(u"Re-tagging in progress, check back shortly"_s);
        startPolling();
    }
    setRetagInFlight(false);
}

void ChangesModel::startPolling()
{
    // The raised counter ends an earlier polling when its pause is over, so two never go on side
    // by side.
    [[maybe_unused]] auto task = poll(++m_pollGeneration);
}

QCoro::Task<void> ChangesModel::poll(quint64 generation)
{
    const QPointer<ChangesModel> self(this);
    const auto interval = m_timing.pollInterval;
    // Copied into the frame because the loop condition runs right after an await, when the model
    // may already be destroyed.
    const int cycles = m_timing.pollCycles;
    // With the default timing there are six reloads, the first after 10 s. Each pause begins when
    // the reload before it has ended, so the whole takes at least 60 s.
    for (int cycle = 0; cycle < cycles; ++cycle) {
        auto pause = QCoro::sleepFor(interval);
        co_await pause;
        if (!self || generation != m_pollGeneration)
            co_return;
        if (m_preference.tokenSource() != YarrowTokenSource::none()) {
            // Calls load directly, since the freshness test in refresh would skip a reload 10 s
            // after the last one. A cycle without a token is used up without a reload.
            auto reload = load();
            co_await reload;
        }
    }
}

QCoro::Task<void> ChangesModel::saveViewSettings(Product product, std::optional<QList<ChangesColumnKey>> columns,
                                                 std::optional<qint64> newHours, std::optional<qint64> staleDays)
{
    // Settings edited on a board left, or under an account gone, are no one's to write.
    const auto target = m_preference.context().targetFor(product.generation);
    if (!target)
        co_return;
    // Taken before the optimistic change below, so that a failure can put it back.
    const auto before = m_viewSettings;
    // Absent columns stay absent in the patch, whereas an empty list is sent as an empty list.
    std::optional<QStringList> rawColumns;
    if (columns) {
        rawColumns.emplace();
        for (ChangesColumnKey key : *columns)
            rawColumns->append(yarrow::toString(key));
    }
    yarrow::YarrowChangesViewSettingsPatch patch;
    patch.visibleColumns = rawColumns;
    patch.newHours = newHours;
    patch.staleDays = staleDays;
    // Shows the change ahead of the answer, but only on the board it belongs to and only with
    // settings to build on. If just `newHours` is given as 48, the columns and `staleDays` keep
    // their effective values.
    if (m_loadedProduct == product && m_viewSettings) {
        yarrow::YarrowChangesViewSettings optimistic = *m_viewSettings;
        const auto& effective = m_viewSettings->effective;
        optimistic.effective = {rawColumns.value_or(effective.visibleColumns), newHours.value_or(effective.newHours),
                                staleDays.value_or(effective.staleDays)};
        optimistic.userOverride = optimistic.effective;
        setViewSettings(optimistic);
    }
    const QPointer<ChangesModel> self(this);
    auto request = target->client.updateChangesViewSettings(product.app.slug, patch);
    const auto result = co_await request;
    // The board may show another product by now: the answer is that product's no more.
    if (!self || !m_preference.context().isCurrent(product.generation))
        co_return;
    if (!result)
        setToast(u"Couldn't save view settings."_s);
    // Success replaces the optimistic values with the service's answer, and failure brings back
    // the earlier ones.
    if (m_loadedProduct == product)
        setViewSettings(result ? std::optional(*result) : before);
}

QCoro::Task<void> ChangesModel::resetViewSettings(Product product)
{
    const auto target = m_preference.context().targetFor(product.generation);
    if (!target)
        co_return;
    const auto before = m_viewSettings;
    yarrow::YarrowChangesViewSettingsPatch patch;
    patch.reset = true;
    const QPointer<ChangesModel> self(this);
    auto request = target->client.updateChangesViewSettings(product.app.slug, patch);
    const auto result = co_await request;
    if (!self || !m_preference.context().isCurrent(product.generation))
        co_return;
    if (!result)
        setToast(u"Couldn't reset view settings."_s);
    // Nothing was changed in advance, so the reset becomes visible only here, with the settings
    // the service returns.
    if (m_loadedProduct == product)
        setViewSettings(result ? std::optional(*result) : before);
}

QList<ChangesColumnKey> ChangesModel::visibleColumns() const
{
    return m_viewSettings ? ChangesColumns::columns(m_viewSettings->effective.visibleColumns)
                          : ChangesColumns::defaultVisibleColumns();
}

std::map<ChangesColumnKey, QList<yarrow::YarrowPullRequest>> ChangesModel::buckets(const QDateTime& now) const
{
    std::map<ChangesColumnKey, QList<yarrow::YarrowPullRequest>> result;
    // operator[] creates an empty list for each key, so callers find every column even without a
    // board.
    for (ChangesColumnKey key : yarrow::allChangesColumnKeys)
        result[key];
    if (!m_envelope)
        return result;
    yarrow::BucketingOptions options;
    options.visibleColumns = visibleColumns();
    // The service's values are clamped before use; without settings the defaults apply.
    options.newHours = m_viewSettings ? ChangesColumns::clampNewHours(m_viewSettings->effective.newHours)
                                      : ChangesColumns::defaultNewHours;
    options.staleDays = m_viewSettings ? ChangesColumns::clampStaleDays(m_viewSettings->effective.staleDays)
                                       : ChangesColumns::defaultStaleDays;
    options.now = now;
    for (const yarrow::YarrowPullRequest& pr : filteredPullRequests(m_envelope->pullRequests))
        result[ChangesColumns::bucket(yarrow::toBucketable(pr), options)].append(pr);
    return result;
}

QList<yarrow::YarrowPullRequest>
ChangesModel::filteredPullRequests(const QList<yarrow::YarrowPullRequest>& pullRequests) const
{
    // Lowered once before the loop; each pull request's repository is lowered too, so case does
    // not matter.
    const std::optional<QString> repository = m_activeRepo ? std::optional(m_activeRepo->toLower()) : std::nullopt;
    // A query of spaces alone becomes empty and filters nothing.
    const QString query = m_searchQuery.trimmed().toLower();
    QList<yarrow::YarrowPullRequest> kept;
    for (const yarrow::YarrowPullRequest& pr : pullRequests) {
        if (pr.status == u"closed"_s)
            continue;
        if (repository && pr.repository.toLower() != *repository)
            continue;
        // One shared tag is enough to stay; a pull request without tags drops out as soon as any
        // feature is selected.
        if (!m_selectedFeatureIDs.isEmpty()
            && std::none_of(pr.featureTagIDs.begin(), pr.featureTagIDs.end(),
                            [this](const QUuid& id) { return m_selectedFeatureIDs.contains(id); }))
            continue;
        // Compared exactly, case included; a pull request without an author never matches a
        // selected contributor.
        if (m_selectedContributor && pr.authorLogin != m_selectedContributor)
            continue;
        // A match in the title, the number or the author is enough. The number is searched as
        // text, so "12" finds 312 as well as 120.
        if (!query.isEmpty() && !pr.title.toLower().contains(query)
            && !QString::number(pr.prNumber).contains(query) && !pr.authorLogin.value_or(QString()).toLower().contains(query))
            continue;
        kept.append(pr);
    }
    return kept;
}

QList<ChangesModel::Contributor> ChangesModel::contributors() const
{
    if (!m_envelope)
        return {};
    // Only the closed and repository filters apply here, so choosing a contributor, a feature or a
    // search text does not change this list.
    const std::optional<QString> repository = m_activeRepo ? std::optional(m_activeRepo->toLower()) : std::nullopt;
    QList<Contributor> entries;
    // Maps a login to its position in `entries`. Positions stay right while the list grows, but
    // not after sorting, which therefore comes last.
    QHash<QString, qsizetype> indexByLogin;
    for (const yarrow::YarrowPullRequest& pr : m_envelope->pullRequests) {
        if (pr.status == u"closed"_s || (repository && pr.repository.toLower() != *repository) || !pr.authorLogin)
            continue;
        auto found = indexByLogin.find(*pr.authorLogin);
        if (found == indexByLogin.end()) {
            found = indexByLogin.insert(*pr.authorLogin, entries.size());
            // Starts at 0 because the increment below also counts this first pull request.
            entries.append({*pr.authorLogin, pr.authorAvatarURL, 0});
        }
        Contributor& entry = entries[*found];
        // The first avatar found for an author is kept; later ones only fill a gap.
        if (!entry.avatar)
            entry.avatar = pr.authorAvatarURL;
        ++entry.count;
    }
    // Equal counts keep the order of first appearance.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Contributor& a, const Contributor& b) { return a.count > b.count; });
    return entries;
}

void ChangesModel::setActiveRepo(const std::optional<QString>& repository)
{
    if (m_activeRepo == repository)
        return;
    m_activeRepo = repository;
    Q_EMIT filtersChanged();
}

void ChangesModel::setSelectedFeatureIDs(const QSet<QUuid>& ids)
{
    if (m_selectedFeatureIDs == ids)
        return;
    m_selectedFeatureIDs = ids;
    Q_EMIT filtersChanged();
}

void ChangesModel::setSelectedContributor(const std::optional<QString>& login)
{
    if (m_selectedContributor == login)
        return;
    m_selectedContributor = login;
    Q_EMIT filtersChanged();
}

void ChangesModel::setSearchQuery(const QString& query)
{
    if (m_searchQuery == query)
        return;
    m_searchQuery = query;
    Q_EMIT filtersChanged();
}

void ChangesModel::setToast(const std::optional<QString>& text)
{
    if (m_toast == text)
        return;
    m_toast = text;
    Q_EMIT toastChanged();
}

void ChangesModel::setEnvelope(std::optional<yarrow::YarrowChangesListEnvelope> envelope)
{
    // Two envelopes are not compared, so each one loaded signals, even with equal content; only
    // clearing an absent one is silent.
    if (!envelope && !m_envelope)
        return;
    m_envelope = std::move(envelope);
    Q_EMIT envelopeChanged();
}

void ChangesModel::setLoadedProduct(const std::optional<Product>& product)
{
    if (m_loadedProduct == product)
        return;
    m_loadedProduct = product;
    Q_EMIT loadedProductChanged();
}

void ChangesModel::setViewSettings(const std::optional<yarrow::YarrowChangesViewSettings>& settings)
{
    // When the service confirms exactly what saveViewSettings already showed, this test keeps a
    // second signal from going out.
    if (m_viewSettings == settings)
        return;
    m_viewSettings = settings;
    Q_EMIT viewSettingsChanged();
}

void ChangesModel::setLastFetchedAt(const std::optional<QDateTime>& when)
{
    if (m_lastFetchedAt == when)
        return;
    m_lastFetchedAt = when;
    Q_EMIT lastFetchedAtChanged();
}

void ChangesModel::setLoading(bool on)
{
    if (m_loading == on)
        return;
    m_loading = on;
    Q_EMIT loadingChanged();
}

void ChangesModel::setSyncInFlight(bool on)
{
    if (m_syncInFlight == on)
        return;
    m_syncInFlight = on;
    Q_EMIT syncInFlightChanged();
}

void ChangesModel::setRetagInFlight(bool on)
{
    if (m_retagInFlight == on)
        return;
    m_retagInFlight = on;
    Q_EMIT retagInFlightChanged();
}

void ChangesModel::setLoadError(const std::optional<LoadError>& error)
{
    if (m_loadError == error)
        return;
    // Stored before the signal, as in the other setters, so listeners that read the model back get
    // the new value.
    m_loadError = error;
    Q_EMIT loadErrorChanged();
}

} // namespace velk
