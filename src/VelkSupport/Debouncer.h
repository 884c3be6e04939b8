#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace velk {

// Runs the last action it was given once the delay has passed without another one: a burst of
// calls costs one run, after the last call. Lives on the thread that schedules.
class Debouncer : public QObject {
    Q_OBJECT

public:
    explicit Debouncer(std::chrono::milliseconds delay, QObject* parent = nullptr);

    void schedule(std::function<void()> action);
    // As `schedule`, except that a pending run keeps its time: however long a burst of calls lasts,
    // the last action given runs no later than the delay after the first call.
    void scheduleWithinDelay(std::function<void()> action);
    void cancel();
    bool isPending() const { return m_timer.isActive(); }
    // Runs a pending action now instead of later.
    void fireNow();

private:
    QTimer m_timer;
    std::function<void()> m_action;
};

} // namespace velk
