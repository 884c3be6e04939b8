// The triage card of a real window on a display, answered as a user answers it: a real shell waits
// on `read -p` and the agent tool on `velk ask`, and each way of answering on the card (Return in
// the reply field, a chip, the send button) reaches the program exactly once, while the card that
// took the answer goes away under it. Also the card without a language model, a swipe of the only
// card, and a long message on the light row.
#include "TriageWindowFixture.h"

#include <support/MenuPrograms.h>
#include <support/QuestionCardChips.h>
#include <Velk/AnswerSurface/GlassButton.h>
#include <Velk/AnswerSurface/LightAttentionRow.h>
#include <Velk/AnswerSurface/QuestionCard.h>
#include <Velk/AnswerSurface/QuestionCardModel.h>
#include <Velk/Triage/InboxZeroView.h>
#include <Velk/Triage/TriageCardPresenter.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>

#include <iostream>
#include <optional>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

enum class Route { returnKey, chip, sendButton };

QString routeName(Route route)
{
    switch (route) {
    case Route::returnKey:
        return u"Return"_s;
    case Route::chip:
        return u"chip"_s;
    case Route::sendButton:
        return u"send button"_s;
    }
    return {};
}

class TriageCardUnderXvfb : public test::TriageWindowFixture {
protected:
    // A terminal of the window, ready for commands. The tab made last is the one the window shows.
    TerminalSession& shell(VelkWindow& window)
    {
        TerminalSession& session = window.model().newTerminal();
        EXPECT_TRUE(waitForShell(session));
        return session;
    }
    // The question card of the session's card on the triage screen, once it shows with its chips.
    static QuestionCard* questionOf(VelkWindow& window, TerminalSession& session)
    {
        QuestionCard* question = nullptr;
        test::waitUntil(
            [&] {
                TriageCard* card = triage(window).card();
                question = card && shown(window) == &session ? card->questionCard() : nullptr;
                return question && question->isVisible() && !question->chips().isEmpty();
            },
            std::chrono::seconds(30));
        return question;
    }
    // Types `typed` and sends it with Return or the send button, or clicks the chip `chipText`.
    static void answer(QuestionCard& card, Route route, const QString& typed, const QString& chipText)
    {
        switch (route) {
        case Route::returnKey:
            QTest::keyClicks(&card.replyField(), typed);
            QTest::keyClick(&card.replyField(), Qt::Key_Return);
            break;
        case Route::chip:
            ASSERT_NE(test::chip(card, chipText), nullptr) << chipText.toStdString();
            QTest::mouseClick(test::chip(card, chipText), Qt::LeftButton);
            break;
        case Route::sendButton:
            QTest::keyClicks(&card.replyField(), typed);
            ASSERT_TRUE(card.sendButton().isEnabled());
            QTest::mouseClick(&card.sendButton(), Qt::LeftButton);
            break;
        }
    }
    static QString screen(TerminalSession& session) { return session.terminalView().visibleLines().join(u'\n'); }
};

