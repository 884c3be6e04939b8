/*
 * Checks how AppleFoundationLLM turns a model's structured replies into attention results,
 * suggested replies, activity texts and question summaries. A scripted model stands in for the
 * real one: a test sets its replies or snapshots, calls the backend, then compares both the result
 * and the requests and sessions the model recorded. Scripted replies are used in order, one per
 * request, and std::nullopt plays a failed generation. Single answers are coroutines run to their
 * end with QCoro::waitFor, while summaries arrive as signals from a stream that the caller owns.
 */
#include <support/LogCapture.h>
#include "ScriptedOnDeviceModel.h"

#include <Velk/Detection/AppleFoundationLLM.h>
#include <Velk/Detection/LLMPrompts.h>

#include <QJsonArray>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

using test::ScriptedOnDeviceModel;

// Builds a well-formed reply with the five fields of the attention schema; tests for malformed
// replies start from it and spoil one field.
QJsonObject inference(bool waiting, const QString& kind, const QString& question, const QStringList& options,
                      const QString& reasoning = u"bottom line is a prompt"_s)
{
    return QJsonObject{
        {u"reasoning"_s, reasoning},
        {u"isWaitingForInput"_s, waiting},
        {u"kind"_s, kind},
        {u"question"_s, question},
        {u"options"_s, QJsonArray::fromStringList(options)},
    };
}

class AppleFoundationLLMTest : public ::testing::Test {
protected:
    // Shared with the backend so that a test can script the model and read its records afterwards.
    // It must be declared before backend, whose initialiser uses it.
    std::shared_ptr<ScriptedOnDeviceModel> model = std::make_shared<ScriptedOnDeviceModel>();
    AppleFoundationLLM backend{model};
    test::LogCapture log{"velk.detection"};

    // Collects a summary stream to its end.
    QStringList summaryOf(const QString& text)
    {
        const std::unique_ptr<LLMTextStream> stream = backend.summarizeQuestion(text);
        QSignalSpy texts(stream.get(), &LLMTextStream::textReceived);
        QSignalSpy finished(stream.get(), &LLMTextStream::finished);
        // The spies are attached only after the stream is returned, so the stream must finish
        // later, from the event loop, even when it has nothing to say. A finish signalled inside
        // summarizeQuestion would be missed and the wait would time out.
        EXPECT_TRUE(finished.wait(5000));
        QStringList elements;
        for (const QList<QVariant>& arguments : texts)
            elements.append(arguments.at(0).toString());
        return elements;
    }
};

TEST_F(AppleFoundationLLMTest, AnUnavailableModelGivesEmptyResultsWithoutASession)
{
    model->available = false;
    // A usable reply is scripted, so the empty results below come from the model being unavailable
    // and not from an empty script.
    model->replies = {inference(true, u"yesNo"_s, u"Continue?"_s, {})};

    EXPECT_FALSE(backend.isAvailable());
    EXPECT_EQ(QCoro::waitFor(backend.detectAttention(u"Continue? [y/N]"_s)), std::nullopt);
    EXPECT_EQ(QCoro::waitFor(backend.suggestReplies(u"Continue? [y/N]"_s)), QStringList());
    // Availability is checked before the empty text: an available model's backend answers
    // "Resting" here.
    EXPECT_EQ(QCoro::waitFor(backend.describeActivity(u""_s)), std::nullopt);
    EXPECT_EQ(QCoro::waitFor(backend.describeActivity(u"make test"_s)), std::nullopt);
    EXPECT_TRUE(summaryOf(u"Continue? [y/N]"_s).isEmpty());
    backend.prewarm();

    // Covers prewarm as well, which must not open a session either.
    EXPECT_TRUE(model->sessionInstructions.isEmpty());
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(AppleFoundationLLMTest, PrewarmKeepsOneWarmSessionWithTheWarmUpInstructions)
{
    backend.prewarm();
    // The second call must neither open another session nor warm the first one again.
    backend.prewarm();
    EXPECT_EQ(model->sessionInstructions, QStringList{LLMPrompts::warmUp()});
    EXPECT_EQ(model->prewarmedInstructions, QStringList{LLMPrompts::warmUp()});
}

TEST_F(AppleFoundationLLMTest, DetectionAsksAFreshSessionWithThePromptAndTheTextUnchanged)
{
    // The spaces and line ends are deliberate: the prompt must carry them unchanged, while the
    // question and reasoning in the reply are trimmed.
    const QString screen = u"$ make\n  Overwrite? [y/N] \n"_s;
    model->replies = {inference(true, u"yesNo"_s, u"  Overwrite? [y/N]\n"_s, {}, u"\n the bottom asks y/N  "_s),
                      inference(false, u""_s, u""_s, {})};

    const auto result = QCoro::waitFor(backend.detectAttention(screen));
    const AttentionDetectionResult expected{AttentionKind::yesNo, u"Overwrite? [y/N]"_s, {}, u""_s,
                                            u"the bottom asks y/N"_s};
    EXPECT_EQ(result, expected);
    // This reply is well formed but says that nothing is waited for, which gives no result at all.
    EXPECT_EQ(QCoro::waitFor(backend.detectAttention(u"$ "_s)), std::nullopt);

    ASSERT_EQ(model->requests.size(), 2);
    EXPECT_EQ(model->requests[0].instructions, LLMPrompts::attentionDetection());
    EXPECT_EQ(model->requests[0].prompt, screen);
    EXPECT_EQ(model->requests[0].schema, LLMAttentionInference::schema());
    EXPECT_EQ(model->sessionInstructions.size(), 2); // no history between requests
    EXPECT_EQ(log.count(u"backend=apple detectAttention (Foundation Models)"_s), 2);
}

TEST_F(AppleFoundationLLMTest, DetectionMapsKindWordsExactly)
{
    // Matching is exact and case-sensitive, so "YesNo" and "yes/no" are unknown words. An unknown
    // or empty word still gives a result, of kind generalInput, so a waiting prompt is not lost
    // over a bad word.
    const std::pair<QString, AttentionKind> cases[] = {
        {u"yesNo"_s, AttentionKind::yesNo},
        {u"password"_s, AttentionKind::password},
        {u"confirmation"_s, AttentionKind::confirmation},
        {u"interactiveMenu"_s, AttentionKind::interactiveMenu},
        {u"generalInput"_s, AttentionKind::generalInput},
        {u"processError"_s, AttentionKind::generalInput},
        {u"yes/no"_s, AttentionKind::generalInput},
        {u"YesNo"_s, AttentionKind::generalInput},
        {u""_s, AttentionKind::generalInput},
    };
    for (const auto& [word, kind] : cases) {
        SCOPED_TRACE(word.toStdString());
        model->replies = {inference(true, word, u"Go?"_s, {})};
        const auto result = QCoro::waitFor(backend.detectAttention(u"Go?"_s));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->kind, kind);
    }
}

