/*
 * Checks the contract between the producer of a text stream, which yields, finishes or fails, and
 * its consumer, which listens to signals and may cancel or delete the stream. The producing calls
 * only queue their elements and the event loop delivers them, so the tests run the loop before
 * they expect a signal. The termination callback tells the producer once that the stream is over,
 * whichever side ended it.
 */
#include <Velk/Detection/LLMTextStream.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

TEST(LLMTextStream, DeliversElementsAndTheEndFromTheEventLoopInOrder)
{
    LLMTextStream stream;
    int terminations = 0;
    stream.setOnTermination([&terminations] { ++terminations; });
    stream.yieldText(u"Is"_s);
    stream.yieldText(u"Is it?"_s);
    stream.finish();
    // Text yielded after the end is dropped, so the spy must see two elements and not three.
    stream.yieldText(u"after the end"_s);

    QSignalSpy texts(&stream, &LLMTextStream::textReceived);
    QSignalSpy finished(&stream, &LLMTextStream::finished);
    EXPECT_EQ(texts.count(), 0); // nothing inside the producing calls
    ASSERT_TRUE(finished.wait(5000));
    ASSERT_EQ(texts.count(), 2);
    EXPECT_EQ(texts.at(0).at(0).toString(), u"Is"_s);
    EXPECT_EQ(texts.at(1).at(0).toString(), u"Is it?"_s);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(stream.isFinished());
    EXPECT_FALSE(stream.hasFailed());
    EXPECT_EQ(terminations, 1);
}

TEST(LLMTextStream, AFailureEndsItLikeAFinishMarkedAsFailed)
{
    LLMTextStream stream;
    QSignalSpy texts(&stream, &LLMTextStream::textReceived);
    QSignalSpy finished(&stream, &LLMTextStream::finished);
    stream.yieldText(u"The build"_s);
    stream.fail();
    // The finish after the failure changes nothing: one finished signal arrives and the stream
    // stays failed.
    stream.finish();
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(texts.count(), 1);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(stream.hasFailed());

    // A stream that has ended cannot fail any more.
    LLMTextStream ended;
    ended.finish();
    ended.fail();
    EXPECT_FALSE(ended.hasFailed());
}

TEST(LLMTextStream, CancellingDropsPendingElementsAndTerminatesOnce)
{
    LLMTextStream stream;
    int terminations = 0;
    stream.setOnTermination([&terminations] { ++terminations; });
    QSignalSpy texts(&stream, &LLMTextStream::textReceived);
    QSignalSpy finished(&stream, &LLMTextStream::finished);
    stream.yieldText(u"pending"_s);
    // The loop has not run yet, so the queued element is dropped unseen. The later finish and
    // cancel must not run the callback again.
    stream.cancel();
    stream.finish();
    stream.cancel();

    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(texts.count(), 0);
    EXPECT_EQ(terminations, 1);
    EXPECT_FALSE(stream.isFinished());
}

TEST(LLMTextStream, DeletingAnOpenStreamEndsItForTheProducer)
{
    int terminations = 0;
    {
        // The scope ends without finish or cancel, so the destructor itself has to run the
        // callback.
        LLMTextStream stream;
        stream.setOnTermination([&terminations] { ++terminations; });
    }
    EXPECT_EQ(terminations, 1);
}

TEST(LLMTextStream, AConsumerMayDeleteTheStreamInsideItsSignal)
{
    auto stream = std::make_unique<LLMTextStream>();
    int received = 0;
    QObject context;
    QObject::connect(stream.get(), &LLMTextStream::textReceived, &context, [&](const QString&) {
        ++received;
        // The slot destroys the sender during its own emission, so the stream must not touch its
        // members once the signal returns.
        stream.reset();
    });
    stream->yieldText(u"one"_s);
    stream->yieldText(u"two"_s);
    stream->finish();
    QCoreApplication::processEvents();
    EXPECT_EQ(received, 1);
    EXPECT_EQ(stream, nullptr);
}

} // namespace
} // namespace velk