TEST_F(TriageCardUnderXvfb, EachWayOfAnsweringReachesTheProgramOnceWhileItsCardGoes)
{
    VelkWindow& window = openWindow();
    TerminalSession& prompter = shell(window);
    TerminalSession& asker = shell(window);
    // The user looks at a third terminal: the other two wait in the background.
    TerminalSession& front = shell(window);
    FrontSession::setActiveSession(&front);
    window.model().setViewMode(ViewMode::triage());
    ASSERT_TRUE(test::waitUntil([&] { return triage(window).isVisible(); }));

    // A question of its own each time: one answered a moment ago may not be asked again so soon.
    const QStringList questions{u"Proceed"_s, u"Install the update"_s, u"Restart the server"_s};
    int round = 0;
    for (Route route : {Route::returnKey, Route::chip, Route::sendButton}) {
        SCOPED_TRACE(routeName(route).toStdString());
        const QString asked = questions.at(round);
        ++round;
        // The prompt is built with printf and the marks with arithmetic: only what the programs
        // print may read as a question or an answer, never the echo of the command line.
        type(prompter, uR"cmd(read -p "$(printf '%s? [Y/%s] ' '%1' n)" a; echo "got-$((%2)):[$a]")cmd"_s.arg(asked).arg(round) +
                           u'\r');
        ASSERT_TRUE(test::waitUntil([&] { return prompter.needsAttention(); }, std::chrono::seconds(30)));
        QuestionCard* question = questionOf(window, prompter);
        ASSERT_NE(question, nullptr);
        const QPointer<TriageCard> answeredCard(triage(window).card());
        // Without a model the chips are the notification's answers, which type a letter.
        EXPECT_EQ(test::chipTexts(*question), (QStringList{u"Yes"_s, u"No"_s}));
        answer(*question, route, u"y"_s, u"Yes"_s);
        ASSERT_TRUE(screenShows(prompter, u"got-%1:[y]"_s.arg(round)));
        EXPECT_FALSE(prompter.needsAttention());
        // The card that took the answer is gone once the answer's call has returned.
        EXPECT_TRUE(test::waitUntil([&] { return answeredCard.isNull(); }));

        type(asker, u"a=$(%1 ask --question='Deploy now?' --options=Yes,No); echo \"asked-$((%2)):[$a]\"\r"_s.arg(tool).arg(round));
        ASSERT_TRUE(test::waitUntil([&] { return asker.needsAttention(); }, std::chrono::seconds(60)));
        question = questionOf(window, asker);
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->headline().text(), u"Deploy now?"_s);
        EXPECT_EQ(test::chipTexts(*question), (QStringList{u"Yes"_s, u"No"_s}));
        answer(*question, route, u"No"_s, u"No"_s);
        ASSERT_TRUE(screenShows(asker, u"asked-%1:[No]"_s.arg(round)));
        EXPECT_FALSE(asker.needsAttention());
    }

    // Exactly once: an answer typed a second time would have reached the shells as a command.
    for (TerminalSession* session : {&prompter, &asker}) {
        type(*session, u"echo end-$((40+2))\r"_s);
        ASSERT_TRUE(screenShows(*session, u"end-42"_s));
        EXPECT_FALSE(screen(*session).contains(u"command not found"_s)) << screen(*session).toStdString();
    }
    for (int answered = 1; answered <= 3; ++answered) {
        EXPECT_EQ(screen(prompter).count(u"got-%1:"_s.arg(answered)), 1);
        EXPECT_EQ(screen(asker).count(u"asked-%1:"_s.arg(answered)), 1);
    }
    EXPECT_TRUE(test::waitUntil([&] { return triage(window).inboxZeroView().isVisible(); }));
}

TEST_F(TriageCardUnderXvfb, WithoutAModelACardStatesTheQuestionAndOffersTheNotificationsAnswers)
{
    // As on Linux: the chosen backend is the on-device model, which is not there.
    preference.useApple();
    VelkWindow& window = openWindow();
    TerminalSession& deploy = shell(window);
    deploy.setCustomTitle(u"Deploy box"_s);
    TerminalSession& front = shell(window);
    FrontSession::setActiveSession(&front);
    window.model().setViewMode(ViewMode::triage());
    type(deploy, uR"cmd(read -p "$(printf '%s? [y/%s] ' Deploy N)" a; echo "deployed:[$a]")cmd"_s + u'\r');
    ASSERT_TRUE(test::waitUntil([&] { return deploy.needsAttention(); }, std::chrono::seconds(30)));
    QuestionCard* question = questionOf(window, deploy);
    ASSERT_NE(question, nullptr);

    // The headline is the question read from the screen, the chips the notification's answers.
    EXPECT_TRUE(question->headline().isVisible());
    EXPECT_EQ(question->headline().text(), u"Deploy? [y/N]"_s);
    EXPECT_EQ(test::chipTexts(*question), (QStringList{u"Yes"_s, u"No"_s}));
    // The card names the tab as the user named it.
    EXPECT_EQ(triage(window).card()->presenter().title(), u"Deploy box"_s);
    // The close button stays clear of the reply field and its send button.
    const QRect close = question->closeButton().geometry();
    EXPECT_FALSE(close.intersects(question->replyField().parentWidget()->geometry()));
    EXPECT_FALSE(close.intersects(question->headline().geometry().marginsRemoved(question->headline().contentsMargins())));
    screenshots(window, u"card-without-model"_s);

    // "No" types what the notification's "No" types.
    QTest::mouseClick(test::chip(*question, u"No"_s), Qt::LeftButton);
    ASSERT_TRUE(screenShows(deploy, u"deployed:[n]"_s));
}

