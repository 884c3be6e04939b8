/*
 * Exercises SyncDatabase against the server supplied by the SyncServerTest fixture, converting
 * records to SyncRecord, saving them and reading them back. Sample builders return fixed values,
 * so a test can call them again for a record's name or expected content. QCoro::waitFor runs the
 * event loop until each asynchronous call finishes, which keeps the steps in order. Some tests
 * also send raw requests, to see what is stored or to write as another device would. Failures are
 * checked by error code and by the retry decision they lead to.
 */
#include "SyncServerFixture.h"

#include <VelkSync/AnswerRecord.h>
#include <VelkSync/AttentionPromptRecord.h>
#include <VelkSync/PresenceRecord.h>
#include <VelkSync/RetryDecision.h>
#include <VelkSync/SyncTransport.h>
#include <VelkSync/TerminalSessionRecord.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace velk::sync::test {
namespace {

// A text ending in Z is read as UTC. Text that does not fit the format gives an invalid QDateTime,
// not an error.
QDateTime at(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs);
}

// Sets both resolution fields, so the upsert test has something to clear.
AttentionPromptRecord prompt()
{
    return AttentionPromptRecord{QUuid::fromString(u"6f1c1b5e-93a4-4a8e-9d55-0a6c2f6e5d11"_s),
                                 QUuid::fromString(u"0b8f5c5a-1e2d-4c3b-8a9f-7e6d5c4b3a21"_s),
                                 AttentionPromptRecord::Kind::sudo,
                                 AttentionPromptRecord::Source::llm,
                                 u"[sudo] password for al:"_s,
                                 {u"a"_s, u"b"_s},
                                 true,
                                 at("2026-12-14T10:00:00.123Z"),
                                 at("2026-12-14T10:00:09.000Z"),
                                 AttentionPromptRecord::ResolvedBy::ios,
                                 1};
}

// Shares the prompt's session id. The line break and the non-ASCII characters check that text
// survives the trip unchanged.
TerminalSessionRecord session()
{
    return TerminalSessionRecord{prompt().sessionId, std::nullopt, u"zsh — ~/src"_s, u"running"_s,
                                 at("2026-12-14T09:00:00.000Z"), at("2026-12-14T10:00:00.001Z"),
                                 u"line one\nline two ✓"_s, at("2026-12-14T10:00:00.002Z"), 1};
}

// Refers to the prompt by id. The choice index is 0 and not absent, so a conversion that confused
// the two would fail the round trip.
AnswerRecord answer()
{
    return AnswerRecord{QUuid::fromString(u"a3c2b1d0-0000-4000-8000-000000000001"_s), prompt().promptId,
                        AttentionPromptRecord::Kind::sudo, u"correct horse battery staple"_s, 0,
                        at("2026-12-14T10:00:05.500Z"), u"Al's phone"_s, 1};
}

