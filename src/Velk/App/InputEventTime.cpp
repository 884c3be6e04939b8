#include "InputEventTime.h"

#include <QCoreApplication>
#include <QInputEvent>

namespace velk {

namespace {

// How far ahead of the steady clock a stamp may be: the X server reads a coarse clock.
constexpr std::chrono::milliseconds aheadAllowed{50};

bool stampsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        return true;
    default:
        return false;
    }
}

} // namespace

InputEventTime::InputEventTime()
{
    QCoreApplication::instance()->installEventFilter(this);
}

std::optional<std::chrono::steady_clock::time_point> InputEventTime::current() const
{
    if (!m_stamp)
        return std::nullopt;
    return onSteadyClock(*m_stamp, std::chrono::steady_clock::now());
}

std::optional<std::chrono::steady_clock::time_point> InputEventTime::onSteadyClock(std::uint32_t stamp,
                                                                                  std::chrono::steady_clock::time_point now)
{
    const auto nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch());
    // The difference in the stamp's own 32 bits, so a wrap between the two does not matter.
    const auto age = std::chrono::milliseconds(std::int32_t(std::uint32_t(nowMs.count()) - stamp));
    if (age < -aheadAllowed || age > oldest)
        return std::nullopt;
    return now - std::max(age, std::chrono::milliseconds(0));
}

bool InputEventTime::eventFilter(QObject*, QEvent* event)
{
    if (!stampsUserInput(event->type()))
        return false;
    const auto stamp = static_cast<QInputEvent*>(event)->timestamp();
    if (stamp == 0)
        return false;
    m_stamp = std::uint32_t(stamp);
    // Cleared once this event and those handled with it are done, so that a request that comes
    // without input (over the accessibility bus, say) is not dated by an old key.
    if (!m_clearPosted) {
        m_clearPosted = true;
        QMetaObject::invokeMethod(this, [this] {
            m_clearPosted = false;
            m_stamp.reset();
        }, Qt::QueuedConnection);
    }
    return false;
}

} // namespace velk
