/*
 * Feeds signals and screen lines to a QuestionCardModel and checks its headline, its chips and the
 * texts it sends. A scripted backend plays the language model: summaryElements and replies set
 * what it returns, summaryTexts and suggestionTexts record what it was asked. Calling show fills
 * the card from the signal at once, and the backend's output arrives later through the event loop,
 * so tests check the first state straight away and then wait for the next. Chips and typed replies
 * both leave through the answered signal.
 */
#include "ScriptedLLMBackend.h"

#include <Velk/AnswerSurface/QuestionCardModel.h>

#include <support/WaitUntil.h>

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

using Source = AttentionSignal::Source;

// Each call makes a fresh id, so the model sees a new signal. A test that wants to update the
// question already on the card changes the same signal object and shows it again.
AttentionSignal signalFrom(Source source, std::optional<QString> question = std::nullopt, QStringList options = {})
{
    AttentionSignal signal;
    signal.id = QUuid::createUuid();
    signal.source = source;
    signal.question = std::move(question);
    signal.options = std::move(options);
    return signal;
}

class QuestionCardModelTest : public ::testing::Test {
protected:
    // Waits for the last suggestion run to finish before the fixture is destroyed, so that no run
    // carries over into the next test.
    void TearDown() override
    {
        EXPECT_TRUE(test::waitUntil([this] { return backend->suggestionsRunning == 0; }));
    }

    // The order of these members matters: the model's callback reads backend, and the spy needs a
    // finished model to attach to. They are destroyed in reverse, so the backend member goes last.
    std::shared_ptr<test::ScriptedLLMBackend> backend = std::make_shared<test::ScriptedLLMBackend>();
    QuestionCardModel model{[this] { return backend; }};
    QSignalSpy answers{&model, &QuestionCardModel::answered};
};

TEST_F(QuestionCardModelTest, AnAgentsQuestionShowsAsAskedWithItsOptionsAndNoModel)
{
    // The repeated and empty options are there because repeats in a model's replies would be
    // dropped, while an agent's list must stay untouched.
    AttentionSignal signal = signalFrom(Source::explicitRequest, u"Deploy now?"_s, {u"Yes"_s, u"No"_s, u"Yes"_s, u""_s});
    signal.debugReason = u"a reason"_s;
    model.show(signal, {u"line"_s});
    EXPECT_EQ(model.summary(), u"Deploy now?"_s);
    EXPECT_TRUE(model.showsHeadline());
    // The agent's options exactly, repeats and the empty one included.
    EXPECT_EQ(model.suggestions(), (QStringList{u"Yes"_s, u"No"_s, u"Yes"_s, u""_s}));
    EXPECT_FALSE(model.showsReason());
    EXPECT_TRUE(backend->summaryTexts.isEmpty());
    EXPECT_TRUE(backend->suggestionTexts.isEmpty());

    // An agent's signal with neither question nor options also clears what the previous one left
    // on the card.
    model.show(signalFrom(Source::explicitRequest), {});
    EXPECT_FALSE(model.showsHeadline());
    EXPECT_TRUE(model.suggestions().isEmpty());
}

TEST_F(QuestionCardModelTest, AScreenQuestionStreamsItsSummaryAndDropsRepeatedReplies)
{
    // Each element is the whole summary so far, not a piece to append, so each one replaces the
    // headline before it.
    backend->summaryElements = {u"The"_s, u"The installer asks"_s, u"The installer asks whether to proceed."_s};
    // Seven replies become five: the second "Yes" and the second empty reply go, while "yes" and "
    // Yes" stay.
    backend->replies = {u"Yes"_s, u"yes"_s, u"Yes"_s, u" Yes"_s, u""_s, u"No"_s, u""_s};
    QStringList headlines;
    // Connected before show, so the opening question is recorded too. contentChanged can fire
    // without a new headline, hence the comparison with the last one recorded.
    QObject::connect(&model, &QuestionCardModel::contentChanged, [&] {
        if (model.summary() && (headlines.isEmpty() || headlines.last() != *model.summary()))
            headlines.append(*model.summary());
    });
    QStringList lines;
    for (int index = 0; index < 30; ++index)
        lines.append(u"line %1"_s.arg(index));
    model.show(signalFrom(Source::llm, u"Proceed?"_s), lines);
    EXPECT_EQ(model.summary(), u"Proceed?"_s) << "the question until the model's first element";

    ASSERT_TRUE(test::waitUntil([&] { return !model.suggestions().isEmpty(); }));
    // Four headlines are the question followed by the three elements.
    ASSERT_TRUE(test::waitUntil([&] { return headlines.size() == 4; }));
    EXPECT_EQ(headlines, QStringList{u"Proceed?"_s} + backend->summaryElements);
    EXPECT_EQ(model.summary(), u"The installer asks whether to proceed."_s);
    // Exact repeats once, where they first came; other letter case or blanks make another reply.
    EXPECT_EQ(model.suggestions(), (QStringList{u"Yes"_s, u"yes"_s, u" Yes"_s, u""_s, u"No"_s}));
    // The last 25 lines, as they are, one per line.
    const QString expected = lines.mid(5).join(u'\n');
    EXPECT_EQ(backend->summaryTexts, QStringList{expected});
    EXPECT_EQ(backend->suggestionTexts, QStringList{expected});
}

