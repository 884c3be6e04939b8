// Which line of a terminal is its question, whether a question on the screen is new or was already
// answered, and when the program has moved on from it: recorded screen sequences drawn into a session
// whose program only records its input, then real programs on a pseudo-terminal answered the way a
// user answers them, and a model on 127.0.0.1 that judges slowly.
#include "SessionFixture.h"

#include <Velk/AnswerSurface/QuestionCardModel.h>

#include <Velk/Detection/OllamaLLM.h>
#include <Velk/Sessions/FrontSession.h>
#include <Velk/Sessions/ProcInspector.h>
#include <Velk/Sessions/QuestionHistory.h>
#include <Velk/Triage/TriageCardPresenter.h>

#include <support/FakeOllamaServer.h>
#include <support/MenuPrograms.h>

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

using namespace Qt::StringLiterals;
using namespace velk;
using velk::test::FakeOllamaServer;
using velk::test::LoopbackHttpServer;
using velk::test::ManualClock;
using velk::test::readFile;
using velk::test::SessionFixture;
using velk::test::waitUntil;

namespace {

// One step of a sequence and what is up after it: the question shown (empty for none) and how many
// questions were raised since the sequence began. A question the deferred check raises is waited for.
struct Step {
    enum class Act { draw, answer, type, press, dismiss, resize, wait };
    Act act = Act::draw;
    QByteArray bytes; // draw: the program's output; type: the keys, echoed, then Enter
    QString answer;
    int rows = 0;
    int columns = 0;
    double seconds = 5; // how long after the step before it
    QString raised;
    int raises = 0;
    QKeyCombination key = {}; // press: one key, not echoed
};

Step draw(const QByteArray& bytes, const QString& raised, int raises, double seconds = 5)
{
    return {Step::Act::draw, bytes, {}, 0, 0, seconds, raised, raises};
}
Step answer(const QString& text, int raises)
{
    return {Step::Act::answer, {}, text, 0, 0, 0, {}, raises};
}
Step type(const QByteArray& keys, int raises)
{
    return {Step::Act::type, keys, {}, 0, 0, 0, {}, raises};
}
Step dismiss(int raises)
{
    return {Step::Act::dismiss, {}, {}, 0, 0, 0, {}, raises};
}
Step resize(int rows, int columns, const QString& raised, int raises)
{
    return {Step::Act::resize, {}, {}, rows, columns, 5, raised, raises};
}
Step press(QKeyCombination key, int raises, double seconds = 1)
{
    return {Step::Act::press, {}, {}, 0, 0, seconds, {}, raises, key};
}
// Time passes and nothing is drawn.
Step wait(double seconds, const QString& raised, int raises)
{
    return {Step::Act::wait, {}, {}, 0, 0, seconds, raised, raises};
}

struct Sequence {
    Sequence(const char* name, QList<Step> steps, QString received = {}, int withdrawn = 0)
        : name(name)
        , steps(std::move(steps))
        , received(std::move(received))
        , withdrawn(withdrawn)
    {
    }
    const char* name;
    QList<Step> steps;
    // What the program received from the answers and the keys, when the sequence checks it.
    QString received;
    // How many raised questions ended because the program moved on from them.
    int withdrawn = 0;
};

// A box as an agent draws it under its progress lines, the cursor hidden, ending below the box.
QByteArray box(const QByteArray& above)
{
    return "\x1b[?25l" + above +
           "\xe2\x95\xad\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x95\xae\r\n"
           "\xe2\x94\x82 Do you want to proceed?      \xe2\x94\x82\r\n"
           "\xe2\x94\x82 \xe2\x9d\xaf 1. Yes                      \xe2\x94\x82\r\n"
           "\xe2\x94\x82   2. Yes, and don't ask again \xe2\x94\x82\r\n"
           "\xe2\x94\x82   3. No                       \xe2\x94\x82\r\n"
           "\xe2\x95\xb0\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x95\xaf\r\n";
}
// Back to the top of the box just drawn (and the line above it), erasing it.
const QByteArray eraseBox = "\x1b[6A\x1b[J";
const QString boxQuestion = u"Do you want to proceed?"_s;
// The same box written in two parts, its cursor shown: the question, and later its options.
const QByteArray boxTop = "\xe2\x95\xad\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x95\xae\r\n"
                          "\xe2\x94\x82 Do you want to proceed?      \xe2\x94\x82\r\n";
const QByteArray boxOptions = "\xe2\x94\x82 \xe2\x9d\xaf 1. Yes                      \xe2\x94\x82\r\n"
                              "\xe2\x94\x82   2. No                       \xe2\x94\x82\r\n"
                              "\xe2\x95\xb0\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x95\xaf\r\n";

QList<Sequence> sequences()
{
    const QString proceed = u"Proceed? [y/N]"_s;
    return {
        {"TheSameQuestionInALoopIsRaisedEachTime",
         {type("for i in 1 2 3; do read -p \"Proceed? [y/N] \" a; echo \"answer $i: $a\"; done", 0),
          draw("\r\nProceed? [y/N] ", proceed, 1), answer(u"y"_s, 1),
          draw("y\r\nanswer 1: y\r\nProceed? [y/N] ", proceed, 2), answer(u"y"_s, 2),
          draw("y\r\nanswer 2: y\r\nProceed? [y/N] ", proceed, 3), answer(u"y"_s, 3),
          draw("y\r\nanswer 3: y\r\n$ ", {}, 3)},
         u"for i in 1 2 3; do read -p \"Proceed? [y/N] \" a; echo \"answer $i: $a\"; done\ry\ry\ry\r"_s},
        {"ABoxAskedThreeTimesIsRaisedThreeTimesWithoutItsBorders",
         {draw(box("\xe2\x8f\xba Reading files\r\n"), boxQuestion, 1), answer(u"1"_s, 1),
          draw(eraseBox + box("\xe2\x8f\xba Edited 3 files\r\n"), boxQuestion, 2), answer(u"1"_s, 2),
          draw(eraseBox + box("\xe2\x8f\xba Ran the tests\r\n"), boxQuestion, 3), answer(u"1"_s, 3),
          draw(eraseBox + "\xe2\x8f\xba Done\r\n", {}, 3)},
         // Row 1 is where the pointer stands: Enter picks it.
         u"\r\r\r"_s},
        {"ABoxRedrawnInItsPlaceAfterShowingSomethingElseIsANewQuestion",
         {draw(box({}), boxQuestion, 1), answer(u"1"_s, 1), draw("\x1b[6A\x1b[J\xe2\x8f\xba Working\r\n", {}, 1),
          draw("\x1b[1A\x1b[J" + box({}), boxQuestion, 2)}},
        {"AQuestionWrittenBelowTheRaisedOneReplacesItAtOnce",
         {draw("Show the diff first? (y/n) ", u"Show the diff first? (y/n)"_s, 1),
          draw("\r\nOverwrite config.json? [y/N] ", u"Overwrite config.json? [y/N]"_s, 2, 1), answer(u"n"_s, 2),
          draw("n\r\n$ ", {}, 2)},
         u"n\r"_s, 1},
        {"AnAgentsProgressBulletIsNoQuestion",
         {draw("\xe2\x97\x8f Editing 3 files\xe2\x80\xa6\r\n", {}, 0),
          draw("\xe2\x97\x8f Now let me run the tests\r\n", {}, 0),
          draw("Overwrite config.json? [y/N] ", u"Overwrite config.json? [y/N]"_s, 1, 1)}},
        {"AQuestionTimedOutIsWithdrawnAndTheAnswerGoesToTheNextOne",
         {draw("Deploy later? [y/N] ", u"Deploy later? [y/N]"_s, 1),
          draw("\r\ntimed out\r\nRelease tag: ", u"Release tag:"_s, 2, 6), answer(u"v1"_s, 2),
          draw("v1\r\n$ ", {}, 2)},
         u"v1\r"_s, 1},
        // The shell reports its folder as it shows its prompt.
        {"AQuestionWhoseProgramEndedIsWithdrawn",
         {draw("Deploy later? [y/N] ", u"Deploy later? [y/N]"_s, 1), draw("\r\n\x1b]7;file:///tmp\x1b\\$ ", {}, 1)},
         {},
         1},
        {"TheShellsPromptWrittenAfterTheQuestionOnItsLineEndsIt",
         {draw("Ship it? [y/N] ", u"Ship it? [y/N]"_s, 1), draw("alice@box:~$ ", {}, 1)}, {}, 1},
        {"ABoxWhoseOptionsComeInALaterWriteStaysRaised",
         {draw(boxTop, boxQuestion, 1), draw(boxOptions, boxQuestion, 1, 0.1), answer(u"1"_s, 1),
          draw("\r\n\xe2\x8f\xba chose 1\r\n", {}, 1)},
         u"\r"_s},
        {"ARadioListAsksTheLineAboveIt",
         {draw("Pick a target:\r\n  \xe2\x97\x8f staging\r\n  \xe2\x97\x8b production\r\n  \xe2\x97\xaf local\r\n",
               u"Pick a target:"_s, 1)}},
        {"ProgressAboveAStatusCircleIsNoQuestion",
         {draw("\xe2\x97\x8f Reading files\r\n\xe2\x97\x8b Compiling / ...\r\n", {}, 0)}},
        {"APasswordAskedAgainAtTheSamePlaceAfterAWipeIsANewQuestion",
         {draw("\x1b[H\x1b[2JPassword: ", u"Password:"_s, 1), answer(u"pw1"_s, 1),
          draw("\x1b[H\x1b[2JPassword: ", u"Password:"_s, 2), answer(u"pw2"_s, 2)},
         u"pw1\rpw2\r"_s},
        {"AQuestionRedrawnAsSomethingElseIsWithdrawn",
         {draw(box({}), boxQuestion, 1), draw(eraseBox + "\xe2\x8f\xba Went on without asking\r\n", {}, 1)},
         {},
         1},
        {"APromptLeftWithCtrlCIsNeverRaised",
         {type("read -p \"$(printf 'Abort me? [y/%s] ' N)\" a", 0), draw("\r\nAbort me? [y/N] ", {}, 0, 1),
          press(Qt::ControlModifier | Qt::Key_C, 0), draw("^C\r\n$ ", {}, 0, 10)}},
        {"APromptLeftWithEscIsNeverRaised",
         {type("./ask", 0), draw("\r\nKeep the changes? (y/n) ", {}, 0, 1), press(QKeyCombination(Qt::Key_Escape), 0),
          draw("\r\ncancelled\r\n$ ", {}, 0, 10)}},
        {"APromptLeftWithCtrlDIsNeverRaised",
         {type("./ask", 0), draw("\r\nOverwrite? [y/N] ", {}, 0, 1), press(Qt::ControlModifier | Qt::Key_D, 0),
          draw("\r\n$ ", {}, 0, 10)}},
        {"AQuestionHeldAfterADismissalHidesNoQuestionBelowIt",
         {draw("Deploy later? [y/N] ", u"Deploy later? [y/N]"_s, 1), dismiss(1),
          draw("\r\nDeploy later? [y/N] ", {}, 1),
          draw("\r\ntimed out\r\nRelease tag: ", u"Release tag:"_s, 2, 96), answer(u"v1"_s, 2),
          // Ten minutes on, the question held back then is long gone past.
          draw("v1\r\n$ ", {}, 2, 601)},
         u"v1\r"_s},
        {"AQuestionAskedInThePauseAfterADismissalIsRaisedWhenThePauseEnds",
         {draw("Remove 3 files? [y/N] ", u"Remove 3 files? [y/N]"_s, 1), dismiss(1),
          draw("\r\nName of the backup: ", {}, 1, 30), wait(61, u"Name of the backup:"_s, 2)}},
        {"AProgressLineTheBoxBelowWonOverIsNotAskedOnceTheBoxIsAnswered",
         {draw(box("\xe2\x97\x8f Editing 3 files\xe2\x80\xa6\r\n"), boxQuestion, 1), answer(u"1"_s, 1),
          draw(eraseBox + "\xe2\x8f\xba Done\r\n", {}, 1)},
         u"\r"_s},
        {"AnAnswerTypedAtTheKeyboardIsNeverRaisedAgain",
         {draw("Apply? [y/N] ", u"Apply? [y/N]"_s, 1), type("y", 1), draw("\r\ndone\r\n$ ", {}, 1),
          draw("ls\r\nnotes.txt\r\n$ ", {}, 1)},
         u"y\r"_s},
        {"AnAnswerLeftAboveTheShellPromptIsNotAskedAgain",
         {draw("Deploy to production? [y/N] ", u"Deploy to production? [y/N]"_s, 1), answer(u"y"_s, 1),
          draw("y\r\ndismiss.sh done\r\n$ ", {}, 1), draw("ls\r\nnotes.txt\r\n$ ", {}, 1)}},
        {"AResizeKeepsAnsweredLinesAnswered",
         {draw("Keep going? [y/N] ", u"Keep going? [y/N]"_s, 1), answer(u"y"_s, 1), draw("y\r\n$ ", {}, 1),
          resize(10, 12, {}, 1), resize(24, 80, {}, 1), draw("\r\nKeep going? [y/N] ", u"Keep going? [y/N]"_s, 2)}},
        {"ARaisedQuestionCutByAResizeStaysTheSameQuestion",
         {draw("Keep going? [y/N] ", u"Keep going? [y/N]"_s, 1), resize(10, 12, u"Keep going? [y/N]"_s, 1),
          answer(u"y"_s, 1), draw("y\r\n$ ", {}, 1)}},
        {"ClearedAndAskedAgainIsANewQuestion",
         {draw("Continue? (y/n) ", u"Continue? (y/n)"_s, 1), answer(u"y"_s, 1), draw("y", {}, 1),
          draw("\x1b[H\x1b[2J", {}, 1), draw("Continue? (y/n) ", u"Continue? (y/n)"_s, 2)}},
        {"ADismissedQuestionStaysQuietForTenMinutes",
         {draw("Remove 3 files? [y/N] ", u"Remove 3 files? [y/N]"_s, 1), dismiss(1),
          draw("\r\nRemove 3 files? [y/N] ", {}, 1), draw("\r\nRemove 3 files? [y/N] ", u"Remove 3 files? [y/N]"_s, 2, 601)}},
        {"AFullScreenProgramInBetweenLeavesAnsweredLinesAnswered",
         {draw("Save? [y/N] ", u"Save? [y/N]"_s, 1), answer(u"y"_s, 1), draw("y\r\n$ ", {}, 1),
          draw("\x1b[?1049h\x1b[H\x1b[2Jnotes.txt   1,1   All", {}, 1), draw("\x1b[?1049l", {}, 1)}},
        // New output above a box its program keeps at the bottom: the box is cleared, the lines written,
        // the box drawn again under them, in one write each time.
        {"ABoxDrawnAgainUnderNewOutputStaysTheSameQuestionAtItsNewPlace",
         {draw(box("\xe2\x8f\xba Step 1\r\n"), boxQuestion, 1),
          draw(eraseBox + box("\xe2\x8f\xba Step 2\r\n\xe2\x8f\xba Step 3\r\n"), boxQuestion, 1, 0.5),
          draw(eraseBox + box("\xe2\x8f\xba Step 4\r\n"), boxQuestion, 1, 0.5), wait(5, boxQuestion, 1),
          answer(u"2"_s, 1), draw(eraseBox + "\xe2\x8f\xba chose 2\r\n", {}, 1)},
         u"\x1b[B\r"_s},
        {"ABoxPushedDownByLinesAboveItOnItsOwnScreenStaysTheSameQuestion",
         {draw("\x1b[?1049h\x1b[H\x1b[2J" + box("log 1\r\n"), boxQuestion, 1),
          draw("\x1b[H\x1b[2J" + box("log 1\r\nlog 2\r\nlog 3\r\n"), boxQuestion, 1, 0.5),
          answer(u"3"_s, 1)},
         u"\x1b[B\x1b[B\r"_s},
        // Its choices changed, or its program wrote it again after an answer: another question.
        {"ABoxDrawnAgainElsewhereWithOtherChoicesIsANewQuestion",
         {draw(box("\xe2\x8f\xba Step 1\r\n"), boxQuestion, 1),
          draw(eraseBox + box("\xe2\x8f\xba Step 2\r\n").replace("No  ", "Skip"), boxQuestion, 2, 0.5)},
         {},
         1},
        {"OutputThatScrollsAnAnsweredQuestionAwayRaisesNothing",
         {draw("Go on? [y/N] ", u"Go on? [y/N]"_s, 1), answer(u"y"_s, 1),
          draw("y\r\n" + QByteArray("line\r\n").repeated(40) + "$ ", {}, 1)}},
    };
}

// A terminal whose program records what it is sent and prints nothing: the test draws its screen.
class DrawnTerminal {
public:
    DrawnTerminal()
        : session(fixture.makeSession(fixture.home.path(), recorderCommand(fixture.home.filePath(u"received"_s))))
        , snapshots(&session->terminalView(), &VelkTerminalView::snapshotUpdated)
    {
        session->start();
        EXPECT_TRUE(waitUntil([&] { return QFile::exists(fixture.home.filePath(u"received"_s)); }));
        show("\x1b[H\x1b[2J\x1b[3J");
    }

