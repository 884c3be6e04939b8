/*
 * Two shared timers emit tick() to their subscribers; each starts in subscribe() when idle and
 * stops at the first timeout that finds nobody connected.
 */
#include "PullRequestRefreshTick.h"

#include <QMetaMethod>

using namespace std::chrono_literals;

namespace velk {

namespace {

constexpr auto defaultPeriod = 60s;
constexpr int seldomFactor = 10;

} // namespace

PullRequestRefreshTick::PullRequestRefreshTick(std::chrono::milliseconds period)
{
    m_timer.setInterval(period);
    connect(&m_timer, &QTimer::timeout, this, &PullRequestRefreshTick::fire);
}

PullRequestRefreshTick& PullRequestRefreshTick::often()
{
    // Built on the first call, so its timer belongs to the thread making that call.
    static PullRequestRefreshTick tick(defaultPeriod);
    return tick;
}

PullRequestRefreshTick& PullRequestRefreshTick::seldom()
{
    static PullRequestRefreshTick tick(defaultPeriod * seldomFactor);
    return tick;
}

void PullRequestRefreshTick::setPeriod(std::chrono::milliseconds often)
{
    // The parameter hides often(), hence the class name; a running timer starts its wait over with
    // the new interval.
    PullRequestRefreshTick::often().m_timer.setInterval(often);
    seldom().m_timer.setInterval(often * seldomFactor);
}

void PullRequestRefreshTick::fire()
{
    // The last session gone leaves nothing to look up: sleep until one subscribes again.
    if (!isSignalConnected(QMetaMethod::fromSignal(&PullRequestRefreshTick::tick))) {
        m_timer.stop();
        return;
    }
    Q_EMIT tick();
}

} // namespace velk
