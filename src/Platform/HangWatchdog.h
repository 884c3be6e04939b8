#pragma once

#include <QObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace velk::platform {

// Notices when the thread it is made on (the GUI thread) stays busy, without going back to wait for
// events, for longer than `limit`, and hands `onHang` a JSON report (kind "hang", the time the hang
// was noticed, how long the thread has been unresponsive, the limit). One report per busy span.
// A busy span starts with the first event the thread handles after waiting and ends when its event
// dispatcher is about to wait again; the watchdog's own thread sleeps for as long as the watched
// one does, so an idle application costs nothing. The thread counts as busy from construction
// until it first waits for events.
// `onHang` runs on the watchdog's thread.
class HangWatchdog : public QObject {
    Q_OBJECT

public:
    HangWatchdog(std::chrono::milliseconds limit, std::function<void(const QByteArray& report)> onHang,
                 QObject* parent = nullptr);
    ~HangWatchdog() override;
    HangWatchdog(const HangWatchdog&) = delete;
    HangWatchdog& operator=(const HangWatchdog&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Clock = std::chrono::steady_clock;

    void becameBusy();
    void becameIdle();
    void watch();
    QByteArray report(std::chrono::milliseconds unresponsiveFor) const;

    const std::chrono::milliseconds m_limit;
    const std::function<void(const QByteArray&)> m_onHang;
    // Written by the watched thread on every wake-up: kept to atomics so that costs no lock unless
    // the watchdog sleeps and must be told.
    std::atomic<bool> m_busy{true};
    std::atomic<quint64> m_span{1};
    std::atomic<Clock::rep> m_busySince;
    std::atomic<bool> m_parked{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace velk::platform