    VelkTerminalView& view() { return session->terminalView(); }
    QString received() const { return readFile(fixture.home.filePath(u"received"_s)); }

    // Feeds output as if the program wrote it and waits until the session has looked at it.
    void show(const QByteArray& bytes)
    {
        const qsizetype before = snapshots.size();
        view().emulator().feed(bytes);
        Q_EMIT view().terminal().outputProcessed(bytes);
        EXPECT_TRUE(waitUntil([&] { return snapshots.size() > before; }));
    }

    void run(const Step& step)
    {
        clock.advance(step.seconds);
        switch (step.act) {
        case Step::Act::draw:
            show(step.bytes);
            break;
        case Step::Act::answer: {
            ASSERT_TRUE(session->attentionSignal());
            TriageCardPresenter card(*session);
            EXPECT_TRUE(card.answer(session->attentionSignal()->id, step.answer));
            break;
        }
        case Step::Act::type:
            // Keys go out first and come back as echo; Enter is pressed on the echoed line.
            QTest::keyClicks(&view(), QString::fromUtf8(step.bytes));
            show(step.bytes);
            QTest::keyClick(&view(), Qt::Key_Return);
            break;
        case Step::Act::press:
            QTest::keyClick(&view(), step.key.key(), step.key.keyboardModifiers());
            break;
        case Step::Act::dismiss:
            session->dismiss();
            break;
        case Step::Act::wait:
            break;
        case Step::Act::resize:
            view().terminal().resize(step.rows, step.columns);
            show({});
            break;
        }
    }