TEST_F(AppleFoundationLLMTest, DetectionTrimsOptionsAndDropsBlankOnes)
{
    // Entries are trimmed before the blank test, so of the four only "Postgres" and "SQLite" stay.
    // In the second reply none stays, yet the detection itself is kept with an empty option list.
    model->replies = {inference(true, u"interactiveMenu"_s, u"Choose a database:"_s,
                                {u" Postgres "_s, u"   "_s, u""_s, u"\nSQLite"_s}),
                      inference(true, u"interactiveMenu"_s, u"Pick"_s, {u" "_s, u"\n"_s})};
    EXPECT_EQ(QCoro::waitFor(backend.detectAttention(u"menu"_s))->options, (QStringList{u"Postgres"_s, u"SQLite"_s}));
    EXPECT_EQ(QCoro::waitFor(backend.detectAttention(u"menu"_s))->options, QStringList());
}

TEST_F(AppleFoundationLLMTest, DetectionGivesNothingForAFailedOrMalformedGeneration)
{
    // Two ways to break the schema: a required field left out, and a number where text belongs.
    // Either voids the whole reply, even though its other fields are good.
    QJsonObject withoutReasoning = inference(true, u"yesNo"_s, u"Go?"_s, {});
    withoutReasoning.remove(u"reasoning"_s);
    QJsonObject numberForText = inference(true, u"yesNo"_s, u"Go?"_s, {});
    numberForText[u"question"_s] = 3;
    model->replies = {std::nullopt, withoutReasoning, numberForText};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(QCoro::waitFor(backend.detectAttention(u"Go?"_s)), std::nullopt);
    EXPECT_EQ(QCoro::waitFor(backend.detectAttention(u""_s)), std::nullopt);
    EXPECT_EQ(model->requests.size(), 3); // the empty text asks nothing
}

TEST_F(AppleFoundationLLMTest, TheSchemasPutReasoningFirst)
{
    // Field order matters to a model that fills the fields in turn: with reasoning first, it is
    // written before the answer it should support.
    for (const GenerationSchema* schema :
         {&LLMSuggestedReplies::schema(), &LLMActivityDescription::schema(), &LLMAttentionInference::schema()}) {
        SCOPED_TRACE(schema->name.toStdString());
        ASSERT_FALSE(schema->fields.isEmpty());
        EXPECT_EQ(schema->fields.first().name, u"reasoning"_s);
    }
    QStringList names;
    for (const auto& field : LLMAttentionInference::schema().fields)
        names.append(field.name);
    EXPECT_EQ(names, (QStringList{u"reasoning"_s, u"isWaitingForInput"_s, u"kind"_s, u"question"_s, u"options"_s}));
}