// The phone companion writes its answer itself: the document as the wire format describes it, the text
// sealed under the shared key for this document and field.
QByteArray phoneAnswerDocument(const AnswerRecord& value, const SyncKey& phoneKey)
{
    // The document id is the type, a colon and the upper-case UUID without braces. It also goes
    // into the context for sealing, so another spelling would break opening as well as lookup.
    const QString id = u"Answer:"_s + value.answerId.toString(QUuid::WithoutBraces).toUpper();
    const QByteArray sealed = phoneKey.seal(value.text.toUtf8(), (id + u"/text"_s).toUtf8());
    // Kind, choice index and creation time are literals that repeat the values in answer(), so a
    // change there has to be made here too. The sealed bytes are Base64 because JSON strings
    // cannot carry raw binary.
    const QJsonObject document{
        {u"_id"_s, id},
        {u"promptRef"_s, value.promptId.toString(QUuid::WithoutBraces).toUpper()},
        {u"kind"_s, u"sudo"_s},
        {u"choiceIndex"_s, 0},
        {u"createdAt"_s, u"2026-12-14T10:00:05.500Z"_s},
        {u"createdByDeviceName"_s, value.createdByDeviceName},
        {u"schemaVersion"_s, 1},
        {u"sealed"_s, QJsonObject{{u"text"_s, QString::fromLatin1(sealed.toBase64())}}},
    };
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

TEST_F(SyncServerTest, EveryRecordTypeRoundTripsThroughTheServer)
{
    const PresenceRecord presence{u"mac-1"_s, true, PresenceRecord::Reason::frontmost, at("2026-12-14T10:00:00.500Z"), 1};
    ASSERT_TRUE(QCoro::waitFor(database().saveRecords(
        {prompt().toSyncRecord(), session().toSyncRecord(), presence.toSyncRecord(), answer().toSyncRecord()})));

    // Uses EXPECT because ASSERT cannot return from a lambda that yields a value. On failure it
    // hands back an empty record, so the comparison at the call site fails without reading a
    // missing result.
    const auto fetched = [this](const char* type, const QString& name) {
        auto record = QCoro::waitFor(database().fetch(QString::fromLatin1(type), name));
        EXPECT_TRUE(record) << (record ? "" : record.error().message.toStdString());
        return record.value_or(SyncRecord{});
    };
    EXPECT_EQ(AttentionPromptRecord::fromSyncRecord(fetched("AttentionPrompt", prompt().toSyncRecord().recordName)),
              prompt());
    EXPECT_EQ(TerminalSessionRecord::fromSyncRecord(fetched("TerminalSession", session().toSyncRecord().recordName)),
              session());
    // Presence is stored under the name default, not under its device name mac-1.
    EXPECT_EQ(PresenceRecord::fromSyncRecord(fetched("Presence", u"default"_s)), presence);
    EXPECT_EQ(AnswerRecord::fromSyncRecord(fetched("Answer", answer().toSyncRecord().recordName)), answer());

    // The answer text is not on the server in the clear.
    const auto raw = server.request("GET", "/velk-zone/Answer:" + answer().toSyncRecord().recordName.toLatin1());
    ASSERT_TRUE(raw);
    // Looks for one word of the answer text in the raw document, which SyncDatabase has not
    // opened.
    EXPECT_FALSE(raw->body.contains("horse"));
}

TEST_F(SyncServerTest, AnswerFromThePhoneOpensWithTheSharedKeyOnly)
{
    // Goes around SyncDatabase, so the following read depends on the document layout and the
    // sealing alone and not on this side's own writer.
    const auto written = server.request("PUT", "/velk-zone/Answer:" + answer().toSyncRecord().recordName.toLatin1(),
                                        phoneAnswerDocument(answer(), key));
    ASSERT_TRUE(written && written->status == 201);

    const auto read = QCoro::waitFor(database().fetch(u"Answer"_s, answer().toSyncRecord().recordName));
    ASSERT_TRUE(read);
    EXPECT_EQ(AnswerRecord::fromSyncRecord(*read), answer());

    // Changes only the key: the document can still be fetched, but its sealed text cannot be
    // opened. The temporary database lives until the end of the full statement, so it outlasts the
    // wait.
    const auto wrongKey = QCoro::waitFor(SyncDatabase(account(SyncKey::generate())).fetch(
        u"Answer"_s, answer().toSyncRecord().recordName));
    ASSERT_FALSE(wrongKey);
    // Fetching again with the same key would give the same result, so a retry is pointless.
    EXPECT_EQ(RetryDecision::from(wrongKey.error()), RetryDecision::fatal());
    EXPECT_TRUE(wrongKey.error().message.contains(u"does not open"_s));
    // The message may say what failed but must not carry the answer text.
    EXPECT_FALSE(wrongKey.error().message.contains(answer().text));
}

TEST_F(SyncServerTest, StaleWriterGetsServerRecordChanged)
{
    const auto first = QCoro::waitFor(database().save(prompt().toSyncRecord()));
    ASSERT_TRUE(first);
    // The tag identifies the saved revision. Both copies below take it along, which is what makes
    // them rivals.
    ASSERT_TRUE(first->changeTag);

    // Two writers hold the same revision; the second to save it is stale.
    SyncRecord mine = *first;
    SyncRecord theirs = *first;
    mine.fields[u"trigger"_s] = u"mine"_s;
    theirs.fields[u"trigger"_s] = u"theirs"_s;
    // Succeeds and moves the server to a newer revision, leaving the tag in the other copy out of
    // date.
    ASSERT_TRUE(QCoro::waitFor(database().save(mine)));
    const auto stale = QCoro::waitFor(database().save(theirs));
    ASSERT_FALSE(stale);
    EXPECT_EQ(stale.error().code, SyncError::serverRecordChanged);
    EXPECT_EQ(RetryDecision::from(stale.error()), RetryDecision::fatal());

    // A record made anew without the server's revision is stale too.
    const auto created = QCoro::waitFor(database().save(prompt().toSyncRecord()));
    // prompt() builds the record without a change tag, so saving it over an existing document is
    // refused.
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error().code, SyncError::serverRecordChanged);

    const auto kept = QCoro::waitFor(database().fetch(u"AttentionPrompt"_s, first->recordName));
    ASSERT_TRUE(kept);
    // Neither refused save left a trace; the first writer's value is still stored.
    EXPECT_EQ(kept->fields.value(u"trigger"_s), QJsonValue(u"mine"_s));
}

