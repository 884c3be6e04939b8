// A program that asks the same question again and again, answered from every surface in turn: the
// triage card, a desktop notification's action and the phone; and one that goes on past a question
// nobody answered. With a real shell on a pseudo-terminal, a notification server of the test's own on
// the bus of dbus-run-session and a pouchdb-server on 127.0.0.1 in the phone's place.
#include "FakeNotificationServer.h"

#include "../Windows/WindowFixture.h"

#include <Platform/DesktopNotifier.h>
#include <Velk/AnswerSurface/QuestionCardModel.h>
#include <Velk/Attention/NotificationManager.h>
#include <Velk/Sync/CloudSyncCoordinator.h>
#include <Velk/Sync/PromptPublisher.h>
#include <Velk/Triage/TriageCardPresenter.h>
#include <Velk/Triage/TriagePresenter.h>
#include <VelkSync/AttentionPromptRecord.h>
#include <VelkSync/RecordFields.h>
#include <VelkSync/SyncAccount.h>
#include <VelkSync/SyncDatabase.h>

#include <support/MenuPrograms.h>
#include <support/PhoneAnswer.h>
#include <support/PouchServer.h>

#include <QDBusConnection>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <thread>

#include <termios.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace velk;
using velk::test::FakeNotificationServer;
using velk::test::waitUntil;

namespace {

constexpr auto detection = std::chrono::seconds(30);

class RepeatedQuestionFixture : public velk::test::WindowFixture {
public:
    RepeatedQuestionFixture()
        : server({u"actions"_s, u"body"_s})
        , notifier(QDBusConnection::sessionBus())
        , window(makeWindow())
        , session(window.newTerminal())
        , manager(&notifier, &store, &windows, [](const WindowID&, const QString&) {})
    {
        NotificationManager::setShared(&manager);
        ready = server.start() && pouch.isReady() && QCoro::waitFor(database().ensureZone()).has_value() &&
                waitForShell(session);
        answers = home.filePath(u"answers.txt"_s);
    }
    ~RepeatedQuestionFixture() { NotificationManager::setShared(nullptr); }

    sync::SyncAccount account() const
    {
        return sync::SyncAccount{pouch.url(), u"velk-zone"_s, pouch.login(), pouch.password(), key};
    }
    sync::SyncDatabase database() const { return sync::SyncDatabase(account()); }

    // The open prompt published for the signal.
    std::optional<sync::AttentionPromptRecord> openPrompt(const CloudSyncCoordinator& coordinator,
                                                          const QUuid& signalId) const
    {
        const auto round = QCoro::waitFor(database().fetchChangesRound(std::nullopt, 10000));
        if (!round)
            return std::nullopt;
        for (const sync::SyncRecord& record : round->changed) {
            if (record.recordType != QLatin1StringView(sync::AttentionPromptRecord::recordType))
                continue;
            const auto prompt = sync::AttentionPromptRecord::fromSyncRecord(record);
            if (prompt && !prompt->resolvedAt && coordinator.promptPublisher()->signalOf(prompt->promptId) == signalId)
                return *prompt;
        }
        return std::nullopt;
    }
    // How the prompt was resolved, once it was.
    std::optional<sync::AttentionPromptRecord::ResolvedBy> resolvedBy(const QUuid& promptId) const
    {
        const auto fetched = QCoro::waitFor(database().fetch(
            QString::fromLatin1(sync::AttentionPromptRecord::recordType), sync::RecordFields::uuidText(promptId)));
        if (!fetched)
            return std::nullopt;
        const auto record = sync::AttentionPromptRecord::fromSyncRecord(*fetched);
        return record ? record->resolvedBy : std::nullopt;
    }
    // The phone answers a prompt as the companion does.
    bool answerOnThePhone(const sync::AttentionPromptRecord& prompt, const QString& text)
    {
        const sync::SyncRecord record = test::phoneAnswer(prompt, text).toSyncRecord();
        return QCoro::waitFor(database().save(record)).has_value();
    }
    // The notification up on the desktop for the signal, once Velk knows it is up.
    std::optional<uint> notificationOf(const QUuid& signalId) const
    {
        for (const FakeNotificationServer::Notified& notified : server.notified()) {
            if (manager.signalOf(notified.id) == signalId)
                return notified.id;
        }
        return std::nullopt;
    }
    // Every phone prompt published, open or resolved.
    qsizetype promptsPublished() const
    {
        const auto round = QCoro::waitFor(database().fetchChangesRound(std::nullopt, 10000));
        if (!round)
            return -1;
        return std::count_if(round->changed.begin(), round->changed.end(), [](const sync::SyncRecord& record) {
            return record.recordType == QLatin1StringView(sync::AttentionPromptRecord::recordType);
        });
    }
    bool answersShow(const QString& text)
    {
        return waitUntil([&] { return QString::fromUtf8(read(answers)).contains(text); }, detection);
    }

