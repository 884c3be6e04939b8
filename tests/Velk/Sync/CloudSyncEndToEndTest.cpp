// The phone companion's sync end to end: real shells on pseudo-terminals in a real session store, the
// coordinator over a pouchdb-server on 127.0.0.1, and the test playing the phone on the same database.
#include "CloudSyncFixture.h"

#include <Velk/Sync/AnswerSubscriber.h>
#include <Velk/Sync/CloudSyncCoordinator.h>
#include <Velk/Sync/PromptPublisher.h>
#include <Velk/Sync/SessionMirror.h>
#include <VelkSync/PresenceRecord.h>
#include <VelkSync/TerminalSessionRecord.h>

#include <support/LogCapture.h>
#include <support/LoopbackHttpServer.h>
#include <support/PhoneAnswer.h>
#include <support/WaitUntil.h>

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QSettings>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

using ResolvedBy = sync::AttentionPromptRecord::ResolvedBy;
using test::waitUntil;

// Upper limit for waits that depend on a shell printing a question and on that question being
// recognised.
constexpr auto detection = std::chrono::seconds(30);

class CloudSyncEndToEndTest : public ::testing::Test, public test::CloudSyncFixture {
protected:
    void SetUp() override
    {
        // The fixture's constructor can only record a failure in ready, as ASSERT needs a function
        // that returns nothing. Failing here keeps the test body from running against a server
        // without its database.
        ASSERT_TRUE(ready);
        answers = home.filePath(u"answers.txt"_s);
    }

    // Called from within the tests and not from SetUp, because some must first delete the database
    // or turn the switch off. The result is a local of the test, so it is destroyed before the
    // store it works on.
    std::unique_ptr<CloudSyncCoordinator> makeCoordinator()
    {
        return std::make_unique<CloudSyncCoordinator>(store, account(), QDBusConnection::sessionBus());
    }
    QList<sync::AttentionPromptRecord> prompts() const { return records<sync::AttentionPromptRecord>(); }
    // A failed fetch also reads as no open prompt, since records() then returns an empty list; a
    // wait on this simply asks again.
    std::optional<sync::AttentionPromptRecord> openPrompt() const
    {
        for (const auto& prompt : prompts())
            if (!prompt.resolvedAt)
                return prompt;
        return std::nullopt;
    }
    // Finds resolved prompts too, which openPrompt() skips, so the tests can follow a prompt by
    // its id past its end. Each call fetches anew from the server.
    std::optional<sync::AttentionPromptRecord> prompt(const QUuid& promptId) const
    {
        for (const auto& prompt : prompts())
            if (prompt.promptId == promptId)
                return prompt;
        return std::nullopt;
    }
    // The phone answers a prompt as the companion does.
    bool answer(const sync::AttentionPromptRecord& prompt, const QString& text)
    {
        const sync::SyncRecord record = test::phoneAnswer(prompt, text).toSyncRecord();
        // True says only that the database took the record. The text is typed later, when the
        // coordinator has picked the answer up.
        return QCoro::waitFor(database().save(record)).has_value();
    }
    // The shell writes this file after its read has returned, so the content shows what was really
    // typed into it.
    QString answered() const { return QString::fromUtf8(read(answers)); }

    // As a member it is built after the CloudSyncFixture base and destroyed before it, so the
    // server outlives the store.
    SessionStore store;
    QString answers;
};

