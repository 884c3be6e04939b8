#include <Velk/Windows/TypingPause.h>

#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using velk::TypingPause;

namespace {

// The display server's clock stands this far behind ours; a key takes `travel` to arrive.
constexpr auto serverBehind = 50'000ms;
constexpr auto travel = 2ms;

// A user typing against a clock the test moves, and a move (a terminal brought forward) that
// records what it did and what undid it.
struct Typist {
    std::chrono::steady_clock::time_point now{100s};
    TypingPause pause{[this] { return now; }};
    QStringList log;

    // A key typed at `at` (on our clock), which arrives `travel` later, or `late` later still.
    void typeAt(std::chrono::milliseconds at, std::chrono::milliseconds late = 0ms)
    {
        now = std::chrono::steady_clock::time_point(at) + travel + late;
        pause.noteKey(quint64((at - serverBehind).count()));
    }

    void at(std::chrono::milliseconds time)
    {
        now = std::chrono::steady_clock::time_point(time);
        pause.recheck();
    }

    void askForFront(bool changes = true)
    {
        pause.whenPaused([this, changes]() -> TypingPause::Undo {
            log << u"forward"_s;
            if (!changes)
                return {};
            return [this] { log << u"back"_s; };
        });
    }
};

} // namespace

TEST(TypingPause, AMoveRunsAtOnceWhenNobodyTypes)
{
    Typist typist;
    EXPECT_FALSE(typist.pause.userIsTyping());
    typist.askForFront();
    EXPECT_EQ(typist.log, QStringList{u"forward"_s});

    // Long after the last key is as good as no key.
    typist.typeAt(100'000ms);
    typist.now += TypingPause::pause;
    EXPECT_FALSE(typist.pause.userIsTyping());
    typist.askForFront();
    EXPECT_EQ(typist.log, (QStringList{u"forward"_s, u"forward"_s}));
}

TEST(TypingPause, AMoveWaitsUntilFourSecondsAfterTheLastKey)
{
    Typist typist;
    typist.typeAt(100'000ms);
    typist.at(101'000ms);
    typist.askForFront();
    EXPECT_TRUE(typist.pause.userIsTyping());
    EXPECT_TRUE(typist.log.isEmpty());

    // Every key starts the wait again.
    typist.typeAt(103'000ms);
    typist.at(104'100ms);
    EXPECT_TRUE(typist.log.isEmpty());
    typist.at(107'000ms + travel - 1ms);
    EXPECT_TRUE(typist.log.isEmpty()) << "the move came before 4 s had passed since the last key";
    typist.at(107'000ms + travel);
    EXPECT_EQ(typist.log, QStringList{u"forward"_s});
    typist.at(120'000ms);
    EXPECT_EQ(typist.log, QStringList{u"forward"_s}) << "a move runs once";
}

TEST(TypingPause, AKeyTypedBeforeAMoveButArrivingAfterItUndoesItAndTheMoveWaitsAgain)
{
    Typist typist;
    typist.typeAt(100'000ms);
    typist.askForFront();
    typist.at(104'100ms);
    ASSERT_EQ(typist.log, QStringList{u"forward"_s});

    // Typed 4.05 s after the last key, while the window still showed the user's terminal, but
    // handed over only after the move (the event loop was busy).
    typist.typeAt(104'050ms, 200ms);
    EXPECT_EQ(typist.log, (QStringList{u"forward"_s, u"back"_s}));
    EXPECT_TRUE(typist.pause.userIsTyping());

    // The next key of the same burst finds nothing left to undo.
    typist.typeAt(104'100ms, 200ms);
    EXPECT_EQ(typist.log, (QStringList{u"forward"_s, u"back"_s}));
    typist.at(108'000ms);
    EXPECT_EQ(typist.log, (QStringList{u"forward"_s, u"back"_s}));
    typist.at(108'302ms);
    EXPECT_EQ(typist.log, (QStringList{u"forward"_s, u"back"_s, u"forward"_s}));
}

TEST(TypingPause, KeysTypedAfterAMoveLeaveItStanding)
{
    const struct {
        const char* what;
        bool changes;
        quint64 stamp;
    } cases[] = {
        {"a key typed after the move", true, quint64((104'200ms - serverBehind).count())},
        {"a key without a time stamp", true, 0},
        {"a key typed before a move that changed nothing", false, quint64((104'050ms - serverBehind).count())},
    };
    for (const auto& key : cases) {
        Typist typist;
        typist.typeAt(100'000ms);
        typist.askForFront(key.changes);
        typist.at(104'100ms);
        typist.now = std::chrono::steady_clock::time_point(104'300ms);
        typist.pause.noteKey(key.stamp);
        typist.at(120'000ms);
        EXPECT_EQ(typist.log, QStringList{u"forward"_s}) << key.what;
    }
}