    FakeNotificationServer server;
    platform::DesktopNotifier notifier;
    velk::test::PouchServer pouch;
    sync::SyncKey key = sync::SyncKey::generate();
    WindowSessionModel& window;
    TerminalSession& session;
    NotificationManager manager;
    QString answers;
    bool ready = false;
};

} // namespace

TEST(RepeatedQuestion, TheSameQuestionAnsweredFromEachSurfaceIsRaisedEachTime)
{
    RepeatedQuestionFixture fixture;
    ASSERT_TRUE(fixture.ready);
    CloudSyncCoordinator coordinator(fixture.store, fixture.account(), QDBusConnection::sessionBus());
    ASSERT_TRUE(coordinator.enabled());
    int raised = 0;
    QObject::connect(&fixture.session, &TerminalSession::attentionChanged, &coordinator, [&] {
        if (fixture.session.attentionSignal())
            ++raised;
    });
    // Between two questions the program reports its work, as an agent does, in more than the two
    // lines by which a screen must move on before it is looked at again; the prompt is built by
    // printf so that the echoed command line reads as no question.
    fixture.type(fixture.session,
                              u"for s in card notification phone; do "
                              u"read -p \"$(printf '%s? [y/%s] ' 'Deploy to production' N)\" a; "
                              u"echo \"$s:$a\" >> %1; echo \"answered on the $s\"; echo \"deploying after the $s\"; "
                              u"echo \"checks passed for the $s\"; "
                              u"done; echo all-$((1+1))-done\r"_s.arg(fixture.answers));

    ASSERT_TRUE(waitUntil([&] { return raised == 1; }, detection));
    const QUuid first = fixture.session.attentionSignal()->id;
    EXPECT_TRUE(TriageCardPresenter(fixture.session).answer(first, u"y"_s));
    ASSERT_TRUE(fixture.answersShow(u"card:y\n"_s));

    // The notification of the second question itself: the first one may have been answered before its
    // own went out, and that one is taken back as it comes.
    std::optional<uint> second;
    ASSERT_TRUE(waitUntil([&] {
        return raised == 2 && fixture.session.attentionSignal() &&
               (second = fixture.notificationOf(fixture.session.attentionSignal()->id));
    }, detection));
    fixture.server.sendActionInvoked(*second, u"velk.action.yes"_s);
    ASSERT_TRUE(fixture.answersShow(u"notification:y\n"_s));

    ASSERT_TRUE(waitUntil([&] { return raised == 3; }, detection));
    std::optional<sync::AttentionPromptRecord> open;
    const QUuid third = fixture.session.attentionSignal()->id;
    ASSERT_TRUE(waitUntil([&] { return (open = fixture.openPrompt(coordinator, third)).has_value(); }, detection));
    ASSERT_TRUE(fixture.answerOnThePhone(*open, u"y"_s));
    ASSERT_TRUE(fixture.answersShow(u"phone:y\n"_s));

    EXPECT_EQ(QString::fromUtf8(fixture.read(fixture.answers)), u"card:y\nnotification:y\nphone:y\n"_s);
    // The last answered question, still on the screen above the program's output, is not raised again.
    ASSERT_TRUE(waitUntil([&] { return fixture.session.previewLines().join(u'\n').contains(u"all-2-done"_s); }));
    EXPECT_EQ(raised, 3);
    EXPECT_FALSE(fixture.session.needsAttention());
}

TEST(RepeatedQuestion, AQuestionItsProgramMovedOnFromLeavesEverySurfaceAndTakesNoLateAnswer)
{
    RepeatedQuestionFixture fixture;
    ASSERT_TRUE(fixture.ready);
    CloudSyncCoordinator coordinator(fixture.store, fixture.account(), QDBusConnection::sessionBus());
    ASSERT_TRUE(coordinator.enabled());
    TriagePresenter triage(fixture.window);
    fixture.window.setViewMode(ViewMode::triage());
    triage.appear();
    const auto question = [&] {
        const std::optional<AttentionSignal>& signal = fixture.session.attentionSignal();
        return signal ? signal->question.value_or(QString()) : QString();
    };
    // The first read gives up after a while, unanswered, and the program asks its next question.
    fixture.type(fixture.session,
                 u"read -t 15 -p \"$(printf 'Deploy later? [y/%s] ' N)\" a; echo; echo timed out; "
                 u"read -p 'Release tag: ' t; echo TAG=$t > %1\r"_s.arg(fixture.answers));
    ASSERT_TRUE(waitUntil([&] { return question() == u"Deploy later? [y/N]"_s; }, detection));
    const QUuid deploy = fixture.session.attentionSignal()->id;
    ASSERT_TRUE(waitUntil([&] { return !fixture.server.notified().isEmpty(); }, detection));
    const uint deployNotification = fixture.server.notified().last().id;
    std::optional<sync::AttentionPromptRecord> prompt;
    ASSERT_TRUE(waitUntil([&] { return (prompt = fixture.openPrompt(coordinator, deploy)).has_value(); }, detection));
    ASSERT_EQ(triage.shownSession(), &fixture.session);

    ASSERT_TRUE(waitUntil([&] { return question() == u"Release tag:"_s; }, detection));
    // Gone from the notifications, resolved as ended on the phone; the card asks the new question.
    EXPECT_EQ(fixture.server.closedByCall(), QList<uint>{deployNotification});
    EXPECT_TRUE(waitUntil(
        [&] { return fixture.resolvedBy(prompt->promptId) == sync::AttentionPromptRecord::ResolvedBy::sessionEnded; },
        detection));
    ASSERT_TRUE(waitUntil([&] { return fixture.server.notified().size() == 2; }, detection));
    EXPECT_EQ(fixture.server.notified().last().replacesId, 0u);
    EXPECT_EQ(triage.shownSession(), &fixture.session);

    // Answers that still come for the question that ended are dropped.
    fixture.server.sendActionInvoked(deployNotification, u"velk.action.yes"_s);
    EXPECT_FALSE(TriageCardPresenter(fixture.session).answer(deploy, u"y"_s));
    EXPECT_EQ(question(), u"Release tag:"_s);
    EXPECT_TRUE(TriageCardPresenter(fixture.session).answer(fixture.session.attentionSignal()->id, u"v1"_s));
    ASSERT_TRUE(fixture.answersShow(u"TAG="_s));
    EXPECT_EQ(QString::fromUtf8(fixture.read(fixture.answers)), u"TAG=v1\n"_s);
}