TEST_F(CloudSyncEndToEndTest, APromptReachesThePhoneAndThePhonesAnswerReachesTheShell)
{
    TerminalSession& session = store.newTab(u"upgrade"_s);
    ASSERT_TRUE(waitForShell(session));
    auto coordinator = makeCoordinator();
    ASSERT_TRUE(coordinator->isAvailable() && coordinator->enabled());

    // The typed commands quote the brackets apart, so only the printed prompts read as questions.
    // The first question is answered at the terminal at once, within the wait: it never reaches the phone.
    int raised = 0;
    QElapsedTimer sinceRaise;
    // Connected once the coordinator exists, because the isPublishPending check below needs it to
    // have handled the same raise already. As the context object, the coordinator also ends the
    // connection when it is destroyed.
    QObject::connect(&session, &TerminalSession::attentionChanged, coordinator.get(), [&] {
        // With no signal present nothing is being asked, so only raises are counted.
        if (!session.attentionSignal())
            return;
        ++raised;
        // Restarted at each raise, so in the end it measures from the second question, the one
        // that is published.
        sinceRaise.start();
        if (raised == 1) {
            // A failed ASSERT leaves only the lambda; the test is marked as failed but its body
            // runs on.
            ASSERT_TRUE(coordinator->isPublishPending(session.id()));
            session.deliverAnswer(u"n"_s);
        }
    });
    // The shell joins the quoted piece ending in [Y/, the bare n and the quoted piece starting
    // with ] and prints [Y/n]. The echoed command still has the quotes in between. With n typed at
    // the terminal and y from the phone, the file gets got:n,y.
    type(session, u"read -p 'Quick check? [Y/'n'] ' a; read -p 'Proceed with the upgrade? [Y/'n'] ' b; "
                  u"echo \"got:$a,$b\" > %1\r"_s.arg(answers));

    std::optional<sync::AttentionPromptRecord> open;
    // The assignment inside the condition keeps the very record that ended the wait, for the
    // checks that follow.
    ASSERT_TRUE(waitUntil([&] { return (open = openPrompt()).has_value(); }, detection));
    const qint64 latency = sinceRaise.elapsed();
    std::printf("prompt on the phone %lld ms after the signal was raised\n", static_cast<long long>(latency));
    EXPECT_EQ(raised, 2);
    // In whole numbers this is 270: the prompt may not be seen sooner than 270 ms after the second
    // raise, which shows that it was held back before publishing.
    EXPECT_GE(latency, 300 * 9 / 10);
    // Two questions were raised but one record exists, so the first left nothing on the server,
    // not even a resolved prompt.
    EXPECT_EQ(prompts().size(), 1);
    EXPECT_EQ(open->kind, sync::AttentionPromptRecord::Kind::yesNo);
    EXPECT_EQ(open->sessionId, session.id());
    EXPECT_TRUE(open->trigger.contains(u"Proceed with the upgrade?"_s)) << open->trigger.toStdString();
    EXPECT_FALSE(open->requiresPassword);

    // Answered on the phone while Velk runs.
    ASSERT_TRUE(answer(*open, u"y"_s));
    ASSERT_TRUE(waitUntil([&] { return answered() == u"got:n,y\n"_s; }, detection)) << answered().toStdString();
    // The text reaches the shell and the resolution reaches the server separately, so the file's
    // content does not yet mean that the record is resolved.
    ASSERT_TRUE(waitUntil([&] {
        const auto resolved = prompt(open->promptId);
        return resolved && resolved->resolvedAt;
    }));
    // The resolution is credited to the phone, although typing the answer also makes the session's
    // signal go away, which by itself is recorded as mac.
    EXPECT_EQ(prompt(open->promptId)->resolvedBy, ResolvedBy::ios);
    EXPECT_FALSE(session.needsAttention());

    // The session is mirrored with its title and status.
    ASSERT_TRUE(waitUntil([&] { return !records<sync::TerminalSessionRecord>().isEmpty(); }));
    // The store has a single tab in this test, so the first record has to be that session's.
    const auto mirrored = records<sync::TerminalSessionRecord>().first();
    EXPECT_EQ(mirrored.sessionId, session.id());
    EXPECT_EQ(mirrored.title, session.title());
}

