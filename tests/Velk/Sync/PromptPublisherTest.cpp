/*
 * Checks how an attention signal becomes a prompt record and how that record is kept in step with
 * the signal on a real server. The first test looks at the conversion alone; the others hand
 * signals to publish(), end them with resolve() or resolveSession(), and read the records back as
 * the phone would. The signal's id ties the calls together: the same id means the same prompt,
 * whether its save is still running or done. Saves run on after the calls return, so the tests
 * wait for the publisher to settle before they read the server, and leave that wait out where an
 * overlap is the point.
 */
#include "CloudSyncFixture.h"

#include <Velk/Sync/PromptPublisher.h>
#include <VelkSync/RecordFields.h>

#include <support/LogCapture.h>

#include <support/WaitUntil.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

using Kind = sync::AttentionPromptRecord::Kind;
using Source = sync::AttentionPromptRecord::Source;
using ResolvedBy = sync::AttentionPromptRecord::ResolvedBy;

// Each call makes a new id, so to the publisher two results are two different questions even with
// the same kind. Tests that mean the same question reuse one signal.
AttentionSignal signalOf(AttentionKind kind, std::optional<QString> context = std::nullopt)
{
    AttentionSignal signal;
    signal.id = QUuid::createUuid();
    signal.kind = kind;
    signal.triggerLine = u"Proceed? [Y/n]"_s;
    // A fixed time with milliseconds, so comparing it with createdAt also shows that they survive
    // the trip to the server.
    signal.detectedAt = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 890), Qt::UTC);
    signal.programContext = std::move(context);
    return signal;
}

TEST(PromptRecord, KindSecretFlagAndSourceFollowTheSignal)
{
    struct Case {
        AttentionKind kind;
        std::optional<QString> context;
        Kind expected;
        bool requiresPassword;
    };
    // A known program decides the record's kind ahead of the signal's kind, while requiresPassword
    // follows the signal alone. So ssh gives sshConfirm both times, with the flag true for
    // password and false for generalInput. The last row shows that the program's name is matched
    // whatever its case.
    const Case cases[] = {
        {AttentionKind::yesNo, std::nullopt, Kind::yesNo, false},
        {AttentionKind::confirmation, std::nullopt, Kind::yesNo, false},
        {AttentionKind::password, std::nullopt, Kind::password, true},
        {AttentionKind::password, u"sudo"_s, Kind::sudo, true},
        // What the user types at an ssh or agent password prompt is no less secret for the program's kind.
        {AttentionKind::password, u"ssh"_s, Kind::sshConfirm, true},
        {AttentionKind::password, u"Claude Code"_s, Kind::claudeCodePermission, true},
        {AttentionKind::generalInput, u"ssh"_s, Kind::sshConfirm, false},
        {AttentionKind::interactiveMenu, std::nullopt, Kind::menuSelect, false},
        {AttentionKind::generalInput, std::nullopt, Kind::custom, false},
        {AttentionKind::processError, std::nullopt, Kind::custom, false},
        {AttentionKind::yesNo, u"CLAUDE CODE"_s, Kind::claudeCodePermission, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(sync::toString(c.expected).toStdString() + " " + c.context.value_or(u"-"_s).toStdString());
        const auto record = PromptPublisher::promptRecord(signalOf(c.kind, c.context), QUuid::createUuid(), QUuid::createUuid());
        EXPECT_EQ(record.kind, c.expected);
        EXPECT_EQ(record.requiresPassword, c.requiresPassword);
    }

    AttentionSignal asked = signalOf(AttentionKind::generalInput);
    asked.source = AttentionSignal::Source::explicitRequest;
    asked.question = u"Which branch?"_s;
    asked.options = {u"main"_s, u"dev"_s};
    const QUuid sessionId = QUuid::createUuid();
    const auto record = PromptPublisher::promptRecord(asked, sessionId, QUuid::createUuid());
    // The source stays pattern even though the signal was an explicit request.
    EXPECT_EQ(record.source, Source::pattern);
    // The question takes the place of the trigger line that signalOf() filled in. Without a
    // question, as in the last check of this test, the trigger line is used.
    EXPECT_EQ(record.trigger, u"Which branch?"_s);
    EXPECT_EQ(record.choices, (QStringList{u"main"_s, u"dev"_s}));
    EXPECT_EQ(record.sessionId, sessionId);
    EXPECT_EQ(record.createdAt, asked.detectedAt);
    EXPECT_FALSE(record.resolvedAt);
    EXPECT_EQ(PromptPublisher::promptRecord(signalOf(AttentionKind::yesNo), sessionId, QUuid()).trigger,
              u"Proceed? [Y/n]"_s);
}

class PromptPublisherTest : public ::testing::Test, public test::CloudSyncFixture {
protected:
    void SetUp() override { ASSERT_TRUE(ready); }
    // False means that the publisher was still busy when the wait ran out.
    bool settled() { return test::waitUntil([&] { return !publisher.isBusy(); }); }

    // Initialised after the CloudSyncFixture base, whose server and key database() needs.
    PromptPublisher publisher{database()};
};

TEST_F(PromptPublisherTest, OneSignalGivesOnePromptWhichItsGoingAwayResolves)
{
    const AttentionSignal signal = signalOf(AttentionKind::yesNo);
    const QUuid sessionId = QUuid::createUuid();
    // Handed over again while the first save is out, and again once it is in.
    publisher.publish(signal, sessionId);
    publisher.publish(signal, sessionId);
    ASSERT_TRUE(settled());
    // The finished save must be remembered by the signal's id, or this call would add a second
    // record.
    publisher.publish(signal, sessionId);
    ASSERT_TRUE(settled());
    auto prompts = records<sync::AttentionPromptRecord>();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(publisher.signalOf(prompts[0].promptId), signal.id);
    EXPECT_EQ(prompts[0].sessionId, sessionId);
    EXPECT_EQ(prompts[0].createdAt, signal.detectedAt);

    publisher.resolve(signal.id);
    // The repeat comes while the first resolution is still being written and must do no harm.
    publisher.resolve(signal.id);
    ASSERT_TRUE(settled());
    prompts = records<sync::AttentionPromptRecord>();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].resolvedAt);
    EXPECT_EQ(prompts[0].resolvedBy, ResolvedBy::mac);
    // Once the prompt is resolved, its tie to the signal is dropped.
    EXPECT_EQ(publisher.signalOf(prompts[0].promptId), std::nullopt);
}