TEST(RepeatedQuestion, AReadThatRanOutOntoTheShellsPromptLeavesEverySurfaceAndTakesNoLateAnswer)
{
    RepeatedQuestionFixture fixture;
    ASSERT_TRUE(fixture.ready);
    CloudSyncCoordinator coordinator(fixture.store, fixture.account(), QDBusConnection::sessionBus());
    ASSERT_TRUE(coordinator.enabled());
    const auto question = [&] {
        const std::optional<AttentionSignal>& signal = fixture.session.attentionSignal();
        return signal ? signal->question.value_or(QString()) : QString();
    };
    // The read gives up unanswered and the shell's prompt is written on the question's line.
    fixture.type(fixture.session, u"clear; read -t 15 -p \"$(printf 'Ship it? [y/%s] ' N)\" a\r"_s);
    ASSERT_TRUE(waitUntil([&] { return question() == u"Ship it? [y/N]"_s; }, detection));
    const QUuid ship = fixture.session.attentionSignal()->id;
    ASSERT_TRUE(waitUntil([&] { return !fixture.server.notified().isEmpty(); }, detection));
    const uint shipNotification = fixture.server.notified().last().id;
    std::optional<sync::AttentionPromptRecord> prompt;
    ASSERT_TRUE(waitUntil([&] { return (prompt = fixture.openPrompt(coordinator, ship)).has_value(); }, detection));

    ASSERT_TRUE(waitUntil([&] { return !fixture.session.needsAttention(); }, detection));
    EXPECT_TRUE(std::any_of(fixture.session.previewLines().begin(), fixture.session.previewLines().end(),
                            [](const QString& line) { return line.startsWith(u"Ship it? [y/N] "_s); }))
        << fixture.session.previewLines().join(u'\n').toStdString();
    EXPECT_TRUE(waitUntil([&] { return fixture.server.closedByCall() == QList<uint>{shipNotification}; }, detection));
    EXPECT_TRUE(waitUntil(
        [&] { return fixture.resolvedBy(prompt->promptId) == sync::AttentionPromptRecord::ResolvedBy::sessionEnded; },
        detection));

    // Answers that still come for it from each surface: nothing reaches the shell.
    fixture.server.sendActionInvoked(shipNotification, u"velk.action.yes"_s);
    EXPECT_FALSE(TriageCardPresenter(fixture.session).answer(ship, u"y"_s));
    ASSERT_TRUE(fixture.answerOnThePhone(*prompt, u"okphone"_s));

    // The next question, answered on the phone after the late one, reaches its program whole.
    fixture.type(fixture.session,
                 u"read -p \"$(printf 'Next one? [y/%s] ' N)\" n; echo \"NEXT=$n\" > %1\r"_s.arg(fixture.answers));
    ASSERT_TRUE(waitUntil([&] { return question() == u"Next one? [y/N]"_s; }, detection));
    std::optional<sync::AttentionPromptRecord> next;
    const QUuid nextId = fixture.session.attentionSignal()->id;
    ASSERT_TRUE(waitUntil([&] { return (next = fixture.openPrompt(coordinator, nextId)).has_value(); }, detection));
    ASSERT_TRUE(fixture.answerOnThePhone(*next, u"go"_s));
    ASSERT_TRUE(fixture.answersShow(u"NEXT="_s));
    EXPECT_EQ(QString::fromUtf8(fixture.read(fixture.answers)), u"NEXT=go\n"_s);
    const QString screen = fixture.session.terminalView().visibleLines().join(u'\n');
    EXPECT_FALSE(screen.contains(u"okphone"_s)) << screen.toStdString();
    EXPECT_FALSE(screen.contains(u"command not found"_s)) << screen.toStdString();
}

