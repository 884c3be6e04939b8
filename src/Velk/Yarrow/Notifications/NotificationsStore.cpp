#include "NotificationsStore.h"

#include <Velk/Yarrow/Connection/YarrowPreference.h>
#include <VelkYarrow/YarrowClient.h>

#include <QPointer>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

NotificationsStore* sharedStore = nullptr;

constexpr qint64 pageSize = 50;

// The client's errors carry no sentence of their own.
const QString loadFailedText = u"The operation couldn't be completed."_s;
const QString markReadFailedText = u"Couldn't mark as read."_s;
const QString markAllReadFailedText = u"Couldn't mark all as read."_s;

// A missing list and an answer that cannot be read both mean "nothing to show", not a failure.
bool meansNothing(const yarrow::YarrowClientError& error)
{
    using Kind = yarrow::YarrowClientError::Kind;
    return error.kind == Kind::decode || (error.kind == Kind::http && error.status == 404);
}

} // namespace

NotificationsStore::NotificationsStore(YarrowPreference& preference, Clock clock, QObject* parent)
    : QObject(parent)
    , m_preference(preference)
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
    , m_pollTimer(new QTimer(this))
{
    m_pollTimer->setSingleShot(true);
    connect(m_pollTimer, &QTimer::timeout, this, [this] { [[maybe_unused]] auto task = poll(m_pollGeneration); });
    connect(&m_preference.context(), &YarrowContext::changed, this, &NotificationsStore::forget);
}

void NotificationsStore::forget()
{
    // The list of the product or account left goes at once, also when the new one's load fails, and a
    // load for it still on its way writes nothing.
    ++m_loadGeneration;
    m_lastLoadedSlug.reset();
    m_listGeneration.reset();
    setList({}, 0);
    setLastError(std::nullopt);
    setLoading(false);
}

NotificationsStore::~NotificationsStore() = default;

NotificationsStore& NotificationsStore::shared()
{
    Q_ASSERT(sharedStore);
    return *sharedStore;
}

bool NotificationsStore::hasShared()
{
    return sharedStore != nullptr;
}

void NotificationsStore::setShared(NotificationsStore* store)
{
    sharedStore = store;
}

QDateTime NotificationsStore::now() const
{
    return m_clock();
}

bool NotificationsStore::polling() const
{
    return m_pollInterval.count() > 0;
}

QCoro::Task<void> NotificationsStore::load(bool force)
{
    if (!m_preference.enabled() || m_preference.currentTokenSource() == YarrowTokenSource::none())
        co_return;
    const auto target = m_preference.context().target();
    if (!target)
        co_return;
    if (!force && m_lastLoadedSlug == target->app.slug && m_loading)
        co_return;

    const quint64 generation = ++m_loadGeneration;
    YarrowContext& context = m_preference.context();
    const QPointer<NotificationsStore> self(this);
    const QString slug = target->app.slug;
    setLoading(true);
    auto request = target->client.notifications(slug, pageSize, false);
    const auto list = co_await request;
    // A load that a later one superseded leaves everything to that one.
    if (!self || generation != m_loadGeneration || !context.isCurrent(target->generation))
        co_return;
    if (list) {
        setList(list->notifications, list->unreadCount);
        m_lastLoadedSlug = slug;
        m_listGeneration = target->generation;
        setLastError(std::nullopt);
    } else if (meansNothing(list.error())) {
        setList({}, 0);
        m_lastLoadedSlug = slug;
        m_listGeneration = target->generation;
        setLastError(std::nullopt);
    } else {
        m_preference.noticeFailure(target->client, list.error());
        setLastError(loadFailedText);
    }
    setLoading(false);
}

void NotificationsStore::startPolling(std::chrono::milliseconds interval)
{
    ++m_pollGeneration;
    m_pollInterval = std::max(interval, std::chrono::milliseconds(1));
    m_pollTimer->start(m_pollInterval);
}

void NotificationsStore::stopPolling()
{
    ++m_pollGeneration;
    m_pollInterval = std::chrono::milliseconds(0);
    m_pollTimer->stop();
}

