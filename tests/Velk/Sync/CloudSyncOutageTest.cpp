// The sync server goes away and comes back: real shells on pseudo-terminals, the coordinator over a
// pouchdb-server on 127.0.0.1 that keeps its data on disk, stopped and started again on its port.
#include "CloudSyncFixture.h"

#include <Velk/Sync/AnswerSubscriber.h>
#include <Velk/Sync/CloudSyncCoordinator.h>
#include <Velk/Sync/PromptPublisher.h>

#include <support/LogCapture.h>
#include <support/WaitUntil.h>

#include <QDBusConnection>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

using ResolvedBy = sync::AttentionPromptRecord::ResolvedBy;
using test::waitUntil;

// Upper limit for a shell to print its question and for the session to recognise it.
constexpr auto detection = std::chrono::seconds(30);

class CloudSyncOutageTest : public ::testing::Test, public test::CloudSyncFixture {
protected:
    // The data must be on disk, because the test stops the server and expects the earlier prompt
    // to be there after the restart.
    CloudSyncOutageTest()
        : CloudSyncFixture(test::PouchServer::Storage::disk)
    {
    }
    void SetUp() override { ASSERT_TRUE(ready); }

    // A failed fetch also gives an empty list, so an empty result means something only while the
    // server is up.
    QList<sync::AttentionPromptRecord> promptsOf(const TerminalSession& session) const
    {
        QList<sync::AttentionPromptRecord> found;
        for (const auto& prompt : records<sync::AttentionPromptRecord>())
            if (prompt.sessionId == session.id())
                found.append(prompt);
        return found;
    }
    static bool asks(TerminalSession& session, const QString& question)
    {
        // The quotes around n keep the echoed command from reading as a question; the shell prints
        // the text followed by [Y/n].
        type(session, u"read -p '%1 [Y/'n'] ' a\r"_s.arg(question));
        return waitUntil([&] { return session.needsAttention(); }, detection);
    }

    SessionStore store;
};

TEST_F(CloudSyncOutageTest, WhatWaitedThroughAnOutageReachesTheServerOnceWhenItIsBack)
{
    TerminalSession& before = store.newTab(u"before"_s);
    TerminalSession& during = store.newTab(u"during"_s);
    TerminalSession& passing = store.newTab(u"passing"_s);
    ASSERT_TRUE(waitForShell(before) && waitForShell(during) && waitForShell(passing));
    CloudSyncCoordinator coordinator(store, account(), QDBusConnection::sessionBus());
    ASSERT_TRUE(asks(before, u"Migrate the database?"_s));
    // The record must be on the server and the publisher done with its save, so that the outage
    // meets a prompt both sides know.
    ASSERT_TRUE(waitUntil([&] { return promptsOf(before).size() == 1 && !coordinator.promptPublisher()->isBusy(); }));

    test::LogCapture log("velk.cloudsync");
    server.stop();
    // Answered at the terminal while the server is away: its prompt stays open there for now.
    before.deliverAnswer(u"y"_s);
    ASSERT_TRUE(asks(during, u"Deploy to production?"_s));
    // A question that comes and goes within the outage never needs to reach the phone.
    ASSERT_TRUE(asks(passing, u"Clean the cache?"_s));
    PromptPublisher& publisher = *coordinator.promptPublisher();
    // Waits until both questions have left the publishing delay and no save is running. The one
    // answered next has therefore already been handed to the publisher, and was not merely dropped
    // within the delay.
    ASSERT_TRUE(waitUntil([&] {
        return !coordinator.isPublishPending(during.id()) && !coordinator.isPublishPending(passing.id())
            && !publisher.isBusy();
    }));
    passing.deliverAnswer(u"n"_s);
    EXPECT_TRUE(log.lines().join(u'\n').contains(u"PromptPublisher save failed"_s)) << log.lines().join(u'\n').toStdString();

    ASSERT_TRUE(server.restart());
    QElapsedTimer sinceRestart;
    sinceRestart.start();
    // Two different debts are awaited: a prompt that was never saved, and the resolution of one
    // saved before the outage.
    ASSERT_TRUE(waitUntil([&] {
        const auto answered = promptsOf(before);
        return !promptsOf(during).isEmpty() && !answered.isEmpty() && answered.first().resolvedAt;
    }));
    std::printf("the outage's prompt on the server %lld ms after the restart\n",
                static_cast<long long>(sinceRestart.elapsed()));
    // Several exchanges later, still the one prompt.
    ASSERT_TRUE(waitUntil([&] { return !publisher.owesAnything() && !publisher.isBusy(); }));
    // One more pass gives a repeated save the chance to show up as a second record before the
    // count below.
    coordinator.answerSubscriber()->pump();
    ASSERT_TRUE(waitUntil([&] { return !coordinator.answerSubscriber()->isPumping() && !publisher.isBusy(); }));
    const auto waiting = promptsOf(during);
    ASSERT_EQ(waiting.size(), 1);
    EXPECT_FALSE(waiting.first().resolvedAt);
    EXPECT_TRUE(waiting.first().trigger.contains(u"Deploy to production?"_s)) << waiting.first().trigger.toStdString();
    // The publisher still ties the late record to the signal raised during the outage.
    EXPECT_EQ(publisher.signalOf(waiting.first().promptId), during.attentionSignal()->id);
    const auto answered = promptsOf(before);
    ASSERT_EQ(answered.size(), 1);
    // Credited to the terminal, where it was answered, although the server heard of it only after
    // the restart.
    EXPECT_EQ(answered.first().resolvedBy, ResolvedBy::mac);
    // Its question ended before the server was back, so not even a resolved record is left.
    EXPECT_TRUE(promptsOf(passing).isEmpty());
}

} // namespace
} // namespace velk