TEST(RepeatedQuestion, AMenuWrittenAfterItsQuestionIsOfferedOnEverySurfaceOfThatSameQuestion)
{
    RepeatedQuestionFixture fixture;
    ASSERT_TRUE(fixture.ready);
    CloudSyncCoordinator coordinator(fixture.store, fixture.account(), QDBusConnection::sessionBus());
    ASSERT_TRUE(coordinator.enabled());
    // An agent's box: its question first, then, once the question is up everywhere, its numbered
    // choices and its bottom border.
    const QString go = fixture.home.filePath(u"go"_s);
    const QString agent = fixture.home.filePath(u"agent.sh"_s);
    fixture.write(agent, u"printf '\\342\\225\\255%s\\342\\225\\256\\n' '────────────────────────────'\n"
                         u"printf '\\342\\224\\202 %-27s\\342\\224\\202\\n' 'Do you want to proceed?'\n"
                         u"while [ ! -e %1 ]; do sleep 0.05; done\n"
                         u"printf '\\342\\224\\202 %-27s\\342\\224\\202\\n' '❯ 1. Yes' '  2. No, keep it'\n"
                         u"printf '\\342\\225\\260%s\\342\\225\\257\\n' '────────────────────────────'\n"
                         // Key by key: the arrow keys move the pointer, Enter picks its row, a digit its own.
                         u"c=1; while IFS= read -rs -n 1 k && [ -n \"$k\" ]; do\n"
                         u"  case $k in B) c=$((c+1)) ;; A) c=$((c-1)) ;; [1-9]) c=$k; break ;; esac\n"
                         u"done; echo \"CHOSE=$c\" > %2\n"_s.arg(go, fixture.answers)
                             .toUtf8());
    fixture.type(fixture.session, u"clear; bash "_s + agent + u"\r"_s);
    const auto question = [&] {
        const std::optional<AttentionSignal>& signal = fixture.session.attentionSignal();
        return signal ? signal->question.value_or(QString()) : QString();
    };
    ASSERT_TRUE(waitUntil([&] { return question() == u"Do you want to proceed?"_s; }, detection))
        << fixture.session.previewLines().join(u'\n').toStdString();
    const QUuid asked = fixture.session.attentionSignal()->id;
    ASSERT_TRUE(waitUntil([&] { return !fixture.server.notified().isEmpty(); }, detection));
    const uint notification = fixture.server.notified().first().id;
    EXPECT_EQ(fixture.server.notified().first().body, u"Do you want to proceed?\nReply yes/no"_s);
    std::optional<sync::AttentionPromptRecord> prompt;
    ASSERT_TRUE(waitUntil([&] { return (prompt = fixture.openPrompt(coordinator, asked)).has_value(); }, detection));
    EXPECT_TRUE(prompt->choices.isEmpty());

    fixture.write(go, {});
    const QStringList choices{u"1. Yes"_s, u"2. No, keep it"_s};
    ASSERT_TRUE(waitUntil([&] { return fixture.session.attentionSignal() &&
                                       fixture.session.attentionSignal()->options == choices; }, detection));
    // The same question, its choices added: its notification replaced in place, its prompt updated.
    EXPECT_EQ(fixture.session.attentionSignal()->id, asked);
    ASSERT_TRUE(waitUntil([&] { return fixture.server.notified().size() == 2; }, detection));
    const FakeNotificationServer::Notified& replaced = fixture.server.notified().last();
    EXPECT_EQ(replaced.replacesId, notification);
    EXPECT_EQ(replaced.id, notification);
    EXPECT_EQ(replaced.body, u"Do you want to proceed?\nOptions: 1. Yes, 2. No, keep it"_s);
    EXPECT_EQ(replaced.actions, fixture.server.notified().first().actions);
    EXPECT_TRUE(fixture.server.closedByCall().isEmpty());
    std::optional<sync::AttentionPromptRecord> updated;
    ASSERT_TRUE(waitUntil([&] {
        updated = fixture.openPrompt(coordinator, asked);
        return updated && updated->choices == choices;
    }, detection));
    EXPECT_EQ(updated->promptId, prompt->promptId);

    // The choice taken on the phone is reached as the menu reads it.
    ASSERT_TRUE(fixture.answerOnThePhone(*updated, u"2. No, keep it"_s));
    ASSERT_TRUE(fixture.answersShow(u"CHOSE="_s));
    EXPECT_EQ(QString::fromUtf8(fixture.read(fixture.answers)), u"CHOSE=2\n"_s);
    EXPECT_EQ(fixture.server.notified().size(), 2);
}

namespace {

// An agent's box, drawn with the cursor hidden on the normal screen or on its own full screen, as
// full-screen agents draw it; it waits for a row picked by its keys.
QByteArray boxedAgent()
{
    return test::menuKeysPython() + uR"(import os, sys, tty
tty.setcbreak(0)
out = sys.stdout
if sys.argv[1] == "alternate":
    out.write("\x1b[?1049h\x1b[H\x1b[2J")
open(sys.argv[2], "w").write("%d\n" % os.getpid())
out.write("\x1b[?25l\u23fa Ready to deploy\r\n\u256d" + "\u2500" * 30 + "\u256e\r\n")
for row in ["Do you want to proceed?", "\u276f 1. Yes", "  2. No"]:
    out.write("\u2502 " + row.ljust(29) + "\u2502\r\n")
out.write("\u2570" + "\u2500" * 30 + "\u256f\r\n")
out.flush()
key = choose(2)
open(sys.argv[3], "a").write("AGENT=%s\n" % key)
)"_s.toUtf8();
}