TEST_F(AppleFoundationLLMTest, RepliesKeepTheFirstThreeBeforeDroppingBlankOnes)
{
    const auto replies = [](const QStringList& entries) {
        return QJsonObject{{u"reasoning"_s, u"menu"_s}, {u"replies"_s, QJsonArray::fromStringList(entries)}};
    };
    // The cut to three comes first: " ", "1", "2", "3" becomes " ", "1", "2", and dropping the
    // blank leaves two replies. "3" does not move up to fill the gap.
    model->replies = {replies({u" "_s, u"1"_s, u"2"_s, u"3"_s}), replies({u" y\n"_s, u"n "_s}), std::nullopt,
                      replies({u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s})};

    EXPECT_EQ(QCoro::waitFor(backend.suggestReplies(u"menu"_s)), (QStringList{u"1"_s, u"2"_s}));
    EXPECT_EQ(QCoro::waitFor(backend.suggestReplies(u"menu"_s)), (QStringList{u"y"_s, u"n"_s}));
    EXPECT_EQ(QCoro::waitFor(backend.suggestReplies(u"menu"_s)), QStringList());
    EXPECT_EQ(QCoro::waitFor(backend.suggestReplies(u"menu"_s)), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    EXPECT_EQ(QCoro::waitFor(backend.suggestReplies(u""_s)), QStringList());

    // Five calls but four requests, as the empty text is answered without the model.
    ASSERT_EQ(model->requests.size(), 4);
    EXPECT_EQ(model->requests[0].instructions, LLMPrompts::replySuggestion());
    EXPECT_EQ(model->requests[0].schema, LLMSuggestedReplies::schema());
}

TEST_F(AppleFoundationLLMTest, ActivityIsRestingForTheEmptyTextWithoutAskingTheModel)
{
    const auto activity = [](const QString& text) {
        return QJsonObject{{u"reasoning"_s, u"tests scroll by"_s}, {u"activity"_s, text}};
    };
    // The empty text uses up none of these. The three "ctest" calls take them in order: a text to
    // trim, a blank one and a failure, the last two both giving no activity.
    model->replies = {activity(u"  Running Tests\n"_s), activity(u" \n "_s), std::nullopt};

    EXPECT_EQ(QCoro::waitFor(backend.describeActivity(u""_s)), u"Resting"_s);
    EXPECT_TRUE(model->requests.isEmpty());
    EXPECT_EQ(QCoro::waitFor(backend.describeActivity(u"ctest"_s)), u"Running Tests"_s);
    EXPECT_EQ(QCoro::waitFor(backend.describeActivity(u"ctest"_s)), std::nullopt);
    EXPECT_EQ(QCoro::waitFor(backend.describeActivity(u"ctest"_s)), std::nullopt);
    ASSERT_EQ(model->requests.size(), 3);
    EXPECT_EQ(model->requests[0].instructions, LLMPrompts::activity());
    EXPECT_EQ(model->requests[0].schema, LLMActivityDescription::schema());
}

TEST_F(AppleFoundationLLMTest, SummaryYieldsTrimmedSnapshotsAndSkipsBlankOnes)
{
    // Each snapshot is the whole text so far, not an addition to the last. The first trims to
    // nothing and is skipped, leaving "Delete" and then "Delete the branch?".
    model->snapshots = {u" "_s, u"\nDelete "_s, u"Delete the branch?  "_s};
    EXPECT_EQ(summaryOf(u"Delete branch? [y/N]"_s), (QStringList{u"Delete"_s, u"Delete the branch?"_s}));
    ASSERT_EQ(model->requests.size(), 1);
    EXPECT_EQ(model->requests[0].instructions, LLMPrompts::questionSummary());
    EXPECT_EQ(model->requests[0].prompt, u"Delete branch? [y/N]"_s);

    model->snapshots = {u"  "_s, u"\n"_s};
    EXPECT_TRUE(summaryOf(u"$"_s).isEmpty());
    EXPECT_TRUE(summaryOf(u""_s).isEmpty());
    // The empty text still gives a stream that finishes, but makes no request, so the third call
    // adds none.
    EXPECT_EQ(model->requests.size(), 2);
    // summaryOf destroys each stream after it has finished, and that must not count as a
    // cancellation.
    EXPECT_EQ(model->streamsCancelled, 0);
}

TEST_F(AppleFoundationLLMTest, EndingTheSummaryFromTheConsumersSideStopsTheModel)
{
    // Holding the streams open keeps them from ending by themselves, so that there is still
    // something to stop.
    model->holdStreams = true;
    model->snapshots = {u"Delete"_s};
    auto stream = backend.summarizeQuestion(u"Delete branch? [y/N]"_s);
    QSignalSpy texts(stream.get(), &LLMTextStream::textReceived);
    // Waiting for a first text makes sure that the model is streaming before it is cancelled.
    ASSERT_TRUE(texts.wait(5000));
    stream->cancel();
    EXPECT_EQ(model->streamsCancelled, 1);

    auto dropped = backend.summarizeQuestion(u"Delete branch? [y/N]"_s);
    // Destroying the stream without calling cancel must stop the model too, and at once, since no
    // event loop runs before the check. The count goes from 1 to 2, so the stream already
    // cancelled is not counted again.
    dropped.reset();
    EXPECT_EQ(model->streamsCancelled, 2);
}

} // namespace
} // namespace velk
