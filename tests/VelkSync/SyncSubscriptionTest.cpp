/*
 * Runs a SyncSubscription against the in-memory server that the fixture starts for each test, once
 * with a working login and once with a wrong password. Records are written through database(), and
 * the tests wait for signals with the event loop running. A subscription must be listening before
 * the writes it is meant to report, so the order of start, wait and save matters.
 */
#include "SyncServerFixture.h"

#include <VelkSync/AnswerRecord.h>
#include <VelkSync/SyncSubscription.h>
#include <VelkSync/TerminalSessionRecord.h>

#include <support/WaitUntil.h>

#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace velk::sync::test {
namespace {

// Fresh UUIDs on each call make every answer a document of its own, so saving one is a creation.
AnswerRecord answer(QString text)
{
    return AnswerRecord{QUuid::createUuid(), QUuid::createUuid(), AttentionPromptRecord::Kind::custom,
                        std::move(text), std::nullopt, QDateTime::currentDateTimeUtc(), u"phone"_s, 1};
}

QString nameOf(const AnswerRecord& value)
{
    return value.toSyncRecord().recordName;
}

TEST_F(SyncServerTest, SubscriptionFiresForNewRecordsOfItsTypeOnly)
{
    // Saved before the subscription starts, so it must not fire now, nor when it is saved again
    // below as an update.
    const AnswerRecord before = answer(u"old"_s);
    ASSERT_TRUE(QCoro::waitFor(database().save(before.toSyncRecord())));

    SyncSubscription subscription(database(), u"Answer"_s, u"mac.answer.create"_s, {.firesOnRecordCreation = true});
    QStringList fired;
    QObject::connect(&subscription, &SyncSubscription::fired, &subscription,
                     [&fired](const QString& name) { fired.append(name); });
    QSignalSpy failures(&subscription, &SyncSubscription::failed);
    subscription.start();
    ASSERT_TRUE(velk::test::waitUntil([&] { return subscription.isListening(); }));

    // Another type, and an update of an answer: neither fires. Each new answer does, once, in order.
    ASSERT_TRUE(QCoro::waitFor(database().saveRecords({TerminalSessionRecord{}.toSyncRecord()})));
    const AnswerRecord first = answer(u"one"_s);
    ASSERT_TRUE(QCoro::waitFor(database().save(first.toSyncRecord())));
    ASSERT_TRUE(QCoro::waitFor(database().saveRecords({before.toSyncRecord()})));
    const AnswerRecord second = answer(u"two"_s);
    ASSERT_TRUE(QCoro::waitFor(database().save(second.toSyncRecord())));

    // The writes that must not fire come before the second answer, so a stray signal from them
    // would show up in the ordered comparison.
    ASSERT_TRUE(velk::test::waitUntil([&] { return fired.size() >= 2; }, 30s));
    EXPECT_EQ(fired, (QStringList{nameOf(first), nameOf(second)}));
    EXPECT_TRUE(failures.isEmpty());

    subscription.stop();
    EXPECT_FALSE(subscription.isListening());
    // The poll held open on the server is given up, not left for the server's time-out.
    EXPECT_TRUE(velk::test::waitUntil([&] { return !subscription.isPolling(); }));
}

TEST_F(SyncServerTest, SubscriptionThatCannotPollReportsTheFailure)
{
    // Only the password differs from the fixture's working account.
    SyncAccount wrong = account(key);
    wrong.password = u"guess"_s;
    SyncSubscription subscription(SyncDatabase(wrong), u"Answer"_s, u"mac.answer.create"_s,
                                  {.firesOnRecordCreation = true});
    QSignalSpy failures(&subscription, &SyncSubscription::failed);
    subscription.start();
    ASSERT_TRUE(velk::test::waitUntil([&] { return !failures.isEmpty(); }));
    // The first recorded signal carries the SyncError as its first argument.
    EXPECT_EQ(failures.first().first().value<SyncError>().code, SyncError::notAuthenticated);
    EXPECT_FALSE(subscription.isListening());
}

} // namespace
} // namespace velk::sync::test