TEST_F(CloudSyncEndToEndTest, ClosingASessionEndsItsOpenPromptAndAnAnswerToItTypesNothing)
{
    TerminalSession& session = store.newTab(u"deploy"_s);
    // A second live shell, where an answer to the closed session would show up if it were typed
    // into the wrong place.
    TerminalSession& other = store.newTab(u"other"_s);
    ASSERT_TRUE(waitForShell(session) && waitForShell(other));
    auto coordinator = makeCoordinator();
    type(session, u"read -p 'Deploy to production? [Y/'n'] ' a\r"_s);
    std::optional<sync::AttentionPromptRecord> open;
    ASSERT_TRUE(waitUntil([&] { return (open = openPrompt()).has_value(); }, detection));

    // The session is not touched after this; the copy of the record in open supplies the prompt's
    // id from here on.
    store.closeSession(session.id());
    ASSERT_TRUE(waitUntil([&] {
        const auto ended = prompt(open->promptId);
        return ended && ended->resolvedAt;
    }));
    EXPECT_EQ(prompt(open->promptId)->resolvedBy, ResolvedBy::sessionEnded);

    // An answer that comes anyway is dropped: the prompt was resolved.
    type(other, u"read -p 'Name: ' n; echo \"name:$n\" > %1\r"_s.arg(answers));
    // The Return below must reach read itself: typed while the shell's line editor still holds the
    // terminal, it would be read as a carriage return, not as the end of the line.
    ASSERT_TRUE(waitUntil([&] { return other.terminalView().visibleLines().contains(u"Name:"_s); }));
    ASSERT_TRUE(answer(*open, u"yes"_s));
    // A pass already under way may have looked for answers before this one was saved. Letting it
    // finish and then pumping again makes sure that a pass has started with the answer on the
    // server.
    ASSERT_TRUE(waitUntil([&] { return !coordinator->answerSubscriber()->isPumping(); }));
    coordinator->answerSubscriber()->pump();
    ASSERT_TRUE(waitUntil([&] { return !coordinator->answerSubscriber()->isPumping(); }));
    // Ends the read with nothing typed before it. Had the phone's yes landed here, the file would
    // hold name:yes and not an empty name.
    type(other, u"\r"_s);
    ASSERT_TRUE(waitUntil([&] { return answered() == u"name:\n"_s; })) << answered().toStdString();
}

TEST_F(CloudSyncEndToEndTest, PromptsStillOpenWhenVelkQuitsEndWithTheirSessions)
{
    TerminalSession& session = store.newTab(u"release"_s);
    ASSERT_TRUE(waitForShell(session));
    auto coordinator = makeCoordinator();
    type(session, u"read -p 'Tag the release? [Y/'n'] ' a\r"_s);
    std::optional<sync::AttentionPromptRecord> open;
    ASSERT_TRUE(waitUntil([&] { return (open = openPrompt()).has_value(); }, detection));
    // The record can be visible on the server before the publisher has taken in the reply to its
    // save. Waiting for that keeps the quit apart from the case of a save still in flight.
    ASSERT_TRUE(waitUntil([&] { return !coordinator->promptPublisher()->isBusy(); }));

    // Nothing is waited for afterwards: the server has the resolution when the call returns.
    coordinator->resolveOpenPromptsAtQuit(std::chrono::seconds(30));
    const auto ended = prompt(open->promptId);
    ASSERT_TRUE(ended && ended->resolvedAt);
    EXPECT_EQ(ended->resolvedBy, ResolvedBy::sessionEnded);
}

TEST_F(CloudSyncEndToEndTest, OnFirstSetupThePresenceIsWrittenOnceTheDatabaseIsMade)
{
    // The fixture has already made the database, so it is deleted to get back to the state of a
    // first setup.
    const auto removed = server.request("DELETE", "/velk-zone");
    ASSERT_TRUE(removed && removed->status == 200) << (removed ? removed->body.toStdString() : "no answer");
    auto coordinator = makeCoordinator();
    // While the database is missing, the fetch fails and records() is empty, so one wait covers
    // both the making of the database and the first write.
    ASSERT_TRUE(waitUntil([&] { return !records<sync::PresenceRecord>().isEmpty(); }));
    EXPECT_EQ(records<sync::PresenceRecord>().first().reason, sync::PresenceRecord::Reason::frontmost);
}

