/*
 * Holds one action and one single-shot timer; a newer action replaces the waiting one.
 */
#include "Debouncer.h"

namespace velk {

Debouncer::Debouncer(std::chrono::milliseconds delay, QObject* parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(delay);
    connect(&m_timer, &QTimer::timeout, this, &Debouncer::fireNow);
}

void Debouncer::schedule(std::function<void()> action)
{
    m_action = std::move(action);
    m_timer.start();
}

void Debouncer::scheduleWithinDelay(std::function<void()> action)
{
    m_action = std::move(action);
    // Restarting here would push the run back with each call.
    if (!m_timer.isActive())
        m_timer.start();
}

void Debouncer::cancel()
{
    m_timer.stop();
    m_action = nullptr;
}

void Debouncer::fireNow()
{
    m_timer.stop();
    // Emptied before the call, so the action may schedule a new one.
    if (auto action = std::exchange(m_action, nullptr))
        action();
}

} // namespace velk
