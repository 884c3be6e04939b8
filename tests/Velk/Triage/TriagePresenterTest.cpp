/*
 * Drives a TriagePresenter over the terminals of one window and reads back what the screen would
 * show: the kind of content, the shown session and the position text. A test raises attention on a
 * session, or changes its policy, and the presenter picks that up by itself and emits changed.
 * appear() is called before the shown card is checked, and again after disappear() to start a new
 * visit. The tests share a clock held in the fixture, so the order of the ping() calls is the
 * order of the cards.
 */
#include "../Windows/WindowFixture.h"

#include <Velk/Sessions/FrontSession.h>
#include <Velk/Triage/TriagePresenter.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

// A window of real terminals whose raise times the test sets: each raise happens a second after
// the one before.
class TriagePresenterTest : public ::testing::Test, public test::WindowFixture {
protected:
    TriagePresenterTest()
    {
        // window already exists here, since member initializers run before this body. The
        // agent-managed test later changes policyStore and expects the presenter to react.
        store.setMonitoringPolicyStore(&policyStore);
        // The lambda reads m_now on each call, so advancing it in ping() also moves the time for
        // sessions made earlier.
        TerminalSession::setClock([this] { return m_now; });
        // The active session is static and would otherwise carry over from an earlier test in the
        // same process.
        FrontSession::setActiveSession(nullptr);
    }

    QList<TerminalSession*> terminals(int count)
    {
        QList<TerminalSession*> made;
        for (int i = 0; i < count; ++i)
            made.append(&window.newTerminal());
        return made;
    }
    // The clock moves before the raise, so no two pings share a time and the card order never
    // rests on a tie.
    void ping(TerminalSession& session)
    {
        m_now = m_now.addSecs(1);
        session.raiseNotifyOnly(u"ping"_s);
    }
    // Makes as many moves as there are cards. Because moving wraps, the presenter ends on the card
    // it started from, and the caller can go on counting from there.
    QList<TerminalSession*> shownInTurn(TriagePresenter& presenter)
    {
        QList<TerminalSession*> shown;
        for (qsizetype i = 0; i < presenter.waitingSessions().size(); ++i) {
            shown.append(presenter.shownSession());
            presenter.move(+1);
        }
        return shown;
    }

    WindowSessionModel& window = makeWindow();
    QDateTime m_now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
};

TEST_F(TriagePresenterTest, ChoosesBetweenTheEmptyViewTheOrbsAndTheCards)
{
    TriagePresenter presenter(window);
    presenter.appear();
    EXPECT_EQ(presenter.content(), TriagePresenter::Content::emptyTriage);
    // The temporary list dies with this statement, but it holds only pointers; the reference is to
    // the session itself.
    TerminalSession& session = *terminals(1).first();
    EXPECT_EQ(presenter.content(), TriagePresenter::Content::inboxZero);
    ping(session);
    EXPECT_EQ(presenter.content(), TriagePresenter::Content::cards);
    EXPECT_EQ(presenter.shownSession(), &session);
    EXPECT_EQ(presenter.positionText(), u"1 / 1"_s);
    EXPECT_FALSE(presenter.canNavigate());
    // Dismissing clears the session's own attention, not just the card.
    presenter.dismissShown();
    EXPECT_FALSE(session.needsAttention());
    EXPECT_EQ(presenter.content(), TriagePresenter::Content::inboxZero);
}