TEST_F(TriageCardUnderXvfb, AMenuWrittenAfterItsQuestionBecomesTheCardsChips)
{
    preference.useApple();
    VelkWindow& window = openWindow();
    TerminalSession& agent = shell(window);
    TerminalSession& front = shell(window);
    FrontSession::setActiveSession(&front);
    window.model().setViewMode(ViewMode::triage());
    // An agent asks, then writes its numbered choices once a file says so, and writes out the one its
    // keys pick (the arrow keys move the pointer, Enter picks its row, a digit its own).
    const QTemporaryDir folder;
    const QString go = folder.filePath(u"go"_s);
    const QString script = folder.filePath(u"agent.sh"_s);
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(uR"sh(echo 'Do you want to proceed?'
while [ ! -e "$1" ]; do sleep 0.05; done
printf '  %s\n' '❯ 1. Yes' '  2. No, keep it'
c=1; while IFS= read -rs -n 1 k && [ -n "$k" ]; do
  case $k in B) c=$((c+1)) ;; A) c=$((c-1)) ;; [1-9]) c=$k; break ;; esac
done; echo "chose-[$c]"
)sh"_s.toUtf8());
    file.close();
    type(agent, u"clear; bash %1 %2\r"_s.arg(script, go));
    ASSERT_TRUE(test::waitUntil([&] { return agent.needsAttention(); }, std::chrono::seconds(30)));
    QuestionCard* question = questionOf(window, agent);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(test::chipTexts(*question), (QStringList{u"Confirm"_s, u"Cancel"_s}));

    ASSERT_TRUE(QFile(go).open(QIODevice::WriteOnly));
    // The same card, its chips now the choices.
    const QPointer<QuestionCard> same(question);
    const QStringList choices{u"1. Yes"_s, u"2. No, keep it"_s};
    ASSERT_TRUE(test::waitUntil([&] { return same && test::chipTexts(*same) == choices; }));
    QTest::mouseClick(test::chip(*same, u"2. No, keep it"_s), Qt::LeftButton);
    ASSERT_TRUE(screenShows(agent, u"chose-[2]"_s));
}

TEST_F(TriageCardUnderXvfb, AMenusRowsAreItsChipsAndEachChipReachesTheProgramAsItReads)
{
    preference.useApple();
    VelkWindow& window = openWindow();
    TerminalSession& front = shell(window);
    const QTemporaryDir folder;
    // A fruit menu printed above its prompt, read as a line by bash and by Python, and a key at a time
    // by bash (a carriage return after the digit would be a second key); a radio list read a key at a
    // time, its selection moved by the arrow keys, bare and inside a box.
    const QString fruits = velk::test::fruitMenuLines();
    struct Case {
        const char* name;
        QString file;
        QString program;
        QString command;
        QStringList chips;
        QString chip;
        QString shows;
    };
    const QStringList fruitChips{u"1. apple"_s, u"2. banana"_s, u"3. cherry"_s};
    const Case cases[] = {
        {"bash read", u"read.sh"_s,
         fruits + u"read -r -p 'Your choice (1-3): ' c; echo \"chose-[$c]\"\n"_s, u"bash"_s, fruitChips,
         u"2. banana"_s, u"chose-[2]"_s},
        {"python input", u"menu.py"_s,
         u"print('Pick a fruit')\n"
         u"for i, name in enumerate(['apple', 'banana', 'cherry'], 1):\n    print(f'{i}) {name}')\n"
         u"c = input('Your choice (1-3): ')\nprint(f'chose-[{c}]')\n"_s,
         u"/usr/bin/python3"_s, fruitChips, u"2. banana"_s, u"chose-[2]"_s},
        {"bash reading one key", u"key.sh"_s,
         fruits + u"read -rs -n 1 -p 'Your choice (1-3): ' c\n"
                  u"if read -rs -t 0.5 -n 1 more; then more=yes; else more=no; fi; echo \"chose-[$c] more-[$more]\"\n"_s,
         u"bash"_s, fruitChips, u"2. banana"_s, u"chose-[2] more-[no]"_s},
        {"python radio list", u"radio.py"_s,
         velk::test::radioListProgram(u"print(f'chose-[{chosen}]')"_s),
         u"/usr/bin/python3"_s, {u"staging"_s, u"production"_s, u"local"_s}, u"production"_s, u"chose-[production]"_s},
        {"python radio list in a box", u"boxed.py"_s,
         velk::test::radioListProgram(u"print(f'chose-[{chosen}]')"_s, true),
         u"/usr/bin/python3"_s, {u"staging"_s, u"production"_s, u"local"_s}, u"local"_s, u"chose-[local]"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalSession& program = shell(window);
        FrontSession::setActiveSession(&front);
        window.model().setViewMode(ViewMode::triage());
        QFile file(folder.filePath(c.file));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.program.toUtf8());
        file.close();
        type(program, u"clear; %1 %2\r"_s.arg(c.command, file.fileName()));
        ASSERT_TRUE(test::waitUntil([&] { return program.needsAttention(); }, std::chrono::seconds(30)));
        QuestionCard* question = questionOf(window, program);
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(test::chipTexts(*question), c.chips);
        answer(*question, Route::chip, {}, c.chip);
        EXPECT_TRUE(screenShows(program, c.shows)) << screen(program).toStdString();
        EXPECT_FALSE(program.needsAttention());
    }
}