TEST_F(CloudSyncEndToEndTest, TheDatabaseIsMadeOnceTheServerAcceptsCredentialsItRefusedAtFirst)
{
    // A login the server does not know yet (as before its admin is made), and no database.
    const auto removed = server.request("DELETE", "/velk-zone");
    ASSERT_TRUE(removed && removed->status == 200) << (removed ? removed->body.toStdString() : "no answer");
    // Only the login and password differ from the fixture's account. The zone and key are the
    // same, so records() can read what this coordinator writes.
    sync::SyncAccount later = account();
    later.login = u"phone-owner"_s;
    later.password = u"later-secret"_s;
    TerminalSession& session = store.newTab(u"build"_s);
    ASSERT_TRUE(waitForShell(session));
    // Capturing starts before the coordinator is built, so the message about its first attempt
    // cannot be missed.
    test::LogCapture log("velk.cloudsync");
    CloudSyncCoordinator coordinator(store, later, QDBusConnection::sessionBus());
    // The refusal must have happened before the login is added below; otherwise the first attempt
    // could succeed and no recovery would be tested.
    ASSERT_TRUE(waitUntil([&] { return log.lines().join(u'\n').contains(u"CloudSync bootstrap failed: HTTP 401"_s); }))
        << log.lines().join(u'\n').toStdString();

    // The body is a JSON string, so the inner quotes belong to what is sent.
    const auto admitted = server.request("PUT", "/_config/admins/phone-owner", "\"later-secret\"");
    ASSERT_TRUE(admitted && admitted->status == 200) << (admitted ? admitted->body.toStdString() : "no answer");
    const auto mirrored = [&] {
        const auto sessions = records<sync::TerminalSessionRecord>();
        return std::any_of(sessions.begin(), sessions.end(),
                           [&](const sync::TerminalSessionRecord& record) { return record.sessionId == session.id(); });
    };
    // Nothing here tells the coordinator that the login now works; it has to try again by itself
    // within the 30 seconds.
    EXPECT_TRUE(waitUntil(mirrored, std::chrono::seconds(30))) << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(waitUntil([&] { return !records<sync::PresenceRecord>().isEmpty(); }));
    // Shows that the coordinator made the database itself; the test only ever deleted it.
    EXPECT_TRUE(log.lines().join(u'\n').contains(u"CloudSync made the missing database"_s));
}

TEST_F(CloudSyncEndToEndTest, WithTheSwitchOffNothingIsPublishedOrMirrored)
{
    // Set before the coordinator is built, so it never runs with the switch on.
    QSettings().setValue(QString::fromLatin1(CloudSyncCoordinator::enabledKey), false);
    TerminalSession& session = store.newTab(u"quiet"_s);
    ASSERT_TRUE(waitForShell(session));
    auto coordinator = makeCoordinator();
    // Available and enabled are separate: the account is there, but the user's switch is off.
    EXPECT_TRUE(coordinator->isAvailable());
    EXPECT_FALSE(coordinator->enabled());
    type(session, u"read -p 'Proceed? [Y/'n'] ' a\r"_s);
    // Without a raised question, the empty lists below would prove nothing. Detection in the
    // session goes on whatever the switch says.
    ASSERT_TRUE(waitUntil([&] { return session.needsAttention(); }, detection));
    // The presence record is written whatever the switch says: once it is there, the start-up is done.
    ASSERT_TRUE(waitUntil([&] { return !records<sync::PresenceRecord>().isEmpty(); }));
    EXPECT_FALSE(coordinator->isPublishPending(session.id()));
    EXPECT_TRUE(prompts().isEmpty());
    EXPECT_FALSE(coordinator->sessionMirror()->hasPending());
    EXPECT_TRUE(records<sync::TerminalSessionRecord>().isEmpty());

    // Without an account nothing runs and the switch reads off.
    coordinator->setAccount(std::nullopt);
    EXPECT_FALSE(coordinator->isAvailable());
    EXPECT_FALSE(coordinator->enabled());
    // The publisher goes away with the account, so callers have to check the pointer for null.
    EXPECT_EQ(coordinator->promptPublisher(), nullptr);
}