QCoro::Task<void> NotificationsStore::poll(quint64 generation)
{
    const QPointer<NotificationsStore> self(this);
    auto loaded = load(true);
    co_await loaded;
    // The next turn starts one interval after this load ended, unless the loop was stopped or replaced.
    if (self && generation == m_pollGeneration)
        m_pollTimer->start(m_pollInterval);
}

std::optional<YarrowContext::Target> NotificationsStore::listClient()
{
    // Reading the credentials notices a login changed meanwhile, which empties the list first.
    if (!m_listGeneration)
        return std::nullopt;
    return m_preference.context().targetFor(*m_listGeneration);
}

void NotificationsStore::markRead(const yarrow::YarrowNotification& notification)
{
    const auto target = listClient();
    if (!target)
        return;
    Snapshot snapshot{m_notifications, m_unreadCount};
    const QUuid id = notification.id;
    const auto entry = std::find_if(m_notifications.cbegin(), m_notifications.cend(),
                                    [&](const yarrow::YarrowNotification& n) { return n.id == id; });
    if (entry != m_notifications.cend() && entry->isUnread()) {
        QList<yarrow::YarrowNotification> changed = m_notifications;
        changed[std::distance(m_notifications.cbegin(), entry)].readAt = now();
        setList(std::move(changed), std::max<qint64>(0, m_unreadCount - 1));
    }
    [[maybe_unused]] auto task = sendMarkRead(*target, id, std::move(snapshot));
}

void NotificationsStore::markAllRead()
{
    const auto target = listClient();
    if (!target)
        return;
    Snapshot snapshot{m_notifications, m_unreadCount};
    QList<yarrow::YarrowNotification> changed = m_notifications;
    for (yarrow::YarrowNotification& notification : changed)
        if (notification.isUnread())
            notification.readAt = now();
    setList(std::move(changed), 0);
    [[maybe_unused]] auto task = sendMarkAllRead(*target, std::move(snapshot));
}

QCoro::Task<void> NotificationsStore::sendMarkRead(YarrowContext::Target target, QUuid id, Snapshot snapshot)
{
    const QPointer<NotificationsStore> self(this);
    auto request = target.client.markNotificationsRead(target.app.slug, {id});
    const auto done = co_await request;
    if (self)
        settleMark(target, done ? std::nullopt : std::optional(done.error()), snapshot, markReadFailedText);
}

QCoro::Task<void> NotificationsStore::sendMarkAllRead(YarrowContext::Target target, Snapshot snapshot)
{
    const QPointer<NotificationsStore> self(this);
    auto request = target.client.markAllNotificationsRead(target.app.slug);
    const auto done = co_await request;
    if (self)
        settleMark(target, done ? std::nullopt : std::optional(done.error()), snapshot, markAllReadFailedText);
}

void NotificationsStore::settleMark(const YarrowContext::Target& target,
                                    const std::optional<yarrow::YarrowClientError>& error, const Snapshot& snapshot,
                                    const QString& failureText)
{
    // The list it acted on is gone with its product or account: nothing of it comes back or shows.
    if (!m_preference.context().isCurrent(target.generation))
        return;
    if (!error) {
        setLastError(std::nullopt);
        return;
    }
    if (meansNothing(*error))
        return;
    // A refusal drops the list with the account, and the snapshot with it.
    m_preference.noticeFailure(target.client, *error);
    if (!m_preference.context().isCurrent(target.generation))
        return;
    // The whole snapshot comes back, also over a list that a load of the same product stored meanwhile.
    setList(snapshot.notifications, snapshot.unreadCount);
    setLastError(failureText);
}

void NotificationsStore::setList(QList<yarrow::YarrowNotification> notifications, qint64 unreadCount)
{
    if (m_notifications == notifications && m_unreadCount == unreadCount)
        return;
    m_notifications = std::move(notifications);
    m_unreadCount = unreadCount;
    Q_EMIT notificationsChanged();
}

void NotificationsStore::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged(loading);
}

void NotificationsStore::setLastError(const std::optional<QString>& error)
{
    if (m_lastError == error)
        return;
    m_lastError = error;
    Q_EMIT lastErrorChanged();
}

} // namespace velk
