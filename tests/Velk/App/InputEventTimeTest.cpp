// The time of the key press or click being handled, on the steady clock, from the stamp the window
// system put on it.
#include <Velk/App/InputEventTime.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>

using namespace std::chrono_literals;

namespace velk {
namespace {

using Clock = std::chrono::steady_clock;

// Makes a stamp as the window system would: whole milliseconds, of which the cast keeps the low 32
// bits. A reading of 2^32 + 100 ms becomes 100.
std::uint32_t stampAt(Clock::time_point time)
{
    return std::uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count());
}

TEST(InputEventTime, AStampOnTheMonotonicClockIsPlacedOnTheSteadyClockAndAnyOtherCountsForNothing)
{
    struct Case {
        const char* what;
        std::int64_t nowMs; // the steady clock's reading
        std::int64_t stampMs; // the window system's, before its 32 bits are kept
        std::optional<std::int64_t> expectedMs;
    };
    constexpr std::int64_t wrap = std::int64_t(1) << 32;
    // With 32 bits only the distance from now can be told, modulo 2^32. For the wrapped case, now
    // has the low bits 100 and the stamp is 2^32 - 200, which makes it 300 ms old. A stamp 4 ms
    // ahead is pulled back to now, while one 3 s ahead is refused. An age of 9.9 s is accepted and
    // one of 20 s is not.
    const Case cases[] = {
        {"handled 300 ms after the key", 5'000'000, 4'999'700, 4'999'700},
        {"handled at once", 5'000'000, 5'000'000, 5'000'000},
        {"a coarse clock a little ahead", 5'000'000, 5'000'004, 5'000'000},
        {"the 32 bits wrapped in between", wrap + 100, wrap - 200, wrap - 200},
        {"the clock past its first wrap", 3 * wrap + 7'000, 3 * wrap + 6'000, 3 * wrap + 6'000},
        {"handled 9.9 s late", 5'000'000, 4'990'100, 4'990'100},
        {"older than any handling", 5'000'000, 4'980'000, std::nullopt},
        {"ahead by seconds", 5'000'000, 5'003'000, std::nullopt},
        {"a display on another machine", 5'000'000, 1'234'567'890, std::nullopt},
    };
    for (const Case& c : cases) {
        // The extra 250 µs put now between two milliseconds, as a real reading would be; the
        // comparison below drops the fraction.
        const Clock::time_point now{std::chrono::milliseconds(c.nowMs) + 250us};
        const auto placed = InputEventTime::onSteadyClock(std::uint32_t(c.stampMs), now);
        if (!c.expectedMs) {
            EXPECT_FALSE(placed.has_value()) << c.what;
            continue;
        }
        ASSERT_TRUE(placed.has_value()) << c.what;
        EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(placed->time_since_epoch()).count(),
                  *c.expectedMs)
            << c.what;
    }
}

TEST(InputEventTime, TheEventBeingHandledGivesItsOwnTimeUntilTheEventLoopTurns)
{
    InputEventTime time;
    QWidget widget;
    EXPECT_FALSE(time.current().has_value()) << "no input yet";

    // Far enough back that returning the current time instead of the stamp would miss the 1 ms
    // bounds.
    const Clock::time_point pressed = Clock::now() - 400ms;
    // Qt sends ShortcutOverride ahead of the key press, so the time is already known when a
    // shortcut acts.
    QKeyEvent shortcut(QEvent::ShortcutOverride, Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier);
    shortcut.setTimestamp(stampAt(pressed));
    QCoreApplication::sendEvent(&widget, &shortcut);
    const auto keyTime = time.current();
    ASSERT_TRUE(keyTime.has_value());
    // The stamp has whole milliseconds.
    EXPECT_LT(*keyTime - pressed, 1ms);
    EXPECT_GT(*keyTime - pressed, -1ms);

    // Stands for a turn of the event loop, after which the key's time must be gone.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(time.current().has_value()) << "a request made without input is not dated by an earlier key";

    // A different age from the key's, so a time left over from it could not pass.
    const Clock::time_point clicked = Clock::now() - 150ms;
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    release.setTimestamp(stampAt(clicked));
    QCoreApplication::sendEvent(&widget, &release);
    const auto clickTime = time.current();
    ASSERT_TRUE(clickTime.has_value());
    EXPECT_LT(*clickTime - clicked, 1ms);
    EXPECT_GT(*clickTime - clicked, -1ms);
}

} // namespace
} // namespace velk
