// The triage screen of a real window on a display, over three real shells whose agent tool raises
// the signals: keys, swipes, the empty states and the language-model notes.
#include "TriageWindowFixture.h"

#include <Velk/AgentChannel/AgentIntegrationInstaller.h>
#include <Velk/AgentChannel/VelkAskFileWatcher.h>
#include <Velk/AnswerSurface/EmptyTriageView.h>
#include <Velk/AnswerSurface/GlassButton.h>
#include <Velk/AnswerSurface/LightAttentionRow.h>
#include <Velk/AnswerSurface/QuestionCard.h>
#include <Velk/App/AppCommands.h>
#include <Velk/App/VelkWindow.h>
#include <Velk/Sessions/FrontSession.h>
#include <Velk/Shell/StockWidgetPalette.h>
#include <Velk/Triage/InboxZeroView.h>
#include <Velk/Triage/LLMUnavailableBanner.h>
#include <Velk/Triage/NavButton.h>
#include <Velk/Triage/OllamaNotRunningBanner.h>
#include <Velk/Triage/PositionLabel.h>
#include <Velk/Triage/TriageBanner.h>
#include <Velk/Triage/TriageBannerPresenter.h>
#include <Velk/Triage/TriageCard.h>
#include <Velk/Triage/TriageCardPresenter.h>
#include <Velk/Triage/TriageFooter.h>
#include <Velk/Triage/TriagePresenter.h>
#include <Velk/Triage/TriageView.h>
#include <Velk/WindowView/ContentView.h>

#include <support/WaitUntil.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

class TriageViewUnderXvfb : public test::TriageWindowFixture {
protected:
    // Three shells: the first tells the user something, the other two ask a question each, in
    // this order, so the oldest card is the first terminal's.
    QList<TerminalSession*> threeWaitingShells(VelkWindow& window)
    {
        QList<TerminalSession*> shells;
        for (int i = 0; i < 3; ++i) {
            shells.append(&window.model().newTerminal());
            EXPECT_TRUE(waitForShell(*shells.last()));
        }
        const QStringList commands{
            tool + u" notify --message='Build finished'\r"_s,
            tool + u" ask --question='Deploy to staging?' --options=yes,no; echo \"exit:$?\"\r"_s,
            tool + u" ask --question='Run the migrations?' --options=yes,no; echo \"exit:$?\"\r"_s,
        };
        for (int i = 0; i < 3; ++i) {
            type(*shells[i], commands[i]);
            EXPECT_TRUE(test::waitUntil([&] { return shells[i]->needsAttention(); }, std::chrono::seconds(60)));
        }
        return shells;
    }
    static QString position(VelkWindow& window) { return triage(window).positionLabel().text(); }
    // Drags the card sideways from a point of its header, in a few moves, and lets go.
    static void drag(TriageCard& card, int dx)
    {
        const QPoint start(60, 34);
        QTest::mousePress(&card, Qt::LeftButton, {}, start);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(&card, start + QPoint(dx * step / 4, 0));
        QTest::mouseRelease(&card, Qt::LeftButton, {}, start + QPoint(dx, 0));
    }
};

