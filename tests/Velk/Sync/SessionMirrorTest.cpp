/*
 * Drives a SessionMirror against the fixture's sync server with a LoopbackHttpServer in between,
 * so that batch writes can be counted, held back, failed or refused. A test feeds the mirror with
 * upsert(), waits until hasPending(), isFlushing() and isFlushScheduled() show the state it needs,
 * and then compares the proxy's request list with the records stored on the server. The tests
 * cover the gathering of changes into one batch, the retry after a failed batch, and the growing
 * pauses while the server cannot be reached.
 */
#include "CloudSyncFixture.h"

#include <Velk/Sync/SessionMirror.h>
#include <VelkSync/TerminalSessionRecord.h>

#include <support/LogCapture.h>
#include <support/LoopbackHttpServer.h>
#include <support/WaitUntil.h>

#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

using test::LoopbackHttpServer;

// The mirror talks to the sync server through a proxy on 127.0.0.1 that passes every request on, except
// the batch writes it is told to hold back: those wait until the test answers them.
class SessionMirrorTest : public ::testing::Test, public test::CloudSyncFixture {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() keeps the test body from running, so no test goes on without
        // a server.
        ASSERT_TRUE(ready);
        proxy.setHandler([this](const LoopbackHttpServer::Request& request) {
            // The flag is read as each request arrives. Clearing it lets later batches through but
            // does not release one already held: that one still needs proxy.respond() with its
            // index.
            if (request.path.endsWith("/_bulk_docs") && holdBatches)
                return LoopbackHttpServer::Reply::stall();
            // When the server gives no answer the connection is reset, so the mirror sees a
            // network failure and not an HTTP status.
            const auto answer = server.request(request.method, request.target, request.body);
            return answer ? LoopbackHttpServer::Reply::json(answer->status, answer->body)
                          : LoopbackHttpServer::Reply::reset();
        });
    }

    // The fixture's account with only the URL changed: database and credentials stay the same, so
    // what the mirror writes through the proxy is what stored() finds.
    sync::SyncAccount proxied() const
    {
        sync::SyncAccount through = account();
        through.serverURL = proxy.url();
        return through;
    }
    QList<LoopbackHttpServer::Request> batches() const
    {
        QList<LoopbackHttpServer::Request> found;
        for (const auto& request : proxy.requests())
            if (request.path.endsWith("/_bulk_docs"))
                found.append(request);
        return found;
    }
    std::optional<sync::TerminalSessionRecord> stored(const QUuid& sessionId) const
    {
        for (const auto& record : records<sync::TerminalSessionRecord>())
            if (record.sessionId == sessionId)
                return record;
        return std::nullopt;
    }

    // Must stay declared before the mirror. Members are initialised in the order of declaration,
    // and the mirror's initialiser calls proxied(), which asks the proxy for its URL.
    LoopbackHttpServer proxy;
    bool holdBatches = false;
    SessionMirror mirror{sync::SyncDatabase(proxied())};
};

TEST_F(SessionMirrorTest, ChangesWithinASecondGoOutAsOneBatchOfTheLastValues)
{
    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();
    QStringList lines;
    for (int line = 1; line <= 80; ++line)
        lines.append(u"line %1"_s.arg(line));
    // All five changes are made without waiting in between, so they fall into the same quiet
    // second.
    mirror.upsert(first, u"npm"_s, u"running"_s, {});
    mirror.upsert(second, u"make"_s, u"running"_s, {u"cc -c a.c"_s});
    mirror.upsert(first, u"npm"_s, u"needs input"_s, {u"Proceed? [Y/n]"_s});
    mirror.upsert(second, u"make"_s, u"done"_s, {});
    mirror.upsert(first, u"npm test"_s, u"needs input"_s, lines);
    ASSERT_TRUE(test::waitUntil([&] { return !mirror.hasPending() && !mirror.isFlushing(); }));

    EXPECT_EQ(batches().size(), 1);
    const auto npm = stored(first);
    ASSERT_TRUE(npm);
    EXPECT_EQ(npm->title, u"npm test"_s);
    EXPECT_EQ(npm->status, u"needs input"_s);
    EXPECT_EQ(npm->snapshotLines, lines.mid(30).join(u'\n'));
    EXPECT_LE(npm->createdAt, npm->updatedAt);
    EXPECT_EQ(npm->snapshotUpdatedAt, npm->updatedAt);
    const auto make = stored(second);
    ASSERT_TRUE(make);
    EXPECT_EQ(make->status, u"done"_s);
    // The last change came with no lines, which has to clear the earlier "cc -c a.c". QString
    // comparison treats null and empty alike, so either passes.
    EXPECT_EQ(make->snapshotLines, QString());

    // A later change keeps the first time the session was seen.
    mirror.upsert(second, u"make"_s, u"running"_s, {});
    // Waiting for the second batch matters: right after upsert() the mirror is not flushing yet,
    // so !isFlushing() alone would hold before anything was sent.
    ASSERT_TRUE(test::waitUntil([&] { return batches().size() == 2 && !mirror.isFlushing(); }));
    const auto again = stored(second);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->createdAt, make->createdAt);
    EXPECT_GT(again->updatedAt, make->updatedAt);
}