// The first answer action a notification offers (its click, "default", is none).
QString answerAction(const FakeNotificationServer::Notified& notified)
{
    for (qsizetype i = 0; i + 1 < notified.actions.size(); i += 2) {
        if (notified.actions.at(i) != u"default"_s)
            return notified.actions.at(i);
    }
    return {};
}

} // namespace

TEST(RepeatedQuestion, AProgramKilledWithItsBoxUpLeavesEverySurfaceTakesNoLateAnswerAndIsNeverAskedAgain)
{
    struct Case {
        const char* screen;
        int signal;
    };
    for (const Case& c : {Case{"normal", SIGKILL}, Case{"alternate", SIGTERM}}) {
        SCOPED_TRACE(c.screen);
        RepeatedQuestionFixture fixture;
        ASSERT_TRUE(fixture.ready);
        CloudSyncCoordinator coordinator(fixture.store, fixture.account(), QDBusConnection::sessionBus());
        ASSERT_TRUE(coordinator.enabled());
        QList<QUuid> raised;
        QObject::connect(&fixture.session, &TerminalSession::attentionChanged, &coordinator, [&] {
            const std::optional<AttentionSignal>& signal = fixture.session.attentionSignal();
            if (signal && !raised.contains(signal->id))
                raised.append(signal->id);
        });
        const QString agent = fixture.home.filePath(u"agent.py"_s);
        const QString pidFile = fixture.home.filePath(u"agent.pid"_s);
        fixture.write(agent, boxedAgent());
        fixture.type(fixture.session, u"clear; /usr/bin/python3 %1 %2 %3 %4\r"_s.arg(agent, QString::fromLatin1(c.screen),
                                                                                     pidFile, fixture.answers));
        ASSERT_TRUE(waitUntil([&] { return raised.size() == 1; }, detection));
        const QUuid box = raised.first();
        std::optional<uint> notification;
        ASSERT_TRUE(waitUntil([&] { return (notification = fixture.notificationOf(box)).has_value(); }, detection));
        std::optional<sync::AttentionPromptRecord> prompt;
        ASSERT_TRUE(waitUntil([&] { return (prompt = fixture.openPrompt(coordinator, box)).has_value(); }, detection));

        // Killed with its box up: the shell takes the terminal back under the box it left.
        const qint32 pid = fixture.read(pidFile).trimmed().toInt();
        ASSERT_GT(pid, 0);
        QElapsedTimer sinceKilled;
        sinceKilled.start();
        ASSERT_EQ(::kill(pid, c.signal), 0);
        ASSERT_TRUE(waitUntil([&] { return !fixture.session.needsAttention(); }, detection));
        std::cout << "withdrawn " << sinceKilled.elapsed() << " ms after the kill\n";
        EXPECT_TRUE(fixture.session.terminalView().visibleLines().join(u'\n').contains(u"Do you want to proceed?"_s));
        EXPECT_TRUE(waitUntil([&] { return fixture.server.closedByCall().contains(*notification); }, detection));
        EXPECT_TRUE(waitUntil(
            [&] { return fixture.resolvedBy(prompt->promptId) == sync::AttentionPromptRecord::ResolvedBy::sessionEnded; },
            detection));

        // Answers that still come for it, from every surface: nothing reaches the shell.
        const FakeNotificationServer::Notified posted = fixture.server.notified().first();
        if (const QString action = answerAction(posted); !action.isEmpty())
            fixture.server.sendActionInvoked(posted.id, action);
        EXPECT_FALSE(TriageCardPresenter(fixture.session).answer(box, u"1"_s));
        ASSERT_TRUE(fixture.answerOnThePhone(*prompt, u"okphone"_s));

        // The box it left is no question while the shell waits, nor while the next command runs.
        fixture.type(fixture.session, u"sleep 1; echo sl\"\"ept\r"_s);
        ASSERT_TRUE(fixture.screenShows(fixture.session, u"slept"_s));
        EXPECT_EQ(raised.size(), 1);

        // The next question, answered on the phone after the late one, reaches its program whole.
        fixture.type(fixture.session,
                     u"read -p \"$(printf 'Next one? [y/%s] ' N)\" n; echo \"NEXT=$n\" > %1\r"_s.arg(fixture.answers));
        ASSERT_TRUE(waitUntil([&] { return raised.size() == 2; }, detection));
        EXPECT_EQ(fixture.session.attentionSignal()->question, u"Next one? [y/N]"_s);
        std::optional<sync::AttentionPromptRecord> next;
        ASSERT_TRUE(waitUntil([&] { return (next = fixture.openPrompt(coordinator, raised.last())).has_value(); }, detection));
        ASSERT_TRUE(fixture.answerOnThePhone(*next, u"go"_s));
        ASSERT_TRUE(fixture.answersShow(u"NEXT="_s));
        EXPECT_EQ(QString::fromUtf8(fixture.read(fixture.answers)), u"NEXT=go\n"_s);
        const QString screen = fixture.session.terminalView().visibleLines().join(u'\n');
        EXPECT_FALSE(screen.contains(u"okphone"_s)) << screen.toStdString();
        EXPECT_FALSE(screen.contains(u"command not found"_s)) << screen.toStdString();
        EXPECT_EQ(raised.size(), 2);
    }
}

