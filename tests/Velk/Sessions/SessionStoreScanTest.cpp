#include "SessionStoreFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace velk;
using velk::detect::AgentKind;
using velk::detect::DetectedServerRole;
using velk::test::SessionFixture;
using velk::test::SessionStoreFixture;
using velk::test::waitUntil;

namespace {

// Real time plus an offset the test moves forward, so debounces can pass without waiting them out.
struct ShiftedClock {
    qint64 offsetMs = 0;
    ShiftedClock()
    {
        TerminalSession::setClock([this] { return QDateTime::currentDateTimeUtc().addMSecs(offsetMs); });
    }
    ~ShiftedClock() { TerminalSession::setClock(nullptr); }
    void advance(std::chrono::seconds by) { offsetMs += std::chrono::milliseconds(by).count(); }
};

// A copy of `program` under `name`, as the process table then shows it.
QString copyAs(const QTemporaryDir& dir, const QString& program, const QString& name)
{
    const QString path = dir.filePath(name);
    QFile::copy(program, path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

TEST(SessionStoreScans, AServerGetsItsRoleKeepsItBrieflyAndLosesIt)
{
    SessionStoreFixture fixture;
    ShiftedClock clock;
    SessionStore store;
    TerminalSession& session = store.newTab(std::nullopt, fixture.home.path());
    ASSERT_TRUE(SessionStoreFixture::waitForShell(session));
    // The interpreter's real executable matches no catalog rule, so only the age of its listener
    // makes it a server: the follow-up scan after the listener turns 5 s old finds it.
    SessionStoreFixture::type(session, u"/usr/bin/python3 -m http.server --bind 127.0.0.1 0\r"_s);
    ASSERT_TRUE(SessionFixture::screenShows(session, u"Serving HTTP"_s));
    ASSERT_TRUE(waitUntil([&] { return session.detectedRole().has_value(); }, 15s));
    EXPECT_TRUE(std::holds_alternative<DetectedServerRole::HttpServer>(session.detectedRole()->value));
    EXPECT_TRUE(store.isSlowTickRunning());

    // Nothing changes on screen now; only the periodic re-scan sees the server again.
    const QDateTime firstSighting = *session.lastBackgroundDetectedAt();
    ASSERT_TRUE(waitUntil([&] { return session.lastBackgroundDetectedAt() != firstSighting; }, 8s));

    SessionStoreFixture::type(session, u"\x03"_s);
    ASSERT_TRUE(waitUntil([&] { return ProcInspector::descendants(SessionStoreFixture::childPid(session)).isEmpty(); }));
    // A scan that misses the server within 10 s of its last sighting keeps the role.
    const QFuture<void> missed = store.scanSession(session);
    ASSERT_TRUE(waitUntil([&] { return missed.isFinished(); }));
    EXPECT_TRUE(session.detectedRole().has_value());
    EXPECT_TRUE(store.isSlowTickRunning());
    const QDateTime lastSighting = *session.lastBackgroundDetectedAt();
    clock.advance(11s);
    ASSERT_TRUE(waitUntil([&] { return !session.detectedRole(); }, 8s));
    EXPECT_FALSE(store.isSlowTickRunning());
    EXPECT_EQ(session.lastBackgroundDetectedAt(), lastSighting);
}

TEST(SessionStoreScans, ClosingTheLastTabWithARoleStopsTheSlowTick)
{
    SessionStoreFixture fixture;
    SessionStore store;
    TerminalSession& first = store.newTab(std::nullopt, fixture.home.path());
    TerminalSession& second = store.newTab(std::nullopt, fixture.home.path());
    for (TerminalSession* session : {&first, &second}) {
        ASSERT_TRUE(SessionStoreFixture::waitForShell(*session));
        SessionStoreFixture::type(*session, u"tail -f /dev/null\r"_s);
    }
    const DetectedServerRole logTail{DetectedServerRole::LogTail{u"tail -f"_s}};
    ASSERT_TRUE(waitUntil([&] { return first.detectedRole() == logTail && second.detectedRole() == logTail; }));
    EXPECT_TRUE(store.isSlowTickRunning());

    store.closeSession(first.id());
    EXPECT_TRUE(store.isSlowTickRunning());
    store.closeSession(second.id());
    EXPECT_FALSE(store.isSlowTickRunning());
}

TEST(SessionStoreScans, AnAgentIsRecognisedAndOutlivesItsExitByTheDebounce)
{
    SessionStoreFixture fixture;
    QTemporaryDir tools;
    const QString codex = copyAs(tools, u"/usr/bin/sleep"_s, u"codex"_s);
    SessionStore store;
    TerminalSession& session = store.newTab(std::nullopt, fixture.home.path());
    // Named by its launch command but never started: the first scan at least 5 s on clears it.
    TerminalSession& named = store.newTab(std::nullopt, fixture.home.path(), u"claude --resume"_s);
    EXPECT_EQ(named.runningAgent(), AgentKind::claudeCode);
    ASSERT_TRUE(SessionStoreFixture::waitForShell(session));

    SessionStoreFixture::type(session, codex + u" 1000; echo agent-ended\r"_s);
    ASSERT_TRUE(waitUntil([&] { return session.runningAgent() == AgentKind::codex; }));
    ASSERT_TRUE(session.agentDetectedAt().has_value());

    SessionStoreFixture::type(session, u"\x03"_s);
    ASSERT_TRUE(SessionFixture::screenShows(session, u"agent-ended"_s));
    ASSERT_TRUE(waitUntil([&] { return ProcInspector::descendants(SessionStoreFixture::childPid(session)).isEmpty(); }));
    // A scan that misses the agent within 5 s of its last sighting keeps it shown until the re-check.
    const QFuture<void> missed = store.scanSession(session);
    ASSERT_TRUE(waitUntil([&] { return missed.isFinished(); }));
    EXPECT_EQ(session.runningAgent(), AgentKind::codex);
    ASSERT_TRUE(waitUntil([&] { return !session.runningAgent(); }, 8s));
    EXPECT_EQ(session.agentDetectedAt(), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return !named.runningAgent(); }, 8s));
}

TEST(SessionStoreScans, AQuestionAskedRightAfterALogTailIsStoppedIsRaised)
{
    struct Case {
        const char* name;
        QString command;
        AttentionKind kind;
        QString question;
    };
    // A pointer menu read key by key, and a line read after a question no rule knows.
    QTemporaryDir tools;
    const QString menu = tools.filePath(u"menu.py"_s);
    SessionStoreFixture::write(menu, uR"py(import os, sys, termios, tty
print('Which database should the new service use?\n')
print('\u276f 1. PostgreSQL')
print('  2. SQLite')
sys.stdout.flush()
saved = termios.tcgetattr(0)
tty.setraw(0)
key = os.read(0, 1)
termios.tcsetattr(0, termios.TCSADRAIN, saved)
print('chose-' + key.decode())
)py"_s.toUtf8());
    const QList<Case> cases{
        {"pointer menu", u"/usr/bin/python3 %1\r"_s.arg(menu), AttentionKind::interactiveMenu,
         u"Which database should the new service use?"_s},
        {"line read", u"read -p 'Which port should the new service listen on: ' port\r"_s, AttentionKind::generalInput,
         u"Which port should the new service listen on:"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionStoreFixture fixture;
        SessionStore store;
        TerminalSession& session = store.newTab(std::nullopt, fixture.home.path());
        ASSERT_TRUE(SessionStoreFixture::waitForShell(session));
        const QString log = fixture.home.filePath(u"service.log"_s);
        SessionStoreFixture::write(log, "service started\n");
        SessionStoreFixture::type(session, u"tail -f %1\r"_s.arg(log));
        const DetectedServerRole logTail{DetectedServerRole::LogTail{u"tail -f"_s}};
        ASSERT_TRUE(waitUntil([&] { return session.detectedRole() == logTail; }));

        SessionStoreFixture::type(session, u"\x03"_s);
        ASSERT_TRUE(waitUntil([&] { return ProcInspector::descendants(SessionStoreFixture::childPid(session)).isEmpty(); }));
        SessionStoreFixture::type(session, c.command);
        ASSERT_TRUE(waitUntil([&] { return session.needsAttention(); }))
            << session.terminalView().visibleLines().join(u'\n').toStdString();
        EXPECT_EQ(session.attentionSignal()->kind, c.kind);
        EXPECT_EQ(session.attentionSignal()->question, c.question);
    }
}