TEST_F(SyncServerTest, UpsertWritesOverWhateverIsStoredKeepingFieldsItDoesNotCarry)
{
    ASSERT_TRUE(QCoro::waitFor(database().saveRecords({prompt().toSyncRecord(), answer().toSyncRecord()})));

    AttentionPromptRecord reopened = prompt();
    reopened.resolvedAt.reset();
    reopened.resolvedBy.reset();
    AnswerRecord withoutChoice = answer();
    withoutChoice.choiceIndex.reset();
    withoutChoice.text = u"second"_s;
    // These records carry no change tag either, yet saveRecords replaces the stored documents
    // where save would refuse.
    ASSERT_TRUE(QCoro::waitFor(database().saveRecords({reopened.toSyncRecord(), withoutChoice.toSyncRecord()})));

    const auto promptBack = QCoro::waitFor(database().fetch(u"AttentionPrompt"_s, prompt().toSyncRecord().recordName));
    ASSERT_TRUE(promptBack);
    // A resolution saved as no value clears the stored one.
    EXPECT_EQ(AttentionPromptRecord::fromSyncRecord(*promptBack), reopened);
    const auto answerBack = QCoro::waitFor(database().fetch(u"Answer"_s, answer().toSyncRecord().recordName));
    ASSERT_TRUE(answerBack);
    AnswerRecord expected = withoutChoice;
    // The answer leaves its unset choice out, so the stored 0 remains while the text is replaced.
    // The prompt sends its unset resolution as an explicit empty value, which clears it.
    expected.choiceIndex = 0;
    EXPECT_EQ(AnswerRecord::fromSyncRecord(*answerBack), expected);
}

TEST_F(SyncServerTest, ZoneAndLoginChecks)
{
    EXPECT_TRUE(QCoro::waitFor(database().ensureZone()));
    EXPECT_TRUE(QCoro::waitFor(database().probe()));

    // Only the password differs, so the refusal comes from the login and not from the zone or the
    // key.
    SyncAccount wrong = account(key);
    wrong.password = u"guess"_s;
    const auto refused = QCoro::waitFor(SyncDatabase(wrong).probe());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, SyncError::notAuthenticated);

    // Needs a server without a stored presence record, so data from the round-trip test must not
    // carry over.
    const auto missing = QCoro::waitFor(database().fetch(u"Presence"_s, u"default"_s));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, SyncError::unknownItem);

    SyncAccount otherZone = account(key);
    otherZone.database = u"no-such-zone"_s;
    const auto noZone = QCoro::waitFor(SyncDatabase(otherZone).fetch(u"Presence"_s, u"default"_s));
    ASSERT_FALSE(noZone);
    // A missing zone has its own code, distinct from the unknownItem given for a missing record in
    // an existing zone.
    EXPECT_EQ(noZone.error().code, SyncError::zoneNotFound);
}

} // namespace
} // namespace velk::sync::test