    static QString recorderCommand(const QString& path)
    {
        // It waits for input in a poll, as a shell's line editor does: only the screen says whether it
        // asks.
        return uR"(python3 -u -c 'import os, select, sys, tty
tty.setraw(0)
out = open(sys.argv[1], "ab", 0)
while True:
    select.select([0], [], [])
    data = os.read(0, 1024)
    if not data:
        break
    out.write(data)' )"_s + path;
    }

    SessionFixture fixture;
    ManualClock clock;
    std::unique_ptr<TerminalSession> session;
    QSignalSpy snapshots;
};

class QuestionSequence : public ::testing::TestWithParam<Sequence> {};

} // namespace

TEST_P(QuestionSequence, RaisesWhatTheProgramWaitsOnAndNothingElse)
{
    DrawnTerminal terminal;
    int index = 0;
    for (const Step& step : GetParam().steps) {
        SCOPED_TRACE(index++);
        terminal.run(step);
        if (::testing::Test::HasFatalFailure())
            return;
        const auto question = [&] {
            const std::optional<AttentionSignal>& signal = terminal.session->attentionSignal();
            return signal ? signal->question.value_or(u"(none)"_s) : QString();
        };
        if (step.raised.isEmpty()) {
            EXPECT_FALSE(terminal.session->needsAttention()) << question().toStdString();
        } else {
            EXPECT_TRUE(waitUntil([&] { return question() == step.raised; })) << question().toStdString();
        }
        EXPECT_EQ(terminal.fixture.notifications.count, step.raises);
    }
    if (!GetParam().received.isEmpty()) {
        EXPECT_TRUE(waitUntil([&] { return terminal.received() == GetParam().received; }))
            << terminal.received().toStdString();
    }
    EXPECT_EQ(terminal.fixture.notifications.withdrawn, GetParam().withdrawn);
}