TEST_F(TriageCardUnderXvfb, AQuestionBuriedRightAfterItsCommandIsRaisedOnceTheTypingIsOverAndAnsweredFromItsCard)
{
    // As on Linux, without a model. The user types the command and leaves the tab at once; 0.3 s after
    // the question, a job started with it pushes it off the screen: a burst of lines in a tab of its
    // own, or a log tail in a tab the user keeps in the background, which gets no deferred check and
    // whose screen does not change again; or a burst after a program that asks and takes a moment
    // before it reads.
    preference.useApple();
    VelkWindow& window = openWindow();
    const QTemporaryDir folder;
    QFile log(folder.filePath(u"app.log"_s));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    for (int line = 1; line <= 300; ++line)
        log.write(QByteArray("log line ").append(QByteArray::number(line)).append('\n'));
    log.close();
    struct Case {
        const char* name;
        SessionPin pin;
        QString job;
        QString ask = u"read -p 'Deploy? ' x"_s;
        QString question = u"Deploy?"_s;
    };
    // Each job ends by itself, or with the shell, should the test stop before the command ends it.
    const QString burst = u"(sleep 0.3; seq -f 'job line %g' 200)"_s;
    const Case cases[] = {
        {"a burst of a job's lines", SessionPin::auto_, burst},
        {"a log tail kept in the background", SessionPin::background,
         u"(sleep 0.3; exec tail -n 100 -f --pid=$$ '%1')"_s.arg(log.fileName())},
        {"a program that reads a moment after it asks", SessionPin::auto_, burst,
         u"printf 'Deploy? '; sleep 0.15; read x"_s},
        // A question of the rule table's, which the heuristic does not read.
        {"a burst over a [y/N] question", SessionPin::auto_, burst, u"read -p 'Keep going? [y/N] ' x"_s,
         u"Keep going? [y/N]"_s},
        {"a log tail over a [y/N] question", SessionPin::background,
         u"(sleep 0.3; exec tail -n 100 -f --pid=$$ '%1')"_s.arg(log.fileName()), u"read -p 'Keep going? [y/N] ' x"_s,
         u"Keep going? [y/N]"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalSession& front = shell(window);
        TerminalSession& asker = shell(window);
        asker.setPin(c.pin);
        FrontSession::setActiveSession(&asker);
        const QString answered = folder.filePath(u"answered"_s);
        QFile::remove(answered);
        QTest::keyClicks(&asker.terminalView(),
                         u"clear; %1 & %2; echo \"got:[$x]\" > '%3'; kill $! 2>/dev/null"_s.arg(c.job, c.ask, answered));
        QTest::keyClick(&asker.terminalView(), Qt::Key_Return);
        QElapsedTimer sinceTheLastKey;
        sinceTheLastKey.start();
        window.model().selectPreviousTab();
        FrontSession::setActiveSession(&front);
        ASSERT_EQ(window.model().activeSession(), &front);
        ASSERT_TRUE(test::waitUntil([&] { return asker.needsAttention(); }, std::chrono::seconds(30)))
            << screen(asker).toStdString();
        // A figure to read, not a check: the typing window is 4 s.
        std::cout << c.name << ": raised " << sinceTheLastKey.elapsed() << " ms after the last key\n";
        EXPECT_FALSE(screen(asker).contains(c.question)) << screen(asker).toStdString();
        EXPECT_EQ(asker.attentionSignal()->question, c.question);

        window.model().setViewMode(ViewMode::triage());
        QuestionCard* question = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            TriageCard* card = triage(window).card();
            question = card && shown(window) == &asker ? card->questionCard() : nullptr;
            return question && question->isVisible();
        }));
        QTest::keyClicks(&question->replyField(), u"yes"_s);
        QTest::keyClick(&question->replyField(), Qt::Key_Return);
        EXPECT_TRUE(test::waitUntil([&] {
            QFile file(answered);
            return file.open(QIODevice::ReadOnly) && file.readAll() == "got:[yes]\n";
        }));
        EXPECT_FALSE(asker.needsAttention());
    }
}