TEST_F(SessionMirrorTest, AFailedBatchIsRetriedASecondLaterWithoutPuttingAnOlderRecordOverANewerOne)
{
    test::LogCapture log("velk.sync", test::LogCapture::Tags::with);
    const QUuid session = QUuid::createUuid();
    const QUuid other = QUuid::createUuid();
    holdBatches = true;
    mirror.upsert(session, u"npm"_s, u"running"_s, {u"old"_s});
    mirror.upsert(other, u"make"_s, u"running"_s, {});
    ASSERT_TRUE(test::waitUntil([&] { return batches().size() == 1; }));

    // While the batch is out, the session changes and the quiet second passes: nothing else goes out.
    mirror.upsert(session, u"npm"_s, u"needs input"_s, {u"new"_s});
    // The timer has fired, yet the first batch is still unanswered. The new change must stay
    // pending and not start a second write beside it.
    ASSERT_TRUE(test::waitUntil([&] { return !mirror.isFlushScheduled(); }));
    EXPECT_EQ(batches().size(), 1);
    EXPECT_TRUE(mirror.isFlushing());

    // Released before the failure is reported, so that the retry passes through to the server. The
    // held batch itself never got there, so whatever is stored afterwards came from the retry.
    holdBatches = false;
    const QDateTime failedAt = QDateTime::currentDateTimeUtc();
    proxy.respond(batches().first().index,
                  LoopbackHttpServer::Reply::json(500, R"({"error":"unknown_error","reason":"disk full"})"));
    ASSERT_TRUE(test::waitUntil([&] { return batches().size() == 2 && !mirror.isFlushing() && !mirror.hasPending(); }));
    // A second, give or take the timer's coarseness.
    EXPECT_GE(failedAt.msecsTo(QDateTime::currentDateTimeUtc()), 900);
    const QStringList lines = log.lines();
    // The prefix is 35 characters long, so a longer line is one that also gives a reason.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& line) {
        return line.startsWith(u"[Velk] SessionMirror flush failed: "_s) && line.size() > 35;
    })) << lines.join(u'\n').toStdString();

    const QByteArray retried = batches().last().body;
    EXPECT_TRUE(retried.contains("needs input"));
    // The quotes are part of the search, so only a whole JSON string "old" counts, not the same
    // letters inside a longer word.
    EXPECT_FALSE(retried.contains("\"old\""));
    const auto npm = stored(session);
    ASSERT_TRUE(npm);
    EXPECT_EQ(npm->status, u"needs input"_s);
    EXPECT_EQ(npm->snapshotLines, u"new"_s);
    // The other session's failed record went again with it.
    EXPECT_TRUE(stored(other));
}

TEST_F(SessionMirrorTest, WhileTheServerIsAwayTriesComeLessAndLessOftenAndTheFailureIsSaidOnce)
{
    test::LogCapture log("velk.sync", test::LogCapture::Tags::with);
    bool away = true;
    QList<QDateTime> tries;
    // Replaces the handler from SetUp(), so holdBatches has no effect here. Each batch is timed
    // before "away" is looked at, so refused and accepted tries are both recorded.
    proxy.setHandler([&](const LoopbackHttpServer::Request& request) {
        if (request.path.endsWith("/_bulk_docs")) {
            tries.append(QDateTime::currentDateTimeUtc());
            if (away)
                return LoopbackHttpServer::Reply::reset();
        }
        const auto answer = server.request(request.method, request.target, request.body);
        return answer ? LoopbackHttpServer::Reply::json(answer->status, answer->body) : LoopbackHttpServer::Reply::reset();
    });
    // Once the first try failed, the terminal goes on printing: its changes do not hasten the next try.
    const QUuid session = QUuid::createUuid();
    int printed = 0;
    QTimer printing;
    QObject::connect(&printing, &QTimer::timeout, [&] {
        // Each tick sends a new line number, so there is a fresh change every 100 ms, about ten
        // within each quiet second.
        mirror.upsert(session, u"npm"_s, u"running"_s, {u"line %1"_s.arg(++printed)});
    });
    mirror.upsert(session, u"npm"_s, u"running"_s, {u"line 0"_s});
    ASSERT_TRUE(test::waitUntil([&] { return tries.size() == 1; }));
    printing.start(100);
    ASSERT_TRUE(test::waitUntil([&] { return tries.size() == 4; }));
    // A second, two, four: each about that long after the one before. A coarse timer may fire up to 5 %
    // early, and the tries are seen here, at the server, not where the mirror started its wait.
    for (int i = 1; i < 4; ++i)
        EXPECT_GE(tries.at(i - 1).msecsTo(tries.at(i)), (1000 << (i - 1)) * 9 / 10) << "try " << i;
    const auto failures = [&] {
        const QStringList lines = log.lines();
        return std::count_if(lines.begin(), lines.end(),
                             [](const QString& line) { return line.startsWith(u"[Velk] SessionMirror flush failed: "_s); });
    };
    // Four tries have been made by now, but only the first failure may be logged.
    EXPECT_EQ(failures(), 1) << log.lines().join(u'\n').toStdString();

    away = false;
    ASSERT_TRUE(test::waitUntil([&] { return log.contains(u"[Velk] SessionMirror: the sync server answers again"_s); }));
    // Stopped before waiting for the mirror to come to rest, as every further tick would give it
    // something new to send.
    printing.stop();
    ASSERT_TRUE(test::waitUntil([&] { return !mirror.hasPending() && !mirror.isFlushing() && !mirror.isFlushScheduled(); }));
    // The local variable hides the member function of the same name, hence the this->.
    const auto stored = this->stored(session);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->snapshotLines, u"line %1"_s.arg(printed));
    EXPECT_EQ(failures(), 1);
}

} // namespace
} // namespace velk