INSTANTIATE_TEST_SUITE_P(Screens, QuestionSequence, ::testing::ValuesIn(sequences()),
                         [](const auto& info) { return std::string(info.param.name); });


TEST(TerminalQuestions, WhatTheUserWatchedUnansweredIsRaisedWhenTheyLookAwayAndWhatTheyAnsweredIsNot)
{
    for (const bool answeredFirst : {false, true}) {
        SCOPED_TRACE(answeredFirst);
        DrawnTerminal terminal;
        VelkTerminalView& view = terminal.view();
        view.show();
        view.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        FrontSession::setActiveSession(terminal.session.get());
        terminal.run(draw("Apply? [y/N] ", {}, 0));
        if (answeredFirst)
            terminal.run(type("y", 0));
        // Another tab is clicked; the typing window passes.
        FrontSession::setActiveSession(nullptr);
        terminal.clock.advance(5);
        if (answeredFirst) {
            terminal.run(draw("\r\n", {}, 0));
            EXPECT_FALSE(terminal.session->needsAttention());
        } else {
            EXPECT_TRUE(waitUntil([&] { return terminal.session->needsAttention(); }));
        }
        view.hide();
    }
}

namespace {

// A terminal with a real shell, answered from triage or at the keyboard.
class ShellTerminal {
public:
    ShellTerminal()
        : session(fixture.makeSession(fixture.home.path()))
    {
        // Wide enough that no command typed here wraps.
        session->terminalView().resize(1800, 500);
        session->start();
        session->terminalView().terminal().send("PS1='$ '\r");
        EXPECT_TRUE(waitUntil([&] { return !session->previewLines().isEmpty() && session->previewLines().last() == u"$"_s; }));
    }

    QString screen() const { return session->terminalView().visibleLines().join(u'\n'); }
    bool shows(const QString& text) const
    {
        return waitUntil([&] { return screen().contains(text); });
    }
    // As the user types a command: keys, echoed by the shell, then Enter.
    void typeLine(const QString& line)
    {
        QTest::keyClicks(&session->terminalView(), line);
        EXPECT_TRUE(shows(line.right(12)));
        QTest::keyClick(&session->terminalView(), Qt::Key_Return);
    }
    // Waits for the next question and answers it from its triage card; returns its text.
    QString answerFromTriage(const QString& text)
    {
        EXPECT_TRUE(waitUntil([&] { return session->needsAttention(); }));
        if (!session->attentionSignal())
            return {};
        const QString question = session->attentionSignal()->question.value_or(QString());
        TriageCardPresenter card(*session);
        EXPECT_TRUE(card.answer(session->attentionSignal()->id, text));
        return question;
    }

    SessionFixture fixture;
    std::unique_ptr<TerminalSession> session;
};

} // namespace

TEST(TerminalQuestionsOnAPty, ALoopAskingTheSameQuestionIsRaisedAndAnsweredEachRound)
{
    ShellTerminal terminal;
    terminal.typeLine(u"for i in 1 2 3; do read -p \"Proceed? [y/N] \" a; echo \"answer $i: $a\"; done; echo loop over"_s);
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(terminal.answerFromTriage(u"y"_s), u"Proceed? [y/N]"_s);
        EXPECT_TRUE(terminal.shows(u"answer %1: y"_s.arg(round)));
    }
    EXPECT_TRUE(terminal.shows(u"loop over"_s));
    EXPECT_FALSE(terminal.session->needsAttention());
    EXPECT_EQ(terminal.fixture.notifications.count, 3);
}

TEST(TerminalQuestionsOnAPty, AnAgentsBoxAskedThreeTimesIsRaisedThreeTimesWithoutItsBorders)
{
    ShellTerminal terminal;
    const QString agent = terminal.fixture.home.filePath(u"agent.py"_s);
    QFile script(agent);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(test::menuKeysPython() + R"(import sys, termios, tty
tty.setcbreak(0)
out = sys.stdout
for round in range(1, 4):
    out.write("\u23fa Working on step %d\r\n\u23fa Editing 3 files\r\n" % round)
    out.write("\x1b[?25l\u256d" + "\u2500" * 30 + "\u256e\r\n")
    for row in ["Do you want to proceed?", "\u276f 1. Yes", "  2. Yes, and don't ask again", "  3. No"]:
        out.write("\u2502 " + row.ljust(29) + "\u2502\r\n")
    out.write("\u2570" + "\u2500" * 30 + "\u256f\r\n")
    out.flush()
    choice = choose(3)
    out.write("\x1b[6A\x1b[J\u23fa chose %s\r\n\x1b[?25h" % choice)
    out.flush()
out.write("agent finished\r\n")
)");
    script.close();
    terminal.session->terminalView().terminal().send(QString(u"/usr/bin/python3 "_s + agent + u"\r"_s).toUtf8());
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(terminal.answerFromTriage(u"1"_s), u"Do you want to proceed?"_s);
        EXPECT_TRUE(waitUntil([&] { return terminal.screen().count(u"chose 1"_s) == round; }));
    }
    EXPECT_TRUE(terminal.shows(u"agent finished"_s));
    EXPECT_FALSE(terminal.session->needsAttention());
    EXPECT_EQ(terminal.fixture.notifications.count, 3);
}

TEST(TerminalQuestionsOnAPty, ABoxDrawnInTheSameReadAsTheShellsPromptReportIsRaised)
{
    // A busy machine reads the shell's prompt with its folder report, the next command's wipe and that
    // command's box all at once: the prompt stood above the wipe, not under the box.
    ShellTerminal terminal;
    const QString picker = terminal.fixture.home.filePath(u"picker.py"_s);
    QFile script(picker);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(R"(import os, sys, termios, tty
rows = ["Pick a target:", "\u276f \u25c9 staging", "  \u25ef production"]
screen = "\x1b]7;file://host/tmp\x07\x1b[H\x1b[2J\x1b[?25l\u256d" + "\u2500" * 20 + "\u256e\r\n"
screen += "".join("\u2502 " + row.ljust(18) + " \u2502\r\n" for row in rows)
screen += "\u2570" + "\u2500" * 20 + "\u256f\r\n"
fd = sys.stdin.fileno()
saved = termios.tcgetattr(fd)
tty.setraw(fd)
os.write(sys.stdout.fileno(), screen.encode())
keys = b""
while b"\r" not in keys:
    keys += os.read(fd, 64)
termios.tcsetattr(fd, termios.TCSADRAIN, saved)
print("\x1b[?25hpicked")
)");
    script.close();
    terminal.session->terminalView().terminal().send(QString(u"/usr/bin/python3 "_s + picker + u"\r"_s).toUtf8());
    ASSERT_TRUE(waitUntil([&] { return terminal.session->needsAttention(); })) << terminal.screen().toStdString();
    EXPECT_EQ(terminal.session->attentionSignal()->question, u"Pick a target:"_s);
    terminal.session->terminalView().terminal().send("\r");
    EXPECT_TRUE(terminal.shows(u"picked"_s));
    EXPECT_TRUE(waitUntil([&] { return !terminal.session->needsAttention(); }));
}