namespace {

// An agent that draws its box again every 0.3 s while it waits for a key, the erasure and the drawing
// in two writes apart (30 ms in its first round, 100 ms in its second), with the cursor hidden on the
// normal screen or on its own full screen.
QByteArray redrawingAgent()
{
    return uR"(import os, select, sys, termios, time, tty
tty.setcbreak(0)
alternate = sys.argv[1] == "alternate"
out = sys.stdout
def put(text):
    out.write(text)
    out.flush()
box = "\u256d" + "\u2500" * 30 + "\u256e\r\n"
for row in ["Do you want to proceed?", "\u276f 1. Yes", "  2. No"]:
    box += "\u2502 " + row.ljust(29) + "\u2502\r\n"
box += "\u2570" + "\u2500" * 30 + "\u256f\r\n"
done = ""
if alternate:
    put("\x1b[?1049h")
put("\x1b[?25l")
for step, gap in enumerate((0.03, 0.1)):
    done += "\u23fa Step %d\r\n" % (step + 1)
    draw = "\x1b[H" + done + box if alternate else box
    erase = "\x1b[H\x1b[2J" if alternate else "\x1b[5A\x1b[J"
    put(draw if alternate else done.splitlines()[-1] + "\r\n" + box)
    while not select.select([0], [], [], 0.3)[0]:
        put(erase)
        time.sleep(gap)
        put(draw)
    key = os.read(0, 1).decode()
    # Enter picks the row under the pointer, which stays on row 1.
    key = "1" if key in "\r\n" else key
    # A key is the whole answer: the Enter typed after a word is dropped.
    termios.tcflush(0, termios.TCIFLUSH)
    open(sys.argv[2], "a").write("chose %s after %s\n" % (key, gap))
    done += "\u23fa chose %s\r\n" % key
    if not alternate:
        put(erase + "\u23fa chose %s\r\n" % key)
)"_s.toUtf8();
}

} // namespace

TEST(RepeatedQuestion, AnAnswerGivenTheMomentItsProgramIsKilledTypesNothing)
{
    for (const char* screen : {"normal", "alternate"}) {
        SCOPED_TRACE(screen);
        RepeatedQuestionFixture fixture;
        ASSERT_TRUE(fixture.ready);
        const QString agent = fixture.home.filePath(u"agent.py"_s);
        const QString pidFile = fixture.home.filePath(u"agent.pid"_s);
        fixture.write(agent, boxedAgent());
        fixture.type(fixture.session, u"clear; /usr/bin/python3 %1 %2 %3 %4\r"_s.arg(agent, QString::fromLatin1(screen),
                                                                                     pidFile, fixture.answers));
        ASSERT_TRUE(waitUntil([&] { return fixture.session.needsAttention(); }, detection));
        const QUuid box = fixture.session.attentionSignal()->id;

        // Killed, and answered once the shell holds the terminal again but before Velk has looked at the
        // screen since: the user pressed the chip in that moment.
        const term::Pty& pty = fixture.session.terminalView().terminal().pty();
        const qint32 pid = fixture.read(pidFile).trimmed().toInt();
        ASSERT_GT(pid, 0);
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        QElapsedTimer waited;
        waited.start();
        while (::tcgetpgrp(pty.masterDescriptor()) != pty.processId() && waited.elapsed() < 30000)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_EQ(::tcgetpgrp(pty.masterDescriptor()), pty.processId());
        EXPECT_FALSE(TriageCardPresenter(fixture.session).answer(box, u"1"_s));
        EXPECT_FALSE(fixture.session.needsAttention());

        fixture.type(fixture.session, u"echo ma\"\"rk\r"_s);
        ASSERT_TRUE(fixture.screenShows(fixture.session, u"mark"_s));
        const QString shown = fixture.session.terminalView().visibleLines().join(u'\n');
        EXPECT_FALSE(shown.contains(u"command not found"_s)) << shown.toStdString();
    }
}

