#include "HangWatchdog.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

using namespace Qt::StringLiterals;

namespace velk::platform {

HangWatchdog::HangWatchdog(std::chrono::milliseconds limit, std::function<void(const QByteArray&)> onHang,
                           QObject* parent)
    : QObject(parent)
    , m_limit(limit)
    , m_onHang(std::move(onHang))
    , m_busySince(Clock::now().time_since_epoch().count())
{
    // The dispatcher says when the thread is about to wait; the first event it then handles, seen
    // by an application-wide filter, ends the wait. (Its own wake-up signal comes only after the
    // handlers of that wake-up have run.)
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &HangWatchdog::becameIdle,
                Qt::DirectConnection);
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
    m_thread = std::thread([this] { watch(); });
}

HangWatchdog::~HangWatchdog()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

bool HangWatchdog::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_busy.load(std::memory_order_relaxed))
        becameBusy();
    return QObject::eventFilter(watched, event);
}

void HangWatchdog::becameBusy()
{
    m_busySince.store(Clock::now().time_since_epoch().count());
    m_span.fetch_add(1);
    m_busy.store(true);
    if (m_parked.load()) {
        const std::lock_guard lock(m_mutex);
        m_wake.notify_all();
    }
}

void HangWatchdog::becameIdle()
{
    m_busy.store(false);
}

void HangWatchdog::watch()
{
    quint64 reportedSpan = 0;
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (!m_busy.load()) {
            // Sleep until the watched thread wakes; it notifies only while this flag is up.
            m_parked.store(true);
            m_wake.wait(lock, [this] { return m_stopping || m_busy.load(); });
            m_parked.store(false);
            continue;
        }
        const quint64 span = m_span.load();
        const Clock::time_point since{Clock::duration(m_busySince.load())};
        const Clock::time_point deadline = since + m_limit;
        if (span == reportedSpan || Clock::now() < deadline) {
            // A span already reported is looked at again a limit later: the thread is stuck anyway.
            m_wake.wait_until(lock, span == reportedSpan ? Clock::now() + m_limit : deadline,
                              [this] { return m_stopping; });
            continue;
        }
        if (!m_busy.load() || m_span.load() != span)
            continue;
        reportedSpan = span;
        const auto unresponsiveFor = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since);
        lock.unlock();
        m_onHang(report(unresponsiveFor));
        lock.lock();
    }
}

QByteArray HangWatchdog::report(std::chrono::milliseconds unresponsiveFor) const
{
    const QJsonObject report{
        {u"kind"_s, u"hang"_s},
        {u"timestamp"_s, QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
        {u"pid"_s, qint64(QCoreApplication::applicationPid())},
        {u"unresponsiveMilliseconds"_s, qint64(unresponsiveFor.count())},
        {u"limitMilliseconds"_s, qint64(m_limit.count())},
    };
    return QJsonDocument(report).toJson(QJsonDocument::Compact);
}

} // namespace velk::platform
