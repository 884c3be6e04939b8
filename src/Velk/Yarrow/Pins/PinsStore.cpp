#include "PinsStore.h"

#include <Velk/Yarrow/Connection/YarrowPreference.h>
#include <Velk/Yarrow/Connection/YarrowProduct.h>
#include <VelkYarrow/YarrowClient.h>

#include <QPointer>

#include <functional>
#include <utility>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

PinsStore* sharedStore = nullptr;

// The client's errors carry no sentence of their own; nothing on screen shows this one.
const QString loadFailedText = u"The operation couldn't be completed."_s;
const QString subscribeFailedText = u"Couldn't subscribe."_s;
const QString unsubscribeFailedText = u"Couldn't unsubscribe."_s;

// A pin the service has not stored yet: the position no service pin has.
constexpr qint64 placeholderPosition = -1;

} // namespace

// A subscribe whose create request has not ended; an unsubscribe of the same entity waits for it.
struct PinsStore::PendingSubscribe {
    bool ended = false;
    std::optional<yarrow::YarrowPin> created;
    QList<std::function<void(const std::optional<yarrow::YarrowPin>&)>> waiters;
};

PinsStore::PinsStore(YarrowPreference& preference, QObject* parent)
    : QObject(parent)
    , m_preference(preference)
{
    connect(&m_preference.context(), &YarrowContext::changed, this, &PinsStore::forget);
}

void PinsStore::forget(YarrowContext::Change change)
{
    // The pins of the product or account left go, and a load for it still on its way writes nothing.
    // Bells clicked before the new product's pins come would act blind: they wait for them, but a new
    // account starts afresh.
    ++m_loadGeneration;
    m_lastLoadedSlug.reset();
    if (change == YarrowContext::Change::account)
        m_pinsGeneration.reset();
    else if (m_pinsGeneration)
        m_pinsGeneration = 0;
    m_inFlightSubscribes.clear();
    if (!m_pinsByKey.isEmpty()) {
        m_pinsByKey.clear();
        Q_EMIT pinsChanged();
    }
    setLastError(std::nullopt);
    setLoading(false);
}

PinsStore::~PinsStore() = default;

PinsStore& PinsStore::shared()
{
    Q_ASSERT(sharedStore);
    return *sharedStore;
}

bool PinsStore::hasShared()
{
    return sharedStore != nullptr;
}

void PinsStore::setShared(PinsStore* store)
{
    sharedStore = store;
}

QString PinsStore::pinKey(const QString& entityType, const QString& entityId)
{
    return entityType + u'|' + entityId;
}

bool PinsStore::isPinned(const QString& entityType, const QString& entityId) const
{
    return m_pinsByKey.contains(pinKey(entityType, entityId));
}

bool PinsStore::holdsPinsOf(const YarrowProduct& product) const
{
    return product.generation == m_preference.context().generation()
           && (!m_pinsGeneration || *m_pinsGeneration == product.generation);
}

QCoro::Task<void> PinsStore::load(bool force)
{
    if (!m_preference.enabled() || m_preference.currentTokenSource() == YarrowTokenSource::none())
        co_return;
    YarrowContext& context = m_preference.context();
    const auto target = context.target();
    if (!target)
        co_return;
    if (!force && m_lastLoadedSlug == target->app.slug && m_loading)
        co_return;

    const quint64 generation = ++m_loadGeneration;
    const QPointer<PinsStore> self(this);
    const QString slug = target->app.slug;
    setLoading(true);
    auto request = target->client.pins(slug);
    const auto pins = co_await request;
    // A load that a later one superseded leaves everything to that one.
    if (!self || generation != m_loadGeneration || !context.isCurrent(target->generation))
        co_return;
    if (pins) {
        QHash<QString, yarrow::YarrowPin> map;
        for (const yarrow::YarrowPin& pin : *pins)
            map.insert(pinKey(pin.entityType, pin.entityId), pin);
        m_pinsByKey = std::move(map);
        m_lastLoadedSlug = slug;
        m_pinsGeneration = target->generation;
        Q_EMIT pinsChanged();
        setLastError(std::nullopt);
    } else {
        m_preference.noticeFailure(target->client, pins.error());
        setLastError(loadFailedText);
    }
    setLoading(false);
}