TEST_F(PromptPublisherTest, ASignalGoneWhileItsPromptIsBeingSavedStillResolvesIt)
{
    test::LogCapture log("velk.cloudsync");
    const AttentionSignal signal = signalOf(AttentionKind::password, u"ssh"_s);
    publisher.publish(signal, QUuid::createUuid());
    // Makes sure the save is still out; otherwise the resolve below would take the ordinary path
    // of a prompt already stored.
    ASSERT_TRUE(publisher.isBusy());
    publisher.resolve(signal.id);
    ASSERT_TRUE(settled());
    const auto prompts = records<sync::AttentionPromptRecord>();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].resolvedBy, ResolvedBy::mac);
    EXPECT_TRUE(prompts[0].requiresPassword);
    // The resolution waited its turn: a write that the server refused would have left a line in
    // the log.
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();
}

TEST_F(PromptPublisherTest, ChoicesThatComeLaterReachThePromptAndAResolutionRightAfterThemStillLands)
{
    // The choices come while the prompt is still being saved, or once it is in; the question ends at
    // once after them, while they are being written.
    for (const bool whileSaving : {true, false}) {
        SCOPED_TRACE(whileSaving);
        test::LogCapture log("velk.cloudsync");
        AttentionSignal signal = signalOf(AttentionKind::confirmation);
        const QUuid sessionId = QUuid::createUuid();
        publisher.publish(signal, sessionId);
        if (!whileSaving) {
            ASSERT_TRUE(settled());
        }
        // The id is unchanged, so the choices go into the existing prompt and do not make a new
        // one.
        signal.options = {u"1. Yes"_s, u"2. No"_s};
        publisher.publish(signal, sessionId);
        ASSERT_TRUE(settled());
        // Finds the prompt through its tie to the signal, which works only while it is unresolved;
        // an empty list means it was not found.
        const auto offered = [&] {
            for (const auto& prompt : records<sync::AttentionPromptRecord>()) {
                if (publisher.signalOf(prompt.promptId) == signal.id)
                    return prompt.choices;
            }
            return QStringList();
        };
        EXPECT_EQ(offered(), signal.options);

        signal.options.append(u"3. Ask me later"_s);
        publisher.publish(signal, sessionId);
        // No wait in between, so the resolution arrives while the third choice is still being
        // written.
        publisher.resolve(signal.id);
        ASSERT_TRUE(settled());
        int mine = 0;
        for (const auto& prompt : records<sync::AttentionPromptRecord>()) {
            // Records are picked by session because the tie to the signal is gone by now and the
            // prompt of the loop's first round is still in the database.
            if (prompt.sessionId != sessionId)
                continue;
            ++mine;
            EXPECT_EQ(prompt.resolvedBy, ResolvedBy::mac);
        }
        EXPECT_EQ(mine, 1);
        EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();
    }
}

TEST_F(PromptPublisherTest, AClosedSessionsOpenPromptsEndWithIt)
{
    const QUuid closing = QUuid::createUuid();
    const QUuid staying = QUuid::createUuid();
    const AttentionSignal first = signalOf(AttentionKind::yesNo);
    // Same kind and text as the first, so only the session can tell which prompt is to end.
    const AttentionSignal other = signalOf(AttentionKind::yesNo);
    publisher.publish(first, closing);
    publisher.publish(other, staying);
    ASSERT_TRUE(settled());
    // A signal never published (gone within the wait) has nothing to resolve.
    publisher.resolve(QUuid::createUuid());
    publisher.resolveSession(closing);
    ASSERT_TRUE(settled());
    // Both outcomes matter: the closed session's prompt is marked sessionEnded, and the other
    // session's prompt stays open.
    for (const auto& prompt : records<sync::AttentionPromptRecord>()) {
        if (prompt.sessionId == closing) {
            EXPECT_EQ(prompt.resolvedBy, ResolvedBy::sessionEnded);
        } else {
            EXPECT_FALSE(prompt.resolvedAt);
        }
    }
}

} // namespace
} // namespace velk
