#pragma once

#include <Velk/Yarrow/Connection/YarrowContext.h>
#include <VelkYarrow/YarrowClient.h>
#include <VelkYarrow/YarrowClientError.h>
#include <VelkYarrow/YarrowNotificationRecords.h>

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QTimer;

namespace velk {

class YarrowPreference;

// The selected Yarrow app's notifications, in memory: the last page loaded (50 at most), the unread
// count as the service reported it, whether a load runs and the last failure's text. Marking read
// changes the list and the count at once and then tells the service; a refusal puts both back as
// they were and records a short sentence. A load that a newer one superseded writes nothing, so two
// quick loads never leave an error or a stale loading state behind. While polling, the store reloads
// one interval after each load ends. Another product or account chosen empties it at once, also when
// the new one's list then fails to come, and no mark acts on a list left. Nothing is persisted. GUI
// thread.
class NotificationsStore : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    explicit NotificationsStore(YarrowPreference& preference, Clock clock = {}, QObject* parent = nullptr);
    ~NotificationsStore() override;

    static NotificationsStore& shared();
    static bool hasShared();
    static void setShared(NotificationsStore* store);

    YarrowPreference& preference() const { return m_preference; }

    const QList<yarrow::YarrowNotification>& notifications() const { return m_notifications; }
    qint64 unreadCount() const { return m_unreadCount; }
    bool loading() const { return m_loading; }
    const std::optional<QString>& lastError() const { return m_lastError; }
    const std::optional<QString>& lastLoadedSlug() const { return m_lastLoadedSlug; }
    bool polling() const;
    // The store's idea of the current moment, which the drawer's ages and groups also go by.
    QDateTime now() const;

    // Without the integration, credentials, a client or a selected app among the cached ones, returns
    // at once and changes nothing. An unforced load of the app being loaded returns at once too.
    QCoro::Task<void> load(bool force);
    void startPolling(std::chrono::milliseconds interval);
    void stopPolling();
    // Both are for the product whose list the store holds, and do nothing without a client or a list
    // (none is held once another product or account is chosen); each sends its request also when
    // nothing changed here.
    void markRead(const yarrow::YarrowNotification& notification);
    void markAllRead();

Q_SIGNALS:
    // The list or the unread count changed.
    void notificationsChanged();
    void loadingChanged(bool loading);
    void lastErrorChanged();

private:
    struct Snapshot {
        QList<yarrow::YarrowNotification> notifications;
        qint64 unreadCount = 0;
    };

    // Another product or account: what the old one's notifications were goes.
    void forget();
    // A client for the product whose list is held, while it is the one chosen; absent otherwise.
    std::optional<YarrowContext::Target> listClient();
    QCoro::Task<void> sendMarkRead(YarrowContext::Target target, QUuid id, Snapshot snapshot);
    QCoro::Task<void> sendMarkAllRead(YarrowContext::Target target, Snapshot snapshot);
    QCoro::Task<void> poll(quint64 generation);
    void settleMark(const YarrowContext::Target& target, const std::optional<yarrow::YarrowClientError>& error,
                    const Snapshot& snapshot, const QString& failureText);
    void setList(QList<yarrow::YarrowNotification> notifications, qint64 unreadCount);
    void setLoading(bool loading);
    void setLastError(const std::optional<QString>& error);

    YarrowPreference& m_preference;
    Clock m_clock;
    QList<yarrow::YarrowNotification> m_notifications;
    qint64 m_unreadCount = 0;
    bool m_loading = false;
    std::optional<QString> m_lastError;
    std::optional<QString> m_lastLoadedSlug;
    // The product context generation the list held belongs to; none before a list or once it went.
    std::optional<quint64> m_listGeneration;
    // Counts loads; only the newest may write what it got.
    quint64 m_loadGeneration = 0;
    // Counts poll loops; a loop whose number is no longer current ends at its next turn.
    quint64 m_pollGeneration = 0;
    QTimer* m_pollTimer = nullptr;
    std::chrono::milliseconds m_pollInterval{0};
};

} // namespace velk