void PinsStore::toggleSubscription(const YarrowProduct& product, const QString& entityType, const QString& entityId,
                                   const QString& entityLabel, const std::optional<QString>& entityIcon,
                                   const std::optional<QMap<QString, QString>>& entityMeta)
{
    // A view still showing a product the user has left, or an account that is gone, writes nothing:
    // its entity would be pinned under a product it does not belong to.
    const auto target = m_preference.context().targetFor(product.generation);
    if (!target)
        return;
    // The bells show the pins held: a click acts on them only while they are the chosen product's, so
    // a pin is never made or removed on a product other than the one whose pins were shown.
    if (m_pinsGeneration && *m_pinsGeneration != target->generation)
        return;
    const QString key = pinKey(entityType, entityId);
    if (m_pinsByKey.contains(key)) {
        unsubscribe(key, *target);
        return;
    }
    yarrow::YarrowPin placeholder;
    placeholder.id = QUuid::createUuid();
    placeholder.userId = QUuid::createUuid();
    placeholder.entityType = entityType;
    placeholder.entityId = entityId;
    placeholder.entityLabel = entityLabel;
    placeholder.entityIcon = entityIcon;
    placeholder.position = placeholderPosition;
    placeholder.pinnedAt = QDateTime::currentDateTimeUtc();
    m_pinsByKey.insert(key, placeholder);
    Q_EMIT pinsChanged();
    subscribe(key, *target, yarrow::YarrowCreatePinBody{entityType, entityId, entityLabel, entityIcon, entityMeta});
}

void PinsStore::subscribe(const QString& key, YarrowContext::Target target, yarrow::YarrowCreatePinBody body)
{
    auto pending = std::make_shared<PendingSubscribe>();
    m_inFlightSubscribes.insert(key, pending);
    [[maybe_unused]] auto task = createPin(key, std::move(target), std::move(body), pending);
}

QCoro::Task<void> PinsStore::createPin(QString key, YarrowContext::Target target, yarrow::YarrowCreatePinBody body,
                                       std::shared_ptr<PendingSubscribe> pending)
{
    const QPointer<PinsStore> self(this);
    auto request = target.client.createPin(target.app.slug, std::move(body));
    const auto created = co_await request;
    // A refused token empties the map before the entry is looked up.
    if (self && !created)
        m_preference.noticeFailure(target.client, created.error());
    // The pins of another product or account stand by now: nothing of this one goes into them.
    if (self && m_preference.context().isCurrent(target.generation)) {
        const auto entry = m_pinsByKey.find(key);
        if (created) {
            // The user may have unsubscribed meanwhile: then the map stays without the key.
            if (entry != m_pinsByKey.end()) {
                *entry = *created;
                Q_EMIT pinsChanged();
            }
        } else {
            if (entry != m_pinsByKey.end() && entry->position == placeholderPosition) {
                m_pinsByKey.erase(entry);
                Q_EMIT pinsChanged();
            }
            setLastError(subscribeFailedText);
        }
    }
    // A later subscribe of the same entity may have put its own record here.
    if (self && m_inFlightSubscribes.value(key) == pending)
        m_inFlightSubscribes.remove(key);
    pending->ended = true;
    if (created)
        pending->created = *created;
    const auto waiters = std::exchange(pending->waiters, {});
    for (const auto& waiter : waiters)
        waiter(pending->created);
}

void PinsStore::unsubscribe(const QString& key, YarrowContext::Target target)
{
    const yarrow::YarrowPin remembered = m_pinsByKey.take(key);
    Q_EMIT pinsChanged();
    const auto pending = m_inFlightSubscribes.value(key);
    if (!pending || pending->ended) {
        [[maybe_unused]] auto task = deletePin(key, std::move(target), remembered);
        return;
    }
    // The placeholder's id means nothing to the service: the pin to delete is the one it creates. It
    // is deleted only while its product is still the one chosen under the same account.
    pending->waiters.append([self = QPointer<PinsStore>(this), key,
                             generation = target.generation](const std::optional<yarrow::YarrowPin>& created) {
        if (!self || !created)
            return;
        auto now = self->m_preference.context().targetFor(generation);
        if (!now)
            return;
        [[maybe_unused]] auto task = self->deletePin(key, std::move(*now), *created);
    });
}

QCoro::Task<void> PinsStore::deletePin(QString key, YarrowContext::Target target, yarrow::YarrowPin pin)
{
    const QPointer<PinsStore> self(this);
    auto request = target.client.deletePin(target.app.slug, pin.id);
    const auto deleted = co_await request;
    if (!self || deleted)
        co_return;
    m_preference.noticeFailure(target.client, deleted.error());
    // The refused account's pin does not come back, nor a pin into another product's pins.
    if (!m_preference.context().isCurrent(target.generation))
        co_return;
    m_pinsByKey.insert(key, pin);
    Q_EMIT pinsChanged();
    setLastError(unsubscribeFailedText);
}

void PinsStore::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged(loading);
}

void PinsStore::setLastError(const std::optional<QString>& error)
{
    if (m_lastError == error)
        return;
    m_lastError = error;
    Q_EMIT lastErrorChanged();
}

} // namespace velk
