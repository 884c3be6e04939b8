// An answer reaches the row the user chose, as the program reads its menu: real programs on a
// pseudo-terminal, drawing their menus as agents do or reading whole lines, answered from the triage
// card and its chips, without a model and with one on 127.0.0.1.
#include "SessionFixture.h"

#include <Velk/AnswerSurface/QuestionCardModel.h>
#include <Velk/Detection/OllamaLLM.h>
#include <Velk/Triage/TriageCardPresenter.h>

#include <support/FakeOllamaServer.h>
#include <support/MenuPrograms.h>

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velk;
using velk::test::FakeOllamaServer;
using velk::test::SessionFixture;
using velk::test::waitUntil;

namespace {

// A session whose program is `script`, run by Python on a terminal tall enough for a menu of a dozen
// rows; nothing else is ever on its screen.
std::unique_ptr<TerminalSession> runScript(SessionFixture& fixture, const QString& script)
{
    const QString path = fixture.home.filePath(u"program.py"_s);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(script.toUtf8());
    file.close();
    auto session = fixture.makeSession(fixture.home.path(), u"/usr/bin/python3 "_s + path);
    session->terminalView().resize(1000, 900);
    session->start();
    return session;
}

QString screen(TerminalSession& session)
{
    return session.terminalView().visibleLines().join(u'\n');
}

bool answerFromTriage(TerminalSession& session, const QString& text)
{
    return TriageCardPresenter(session).answer(session.attentionSignal()->id, text);
}

// The card's chip with this label, sent as the card sends it.
bool sendChip(TerminalSession& session, const QString& label)
{
    QuestionCardModel card({});
    card.show(*session.attentionSignal(), session.previewLines());
    const qsizetype index = card.suggestions().indexOf(label);
    EXPECT_GE(index, 0) << card.suggestions().join(u" | "_s).toStdString();
    QString sent;
    QObject::connect(&card, &QuestionCardModel::answered, [&sent](const QString& answer) { sent = answer; });
    card.sendSuggestion(int(index));
    return answerFromTriage(session, sent);
}

QStringList numberedRows(const QString& stem, int count)
{
    QStringList rows;
    for (int row = 1; row <= count; ++row)
        rows << stem + QString::number(row);
    return rows;
}

} // namespace

TEST(MenuAnswers, ARowNumberedElevenIsReachedFromWhereThePointerStandsNow)
{
    SessionFixture fixture;
    const QStringList regions = numberedRows(u"region-"_s, 12);
    auto session = runScript(fixture, test::pointerMenuProgram(u"Which region should the bucket live in?"_s, regions,
                                                               false, true));
    ASSERT_TRUE(waitUntil([&] { return session->needsAttention(); })) << screen(*session).toStdString();
    EXPECT_EQ(session->attentionSignal()->question, u"Which region should the bucket live in?"_s);
    QStringList options;
    for (int row = 1; row <= 12; ++row)
        options << u"%1. region-%1"_s.arg(row);
    EXPECT_EQ(session->attentionSignal()->options, options);
    // The pointer moved since the question was raised: the answer starts from where it stands.
    session->terminalView().terminal().send("\x1b[B\x1b[B");
    ASSERT_TRUE(SessionFixture::screenShows(*session, u"❯ 3. region-3"_s));
    ASSERT_TRUE(session->needsAttention());
    EXPECT_TRUE(answerFromTriage(*session, u"11"_s));
    EXPECT_TRUE(SessionFixture::screenShows(*session, u"chose-[region-11]"_s)) << screen(*session).toStdString();
}

TEST(MenuAnswers, AModelsVerdictOnAMenuWithDescriptionsOffersItsRowsAndTheReplyReachesItsRow)
{
    SessionFixture fixture;
    FakeOllamaServer server;
    // The model words the choices its own way.
    server.route("POST", "/api/chat",
                 FakeOllamaServer::chatAnswer(
                     uR"({"isWaitingForInput":true,"kind":"interactiveMenu","question":"Which database should the new service use?","options":["PostgreSQL","SQLite","MongoDB"]})"_s));
    fixture.factory->backend = std::make_shared<OllamaLLM>(server.baseUrl(), u"llama3"_s);
    fixture.preference.useOllama(u"llama3"_s);
    fixture.localLLM.configure();
    // A menu that takes the arrow keys and Enter only.
    auto session = runScript(fixture, test::pointerMenuProgram(u"Which database should the new service use?"_s,
                                                               {u"PostgreSQL"_s, u"SQLite"_s, u"MongoDB"_s}, true, false));
    ASSERT_TRUE(waitUntil([&] { return session->needsAttention(); })) << screen(*session).toStdString();
    EXPECT_EQ(session->attentionSignal()->source, AttentionSignal::Source::llm);
    EXPECT_EQ(session->attentionSignal()->options,
              (QStringList{u"1. PostgreSQL"_s, u"2. SQLite"_s, u"3. MongoDB"_s}));
    EXPECT_TRUE(answerFromTriage(*session, u"2"_s));
    EXPECT_TRUE(SessionFixture::screenShows(*session, u"chose-[SQLite]"_s)) << screen(*session).toStdString();
}

TEST(MenuAnswers, ARowsChipReachesItsRowAsTheProgramReads)
{
    struct Case {
        const char* name;
        QString script;
        QString chip;
        QString chosen;
    };
    const Case cases[] = {
        // Six rows with a description each, taking the arrow keys and Enter only.
        {"APointerMenu", test::pointerMenuProgram(u"Which engine should run the jobs?"_s, numberedRows(u"engine-"_s, 6),
                                                  true, false),
         u"5. engine-5"_s, u"chose-[engine-5]"_s},
        // A radio list over a program that reads a whole line: the arrow keys would be text in its line.
        {"ARadioListReadAsALine",
         uR"py(print('Pick a target:')
for row in ['◉ staging', '◯ production', '◯ local']:
    print(row)
print(f'chose-[{input()}]')
)py"_s,
         u"production"_s, u"chose-[production]"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionFixture fixture;
        auto session = runScript(fixture, c.script);
        ASSERT_TRUE(waitUntil([&] { return session->needsAttention(); })) << screen(*session).toStdString();
        EXPECT_TRUE(sendChip(*session, c.chip));
        EXPECT_TRUE(SessionFixture::screenShows(*session, c.chosen)) << screen(*session).toStdString();
    }
}
