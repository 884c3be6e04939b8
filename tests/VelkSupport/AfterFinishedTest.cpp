/*
 * Checks what velk::afterFinished does with a handler when the followed future finishes, is
 * cancelled, or outlives its context object. Each test passes in a future, a context and a
 * handler, then reads the returned QFuture<void> together with counters that the handlers write. A
 * follower that ran its handler ends as finished, and one whose handler was dropped ends as
 * cancelled.
 */
#include <VelkSupport/AfterFinished.h>

#include <support/WaitUntil.h>

#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Futures that finish on pool threads while they are being followed: each handler runs once, on
// the context's thread, with its own result.
TEST(AfterFinished, EachHandlerRunsOnceWithItsResultWhateverTheTiming)
{
    QObject context;
    constexpr int count = 20'000;
    std::vector<int> calls(count, 0);
    int wrongThread = 0;
    int wrongResult = 0;
    QList<QFuture<void>> followed;
    for (int i = 0; i < count; ++i) {
        followed += velk::afterFinished(
            QtConcurrent::run(QThreadPool::globalInstance(), [i] { return i; }), &context, [&, i](int result) {
                // The counters are plain ints without a lock: handlers are expected on the
                // context's thread, which is also the one that waits and reads them below.
                ++calls[size_t(i)];
                wrongThread += QThread::currentThread() != context.thread();
                wrongResult += result != i;
            });
    }
    ASSERT_TRUE(velk::test::waitUntil(
        [&] { return std::all_of(followed.begin(), followed.end(), [](const auto& f) { return f.isFinished(); }); }));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), 1), count);
    EXPECT_EQ(wrongThread, 0);
    EXPECT_EQ(wrongResult, 0);
}

TEST(AfterFinished, NothingRunsForACancelledFutureOrAContextThatWentFirst)
{
    int calls = 0;
    QPromise<int> cancelled;
    cancelled.start();
    QObject context;
    const QFuture<void> afterCancel = velk::afterFinished(cancelled.future(), &context, [&](int) { ++calls; });
    cancelled.future().cancel();
    cancelled.finish();
    ASSERT_TRUE(velk::test::waitUntil([&] { return afterCancel.isFinished(); }));
    EXPECT_TRUE(afterCancel.isCanceled());

    QPromise<int> late;
    late.start();
    QFuture<void> afterGone;
    {
        // The context is destroyed before a result exists. The check below has no wait before it,
        // so the returned future must already be cancelled by then.
        QObject shortLived;
        afterGone = velk::afterFinished(late.future(), &shortLived, [&](int) { ++calls; });
    }
    late.addResult(1);
    late.finish();
    EXPECT_TRUE(afterGone.isCanceled());
    EXPECT_EQ(calls, 0);
}

} // namespace