TEST_F(TriageViewUnderXvfb, ArrowsMoveEscapeDismissesAndSwipesOpenOrSkip)
{
    backend->serverAnswers = false;
    VelkWindow& window = openWindow();
    const QList<TerminalSession*> shells = threeWaitingShells(window);
    window.model().setViewMode(ViewMode::triage());
    TriageView& view = triage(window);
    ASSERT_TRUE(test::waitUntil([&] { return view.isVisible() && view.card(); }));
    EXPECT_EQ(shown(window), shells[0]);
    EXPECT_EQ(position(window), u"1 / 3"_s);
    EXPECT_NE(view.card()->findChild<LightAttentionRow*>(), nullptr);
    EXPECT_TRUE(view.footer().previousButton().isVisible());

    // Nothing on a light row wants the keyboard: the screen takes it.
    ASSERT_TRUE(test::waitUntil([&] { return window.focusWidget() && window.focusWidget()->isAncestorOf(view.card()); }));
    QTest::keyClick(window.focusWidget(), Qt::Key_Right);
    EXPECT_EQ(shown(window), shells[1]);
    EXPECT_EQ(position(window), u"2 / 3"_s);

    // A question's reply field takes the keyboard, and with it the arrows; Escape still dismisses.
    QuestionCard* question = view.card()->questionCard();
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return window.focusWidget() == &question->replyField(); }));
    QTest::keyClick(&question->replyField(), Qt::Key_Right);
    EXPECT_EQ(shown(window), shells[1]);
    QTest::keyClick(&question->replyField(), Qt::Key_Escape);
    ASSERT_TRUE(screenShows(*shells[1], u"velk: the user dismissed the question"_s));
    ASSERT_TRUE(screenShows(*shells[1], u"exit:1"_s));
    EXPECT_EQ(shown(window), shells[0]) << "the oldest card, not the next";
    EXPECT_EQ(position(window), u"1 / 2"_s);
    ASSERT_TRUE(test::waitUntil([&] { return window.focusWidget() && window.focusWidget()->isAncestorOf(view.card()); }));
    QTest::keyClick(window.focusWidget(), Qt::Key_Left);
    EXPECT_EQ(shown(window), shells[2]);
    EXPECT_EQ(position(window), u"2 / 2"_s);

    // Past 110 px to the right the card flies out and the terminal opens, still waiting.
    drag(*view.card(), 150);
    ASSERT_TRUE(test::waitUntil([&] { return window.model().viewMode() == ViewMode::terminal(shells[2]->id()); }));
    EXPECT_TRUE(shells[2]->needsAttention());

    // Back on the screen, which starts again from the oldest; past 110 px to the left skips.
    window.model().setViewMode(ViewMode::triage());
    ASSERT_TRUE(test::waitUntil([&] { return view.isVisible() && shown(window) == shells[0]; }));
    TriageCard* first = view.card();
    drag(*first, -150);
    ASSERT_TRUE(test::waitUntil([&] { return shown(window) == shells[2]; }));
    EXPECT_EQ(position(window), u"2 / 2"_s);
    EXPECT_TRUE(shells[0]->needsAttention());

    // Held at 110 px the card has followed the pointer, turned and faded; let go there it springs
    // back. A move under 10 px never moves it.
    TriageCard* card = view.card();
    QTest::mousePress(card, Qt::LeftButton, {}, QPoint(60, 34));
    QTest::mouseMove(card, QPoint(115, 34));
    QTest::mouseMove(card, QPoint(170, 34));
    ASSERT_TRUE(test::waitUntil([&] { return card->dragX() == 110; }));
    EXPECT_TRUE(window.grab().save(screenshotPath(u"card-held"_s)));
    QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(170, 34));
    ASSERT_TRUE(test::waitUntil([&] { return card->dragX() == 0; }));
    EXPECT_EQ(view.card(), card);
    EXPECT_EQ(window.model().viewMode(), ViewMode::triage());
    QTest::mousePress(card, Qt::LeftButton, {}, QPoint(60, 34));
    QTest::mouseMove(card, QPoint(68, 34));
    QCoreApplication::processEvents();
    EXPECT_EQ(card->dragX(), 0);
    QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(68, 34));

    // The Ollama server is not there either: its note lies over the cards.
    ASSERT_NE(view.banner(), nullptr);
    QWidget* onTop = view.childAt(view.banner()->geometry().center());
    EXPECT_TRUE(onTop == view.banner() || view.banner()->isAncestorOf(onTop));
    // The counter moves down from under it.
    const auto counter = [&] { return QRect(view.positionLabel().mapTo(&view, QPoint(0, 0)), view.positionLabel().size()); };
    EXPECT_TRUE(test::waitUntil([&] { return !view.banner()->geometry().intersects(counter()); }))
        << "the note hides the counter";
    screenshots(window, u"card"_s);

    // The last cards go with Escape; with one left the arrows leave the footer.
    QTest::keyClick(&card->questionCard()->replyField(), Qt::Key_Escape);
    ASSERT_TRUE(screenShows(*shells[2], u"exit:1"_s));
    EXPECT_EQ(position(window), u"1 / 1"_s);
    EXPECT_FALSE(view.footer().previousButton().isVisible());
    EXPECT_FALSE(view.footer().nextButton().isVisible());
    ASSERT_TRUE(test::waitUntil([&] { return window.focusWidget() && window.focusWidget()->isAncestorOf(view.card()); }));
    QTest::keyClick(window.focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(shells[0]->needsAttention());
    ASSERT_TRUE(test::waitUntil([&] { return view.inboxZeroView().isAnimating(); }));
    EXPECT_EQ(view.card(), nullptr);
    // The keyboard goes with the last card to what the screen shows next, never to nothing.
    EXPECT_TRUE(test::waitUntil([&] { return window.focusWidget() == &view.inboxZeroView(); }));
    EXPECT_FALSE(view.inboxZeroView().accessibleName().isEmpty());
}

