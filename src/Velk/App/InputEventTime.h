#pragma once

#include <QObject>

#include <chrono>
#include <cstdint>
#include <optional>

namespace velk {

// When the key press or click being handled now was made, by the window system's own stamp on it
// rather than when the GUI thread got to it: on a busy machine that can be a good part of a second
// later, and a quit counts its time from the user's key. X stamps its events in milliseconds of the
// monotonic clock, the one the steady clock reads; a stamp that cannot be on that clock (a display
// served from another machine) counts for nothing. Made once, before the first window; GUI thread.
class InputEventTime : public QObject {
public:
    InputEventTime();

    // The event being handled, or none once the event loop has turned since the last one.
    std::optional<std::chrono::steady_clock::time_point> current() const;

    // `stamp` (milliseconds of the monotonic clock, wrapped at 32 bits) on the steady clock, when
    // it lies between `oldest` before `now` and `now` (a coarse clock may put it a few ms ahead).
    static std::optional<std::chrono::steady_clock::time_point> onSteadyClock(std::uint32_t stamp,
                                                                              std::chrono::steady_clock::time_point now);
    static constexpr std::chrono::milliseconds oldest{10000};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<std::uint32_t> m_stamp;
    bool m_clearPosted = false;
};

} // namespace velk