TEST_F(TriageCardUnderXvfb, WithoutAModelAnAgentsPointerMenuIsRaisedWithItsRowsAsChipsAndAChipPicksItsRow)
{
    preference.useApple();
    VelkWindow& window = openWindow();
    TerminalSession& front = shell(window);
    TerminalSession& agent = shell(window);
    // An agent's own question: rows with a pointer and a line of description each, a hint under them,
    // keys read raw, the arrow keys moving the pointer until Enter picks a row.
    const QTemporaryDir folder;
    QFile file(folder.filePath(u"menu.py"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(test::pointerMenuProgram(u"Which database should the new service use?"_s,
                                        {u"PostgreSQL"_s, u"SQLite"_s, u"MongoDB"_s}, true, false)
                   .toUtf8());
    file.close();
    FrontSession::setActiveSession(&front);
    window.model().setViewMode(ViewMode::triage());
    type(agent, u"clear; /usr/bin/python3 %1\r"_s.arg(file.fileName()));
    ASSERT_TRUE(test::waitUntil([&] { return agent.needsAttention(); }, std::chrono::seconds(30)))
        << screen(agent).toStdString();
    EXPECT_EQ(agent.attentionSignal()->kind, AttentionKind::interactiveMenu);
    EXPECT_EQ(agent.attentionSignal()->question, u"Which database should the new service use?"_s);
    QuestionCard* question = questionOf(window, agent);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(test::chipTexts(*question), (QStringList{u"1. PostgreSQL"_s, u"2. SQLite"_s, u"3. MongoDB"_s}));
    screenshots(window, u"pointer-menu-without-model"_s);
    answer(*question, Route::chip, {}, u"2. SQLite"_s);
    EXPECT_TRUE(screenShows(agent, u"chose-[SQLite]"_s)) << screen(agent).toStdString();
    EXPECT_FALSE(agent.needsAttention());
}

TEST_F(TriageCardUnderXvfb, RowsWithAPointerPrintedWhileTheTerminalReadsWholeLinesAreNoQuestion)
{
    preference.useApple();
    VelkWindow& window = openWindow();
    TerminalSession& front = shell(window);
    TerminalSession& quoting = shell(window);
    FrontSession::setActiveSession(&front);
    window.model().setViewMode(ViewMode::triage());
    QString raisedOver;
    QObject::connect(&quoting, &TerminalSession::attentionChanged, &window, [&] {
        if (quoting.needsAttention() && raisedOver.isEmpty())
            raisedOver = screen(quoting);
    });
    // A README that quotes an agent's menu, printed by a command while the terminal reads whole lines;
    // seconds later the terminal is taken key by key, as a menu takes it, and a hint is printed under
    // the same rows: only then do they make a menu.
    type(quoting, uR"(clear; printf '%b\n' 'Which database?' '\342\235\257 1. PostgreSQL' '  2. SQLite'; sleep 8; )"
                  uR"(stty -icanon; printf 'Enter to select\n'; sleep 600)"
                  u"\r"_s);
    ASSERT_TRUE(test::waitUntil([&] { return quoting.needsAttention(); }, std::chrono::seconds(60)))
        << screen(quoting).toStdString();
    EXPECT_TRUE(raisedOver.contains(u"Enter to select"_s)) << raisedOver.toStdString();
    EXPECT_EQ(quoting.attentionSignal()->question, u"Which database?"_s);
}

TEST_F(TriageCardUnderXvfb, TheCloseButtonLeavesTheFirstRowRoomWhenNoHeadlineShows)
{
    QuestionCardModel model({});
    QWidget host;
    host.resize(560, 300);
    auto* card = new QuestionCard(model, &host);
    AttentionSignal signal;
    signal.id = QUuid::createUuid();
    signal.source = AttentionSignal::Source::explicitRequest;
    model.show(signal, {});
    card->setGeometry(0, 0, 560, card->heightForWidth(560));
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    ASSERT_FALSE(card->headline().isVisible());
    // The reply row comes first: it ends before the close button.
    QWidget* well = card->replyField().parentWidget();
    const QRect drawn = well->contentsRect().translated(well->pos());
    EXPECT_FALSE(card->closeButton().geometry().intersects(drawn));
    EXPECT_FALSE(card->closeButton().geometry().intersects(card->sendButton().geometry().translated(well->pos())));

    // With chips first, the chips keep clear of it.
    signal.id = QUuid::createUuid();
    signal.options = {u"Yes"_s, u"No"_s, u"Later"_s, u"Never"_s, u"Ask me again tomorrow"_s, u"Skip"_s};
    model.show(signal, {});
    card->setGeometry(0, 0, 560, card->heightForWidth(560));
    QCoreApplication::processEvents();
    ASSERT_FALSE(card->chips().isEmpty());
    // The strip's viewport: what of the chips shows.
    const QWidget* viewport = card->chips().first()->parentWidget()->parentWidget();
    const QRect strip(viewport->mapTo(card, QPoint(0, 0)), viewport->size());
    for (GlassButton* chip : card->chips()) {
        const QRect seen = QRect(chip->mapTo(card, QPoint(0, 0)), chip->size()).intersected(strip);
        EXPECT_FALSE(card->closeButton().geometry().intersects(seen)) << chip->text().toStdString();
    }
}

TEST_F(TriageCardUnderXvfb, SwipingAwayTheOnlyCardLeavesNothingOfItOnScreen)
{
    VelkWindow& window = openWindow();
    TerminalSession& asker = shell(window);
    type(asker, tool + u" ask --question='Ship it?' --options=Yes,No; echo \"exit:$?\"\r"_s);
    ASSERT_TRUE(test::waitUntil([&] { return asker.needsAttention(); }, std::chrono::seconds(60)));
    window.model().setViewMode(ViewMode::triage());
    ASSERT_NE(questionOf(window, asker), nullptr);
    TriageCard* card = triage(window).card();
    std::optional<TriageCardPresenter::Release> flown;
    QObject::connect(card, &TriageCard::flewOut, card, [&](TriageCardPresenter::Release release) { flown = release; });

    // The pixels of `area` that the display shows otherwise than the window draws them now, once
    // they agree: a busy machine may show the window's last drawing late, never not at all.
    const auto staleOnDisplay = [&](const QRect& area, QImage& shown) {
        int stale = 0;
        test::waitUntil([&] {
            shown = window.screen()->grabWindow(window.winId()).toImage().copy(area);
            const QImage drawn = window.grab().toImage().copy(area);
            if (shown.size() != drawn.size())
                return false;
            stale = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x) {
                    const QColor a = shown.pixelColor(x, y);
                    const QColor b = drawn.pixelColor(x, y);
                    if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 24)
                        ++stale;
                }
            return stale == 0;
        });
        return stale;
    };
    const QRect onWindow(card->mapTo(&window, QPoint(0, 0)), card->size());
    const QRect left(0, onWindow.top(), onWindow.left() - 8, onWindow.height());

    // Held 150 px to the left, the card shows on the display reaching into the area left of its
    // place: whatever the swipe fails to paint over there stays in sight.
    const QPoint start(60, 34);
    QTest::mousePress(card, Qt::LeftButton, {}, start);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(card, start + QPoint(-150 * step / 4, 0));
    ASSERT_TRUE(test::waitUntil([&] { return card->dragX() == -150; }));
    QImage held;
    ASSERT_EQ(staleOnDisplay(left, held), 0);
    ASSERT_EQ(held.size(), left.size());

    // Let go past 110 px to the left: the card flies out and, as the only one, comes back as the next.
    QTest::mouseRelease(card, Qt::LeftButton, {}, start + QPoint(-150, 0));
    ASSERT_TRUE(test::waitUntil([&] { return flown.has_value(); }));
    EXPECT_EQ(flown, TriageCardPresenter::Release::skip);
    EXPECT_EQ(card->dragX(), 0);
    EXPECT_EQ(card->graphicsEffect(), nullptr);
    EXPECT_EQ(triage(window).card(), card);

    // What the display shows left of the card, and where the card is, is what the window draws
    // there now: the canvas, not the image of the card that flew out, and the card itself again.
    for (const QRect& area : {left, onWindow}) {
        QImage shown;
        const int stale = staleOnDisplay(area, shown);
        ASSERT_EQ(shown.size(), area.size());
        EXPECT_EQ(stale, 0);
        if (stale)
            shown.save(screenshotPath(u"swipe-leftover"_s));
        if (area == left) {
            EXPECT_NE(shown, held) << "the held card never reached left of its place";
        }
    }
}