TEST_F(TriageViewUnderXvfb, TheOrbsTheEmptyViewAndTheNotesOverThem)
{
    backend->serverAnswers = false;
    VelkWindow& window = openWindow();
    TriageView& view = triage(window);
    ASSERT_TRUE(test::waitUntil([&] { return view.emptyView().isVisible(); }));
    // The keyboard rests on the view itself, named for a screen reader, not on "New Terminal", which
    // a typed Space would press; Tab goes on to the button.
    ASSERT_TRUE(test::waitUntil([&] { return window.focusWidget() == &view.emptyView(); }));
    EXPECT_FALSE(view.emptyView().accessibleName().isEmpty());
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&view.emptyView(), Qt::Key_Tab);
    auto* next = qobject_cast<QAbstractButton*>(window.focusWidget());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->text(), u"New Terminal"_s);
    EXPECT_TRUE(view.emptyView().isAncestorOf(next));

    // The chosen Ollama server is not there.
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<OllamaNotRunningBanner*>(view.banner()) != nullptr; }));
    EXPECT_TRUE(view.banner()->isVisible());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(waitForShell(window.model().newTerminal()));
    window.model().setViewMode(ViewMode::triage());
    ASSERT_TRUE(test::waitUntil([&] { return view.inboxZeroView().isAnimating(); }));
    EXPECT_NE(view.banner(), nullptr);
    auto* onDevice = view.banner()->findChildren<GlassButton*>().last();
    EXPECT_EQ(onDevice->text(), u"Use on-device model"_s);
    EXPECT_FALSE(onDevice->isEnabled()) << "Linux has no on-device model";
    // The server starts: Retry finds it through the chosen backend itself, the note goes, and the
    // model serves again.
    EXPECT_FALSE(localLLM.isChosenBackendAvailable());
    backend->serverAnswers = true;
    auto* retry = view.banner()->findChildren<GlassButton*>().first();
    ASSERT_EQ(retry->text(), u"Retry"_s);
    retry->click();
    ASSERT_TRUE(test::waitUntil([&] { return view.banner() == nullptr; }));
    EXPECT_TRUE(localLLM.isChosenBackendAvailable());
    // Twenty seconds on, the orbs have drifted two thirds of the way out, and each has asked the model
    // what its terminal does.
    TerminalSession::setClock([] { return QDateTime::currentDateTimeUtc().addSecs(20); });
    ASSERT_TRUE(test::waitUntil([&] { return backend->describedTexts.size() >= 3; }));
    screenshots(window, u"inbox-zero"_s);

    // Without any model that can answer, the general note, in Linux words.
    preference.useApple();
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<LLMUnavailableBanner*>(view.banner()) != nullptr; }));
    const QString note = static_cast<LLMUnavailableBanner*>(view.banner())->text();
    EXPECT_EQ(note, triageBannerText(TriageBanner::llmUnavailable));
    EXPECT_FALSE(note.contains(u"macOS"_s));
    EXPECT_TRUE(view.banner()->isVisible());
    EXPECT_EQ(static_cast<LLMUnavailableBanner*>(view.banner())->retryButton(), nullptr);

    // A chosen Pemmican whose run failed: the unavailable note, with a Retry the keyboard reaches.
    preference.usePemmican();
    backend->serverAnswers = false;
    backend->reachability.recordFailure();
    ASSERT_TRUE(test::waitUntil([&] {
        auto* banner = qobject_cast<LLMUnavailableBanner*>(view.banner());
        return banner && banner->text() == triageBannerText(TriageBanner::pemmicanUnavailable);
    }));
    GlassButton* pemmicanRetry = static_cast<LLMUnavailableBanner*>(view.banner())->retryButton();
    ASSERT_NE(pemmicanRetry, nullptr);
    EXPECT_EQ(pemmicanRetry->text(), u"Retry"_s);
    EXPECT_TRUE(pemmicanRetry->focusPolicy() & Qt::TabFocus);
    screenshots(window, u"pemmican-unavailable"_s);
    backend->serverAnswers = true;
    pemmicanRetry->setFocus(Qt::TabFocusReason);
    QTest::keyClick(pemmicanRetry, Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return view.banner() == nullptr; }));
    EXPECT_TRUE(localLLM.isChosenBackendAvailable());
}

} // namespace
} // namespace velk
