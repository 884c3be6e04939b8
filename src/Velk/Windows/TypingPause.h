#pragma once

#include <QList>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace velk {

// When Velk may move the keyboard on its own. A move that would take it from where the user types
// (an agent's question bringing its terminal forward) waits until no key has reached Velk for
// `pause`, counted again from every key. Keys typed in a burst can reach Velk after a move that
// came between them; such a key, typed before the move by its own time stamp, undoes the move,
// which then waits again: a key goes where the user saw it going as they typed it. GUI thread.
class TypingPause : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // What puts back what a move changed.
    using Undo = std::function<void()>;
    // Returns its undo, or an empty one when it changed nothing a key could miss.
    using Move = std::function<Undo()>;

    static constexpr std::chrono::milliseconds pause{4000};

    explicit TypingPause(Clock clock = [] { return std::chrono::steady_clock::now(); }, QObject* parent = nullptr);
    ~TypingPause() override;

    static TypingPause& shared();
    static bool hasShared();
    static void setShared(TypingPause* pause);

    // A key on its way to a control of Velk, before the control gets it. `typedAt` is the key's own
    // time stamp, the display server's milliseconds; 0 when it has none.
    void noteKey(quint64 typedAt);
    // Whether a key reached Velk within the last `pause`.
    bool userIsTyping() const;
    // Runs `move` now when the user is not typing, else once `pause` has passed since the last key.
    void whenPaused(Move move);
    // Runs the waiting moves if the pause has come, else waits on; what the timer calls.
    void recheck();

private:
    using TimePoint = std::chrono::steady_clock::time_point;

    struct Made {
        Move move;
        Undo undo;
        TimePoint at;
    };

    void runWaiting();
    void waitForPause();
    // Undoes the moves made after the key was typed, and sets them waiting again.
    void undoMovesAfter(quint64 typedAt);

    Clock m_clock;
    QTimer m_timer;
    std::optional<TimePoint> m_lastKeyAt;
    // The smallest difference seen between a key's arrival on this clock and its stamp: the
    // display server's clock read on ours, a key's travel at its quickest included.
    std::optional<std::chrono::milliseconds> m_stampOffset;
    QList<Move> m_waiting;
    // Moves made since the last key, which a key typed before them undoes.
    QList<Made> m_made;
};

} // namespace velk