TEST_F(TriageCardUnderXvfb, ALongMessageShowsWholeOnTheLightRowWithItsButton)
{
    VelkWindow& window = openWindow();
    TerminalSession& notifier = shell(window);
    const QString message = u"The nightly build of the web client finished with warnings; the full report is in build/report.html to review."_s;
    ASSERT_EQ(message.size(), 110);
    type(notifier, tool + u" notify --message='"_s + message + u"'\r"_s);
    ASSERT_TRUE(test::waitUntil([&] { return notifier.needsAttention(); }, std::chrono::seconds(60)));
    window.model().setViewMode(ViewMode::triage());
    LightAttentionRow* row = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        row = triage(window).card() ? triage(window).card()->findChild<LightAttentionRow*>() : nullptr;
        return row && row->isVisible();
    }));
    TriageCard* card = triage(window).card();
    auto* text = row->findChild<QLabel*>();
    auto* dismiss = row->findChild<GlassButton*>();
    ASSERT_NE(text, nullptr);
    ASSERT_NE(dismiss, nullptr);
    EXPECT_EQ(text->text(), message);
    const auto buttonOnCard = [&] { return QRect(dismiss->mapTo(card, QPoint(0, 0)), dismiss->size()); };
    // A busy machine lays the new row out late: the label as tall as its text, the card as tall
    // as the row and the button in sight.
    test::waitUntil([&] {
        return text->height() >= text->heightForWidth(text->width()) && card->rect().contains(buttonOnCard()) &&
               dismiss->visibleRegion() == QRegion(dismiss->rect());
    });
    // Two lines or more, each whole: the label is as tall as its text at its width.
    EXPECT_GE(text->height(), text->heightForWidth(text->width()));
    EXPECT_GT(text->height(), 2 * text->fontMetrics().height() - 4);
    // The button sits whole inside the card, below the text.
    const QRect button = buttonOnCard();
    EXPECT_TRUE(card->rect().contains(button)) << button.y() << "+" << button.height() << " in " << card->height();
    EXPECT_GE(dismiss->mapTo(card, QPoint(0, 0)).y(), text->mapTo(card, QPoint(0, text->height())).y());
    EXPECT_EQ(dismiss->visibleRegion(), QRegion(dismiss->rect()));
    screenshots(window, u"light-row-long"_s);

    // Its button acknowledges the message, and the row goes under it.
    QTest::mouseClick(dismiss, Qt::LeftButton);
    EXPECT_FALSE(notifier.needsAttention());
    EXPECT_TRUE(test::waitUntil([&] { return triage(window).inboxZeroView().isVisible(); }));
}

} // namespace
} // namespace velk