TEST_F(QuestionCardModelTest, ASummaryThatBreaksOffGivesTheHeadlineBackToTheQuestion)
{
    backend->summaryElements = {u"The"_s, u"The build"_s, u"The build script"_s};
    // The elements are still delivered before the failure, so the card has a half-finished summary
    // to take back.
    backend->summaryFails = true;
    QStringList headlines;
    QObject::connect(&model, &QuestionCardModel::contentChanged, [&] {
        if (model.summary() && (headlines.isEmpty() || headlines.last() != *model.summary()))
            headlines.append(*model.summary());
    });
    model.show(signalFrom(Source::llm, u"Choose the size"_s), {u"size = "_s});
    // Five headlines are the question, the three partial summaries and the question again.
    ASSERT_TRUE(test::waitUntil([&] { return headlines.size() == 5; })) << headlines.join(u" / "_s).toStdString();
    EXPECT_EQ(headlines, (QStringList{u"Choose the size"_s, u"The"_s, u"The build"_s, u"The build script"_s,
                                      u"Choose the size"_s}));

    // Without a question line, what the signal waits for.
    AttentionSignal unnamed = signalFrom(Source::llm);
    unnamed.description = u"Waiting for input"_s;
    model.show(unnamed, {u"> "_s});
    // The second signal adds five more headlines to the first five: its description, the three
    // partial summaries and the description again.
    EXPECT_TRUE(test::waitUntil([&] { return headlines.last() == u"Waiting for input"_s && headlines.size() == 10; }))
        << headlines.join(u" / "_s).toStdString();
}

// The signal's kind alone decides the fallback chips here. A chip's label can differ from what it
// sends: "Confirm" sends "y" and "Cancel" sends "n", while input and password prompts get no
// chips.
TEST_F(QuestionCardModelTest, WithoutAModelTheCardStatesTheScreensQuestionAndOffersTheNotificationsAnswers)
{
    struct Case {
        const char* name;
        AttentionKind kind;
        std::optional<QString> question;
        QString description;
        QString headline;
        QStringList chips;
        QStringList sent;
    };
    const Case cases[] = {
        {"a yes/no prompt", AttentionKind::yesNo, u"Deploy? [y/N]"_s, u"Yes/No prompt"_s, u"Deploy? [y/N]"_s,
         {u"Yes"_s, u"No"_s}, {u"y"_s, u"n"_s}},
        {"a confirmation", AttentionKind::confirmation, u"Do you want to continue?"_s, u"Confirmation needed"_s,
         u"Do you want to continue?"_s, {u"Confirm"_s, u"Cancel"_s}, {u"y"_s, u"n"_s}},
        {"a prompt for a name offers no chips", AttentionKind::generalInput, u"Branch name:"_s, u"Waiting for input"_s,
         u"Branch name:"_s, {}, {}},
        {"a password prompt offers none either", AttentionKind::password, u"Password:"_s, u"Password required"_s,
         u"Password:"_s, {}, {}},
        {"without a question line, what it waits for", AttentionKind::generalInput, std::nullopt,
         u"Waiting for input"_s, u"Waiting for input"_s, {}, {}},
    };
    // Neither a backend that answers nothing nor no backend at all gives a headline or a reply.
    for (bool withBackend : {true, false}) {
        // The empty shared_ptr is spelled out because both branches of the conditional need a
        // common type. One card serves all the cases, so each case also checks that the chips of
        // the one before are gone.
        QuestionCardModel card{[&] { return withBackend ? backend : std::shared_ptr<test::ScriptedLLMBackend>(); }};
        QSignalSpy sent{&card, &QuestionCardModel::answered};
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (withBackend ? " with a backend" : " without one"));
            AttentionSignal signal = signalFrom(Source::pattern, c.question);
            signal.kind = c.kind;
            signal.description = c.description;
            card.show(signal, {u"$ ./deploy"_s, c.question.value_or(QString())});
            // Without a backend there is no run to wait for.
            if (withBackend) {
                ASSERT_TRUE(test::waitUntil([&] { return backend->suggestionsRunning == 0; }));
            }
            // Handles events still queued after the run, so that a late empty result would show up
            // in the checks below.
            QCoreApplication::processEvents();
            EXPECT_EQ(card.summary(), c.headline);
            EXPECT_EQ(card.suggestions(), c.chips);
            // The spy is shared by all cases, so earlier answers are dropped before this case's
            // chips are pressed.
            sent.clear();
            for (int index = 0; index < c.chips.size(); ++index)
                card.sendSuggestion(index);
            QStringList texts;
            for (const QList<QVariant>& answer : std::as_const(sent))
                texts.append(answer.at(0).toString());
            EXPECT_EQ(texts, c.sent);
        }
    }
}

