/*
 * Checks how ChangeFeed reads a zone's changes from a test server and keeps its place with a
 * token. Records are written through SyncDatabase or raw requests, then fetchChanges hands them to
 * a handler in rounds, and the next fetch goes on from the token in the ChangeTokenStore. The
 * tests read that same store, both inside the handler and after the fetch, to see when the token
 * moves. They also cover a token the server does not know, deletions, and records sealed under
 * another key.
 */
#include "SyncServerFixture.h"

#include <VelkSync/ChangeFeed.h>
#include <VelkSync/RetryDecision.h>
#include <VelkSync/TerminalSessionRecord.h>

#include <support/LogCapture.h>

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace velk::sync::test {
namespace {

class ChangeFeedTest : public SyncServerTest {
protected:
    // Makes records with fresh ids but does not save them, so a test can compare what it wrote
    // with what the feed returns.
    QList<SyncRecord> sessions(int count)
    {
        QList<SyncRecord> records;
        for (int i = 0; i < count; ++i) {
            TerminalSessionRecord value{QUuid::createUuid(), std::nullopt, u"tab "_s + QString::number(i),
                                        u"running"_s, QDateTime::currentDateTimeUtc(), QDateTime::currentDateTimeUtc(),
                                        {}, QDateTime::currentDateTimeUtc(), 1};
            records.append(value.toSyncRecord());
        }
        return records;
    }

    // Every round's records, and the token that was stored when the round was handed over.
    struct Rounds {
        QList<ChangeFeedEvent> events;
        QList<std::optional<QJsonValue>> tokensSeen;
    };

    // Waits until the whole fetch has ended. The handler fills rounds as it goes, so after an
    // error it still shows which rounds had been handed over.
    Expected<void, SyncError> fetch(ChangeFeed& feed, Rounds& rounds)
    {
        return QCoro::waitFor(feed.fetchChanges([&](const ChangeFeedEvent& event) {
            rounds.events.append(event);
            rounds.tokensSeen.append(tokens.load());
        }));
    }

    // Passed to the feed and read by the tests as well, so a save or removal made during a fetch
    // is visible here.
    ChangeTokenStore tokens{u"VelkZone.changeToken.mac"_s};
};

TEST_F(ChangeFeedTest, ReadsInRoundsAndStoresTheTokenAfterEach)
{
    const QList<SyncRecord> written = sessions(25);
    ASSERT_TRUE(QCoro::waitFor(database().saveRecords(written)));
    ChangeFeed feed(database(), tokens, 10);

    Rounds rounds;
    ASSERT_TRUE(fetch(feed, rounds));
    // With at most 10 changes a round, 25 records make rounds of 10, 10 and 5, and the tokens
    // stored after them are 10, 20 and 25.
    ASSERT_EQ(rounds.events.size(), 3);
    EXPECT_EQ(rounds.events[0].changedRecords.size(), 10);
    EXPECT_EQ(rounds.events[1].changedRecords.size(), 10);
    EXPECT_EQ(rounds.events[2].changedRecords.size(), 5);
    // Each round is handed over before its token is stored.
    EXPECT_EQ(rounds.tokensSeen, (QList<std::optional<QJsonValue>>{std::nullopt, QJsonValue(10), QJsonValue(20)}));
    EXPECT_EQ(tokens.load(), QJsonValue(25));

    QStringList names;
    for (const ChangeFeedEvent& event : rounds.events) {
        for (const SyncRecord& record : event.changedRecords)
            names.append(record.recordName);
    }
    QStringList expected;
    for (const SyncRecord& record : written)
        expected.append(record.recordName);
    // Comparing the lists in order shows that no record is lost, repeated or moved at the border
    // between two rounds.
    EXPECT_EQ(names, expected);

    // Nothing new: one empty round, and the server's token replaces the stored one.
    Rounds again;
    ASSERT_TRUE(fetch(feed, again));
    ASSERT_EQ(again.events.size(), 1);
    EXPECT_TRUE(again.events[0].changedRecords.isEmpty());
    EXPECT_TRUE(again.events[0].deletedRecordIDs.isEmpty());
    EXPECT_EQ(tokens.load(), QJsonValue(25));
}

TEST_F(ChangeFeedTest, UnknownTokenIsExpiredRemovedAndTheRetryReadsEverything)
{
    ASSERT_TRUE(QCoro::waitFor(database().saveRecords(sessions(4))));
    ChangeFeed feed(database(), tokens, 10);

    // One token is no sequence at all, and the other lies far beyond the 4 changes the server has.
    for (const QJsonValue& bogus : {QJsonValue(u"bogus"_s), QJsonValue(999)}) {
        // A JSON document holds an object or an array, so the bare value is wrapped to be printed.
        SCOPED_TRACE(QJsonDocument(QJsonObject{{u"token"_s, bogus}}).toJson().toStdString());
        tokens.save(bogus);
        Rounds rounds;
        const auto failed = fetch(feed, rounds);
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error().code, SyncError::changeTokenExpired);
        EXPECT_EQ(RetryDecision::from(failed.error()), RetryDecision::retry(0));
        EXPECT_TRUE(rounds.events.isEmpty());
        // The failed fetch has to remove the token itself. The retry then starts with none and
        // reads all 4 records; with the bad token still stored, it would fail in the same way
        // again.
        EXPECT_EQ(tokens.load(), std::nullopt);

        Rounds retried;
        ASSERT_TRUE(fetch(feed, retried));
        ASSERT_EQ(retried.events.size(), 1);
        EXPECT_EQ(retried.events[0].changedRecords.size(), 4);
        EXPECT_EQ(tokens.load(), QJsonValue(4));
    }
}

TEST_F(ChangeFeedTest, ListsDeletionsAndSkipsRecordsItCannotOpen)
{
    const QList<SyncRecord> written = sessions(2);
    ASSERT_TRUE(QCoro::waitFor(database().saveRecords(written)));
    ChangeFeed feed(database(), tokens, 10);
    Rounds first;
    // Moves the token past both records, so the second fetch lists only what happens from here on.
    ASSERT_TRUE(fetch(feed, first));

    // Deleted by the other side.
    const QByteArray id = written[0].documentId().toLatin1();
    const auto stored = server.request("GET", "/velk-zone/" + id);
    ASSERT_TRUE(stored);
    // The delete request has to name the document's current revision, so it is read from the
    // server first.
    const QByteArray rev = QJsonDocument::fromJson(stored->body).object().value(u"_rev"_s).toString().toLatin1();
    ASSERT_EQ(server.request("DELETE", "/velk-zone/" + id + "?rev=" + rev)->status, 200);
    // Sealed under a key this side does not have.
    SyncRecord foreign{u"Answer"_s, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), std::nullopt,
                       {{u"kind"_s, u"custom"_s}}, {{u"text"_s, u"secret words"_s}}};
    // A newly generated key makes this record unreadable for the feed, which works with the
    // fixture's own database.
    ASSERT_TRUE(QCoro::waitFor(SyncDatabase(account(SyncKey::generate())).save(foreign)));

    velk::test::LogCapture log("velk.sync");
    Rounds second;
    ASSERT_TRUE(fetch(feed, second));
    ASSERT_EQ(second.events.size(), 1);
    EXPECT_TRUE(second.events[0].changedRecords.isEmpty());
    // A deletion arrives as record name and type, and the record must not appear among the changed
    // ones.
    EXPECT_EQ(second.events[0].deletedRecordIDs,
              (QList<std::pair<QString, QString>>{{written[0].recordName, u"TerminalSession"_s}}));
    // The skipped record does not fail the fetch. It leaves one log line that names its document
    // id and none of its content.
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].contains(foreign.documentId()));
    EXPECT_FALSE(log.lines()[0].contains(u"secret"_s));
}

} // namespace
} // namespace velk::sync::test
