#include "HangWatchdog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace velk::platform {

HangWatchdog::HangWatchdog(std::chrono::milliseconds limit, std::function<void(const QByteArray&)> onHang,
                           QObject* parent)
    : QObject(parent)
    , m_limit(limit)
    , m_onHang(std::move(onHang))
    , m_thread([this] { watch(); })
{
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

void HangWatchdog::watch()
{
    using Clock = std::chrono::steady_clock;
    quint64 sent = 0;
    bool reported = false;
    Clock::time_point lastAnswer = Clock::now();
    std::unique_lock lock(m_mutex);
    for (;;) {
        const quint64 ping = ++sent;
        // Queued to this object, the ping is handled by the watched thread's event loop.
        QMetaObject::invokeMethod(
            this, [this, ping] { m_answered.store(ping); }, Qt::QueuedConnection);
        if (m_wake.wait_for(lock, m_limit, [this] { return m_stopping; }))
            return;
        if (m_answered.load() == ping) {
            lastAnswer = Clock::now();
            reported = false;
            continue;
        }
        if (reported)
            continue;
        reported = true;
        const auto unresponsiveFor = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastAnswer);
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