TEST_F(QuestionCardModelTest, TheModelsSummaryAndRepliesReplaceTheFallbackAndAnEmptyOneChangesNothing)
{
    AttentionSignal signal = signalFrom(Source::llm, u"Continue? [y/N]"_s);
    signal.kind = AttentionKind::yesNo;
    // The leading empty element must not blank the headline, and the sentence after it must still
    // get through.
    backend->summaryElements = {u""_s, u"The installer asks whether to continue."_s};
    backend->replies = {u"yes"_s, u"no"_s, u"show the diff"_s};
    model.show(signal, {u"a"_s});
    // Checked before the event loop runs, so these are the fallback chips of a yes/no prompt.
    EXPECT_EQ(model.suggestions(), (QStringList{u"Yes"_s, u"No"_s}));
    ASSERT_TRUE(test::waitUntil([&] { return model.suggestions().size() == 3; }));
    // Summary and replies arrive independently of each other, so each gets its own wait.
    ASSERT_TRUE(test::waitUntil([&] { return model.summary() == u"The installer asks whether to continue."_s; }));
    // Index 2 exists only in the model's list, as the fallback has two chips. Its text is sent
    // word for word.
    model.sendSuggestion(2);
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers.at(0).at(0).toString(), u"show the diff"_s);

    // A new signal starts again from its own question and its kind's answers.
    signal = signalFrom(Source::pattern, u"Overwrite? [y/N]"_s);
    signal.kind = AttentionKind::yesNo;
    backend->summaryElements = {u" "_s};
    backend->replies = {};
    // The previous signal's summary and three replies must disappear within this call, before the
    // backend has said anything about the new one.
    model.show(signal, {u"b"_s});
    EXPECT_EQ(model.summary(), u"Overwrite? [y/N]"_s);
    EXPECT_EQ(model.suggestions(), (QStringList{u"Yes"_s, u"No"_s}));
    // Waiting for zero running suggestions is not enough, since that also holds before the second
    // run starts. The count of two requests, one per show, proves that it did.
    ASSERT_TRUE(test::waitUntil([&] { return backend->suggestionTexts.size() == 2 && backend->suggestionsRunning == 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(model.summary(), u"Overwrite? [y/N]"_s) << "a blank element says nothing";
    EXPECT_EQ(model.suggestions(), (QStringList{u"Yes"_s, u"No"_s}));
}

TEST_F(QuestionCardModelTest, AMenusRowsAreItsChipsWhateverTheModelWouldSuggest)
{
    backend->replies = {u"yes"_s, u"show me more"_s};
    struct Case {
        const char* name;
        Source source;
        QStringList screen;
        QStringList options;
        QStringList sent;
    };
    // A numbered row sends just its number, so "1. apple" sends "1", even though the screen writes
    // "1)". A radio row has no number and sends its text. The last case shows that rows found by
    // the model's verdict are treated alike.
    const Case cases[] = {
        {"a numbered menu sends the numbers", Source::pattern, {u"1) apple"_s, u"2) banana"_s, u"Pick one:"_s},
         {u"1. apple"_s, u"2. banana"_s}, {u"1"_s, u"2"_s}},
        {"a radio list sends its rows", Source::pattern, {u"Pick one:"_s, u"◉ staging"_s, u"◯ production"_s},
         {u"staging"_s, u"production"_s}, {u"staging"_s, u"production"_s}},
        {"the model's verdict on a radio list", Source::llm, {u"Pick one:"_s, u"● staging"_s, u"○ production"_s},
         {u"staging"_s, u"production"_s}, {u"staging"_s, u"production"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AttentionSignal signal = signalFrom(c.source, u"Pick one:"_s, c.options);
        signal.kind = AttentionKind::generalInput;
        model.show(signal, c.screen);
        QCoreApplication::processEvents();
        EXPECT_EQ(model.suggestions(), c.options);
        answers.clear();
        for (int index = 0; index < c.options.size(); ++index)
            model.sendSuggestion(index);
        QStringList texts;
        for (const QList<QVariant>& answer : std::as_const(answers))
            texts.append(answer.at(0).toString());
        EXPECT_EQ(texts, c.sent);
    }
    // This has to come before the part below, which does ask the backend for replies.
    EXPECT_TRUE(backend->suggestionTexts.isEmpty()) << "the model was asked for replies beside a menu";

    // A menu's rows that come after the model replied replace its replies; the model's own wording
    // of the choices does not.
    AttentionSignal signal = signalFrom(Source::llm, u"Pick one:"_s, {u"small"_s, u"large"_s});
    // The options "small" and "large" are not among the screen lines, so they do not count as menu
    // rows and the backend's replies take the chips.
    signal.kind = AttentionKind::generalInput;
    model.show(signal, {u"Pick one:"_s});
    ASSERT_TRUE(test::waitUntil([&] { return model.suggestions() == backend->replies; }));
    // The signal keeps its id, so this is an update to the question on the card. Its new options
    // do stand in the screen lines, and they take over within the call to show.
    signal.options = {u"1. apple"_s, u"2. banana"_s};
    model.show(signal, {u"Pick one:"_s, u"1. apple"_s, u"2. banana"_s});
    EXPECT_EQ(model.suggestions(), signal.options);
}

// A reason needs non-empty text and a source other than explicitRequest; an empty string counts
// the same as none.
TEST_F(QuestionCardModelTest, TheModelsReasonShowsOnlyForScreenQuestions)
{
    struct Case {
        Source source;
        std::optional<QString> reason;
        bool shown;
    };
    for (const Case& c : {Case{Source::llm, u"prompt at the bottom"_s, true}, Case{Source::llm, u""_s, false},
                          Case{Source::llm, std::nullopt, false},
                          Case{Source::explicitRequest, u"prompt at the bottom"_s, false}}) {
        AttentionSignal signal = signalFrom(c.source, u"Q?"_s);
        signal.debugReason = c.reason;
        model.show(signal, {});
        EXPECT_EQ(model.showsReason(), c.shown);
    }
}

TEST_F(QuestionCardModelTest, TypedRepliesAreTrimmedAndChipsSentAsTheyAre)
{
    model.show(signalFrom(Source::explicitRequest, u"Q?"_s, {u" keep spaces "_s, u""_s}), {});
    // Blank text cannot be sent: submitReply emits nothing and leaves the field as it was.
    model.setReplyText(u"   \n"_s);
    EXPECT_FALSE(model.canSend());
    model.submitReply();
    EXPECT_EQ(answers.size(), 0);
    EXPECT_EQ(model.replyText(), u"   \n"_s);

    // Only the text sent is trimmed, to "yes", and the field is cleared afterwards.
    model.setReplyText(u"  yes \n"_s);
    EXPECT_TRUE(model.canSend());
    model.submitReply();
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers.at(0).at(0).toString(), u"yes"_s);
    EXPECT_EQ(model.replyText(), u""_s);

    // Pressing a chip discards a half-typed reply. The empty chip is sent too, although a blank
    // typed reply is refused.
    model.setReplyText(u"typed"_s);
    model.sendSuggestion(0);
    model.sendSuggestion(1);
    ASSERT_EQ(answers.size(), 3);
    // Index 0 of the spy still holds the typed "yes", so the chips' answers start at 1.
    EXPECT_EQ(answers.at(1).at(0).toString(), u" keep spaces "_s);
    EXPECT_EQ(answers.at(2).at(0).toString(), u""_s);
    EXPECT_EQ(model.replyText(), u""_s);
    // An empty option would give a chip with nothing on it, so its label is a return arrow, while
    // the text sent stays empty.
    EXPECT_EQ(QuestionCardModel::chipLabel(u""_s), u"\u21B5"_s);
    EXPECT_EQ(QuestionCardModel::chipLabel(u"No"_s), u"No"_s);
}

TEST_F(QuestionCardModelTest, OnlyAPasswordPromptMasksTheReply)
{
    AttentionSignal signal = signalFrom(Source::pattern, u"Password:"_s);
    signal.kind = AttentionKind::password;
    model.show(signal, {});
    EXPECT_TRUE(model.masksReply());
    // The second signal reuses the model that was just masking, which proves that masking ends
    // with the password prompt.
    signal = signalFrom(Source::pattern, u"Proceed?"_s);
    signal.kind = AttentionKind::yesNo;
    model.show(signal, {});
    EXPECT_FALSE(model.masksReply());
}

} // namespace
} // namespace velk