TEST(RepeatedQuestion, AFullScreenBoxAnsweredAndDrawnAgainByTheNextProgramIsRaisedAgain)
{
    for (const bool leftItsScreen : {false, true}) {
        SCOPED_TRACE(leftItsScreen);
        RepeatedQuestionFixture fixture;
        ASSERT_TRUE(fixture.ready);
        QList<QUuid> raised;
        QObject::connect(&fixture.session, &TerminalSession::attentionChanged, &fixture.session, [&] {
            const std::optional<AttentionSignal>& signal = fixture.session.attentionSignal();
            if (signal && !raised.contains(signal->id))
                raised.append(signal->id);
        });
        const QString agent = fixture.home.filePath(u"agent.py"_s);
        fixture.write(agent, boxedAgent());
        // The program leaves its own screen up when it ends, as a killed one would; the next run opens
        // it again, or draws over it.
        const QString run = u"/usr/bin/python3 %1 alternate %2 %3\r"_s.arg(agent, fixture.home.filePath(u"agent.pid"_s),
                                                                         fixture.answers);
        fixture.type(fixture.session, u"clear; "_s + run);
        ASSERT_TRUE(waitUntil([&] { return raised.size() == 1; }, detection));
        EXPECT_TRUE(TriageCardPresenter(fixture.session).answer(raised.first(), u"1"_s));
        ASSERT_TRUE(fixture.answersShow(u"AGENT=1"_s));

        fixture.type(fixture.session, (leftItsScreen ? u"printf '\\033[?1049l'; "_s : QString()) + run);
        ASSERT_TRUE(waitUntil([&] { return raised.size() == 2; }, detection));
        EXPECT_EQ(fixture.session.attentionSignal()->question, u"Do you want to proceed?"_s);
        EXPECT_TRUE(TriageCardPresenter(fixture.session).answer(raised.last(), u"2"_s));
        ASSERT_TRUE(fixture.answersShow(u"AGENT=2"_s));
        EXPECT_EQ(QString::fromUtf8(fixture.read(fixture.answers)), u"AGENT=1\nAGENT=2\n"_s);
    }
}

TEST(RepeatedQuestion, ABoxRedrawnInTwoWritesStaysOneQuestionWithOneNotificationUntilAnswered)
{
    for (const char* screen : {"normal", "alternate"}) {
        SCOPED_TRACE(screen);
        RepeatedQuestionFixture fixture;
        ASSERT_TRUE(fixture.ready);
        CloudSyncCoordinator coordinator(fixture.store, fixture.account(), QDBusConnection::sessionBus());
        ASSERT_TRUE(coordinator.enabled());
        QList<QUuid> raised;
        int withdrawn = 0;
        QObject::connect(&fixture.session, &TerminalSession::attentionChanged, &coordinator, [&] {
            const std::optional<AttentionSignal>& signal = fixture.session.attentionSignal();
            if (signal && !raised.contains(signal->id))
                raised.append(signal->id);
        });
        QObject::connect(&fixture.session, &TerminalSession::attentionWithdrawn, &coordinator, [&] { ++withdrawn; });
        // How many times the session saw the box erased, between two of its redraws.
        int erasuresSeen = 0;
        bool boxShown = false;
        QObject::connect(&fixture.session, &TerminalSession::previewLinesChanged, &coordinator, [&](const QStringList& lines) {
            const bool shown = std::any_of(lines.begin(), lines.end(), [](const QString& line) {
                return line.contains(u"Do you want to proceed?"_s);
            });
            if (boxShown && !shown)
                ++erasuresSeen;
            boxShown = shown;
        });
        const QString agent = fixture.home.filePath(u"agent.py"_s);
        fixture.write(agent, redrawingAgent());
        fixture.type(fixture.session, u"clear; /usr/bin/python3 %1 %2 %3\r"_s.arg(agent, QString::fromLatin1(screen),
                                                                                 fixture.answers));

        // Answered from a notification action first, then from a chip of its card.
        for (const bool fromNotification : {true, false}) {
            SCOPED_TRACE(fromNotification);
            // The second question may be up before the first answer shows in the file.
            const qsizetype before = fromNotification ? 0 : 1;
            ASSERT_TRUE(waitUntil([&] { return raised.size() == before + 1; }, detection));
            const QUuid asked = raised.last();
            std::optional<uint> notification;
            ASSERT_TRUE(waitUntil([&] { return (notification = fixture.notificationOf(asked)).has_value(); }, detection));
            std::optional<sync::AttentionPromptRecord> prompt;
            ASSERT_TRUE(waitUntil([&] { return (prompt = fixture.openPrompt(coordinator, asked)).has_value(); }, detection));
            const qsizetype posted = fixture.server.notified().size();
            const qsizetype published = fixture.promptsPublished();

            erasuresSeen = 0;
            ASSERT_TRUE(waitUntil([&] { return erasuresSeen >= 6; }, detection));
            // The same question all along: no new notification or sound, the same card and phone prompt.
            EXPECT_EQ(fixture.server.notified().size(), posted);
            EXPECT_TRUE(fixture.server.closedByCall().isEmpty());
            EXPECT_EQ(withdrawn, 0);
            EXPECT_EQ(raised.size(), before + 1);
            ASSERT_TRUE(fixture.session.attentionSignal());
            EXPECT_EQ(fixture.session.attentionSignal()->id, asked);
            EXPECT_EQ(fixture.promptsPublished(), published);
            EXPECT_EQ(fixture.openPrompt(coordinator, asked)->promptId, prompt->promptId);

            if (fromNotification) {
                fixture.server.sendActionInvoked(*notification, answerAction(fixture.server.notified().last()));
                ASSERT_TRUE(fixture.answersShow(u"after 0.03"_s));
            } else {
                QuestionCardModel card({});
                card.show(*fixture.session.attentionSignal(), fixture.session.previewLines());
                ASSERT_EQ(card.suggestions().value(0), u"1. Yes"_s);
                QObject::connect(&card, &QuestionCardModel::answered, &coordinator, [&](const QString& answer) {
                    EXPECT_TRUE(TriageCardPresenter(fixture.session).answer(asked, answer));
                });
                card.sendSuggestion(0);
                ASSERT_TRUE(fixture.answersShow(u"after 0.1"_s));
            }
        }
        EXPECT_EQ(QString::fromUtf8(fixture.read(fixture.answers)), u"chose y after 0.03\nchose 1 after 0.1\n"_s);
        EXPECT_EQ(raised.size(), 2);
        EXPECT_EQ(withdrawn, 0);
    }
}