TEST(TerminalQuestionsOnAPty, APromptAnsweredAtTheKeyboardIsNeverRaised)
{
    ShellTerminal terminal;
    terminal.typeLine(u"read -p \"Apply? [y/N] \" a; sleep 6; echo applied"_s);
    ASSERT_TRUE(terminal.shows(u"Apply? [y/N]"_s));
    // Answered while the typing of the command line still holds detection back.
    QTest::keyClick(&terminal.session->terminalView(), Qt::Key_Y);
    QTest::keyClick(&terminal.session->terminalView(), Qt::Key_Return);
    // The check made when the typing window ends, seconds before the program goes on, finds the
    // answered line and raises nothing.
    ASSERT_TRUE(terminal.shows(u"applied"_s));
    EXPECT_FALSE(terminal.session->needsAttention());
    EXPECT_EQ(terminal.fixture.notifications.count, 0);
}

TEST(TerminalQuestionsOnAPty, AnAnsweredPromptLeftAboveTheShellPromptIsNotAskedAgain)
{
    ShellTerminal terminal;
    // Built by the shell, so that neither the question nor the last words show on the command line.
    terminal.session->terminalView().terminal().send(
        "bash -c 'read -p \"Deploy to production? [$(echo y)/N] \" a; echo deploy.sh fin\"\"ished'\r");
    EXPECT_EQ(terminal.answerFromTriage(u"y"_s), u"Deploy to production? [y/N]"_s);
    ASSERT_TRUE(terminal.shows(u"deploy.sh finished"_s));
    ASSERT_TRUE(waitUntil([&] { return terminal.session->previewLines().last() == u"$"_s; }));
    terminal.session->terminalView().terminal().send("echo mar\"\"ker\r");
    ASSERT_TRUE(terminal.shows(u"\nmarker\n$"_s)) << terminal.screen().toStdString();
    EXPECT_FALSE(terminal.session->needsAttention());
    EXPECT_EQ(terminal.fixture.notifications.count, 1);
}

namespace {

constexpr auto readTimesOut = std::chrono::seconds(40);

QString questionUp(const TerminalSession& session)
{
    return session.attentionSignal() ? session.attentionSignal()->question.value_or(QString()) : QString();
}

} // namespace

TEST(TerminalQuestionsOnAPty, AQuestionWhoseReadTimedOutIsWithdrawnAndTheAnswerGoesToTheNextOne)
{
    ShellTerminal terminal;
    TerminalSession& session = *terminal.session;
    terminal.typeLine(u"clear; sleep 1; read -t 10 -p \"$(printf 'Deploy later? [y/%s] ' N)\" a; echo; echo timed out; "
                      u"read -p 'Release tag: ' t; echo TAG=$t > tag.txt"_s);
    ASSERT_TRUE(waitUntil([&] { return questionUp(session) == u"Deploy later? [y/N]"_s; }, readTimesOut));
    const QUuid deploy = session.attentionSignal()->id;

    ASSERT_TRUE(waitUntil([&] { return questionUp(session) == u"Release tag:"_s; }, readTimesOut));
    EXPECT_EQ(terminal.fixture.notifications.withdrawn, 1);
    EXPECT_EQ(terminal.fixture.notifications.count, 2);
    // "Yes" from a card still showing the question that ended types nothing.
    EXPECT_FALSE(TriageCardPresenter(session).answer(deploy, u"y"_s));
    EXPECT_EQ(terminal.answerFromTriage(u"v1"_s), u"Release tag:"_s);
    EXPECT_TRUE(waitUntil([&] { return readFile(terminal.fixture.home.filePath(u"tag.txt"_s)) == u"TAG=v1\n"_s; }));
    EXPECT_TRUE(waitUntil([&] { return session.previewLines().last() == u"$"_s; }));
    EXPECT_FALSE(session.needsAttention());
}