TEST_F(TriagePresenterTest, AfterTheThirdOfFiveGoesTheOldestShowsAndNewcomersChangeOnlyTheCount)
{
    // Five of the six are pinged; the last is kept quiet as the newcomer.
    const QList<TerminalSession*> tabs = terminals(6);
    // Raised in the order 4, 0, 2, 1, 3: the cards show them oldest first.
    for (int index : {4, 0, 2, 1, 3})
        ping(*tabs.at(index));
    TriagePresenter presenter(window);
    int changes = 0;
    QObject::connect(&presenter, &TriagePresenter::changed, [&] { ++changes; });
    presenter.appear();
    EXPECT_EQ(shownInTurn(presenter), (QList<TerminalSession*>{tabs[4], tabs[0], tabs[2], tabs[1], tabs[3]}));
    EXPECT_TRUE(presenter.canNavigate());

    // shownInTurn() came back to the first card, so two moves reach the third, tabs[2].
    presenter.move(+1);
    presenter.move(+1);
    EXPECT_EQ(presenter.positionText(), u"3 / 5"_s);
    // The answer leaves 4, 0, 1, 3. Keeping the position would show tabs[1], now third; the
    // presenter goes back to tabs[4] instead.
    tabs[2]->deliverAnswer(u"y"_s);
    EXPECT_EQ(presenter.shownSession(), tabs[4]);
    EXPECT_EQ(presenter.positionText(), u"1 / 4"_s);

    // Back from the first card wraps to the last, 4 of 4. The newcomer is raised later and lines
    // up behind it, so only the total grows.
    presenter.move(-1);
    EXPECT_EQ(presenter.shownSession(), tabs[3]);
    const int before = changes;
    ping(*tabs[5]);
    EXPECT_GT(changes, before);
    EXPECT_EQ(presenter.shownSession(), tabs[3]);
    EXPECT_EQ(presenter.positionText(), u"4 / 5"_s);
}

TEST_F(TriagePresenterTest, ATerminalsAttentionIsFollowedOnceHoweverOftenTheTabsChanged)
{
    TerminalSession& first = *terminals(1).first();
    TriagePresenter presenter(window);
    // These two terminals change the tab list after the presenter began following the first one.
    // If each change connected the sessions again, a ping of the first would emit changed more
    // often than a ping of the last, which serves as the measure.
    TerminalSession& last = *terminals(2).last();
    int changes = 0;
    QObject::connect(&presenter, &TriagePresenter::changed, [&] { ++changes; });

    ping(last);
    const int lastChanges = changes;
    changes = 0;
    ping(first);
    EXPECT_EQ(changes, lastChanges);
}

TEST_F(TriagePresenterTest, ANotificationsTerminalIsShownWhileItWaitsAndOpeningLeavesForItsTab)
{
    const QList<TerminalSession*> tabs = terminals(3);
    ping(*tabs[0]);
    ping(*tabs[1]);
    TriagePresenter presenter(window);
    presenter.appear();
    presenter.select(tabs[1]->id());
    EXPECT_EQ(presenter.shownSession(), tabs[1]);
    presenter.select(tabs[2]->id()); // not waiting
    EXPECT_EQ(presenter.shownSession(), tabs[1]);

    // Each return to the screen starts from the oldest, unless a notification chose the card first.
    presenter.disappear();
    presenter.appear();
    EXPECT_EQ(presenter.shownSession(), tabs[0]);
    presenter.disappear();
    presenter.select(tabs[1]->id());
    presenter.appear();
    EXPECT_EQ(presenter.shownSession(), tabs[1]);

    // Opening only switches the window to the terminal's tab; unlike dismissing, it leaves the
    // session waiting.
    presenter.openSession(tabs[1]->id());
    EXPECT_EQ(window.viewMode(), ViewMode::terminal(tabs[1]->id()));
    EXPECT_TRUE(tabs[1]->needsAttention());
}

TEST_F(TriagePresenterTest, ADetectedQuestionLeavesTheListWhenItsTerminalBecomesAgentManaged)
{
    TerminalSession& session = *terminals(1).first();
    AttentionSignal signal;
    signal.id = QUuid::createUuid();
    signal.kind = AttentionKind::yesNo;
    signal.description = u"Proceed?"_s;
    signal.triggerLine = u"Proceed? [Y/n]"_s;
    signal.question = u"Proceed?"_s;
    // The source matters: a detected signal is subject to the terminal's policy, while an explicit
    // request would stay listed under the override set below.
    signal.source = AttentionSignal::Source::pattern;
    session.raise(signal);
    ASSERT_TRUE(session.needsAttention());
    TriagePresenter presenter(window);
    presenter.appear();
    EXPECT_EQ(presenter.content(), TriagePresenter::Content::cards);
    int changes = 0;
    QObject::connect(&presenter, &TriagePresenter::changed, [&] { ++changes; });
    policyStore.setOverride(session.id(), {sync::MonitoringMode::handleQuestions, false, true});
    EXPECT_GT(changes, 0);
    // The policy hides the session from the list without clearing its attention, so the content
    // falls back to the orbs.
    EXPECT_TRUE(session.needsAttention());
    EXPECT_EQ(presenter.content(), TriagePresenter::Content::inboxZero);
}

} // namespace
} // namespace velk
