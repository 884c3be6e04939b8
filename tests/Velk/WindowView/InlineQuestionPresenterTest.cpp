/*
 * Checks when an InlineQuestionPresenter puts up a question card, which answers it lets through
 * and when the card may take the keyboard. The display rule is tested on its own through the
 * static showsCard, while the other tests raise signals on a session from SessionFixture and read
 * shownSignal. A presenter shows nothing until setActive(true), so those tests switch it on before
 * they expect a card. An answer is tied to a signal's id and ends up in a file in the run folder,
 * named after the request.
 */
#include "../Sessions/SessionFixture.h"

#include <Velk/AgentChannel/VelkAskRequest.h>
#include <Velk/WindowView/InlineQuestionPresenter.h>
#include <Velk/Windows/TypingPause.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace velk {
namespace {

using Source = AttentionSignal::Source;
using sync::MonitoringMode;
using sync::MonitoringPolicy;
using test::readFile;

// A card needs a shown tab, the handleQuestions mode and a signal that holds a question, all at
// once. The notifyOnly and off rows use explicitRequest, the source that passes even with model
// detection off, so the mode alone has to block them.
TEST(InlineQuestionPresenter, TheCardShowsForAQuestionInTheShownTabUnderTheRightPolicy)
{
    AttentionSignal question;
    question.question = u"Proceed?"_s;
    AttentionSignal ping;
    ping.description = u"agent pinged"_s;
    struct Case {
        const char* what;
        bool active;
        MonitoringPolicy policy;
        Source source;
        const AttentionSignal* signal;
        bool shows;
    };
    // The second value is the model detection switch. Turning it off hides heuristic and llm
    // questions but leaves explicitRequest ones, as the last three rows show.
    const MonitoringPolicy handled{MonitoringMode::handleQuestions, true, true};
    const MonitoringPolicy noModel{MonitoringMode::handleQuestions, false, true};
    for (const Case& c : {
             Case{"screen question", true, handled, Source::pattern, &question, true},
             Case{"tab not shown", false, handled, Source::pattern, &question, false},
             Case{"notify only", true, {MonitoringMode::notifyOnly, true, true}, Source::explicitRequest, &question, false},
             Case{"monitoring off", true, {MonitoringMode::off, true, true}, Source::explicitRequest, &question, false},
             Case{"no signal", true, handled, Source::pattern, nullptr, false},
             Case{"ping without a question", true, handled, Source::explicitRequest, &ping, false},
             Case{"screen question, model detection off", true, noModel, Source::heuristic, &question, false},
             Case{"model question, model detection off", true, noModel, Source::llm, &question, false},
             Case{"agent question, model detection off", true, noModel, Source::explicitRequest, &question, true},
         }) {
        SCOPED_TRACE(c.what);
        std::optional<AttentionSignal> signal;
        // The signal is copied before its source is set, so one row's source does not leak into
        // the next. A null pointer leaves the optional empty.
        if (c.signal) {
            signal = *c.signal;
            signal->source = c.source;
        }
        EXPECT_EQ(InlineQuestionPresenter::showsCard(c.active, c.policy, signal), c.shows);
    }
}

VelkAskRequest agentQuestion(const QString& id)
{
    VelkAskRequest request;
    request.id = id;
    request.question = u"Deploy now?"_s;
    request.options = QStringList{u"Yes"_s, u"No"_s};
    return request;
}

TEST(InlineQuestionPresenter, AnAnswerReachesTheTerminalOnlyWhileItWaitsOnTheSameSignal)
{
    test::SessionFixture fixture;
    auto session = fixture.makeSession(fixture.home.path());
    InlineQuestionPresenter presenter(*session);
    // The spy is attached before activation, so the count of 2 further down also proves that
    // activating a presenter with nothing to show emits no change.
    QSignalSpy shown(&presenter, &InlineQuestionPresenter::shownSignalChanged);
    presenter.setActive(true);
    EXPECT_FALSE(presenter.shownSignal());

    session->raiseExplicit(agentQuestion(u"req-1"_s));
    ASSERT_TRUE(presenter.shownSignal());
    // The id is kept now because shownSignal returns the newer question after the next raise.
    const QUuid first = presenter.shownSignal()->id;
    // A newer question replaces the first while its card is still up.
    session->raiseExplicit(agentQuestion(u"req-2"_s));
    ASSERT_TRUE(presenter.shownSignal());
    const QUuid second = presenter.shownSignal()->id;
    EXPECT_NE(first, second);
    EXPECT_EQ(shown.size(), 2);

    // Stale ids are tried while req-2 is still waiting, which shows that a late click on the old
    // card neither answers nor dismisses the new question.
    EXPECT_FALSE(presenter.answer(first, u"Yes"_s));
    EXPECT_FALSE(presenter.dismiss(first));
    EXPECT_EQ(session->currentExplicitReqId(), u"req-2"_s);
    EXPECT_TRUE(presenter.answer(second, u"No"_s));
    EXPECT_EQ(readFile(RunFolder(runDirectoryPath()).filePath(u"req-2"_s, u".answer")), u"No"_s);
    EXPECT_FALSE(presenter.shownSignal());
    // The first answer used up the signal, so repeating it with the same id is refused.
    EXPECT_FALSE(presenter.answer(second, u"No"_s));
}

TEST(InlineQuestionPresenter, TheCardFollowsTheTabAndThePolicy)
{
    test::SessionFixture fixture;
    auto session = fixture.makeSession(fixture.home.path());
    InlineQuestionPresenter presenter(*session);
    // The question is raised before the tab is shown: the presenter must pick up a signal that was
    // already waiting when setActive(true) comes.
    session->raiseExplicit(agentQuestion(u"req-1"_s));
    EXPECT_FALSE(presenter.shownSignal()) << "a tab not shown has no card";
    presenter.setActive(true);
    EXPECT_TRUE(presenter.shownSignal());
    fixture.policyStore.setUserDefault({MonitoringMode::handleQuestions, false, true});
    EXPECT_TRUE(presenter.shownSignal()) << "an agent's question ignores the model switch";
    presenter.setActive(false);
    EXPECT_FALSE(presenter.shownSignal());
}

TEST(InlineQuestionPresenter, OnlyAnAgentsQuestionTakesTheKeyboardFromTheTerminal)
{
    test::SessionFixture fixture;
    auto session = fixture.makeSession(fixture.home.path());
    InlineQuestionPresenter presenter(*session);
    presenter.setActive(true);
    EXPECT_FALSE(presenter.cardTakesKeyboard()) << "no card";

    AttentionSignal onScreen;
    onScreen.kind = AttentionKind::yesNo;
    onScreen.question = u"Deploy now?"_s;
    onScreen.triggerLine = u"Deploy now? [y/N]"_s;
    session->raise(onScreen);
    ASSERT_TRUE(presenter.shownSignal());
    EXPECT_FALSE(presenter.cardTakesKeyboard()) << "a question read from the screen";

    session->raiseExplicit(agentQuestion(u"req-1"_s));
    ASSERT_TRUE(presenter.shownSignal());
    EXPECT_TRUE(presenter.cardTakesKeyboard()) << "an agent's own question";

    // While the user types, the terminal keeps the keys; once they stop, the card may take them.
    std::chrono::steady_clock::time_point now{100s};
    // The clock reads now by reference, so adding to it moves time without sleeping. The key falls
    // at 100 s: at pause minus 1 ms the user still counts as typing, at exactly pause no longer.
    TypingPause typing([&now] { return now; });
    // The shared pointer refers to a local object, so it must be reset before the test ends. The
    // checks in between are EXPECTs, which let the test run on to that reset even when they fail.
    TypingPause::setShared(&typing);
    typing.noteKey(1);
    now += TypingPause::pause - 1ms;
    EXPECT_FALSE(presenter.cardTakesKeyboard()) << "an agent's own question while the user types";
    now += 1ms;
    EXPECT_TRUE(presenter.cardTakesKeyboard()) << "an agent's own question once the user stopped typing";
    TypingPause::setShared(nullptr);
}

} // namespace
} // namespace velk
