#pragma once

#include <QObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace velk::platform {

// Notices when the thread it is made on (the GUI thread) stops handling events for longer than
// `limit`: a thread of its own sends that thread a ping every `limit` and, when one is still
// unanswered `limit` later, hands `onHang` a JSON report (kind "hang", the time the hang was
// noticed, how long the thread has been unresponsive, the limit). One report per hang; the next
// hang starts once pings are answered again. `onHang` runs on the watchdog's thread.
class HangWatchdog : public QObject {
    Q_OBJECT

public:
    HangWatchdog(std::chrono::milliseconds limit, std::function<void(const QByteArray& report)> onHang,
                 QObject* parent = nullptr);
    ~HangWatchdog() override;
    HangWatchdog(const HangWatchdog&) = delete;
    HangWatchdog& operator=(const HangWatchdog&) = delete;

private:
    void watch();
    QByteArray report(std::chrono::milliseconds unresponsiveFor) const;

    const std::chrono::milliseconds m_limit;
    const std::function<void(const QByteArray&)> m_onHang;
    std::atomic<quint64> m_answered{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace velk::platform