TEST_F(CloudSyncEndToEndTest, AnAnswerWhosePromptCouldNotBeReadIsTypedOnTheNextPass)
{
    // Between Velk and the server: the server's news of new answers never comes, so the regular poll
    // does the work, and the first read of a prompt meets a busy server.
    test::LoopbackHttpServer proxy;
    int promptReads = 0;
    proxy.setHandler([&](const test::LoopbackHttpServer::Request& request) {
        // Left without a reply, so the coordinator cannot learn of the answer through this
        // request.
        if (request.query && request.query->contains("feed=longpoll"))
            return test::LoopbackHttpServer::Reply::stall();
        // The count stands last in the condition, so only GETs of a prompt raise it: the first
        // gets the 503, the second goes through to the server. The path is compared in its encoded
        // form, with %3A for the colon.
        if (request.method == "GET" && request.path.contains("/AttentionPrompt%3A") && ++promptReads == 1)
            return test::LoopbackHttpServer::Reply::json(503, R"({"error":"unavailable","reason":"busy"})");
        const auto answer = server.request(request.method, request.target, request.body);
        // When the real server gives no answer, the connection is reset, so the coordinator sees a
        // network failure and not an invented status.
        return answer ? test::LoopbackHttpServer::Reply::json(answer->status, answer->body)
                      : test::LoopbackHttpServer::Reply::reset();
    });
    sync::SyncAccount proxied = account();
    // Only the coordinator goes through the proxy. The test's own reads use account() directly, so
    // they are neither counted nor refused.
    proxied.serverURL = proxy.url();
    TerminalSession& session = store.newTab(u"retry"_s);
    ASSERT_TRUE(waitForShell(session));
    CloudSyncCoordinator coordinator(store, proxied, QDBusConnection::sessionBus());
    type(session, u"read -p 'Overwrite the config? [Y/'n'] ' a; echo \"got:$a\" > %1\r"_s.arg(answers));
    std::optional<sync::AttentionPromptRecord> open;
    ASSERT_TRUE(waitUntil([&] { return (open = openPrompt()).has_value(); }, detection));

    // Started once the prompt is on the server, so the failure looked for below comes from the
    // handling of the answer.
    test::LogCapture log("velk.cloudsync");
    ASSERT_TRUE(answer(*open, u"y"_s));
    ASSERT_TRUE(waitUntil([&] { return answered() == u"got:y\n"_s; }, detection)) << answered().toStdString();
    // One read was refused and at least one more succeeded; how many passes it took is left open.
    EXPECT_GE(promptReads, 2);
    const QStringList lines = log.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& line) {
        return line.startsWith(u"AnswerSubscriber prompt fetch failed: "_s);
    })) << lines.join(u'\n').toStdString();
    ASSERT_TRUE(waitUntil([&] { return prompt(open->promptId)->resolvedAt.has_value(); }));
    // The failed first read does not change who is credited with the answer.
    EXPECT_EQ(prompt(open->promptId)->resolvedBy, ResolvedBy::ios);
}

TEST(CloudSyncStatus, TheStatusTextDependsOnTheCaseAlone)
{
    EXPECT_EQ(CloudSyncCoordinator::statusString(SessionStatus::launching()), u"launching"_s);
    EXPECT_EQ(CloudSyncCoordinator::statusString(SessionStatus::running()), u"running"_s);
    EXPECT_EQ(CloudSyncCoordinator::statusString(SessionStatus::waitingForInput()), u"needs input"_s);
    EXPECT_EQ(CloudSyncCoordinator::statusString(SessionStatus::failed()), u"failed"_s);
    // The number given to completed() does not show in the text: 0 and 3 both read as done.
    EXPECT_EQ(CloudSyncCoordinator::statusString(SessionStatus::completed(0)), u"done"_s);
    EXPECT_EQ(CloudSyncCoordinator::statusString(SessionStatus::completed(3)), u"done"_s);
}

} // namespace
} // namespace velk