TEST(RepeatedQuestion, ARadioListAndANumberedMenuOfferTheirRowsOnEverySurface)
{
    RepeatedQuestionFixture fixture;
    ASSERT_TRUE(fixture.ready);
    CloudSyncCoordinator coordinator(fixture.store, fixture.account(), QDBusConnection::sessionBus());
    ASSERT_TRUE(coordinator.enabled());
    // A radio list read a key at a time, its selection moved by the arrow keys, bare and inside a box as
    // agents draw it, and a numbered menu printed above the prompt that reads the choice as a line; each
    // writes down what it got.
    struct Case {
        const char* name;
        QString file;
        QString program;
        QString question;
        QStringList choices;
        QString body;
        QString onThePhone;
        QString got;
    };
    const Case cases[] = {
        {"radio list", u"radio.py"_s,
         velk::test::radioListProgram(u"open(sys.argv[1], 'a').write(f'radio:{chosen}\\n')"_s),
         u"Pick a target:"_s, {u"staging"_s, u"production"_s, u"local"_s},
         u"Pick a target:\nOptions: staging, production, local"_s, u"production"_s, u"radio:production\n"_s},
        {"radio list in a box", u"boxed.py"_s,
         velk::test::radioListProgram(u"open(sys.argv[1], 'a').write(f'boxed:{chosen}\\n')"_s, true),
         u"Pick a target:"_s, {u"staging"_s, u"production"_s, u"local"_s},
         u"Pick a target:\nOptions: staging, production, local"_s, u"local"_s, u"boxed:local\n"_s},
        {"numbered menu", u"menu.py"_s,
         u"import sys\nprint('Pick a fruit')\n"
         u"for i, name in enumerate(['apple', 'banana', 'cherry'], 1):\n    print(f'{i}) {name}')\n"
         u"c = input('Your choice (1-3): ')\nopen(sys.argv[1], 'a').write(f'input:{c}\\n')\n"_s,
         u"Your choice (1-3):"_s, {u"1. apple"_s, u"2. banana"_s, u"3. cherry"_s},
         u"Your choice (1-3):\nOptions: 1. apple, 2. banana, 3. cherry"_s, u"3. cherry"_s, u"input:3\n"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = fixture.home.filePath(c.file);
        fixture.write(file, c.program.toUtf8());
        const qsizetype posted = fixture.server.notified().size();
        fixture.type(fixture.session, u"clear; /usr/bin/python3 %1 %2\r"_s.arg(file, fixture.answers));
        ASSERT_TRUE(waitUntil([&] {
            const std::optional<AttentionSignal>& signal = fixture.session.attentionSignal();
            return signal && signal->question == c.question;
        }, detection)) << fixture.session.previewLines().join(u'\n').toStdString();
        const AttentionSignal asked = *fixture.session.attentionSignal();
        EXPECT_EQ(asked.options, c.choices);

        // The card's chips, the notification's text and the phone's choices are the menu's rows.
        QuestionCardModel card([] { return std::shared_ptr<LLMBackend>(); });
        card.show(asked, fixture.session.previewLines());
        EXPECT_EQ(card.suggestions(), c.choices);
        ASSERT_TRUE(waitUntil([&] { return fixture.server.notified().size() > posted; }, detection));
        EXPECT_EQ(fixture.server.notified().last().body, c.body);
        std::optional<sync::AttentionPromptRecord> prompt;
        ASSERT_TRUE(waitUntil([&] { return (prompt = fixture.openPrompt(coordinator, asked.id)).has_value(); }, detection));
        EXPECT_EQ(prompt->choices, c.choices);

        // The row taken on the phone is picked as the menu takes it.
        ASSERT_TRUE(fixture.answerOnThePhone(*prompt, c.onThePhone));
        ASSERT_TRUE(fixture.answersShow(c.got)) << QString::fromUtf8(fixture.read(fixture.answers)).toStdString();
    }
}