TEST(TerminalQuestionsOnAPty, APromptLeftWithCtrlCIsNeverRaised)
{
    ShellTerminal terminal;
    TerminalSession& session = *terminal.session;
    terminal.typeLine(u"clear; read -p \"$(printf 'Abort me? [y/%s] ' N)\" a"_s);
    ASSERT_TRUE(terminal.shows(u"Abort me? [y/N]"_s));
    QTest::keyClick(&session.terminalView(), Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(terminal.shows(u"Abort me? [y/N] ^C"_s));
    // Typed before the shell's prompt is back, the command would be echoed onto the abandoned line.
    ASSERT_TRUE(waitUntil([&] { return !session.previewLines().isEmpty() && session.previewLines().last() == u"$"_s; }));
    // Printed once the typing no longer holds the rule pass back, while the prompt is still on the screen.
    terminal.typeLine(u"sleep 5; echo mar\"\"ker"_s);
    ASSERT_TRUE(waitUntil([&] { return session.previewLines().contains(u"marker"_s); }, readTimesOut));
    EXPECT_FALSE(session.needsAttention()) << questionUp(session).toStdString();
    EXPECT_EQ(terminal.fixture.notifications.count, 0);
}

TEST(TerminalQuestionsOnAPty, AQuestionHeldAfterADismissalHidesNoQuestionBelowIt)
{
    ManualClock clock;
    ShellTerminal terminal;
    TerminalSession& session = *terminal.session;
    terminal.typeLine(u"clear; for t in 600 3; do read -t $t -p \"$(printf 'Deploy later? [y/%s] ' N)\" a; echo; done; "
                      u"echo timed out; read -p 'Release tag: ' t; echo TAG=$t > tag.txt"_s);
    clock.advance(5);
    ASSERT_TRUE(waitUntil([&] { return questionUp(session) == u"Deploy later? [y/N]"_s; }));
    // The notification is closed: the same question stays quiet for ten minutes.
    session.dismiss();
    // The program goes on (as if that read timed out) and asks again, on a new line.
    session.terminalView().terminal().send("\r");
    ASSERT_TRUE(waitUntil([&] { return session.previewLines().count(u"Deploy later? [y/N]"_s) == 2; }));
    EXPECT_FALSE(session.needsAttention());
    clock.advance(96);

    // That read times out too, and the program waits on the next question.
    ASSERT_TRUE(waitUntil([&] { return questionUp(session) == u"Release tag:"_s; }, readTimesOut));
    EXPECT_EQ(terminal.answerFromTriage(u"v1"_s), u"Release tag:"_s);
    EXPECT_TRUE(waitUntil([&] { return readFile(terminal.fixture.home.filePath(u"tag.txt"_s)) == u"TAG=v1\n"_s; }));

    // Ten minutes on, the question held back then is long gone past.
    clock.advance(601);
    session.terminalView().terminal().send("echo mar\"\"ker\r");
    ASSERT_TRUE(waitUntil([&] { return session.previewLines().contains(u"marker"_s); }));
    EXPECT_FALSE(session.needsAttention()) << questionUp(session).toStdString();
    EXPECT_EQ(terminal.fixture.notifications.count, 2);
}

namespace {

void writeScript(const QString& path, const QByteArray& text)
{
    QFile script(path);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(text);
}

} // namespace

TEST(TerminalQuestionsOnAPty, AQuestionIsWithdrawnWhenItsProgramStopsWaitingAndTheShellsPromptLandsOnItsLine)
{
    struct Case {
        const char* name;
        QString command;
        bool killed;
    };
    // The question is built by printf, so that the echoed command line reads as no question.
    const Case cases[] = {
        {"ReadRanOut", u"clear; read -t 8 -p \"$(printf 'Ship it? [y/%s] ' N)\" a"_s, false},
        {"ProgramKilled", u"clear; bash -c 'echo $$ > asker.pid; read -p \"$(printf \"Ship it? [y/%s] \" N)\" a'"_s, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShellTerminal terminal;
        TerminalSession& session = *terminal.session;
        terminal.typeLine(c.command);
        ASSERT_TRUE(waitUntil([&] { return questionUp(session) == u"Ship it? [y/N]"_s; }, readTimesOut));
        const QUuid asked = session.attentionSignal()->id;
        if (c.killed) {
            const QString pidFile = terminal.fixture.home.filePath(u"asker.pid"_s);
            ASSERT_TRUE(waitUntil([&] { return readFile(pidFile).endsWith(u'\n'); }));
            ASSERT_EQ(::kill(readFile(pidFile).trimmed().toInt(), SIGKILL), 0);
        }
        // The shell (after its word on the killed program) writes on the question's line, and its prompt
        // comes back.
        ASSERT_TRUE(waitUntil(
            [&] {
                const QStringList lines = session.previewLines();
                return !lines.isEmpty() && lines.last().endsWith(u'$') &&
                       std::any_of(lines.begin(), lines.end(), [](const QString& line) {
                           return line.startsWith(u"Ship it? [y/N] "_s);
                       });
            },
            readTimesOut))
            << terminal.screen().toStdString();
        EXPECT_FALSE(session.needsAttention()) << questionUp(session).toStdString();
        EXPECT_EQ(terminal.fixture.notifications.withdrawn, 1);
        EXPECT_FALSE(TriageCardPresenter(session).answer(asked, u"y"_s));
        EXPECT_EQ(terminal.fixture.notifications.count, 1);
    }
}

TEST(TerminalQuestionsOnAPty, AQuestionSuspendedWithCtrlZIsQuietWhileStoppedAndRaisedAgainWhenBroughtBack)
{
    // Raised before the user came to suspend it, or watched and never raised.
    for (const bool watched : {false, true}) {
        SCOPED_TRACE(watched);
        ManualClock clock;
        ShellTerminal terminal;
        TerminalSession& session = *terminal.session;
        VelkTerminalView& view = session.terminalView();
        const int fd = view.terminal().pty().masterDescriptor();
        const auto look = [&](bool looking) {
            FrontSession::setActiveSession(looking ? &session : nullptr);
            clock.advance(5);
        };
        const auto shown = [&](const QString& text) {
            return waitUntil([&] {
                const QStringList lines = session.previewLines();
                return std::any_of(lines.begin(), lines.end(), [&](const QString& line) { return line.startsWith(text); });
            });
        };
        if (watched) {
            view.show();
            view.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
            look(true);
        }
        // Its command line, which fg writes out again below the question, asks the same words.
        terminal.typeLine(u"clear; bash -c 'read -p \"Ship it? [y/N] \" a; echo ANSWER=$a > answer.txt'"_s);
        clock.advance(5);
        // Watched, Ctrl+Z may come before the session has seen the question at all.
        if (watched) {
            ASSERT_TRUE(waitUntil([&] { return terminal.screen().contains(u"Ship it? [y/N]"_s) &&
                                               ProcInspector::foregroundReadsTerminal(fd); }));
        } else {
            ASSERT_TRUE(waitUntil([&] { return questionUp(session) == u"Ship it? [y/N]"_s; }, readTimesOut));
        }

        // Suspending is no answer; the shell takes the terminal back.
        QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
        ASSERT_TRUE(shown(u"[1]+  Stopped"_s));
        ASSERT_TRUE(waitUntil([&] { return session.previewLines().last() == u"$"_s; }));
        EXPECT_FALSE(session.needsAttention());
        EXPECT_EQ(terminal.fixture.notifications.withdrawn, watched ? 0 : 1);
        // Nobody is asked while the program is stopped.
        look(false);
        session.lookAgain();
        EXPECT_FALSE(session.needsAttention()) << questionUp(session).toStdString();

        // Brought back, it waits at the same question: asked again, once.
        look(watched);
        terminal.typeLine(u"fg"_s);
        ASSERT_TRUE(waitUntil([&] { return ProcInspector::foregroundReadsTerminal(fd); }));
        look(false);
        ASSERT_TRUE(waitUntil([&] { return questionUp(session) == u"Ship it? [y/N]"_s; }, readTimesOut))
            << terminal.screen().toStdString();
        EXPECT_EQ(terminal.fixture.notifications.count, watched ? 1 : 2);
        EXPECT_EQ(terminal.answerFromTriage(u"y"_s), u"Ship it? [y/N]"_s);
        EXPECT_TRUE(waitUntil([&] { return readFile(terminal.fixture.home.filePath(u"answer.txt"_s)) == u"ANSWER=y\n"_s; }));
        view.hide();
    }
}

TEST(TerminalQuestionsOnAPty, ABoxWhoseOptionsComeInALaterWriteIsRaisedEveryRoundAndKeptUntilAnswered)
{
    ShellTerminal terminal;
    TerminalSession& session = *terminal.session;
    const QString agent = terminal.fixture.home.filePath(u"agent.py"_s);
    // An agent that shows its cursor and works its options out after it has asked.
    writeScript(agent, test::menuKeysPython() + R"(import sys, time, tty
tty.setcbreak(0)
out = sys.stdout
for delay in (0.05, 0.1, 0.3):
    out.write("\u23fa Step with options after %s s\r\n" % delay)
    out.write("\u256d" + "\u2500" * 30 + "\u256e\r\n")
    out.write("\u2502 " + "Do you want to proceed?".ljust(29) + "\u2502\r\n")
    out.flush()
    time.sleep(delay)
    for row in ["\u276f 1. Yes", "  2. Yes, and don't ask again", "  3. No, after %s s" % delay]:
        out.write("\u2502 " + row.ljust(29) + "\u2502\r\n")
    out.write("\u2570" + "\u2500" * 30 + "\u256f\r\n")
    out.flush()
    choice = choose(3)
    out.write("chose %s after %s\r\n" % (choice, delay))
    out.flush()
out.write("agent finished\r\n")
)");
    session.terminalView().terminal().send(QString(u"clear; /usr/bin/python3 "_s + agent + u"\r"_s).toUtf8());
    int round = 0;
    for (const QString& delay : {u"0.05"_s, u"0.1"_s, u"0.3"_s}) {
        SCOPED_TRACE(delay.toStdString());
        ++round;
        ASSERT_TRUE(waitUntil([&] { return terminal.fixture.notifications.count == round; }, readTimesOut));
        const QString lastOption = u"│   3. No, after %1 s"_s.arg(delay);
        ASSERT_TRUE(waitUntil([&] {
            return std::any_of(session.previewLines().begin(), session.previewLines().end(),
                               [&](const QString& line) { return line.startsWith(lastOption); });
        }));
        // The options that came are part of the question: it is still up, and offers them.
        EXPECT_EQ(questionUp(session), u"Do you want to proceed?"_s);
        EXPECT_EQ(terminal.fixture.notifications.withdrawn, 0);
        const QStringList options{u"1. Yes"_s, u"2. Yes, and don't ask again"_s, u"3. No, after %1 s"_s.arg(delay)};
        ASSERT_TRUE(session.attentionSignal());
        EXPECT_EQ(session.attentionSignal()->options, options);
        // The card's choice is reached as the menu reads it.
        QuestionCardModel card({});
        card.show(*session.attentionSignal(), session.previewLines());
        EXPECT_EQ(card.suggestions(), options);
        QObject::connect(&card, &QuestionCardModel::answered, &session, [&](const QString& answer) {
            EXPECT_TRUE(TriageCardPresenter(session).answer(session.attentionSignal()->id, answer));
        });
        card.sendSuggestion(1);
        EXPECT_TRUE(terminal.shows(u"chose 2 after %1"_s.arg(delay)));
    }
    EXPECT_TRUE(terminal.shows(u"agent finished"_s));
    EXPECT_FALSE(session.needsAttention());
    EXPECT_EQ(terminal.fixture.notifications.count, 3);
    EXPECT_EQ(terminal.fixture.notifications.withdrawn, 0);
}

TEST(TerminalQuestionsOnAPty, AReadWithABackgroundJobPrintingBelowItStaysRaised)
{
    ShellTerminal terminal;
    TerminalSession& session = *terminal.session;
    terminal.typeLine(u"clear; (while [ ! -e go ]; do sleep 0.05; done; for i in 1 2 3; do echo \"job line $i\"; done) & "
                      u"read -p \"$(printf 'Deploy now? [y/%s] ' N)\" a; echo \"ANSWER=$a\" > answer.txt"_s);
    ASSERT_TRUE(waitUntil([&] { return questionUp(session) == u"Deploy now? [y/N]"_s; }, readTimesOut));
    // The job prints once the question is up: on the question's line, where the cursor waits, and below.
    QFile go(terminal.fixture.home.filePath(u"go"_s));
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    go.close();
    ASSERT_TRUE(waitUntil([&] { return session.previewLines().contains(u"job line 3"_s); }));
    EXPECT_TRUE(session.previewLines().contains(u"Deploy now? [y/N] job line 1"_s));
    EXPECT_EQ(questionUp(session), u"Deploy now? [y/N]"_s);
    EXPECT_EQ(terminal.fixture.notifications.withdrawn, 0);
    EXPECT_EQ(terminal.answerFromTriage(u"y"_s), u"Deploy now? [y/N]"_s);
    EXPECT_TRUE(waitUntil([&] { return readFile(terminal.fixture.home.filePath(u"answer.txt"_s)) == u"ANSWER=y\n"_s; }));
    EXPECT_EQ(terminal.fixture.notifications.count, 1);
}

TEST(TerminalQuestionsOnAPty, AReadPushedOffTheScreenByABackgroundJobStaysRaisedAndItsAnswerArrives)
{
    ShellTerminal terminal;
    TerminalSession& session = *terminal.session;
    terminal.typeLine(u"clear; (while [ ! -e go ]; do sleep 0.05; done; for i in $(seq 80); do echo job line $i; sleep 0.02; "
                      u"done) & read -p \"$(printf 'Deploy now? [y/%s] ' N)\" a; echo ANSWER=$a > answer.txt"_s);
    ASSERT_TRUE(waitUntil([&] { return questionUp(session) == u"Deploy now? [y/N]"_s; }, readTimesOut));
    const QUuid asked = session.attentionSignal()->id;
    QFile go(terminal.fixture.home.filePath(u"go"_s));
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    go.close();
    // The job's lines push the question off the top of the screen while the read still waits for its line.
    ASSERT_TRUE(waitUntil([&] { return session.previewLines().contains(u"job line 80"_s); }));
    EXPECT_FALSE(terminal.screen().contains(u"Deploy now?"_s)) << terminal.screen().toStdString();
    ASSERT_TRUE(session.attentionSignal());
    EXPECT_EQ(session.attentionSignal()->id, asked);
    EXPECT_EQ(terminal.fixture.notifications.withdrawn, 0);
    EXPECT_EQ(terminal.answerFromTriage(u"y"_s), u"Deploy now? [y/N]"_s);
    EXPECT_TRUE(waitUntil([&] { return readFile(terminal.fixture.home.filePath(u"answer.txt"_s)) == u"ANSWER=y\n"_s; }));
    EXPECT_EQ(terminal.fixture.notifications.count, 1);
}

namespace {

// bury.sh: a job that prints lines enough to push what the screen shows off its top once the test
// creates "go", then "marker" once it creates "go2"; it ends when the test's folder goes.
void writeBuryingJob(SessionFixture& fixture)
{
    writeScript(fixture.home.filePath(u"bury.sh"_s), "until [ -e go ] || [ ! -e bury.sh ]; do sleep .05; done\n"
                                                     "seq -f 'job line %g' 200\n"
                                                     "until [ -e go2 ] || [ ! -e bury.sh ]; do sleep .05; done\n"
                                                     "echo marker\n");
}

void create(SessionFixture& fixture, const QString& name)
{
    QFile file(fixture.home.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

} // namespace

TEST(TerminalQuestionsOnAPty, AReadBuriedByABackgroundJobBeforeItCouldBeRaisedIsRaisedAndItsAnswerArrives)
{
    ManualClock clock;
    ShellTerminal terminal;
    TerminalSession& session = *terminal.session;
    writeBuryingJob(terminal.fixture);
    // The command just typed holds every check back until the clock moves: the job's lines push the
    // question off the top of the screen before it may be raised.
    terminal.typeLine(u"clear; sh bury.sh & read -p \"$(printf 'Name%s ' '?')\" n; echo got:$n > answer.txt"_s);
    ASSERT_TRUE(waitUntil([&] { return !session.previewLines().isEmpty() && session.previewLines().last() == u"Name?"_s; }));
    create(terminal.fixture, u"go"_s);
    ASSERT_TRUE(waitUntil([&] { return session.previewLines().contains(u"job line 200"_s); }));
    EXPECT_FALSE(terminal.screen().contains(u"Name?"_s)) << terminal.screen().toStdString();
    EXPECT_FALSE(session.needsAttention());
    clock.advance(5);
    ASSERT_TRUE(waitUntil([&] { return session.needsAttention(); }, readTimesOut));
    EXPECT_EQ(terminal.answerFromTriage(u"Ada"_s), u"Name?"_s);
    EXPECT_TRUE(waitUntil([&] { return readFile(terminal.fixture.home.filePath(u"answer.txt"_s)) == u"got:Ada\n"_s; }));
    EXPECT_EQ(terminal.fixture.notifications.count, 1);
    create(terminal.fixture, u"go2"_s);
}

TEST(TerminalQuestionsOnAPty, WhatABackgroundJobBuriesIsNotRaisedWhenTheCursorsLineAskedNothingOrTheUserBeganTheAnswer)
{
    struct Case {
        const char* name;
        QString command;
        // The lowest line once the user has typed into the program, before the job prints.
        QString shown;
        QString typed;
    };
    // The question is built by printf, so that the echoed command line reads as no question.
    const Case cases[] = {
        {"CatReadsBelowALineThatAsks", u"printf 'Name%s\\n' '?'; cat"_s, u"Name?"_s, {}},
        {"TheUserBeganTheAnswer", u"read -p \"$(printf 'Name%s ' '?')\" n; echo got:$n > answer.txt"_s, u"Name? Ad"_s,
         u"Ad"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock;
        ShellTerminal terminal;
        TerminalSession& session = *terminal.session;
        const int pty = session.terminalView().terminal().pty().masterDescriptor();
        writeBuryingJob(terminal.fixture);
        terminal.typeLine(u"clear; sh bury.sh & "_s + c.command);
        ASSERT_TRUE(waitUntil([&] {
            return !session.previewLines().isEmpty() && session.previewLines().last() == u"Name?"_s &&
                   ProcInspector::foregroundReadsTerminal(pty);
        })) << terminal.screen().toStdString();
        QTest::keyClicks(&session.terminalView(), c.typed);
        ASSERT_TRUE(waitUntil([&] { return session.previewLines().last() == c.shown; }));
        create(terminal.fixture, u"go"_s);
        ASSERT_TRUE(waitUntil([&] { return session.previewLines().contains(u"job line 200"_s); }));
        // Past the hold the typing put on every check, the screen changes again and is looked at.
        clock.advance(5);
        create(terminal.fixture, u"go2"_s);
        ASSERT_TRUE(waitUntil([&] { return session.previewLines().contains(u"marker"_s); }));
        EXPECT_FALSE(session.needsAttention()) << questionUp(session).toStdString();
        EXPECT_EQ(terminal.fixture.notifications.count, 0);
    }
}

TEST(TerminalQuestionsOnAPty, APasswordAskedAgainAtTheSamePlaceRightAfterAClearIsRaisedEachTime)
{
    ShellTerminal terminal;
    TerminalSession& session = *terminal.session;
    // What clear writes, written by the shell itself, so that the clear and the question come in one
    // burst; the reply is not echoed, so the screen after it is the screen before it.
    terminal.typeLine(u"for i in 1 2 3; do printf '\\033[H\\033[2J\\033[3J'; read -s -p 'Password: ' p; "
                      u"echo \"got $p\" >> pw.txt; done"_s);
    const QString replies = terminal.fixture.home.filePath(u"pw.txt"_s);
    QString expected;
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(waitUntil([&] { return terminal.fixture.notifications.count == round; }, readTimesOut));
        EXPECT_EQ(terminal.answerFromTriage(u"secret%1"_s.arg(round)), u"Password:"_s);
        expected += u"got secret%1\n"_s.arg(round);
        ASSERT_TRUE(waitUntil([&] { return readFile(replies) == expected; }));
    }
    // The shell's prompt lands after the last question, on its line.
    ASSERT_TRUE(waitUntil([&] { return session.previewLines().last() == u"Password: $"_s; }));
    EXPECT_FALSE(session.needsAttention());
    EXPECT_EQ(terminal.fixture.notifications.count, 3);
}

TEST(TerminalQuestionsWithAModel, AScreenThatChangedWhileTheModelJudgedIsJudgedAgainAndNoOldVerdictIsRaised)
{
    struct Case {
        const char* name;
        QByteArray firstVerdict;
    };
    const Case cases[] = {
        {"NoPromptOnTheOldScreen", R"({"isWaitingForInput":false})"},
        {"AQuestionOnTheOldScreen",
         R"({"isWaitingForInput":true,"kind":"generalInput","question":"Which build?","options":[]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionFixture fixture;
        FakeOllamaServer server;
        // Every verdict waits until the test gives it: the model is still judging while the screen changes.
        server.route("POST", "/api/chat", LoopbackHttpServer::Reply::stall());
        fixture.factory->backend = std::make_shared<OllamaLLM>(server.baseUrl(), u"llama3"_s);
        fixture.preference.useOllama(u"llama3"_s);
        fixture.localLLM.configure();
        auto session = fixture.makeSession(fixture.home.path());
        session->start();
        const auto chats = [&] { return server.requests("POST", "/api/chat"); };
        session->terminalView().terminal().send("clear; echo building\r");
        ASSERT_TRUE(waitUntil([&] { return chats().size() == 1; }));

        session->terminalView().terminal().send("clear; printf 'Pick a font\\n  mono\\n  serif\\nfont = '; read y\r");
        ASSERT_TRUE(waitUntil([&] { return !session->previewLines().isEmpty() && session->previewLines().last() == u"font ="_s; }));
        server.http().respond(chats().at(0).index, FakeOllamaServer::chatAnswer(QString::fromUtf8(c.firstVerdict)));

        // The newest screen goes to the model once its verdict on the old one is in; that verdict is not raised.
        ASSERT_TRUE(waitUntil([&] { return chats().size() == 2; }));
        EXPECT_TRUE(chats().at(1).body.contains("serif")) << chats().at(1).body.toStdString();
        EXPECT_FALSE(session->needsAttention()) << questionUp(*session).toStdString();
        server.http().respond(chats().at(1).index,
                              FakeOllamaServer::chatAnswer(
                                  uR"({"isWaitingForInput":true,"kind":"generalInput","question":"Pick a font","options":["mono","serif"]})"_s));
        ASSERT_TRUE(waitUntil([&] { return session->needsAttention(); }));
        EXPECT_EQ(questionUp(*session), u"Pick a font"_s);
        EXPECT_EQ(chats().size(), 2);
        EXPECT_EQ(fixture.notifications.count, 1);
    }
}
