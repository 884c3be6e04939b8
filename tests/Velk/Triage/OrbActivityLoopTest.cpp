/*
 * Runs an activity loop over a terminal session with a scripted model in place of a real one, and
 * checks when the model is asked and what label results. The fixture starts a real shell and waits
 * until its output has settled on the screen. The tests then start a loop on that session and wait
 * for the label, or for the text the model received. A moved clock stands in for half a minute of
 * silence.
 */
#include "../Sessions/SessionStoreFixture.h"
#include "ScriptedActivityBackend.h"

#include <Velk/Triage/OrbActivityLoop.h>

#include <support/WaitUntil.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

class OrbActivityLoopTest : public ::testing::Test {
protected:
    OrbActivityLoop::BackendSource source()
    {
        // The lambda reads the fixture's backend when it is called and holds a bare pointer to the
        // fixture, so a loop must not outlive the test.
        return [this] { return backend; };
    }
    // A real shell whose screen Velk has read at least once, with the prompt after its last output
    // on it: nothing more arrives, so a clock moved on afterwards finds the screen quiet.
    std::unique_ptr<TerminalSession> shellWithOutput()
    {
        auto session = fixture.makeSession(QDir::homePath());
        session->start();
        EXPECT_TRUE(test::SessionStoreFixture::waitForShell(*session));
        EXPECT_TRUE(test::waitUntil([&] {
            // Blank rows at the end are dropped first, so the last line left is the prompt and not
            // empty screen.
            QStringList lines = session->previewLines();
            while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
                lines.removeLast();
            return lines.contains(u"shell-ready-42"_s) && !lines.last().contains(u"shell-ready"_s);
        }));
        return session;
    }

    test::SessionStoreFixture fixture;
    std::shared_ptr<test::ScriptedActivityBackend> backend = std::make_shared<test::ScriptedActivityBackend>();
};

TEST_F(OrbActivityLoopTest, AsksTheModelAboutTheLastScreenLines)
{
    auto session = shellWithOutput();
    backend->description = u"Waiting at prompt"_s;
    OrbActivityLoop loop(*session, 0, source());
    EXPECT_EQ(OrbActivityLoop::firstWait(0), std::chrono::seconds(1));
    loop.start();
    ASSERT_TRUE(test::waitUntil([&] { return loop.activityDescription().has_value(); }));
    EXPECT_EQ(loop.activityDescription(), u"Waiting at prompt"_s);
    ASSERT_EQ(backend->describedTexts.size(), 1);
    EXPECT_TRUE(backend->describedTexts.first().contains(u"shell-ready-42"_s));
    // Lines joined by newlines hold one newline fewer than there are lines.
    EXPECT_LE(backend->describedTexts.first().count(u'\n'), OrbActivityLoop::describedLines - 1);
}

TEST_F(OrbActivityLoopTest, ATerminalQuietForMoreThanThirtySecondsRestsWithoutAskingTheModel)
{
    auto quiet = shellWithOutput();
    auto silent = fixture.makeSession(QDir::homePath()); // never showed anything
    const QDateTime later = TerminalSession::now().addSecs(31);
    // The shell's output is read before the clock jumps 31 seconds, just past the limit of thirty.
    // The clock then stands still, so the time the label was shown can be compared exactly.
    TerminalSession::setClock([later] { return later; });

    OrbActivityLoop quietLoop(*quiet, 0, source());
    OrbActivityLoop silentLoop(*silent, 1.73, source());
    quietLoop.start();
    silentLoop.start();
    ASSERT_TRUE(test::waitUntil(
        [&] { return quietLoop.activityDescription().has_value() && silentLoop.activityDescription().has_value(); }));
    EXPECT_EQ(quietLoop.activityDescription(), u"Resting"_s);
    EXPECT_EQ(silentLoop.activityDescription(), u"Resting"_s);
    EXPECT_EQ(quietLoop.descriptionShownAt(), later);
    EXPECT_TRUE(backend->describedTexts.isEmpty());
}

TEST_F(OrbActivityLoopTest, AnAnswerOfNoneLeavesTheLabelAsItWasAndAStoppedLoopStartsAfresh)
{
    auto session = shellWithOutput();
    OrbActivityLoop loop(*session, 0, source());
    loop.start();
    loop.stop();
    EXPECT_FALSE(loop.isRunning());
    loop.start();
    ASSERT_TRUE(test::waitUntil([&] { return backend->describedTexts.size() == 1; }));
    // The model answered none: the label keeps what it had (nothing).
    EXPECT_EQ(loop.activityDescription(), std::nullopt);
}

} // namespace
} // namespace velk
