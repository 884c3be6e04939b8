/*
 * Pins the form in which prompts, answers, sessions and presence are written to a SyncRecord, and
 * what their readers accept from one. The small builders at the top give each test a valid value,
 * which it then changes in one respect before passing it to toSyncRecord or fromSyncRecord. Some
 * tests compare single fields with their exact written form, others go there and back and compare
 * whole values. The table of refusals runs through errorOf, which reduces the different record
 * types to one signature. Choosing a prompt's kind and checking the schema version are tested on
 * their own at the end.
 */
#include <VelkSync/AnswerRecord.h>
#include <VelkSync/AttentionPromptRecord.h>
#include <VelkSync/PresenceRecord.h>
#include <VelkSync/TerminalSessionRecord.h>
#include <VelkSync/VelkSchemaVersion.h>

#include <QJsonArray>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace velk::sync {
namespace {

using Kind = AttentionPromptRecord::Kind;

// The trailing Z in the texts makes the result UTC, and the milliseconds are kept, which the
// comparisons below depend on. Text that does not parse gives an invalid QDateTime, not an error.
QDateTime at(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs);
}

// Built anew on each call, so a test may change its copy without affecting another. The
// identifiers are fixed because the tests compare their written form, and the other two builders
// take their references from here.
AttentionPromptRecord unresolvedPrompt()
{
    return AttentionPromptRecord{QUuid::fromString(u"6f1c1b5e-93a4-4a8e-9d55-0a6c2f6e5d11"_s),
                                 QUuid::fromString(u"0b8f5c5a-1e2d-4c3b-8a9f-7e6d5c4b3a21"_s),
                                 Kind::yesNo,
                                 AttentionPromptRecord::Source::pattern,
                                 u"Proceed? [y/N]"_s,
                                 {},
                                 false,
                                 at("2026-12-14T10:00:00.123Z"),
                                 std::nullopt,
                                 std::nullopt,
                                 1};
}

// Refers to the prompt above by its promptId. The text and the choice index are separate values,
// "2" and 1, so a mix-up of the two would show.
AnswerRecord answer()
{
    return AnswerRecord{QUuid::fromString(u"a3c2b1d0-0000-4000-8000-000000000001"_s),
                        unresolvedPrompt().promptId, Kind::menuSelect, u"2"_s, 1, at("2026-12-14T10:00:05.500Z"),
                        u"Phone"_s, 1};
}

// The last two times differ by one millisecond, so a writer or reader that swapped them or dropped
// the milliseconds would fail the round trip.
TerminalSessionRecord session()
{
    return TerminalSessionRecord{unresolvedPrompt().sessionId, u"mac-1"_s, u"build"_s, u"needs input"_s,
                                 at("2026-12-14T09:00:00.000Z"), at("2026-12-14T10:00:00.001Z"),
                                 u"$ make\nProceed? [y/N]"_s, at("2026-12-14T10:00:00.002Z"), 1};
}

TEST(SyncRecords, WritersUseTheSharedWireForm)
{
    AttentionPromptRecord prompt = unresolvedPrompt();
    prompt.requiresPassword = true;
    const SyncRecord record = prompt.toSyncRecord();
    EXPECT_EQ(record.recordType, u"AttentionPrompt"_s);
    // The UUID was parsed from lower case but is written in upper case and without braces. Record
    // names are compared as text, so another spelling would name another document.
    EXPECT_EQ(record.recordName, u"6F1C1B5E-93A4-4A8E-9D55-0A6C2F6E5D11"_s);
    EXPECT_EQ(record.documentId(), u"AttentionPrompt:6F1C1B5E-93A4-4A8E-9D55-0A6C2F6E5D11"_s);
    EXPECT_EQ(record.fields.value(u"sessionRef"_s), QJsonValue(u"0B8F5C5A-1E2D-4C3B-8A9F-7E6D5C4B3A21"_s));
    // Booleans are written as the integers 1 and 0, not as JSON true and false, and the version is
    // an integer too.
    EXPECT_EQ(record.fields.value(u"requiresPassword"_s), QJsonValue(qint64(1)));
    EXPECT_EQ(record.fields.value(u"createdAt"_s), QJsonValue(u"2026-12-14T10:00:00.123Z"_s));
    EXPECT_EQ(record.fields.value(u"choices"_s), QJsonValue(QJsonArray()));
    // QJsonValue::isNull is false for a key that is not there, so these two lines prove that the
    // keys are written with an explicit null. The choice index further down behaves differently:
    // without a value its key is left out.
    EXPECT_TRUE(record.fields.value(u"resolvedAt"_s).isNull());
    EXPECT_TRUE(record.fields.value(u"resolvedBy"_s).isNull());
    EXPECT_EQ(record.fields.value(u"schemaVersion"_s), QJsonValue(qint64(1)));

    const SyncRecord answerRecord = answer().toSyncRecord();
    // The answer's text goes into encryptedValues, the part that SyncDocument seals. In fields it
    // would be stored readable, so its absence there matters as much as its presence in the other
    // map.
    EXPECT_FALSE(answerRecord.fields.contains(u"text"_s));
    EXPECT_EQ(answerRecord.encryptedValues.value(u"text"_s), QJsonValue(u"2"_s));
    AnswerRecord withoutChoice = answer();
    withoutChoice.choiceIndex.reset();
    EXPECT_FALSE(withoutChoice.toSyncRecord().fields.contains(u"choiceIndex"_s));

    // Presence takes no identifier of its own: its record name is "default" even when no macId is
    // set. The reason is written in its hyphenated form, which differs from the enumerator's
    // spelling.
    const SyncRecord presence = PresenceRecord{std::nullopt, true, PresenceRecord::Reason::idleAbsent,
                                               at("2026-12-14T10:00:00.000Z"), 1}
                                    .toSyncRecord();
    EXPECT_EQ(presence.recordName, u"default"_s);
    EXPECT_EQ(presence.fields.value(u"reason"_s), QJsonValue(u"idle-absent"_s));
    EXPECT_EQ(presence.fields.value(u"present"_s), QJsonValue(qint64(1)));
    EXPECT_TRUE(presence.fields.value(u"macId"_s).isNull());
}

TEST(SyncRecords, EveryTypeRoundTripsThroughItsRecordForm)
{
    // The first prompt has its optional parts unset and the second has them filled, so null and
    // real values both make the trip.
    AttentionPromptRecord resolved = unresolvedPrompt();
    resolved.choices = {u"Yes"_s, u"No"_s};
    resolved.resolvedAt = at("2026-12-14T10:01:00.000Z");
    resolved.resolvedBy = AttentionPromptRecord::ResolvedBy::sessionEnded;
    for (const AttentionPromptRecord& prompt : {unresolvedPrompt(), resolved})
        EXPECT_EQ(AttentionPromptRecord::fromSyncRecord(prompt.toSyncRecord()), prompt);
    // A round trip alone would also pass if writer and reader agreed on a wrong spelling, so the
    // written text is checked too.
    EXPECT_EQ(resolved.toSyncRecord().fields.value(u"resolvedBy"_s), QJsonValue(u"session-ended"_s));

    AnswerRecord withoutChoice = answer();
    withoutChoice.choiceIndex.reset();
    for (const AnswerRecord& value : {answer(), withoutChoice})
        EXPECT_EQ(AnswerRecord::fromSyncRecord(value.toSyncRecord()), value);

    TerminalSessionRecord withoutMac = session();
    withoutMac.macId.reset();
    for (const TerminalSessionRecord& value : {session(), withoutMac})
        EXPECT_EQ(TerminalSessionRecord::fromSyncRecord(value.toSyncRecord()), value);

    const PresenceRecord presence{u"mac-1"_s, false, PresenceRecord::Reason::typing, at("2026-12-14T10:00:00.999Z"), 1};
    EXPECT_EQ(PresenceRecord::fromSyncRecord(presence.toSyncRecord()), presence);

    // Shows that equality looks at the snapshot time down to the millisecond. Without that, the
    // round trips above could pass while losing it.
    TerminalSessionRecord newer = session();
    newer.snapshotUpdatedAt = newer.snapshotUpdatedAt.addMSecs(1);
    EXPECT_NE(newer, session());
}

// One row of the refusal table. The record is a function, so it is built only when its row runs,
// and an expected value of nullopt means that the reader must accept the record.
struct ReaderCase {
    const char* name;
    std::function<SyncRecord()> record;
    std::function<std::optional<RecordDecodingError>(const SyncRecord&)> read;
    std::optional<RecordDecodingError> expected;
};

// Drops the decoded value and keeps only the error, or nullopt on success. That gives readers with
// different result types the same signature, so they can sit in one table.
template <class Record>
std::optional<RecordDecodingError> errorOf(const SyncRecord& record)
{
    const auto result = Record::fromSyncRecord(record);
    if (result)
        return std::nullopt;
    return result.error();
}

// Takes the record by value and hands the changed copy back, which lets a table row build its
// input in a single expression.
SyncRecord edited(SyncRecord record, const std::function<void(SyncRecord&)>& edit)
{
    edit(record);
    return record;
}

// Each row spoils a valid record in one way, so the expected error can be traced to that change. A
// wrong type or name has an error of its own, while a required field that is present but
// unreadable is reported just like one that is absent.
TEST(SyncRecords, ReadersRefuseWhatIsNotTheirs)
{
    const auto missing = RecordDecodingError::missingRequiredField();
    const ReaderCase cases[] = {
        {"answer given to the prompt reader", [] { return answer().toSyncRecord(); }, errorOf<AttentionPromptRecord>,
         RecordDecodingError::wrongRecordType(u"Answer"_s)},
        {"prompt named default",
         [] { return edited(unresolvedPrompt().toSyncRecord(), [](SyncRecord& r) { r.recordName = u"default"_s; }); },
         errorOf<AttentionPromptRecord>, RecordDecodingError::invalidId(u"default"_s)},
        {"prompt without trigger",
         [] { return edited(unresolvedPrompt().toSyncRecord(), [](SyncRecord& r) { r.fields.remove(u"trigger"_s); }); },
         errorOf<AttentionPromptRecord>, missing},
        {"prompt with an unknown kind",
         [] { return edited(unresolvedPrompt().toSyncRecord(), [](SyncRecord& r) { r.fields[u"kind"_s] = u"YesNo"_s; }); },
         errorOf<AttentionPromptRecord>, missing},
        {"prompt whose date is a bare day",
         [] { return edited(unresolvedPrompt().toSyncRecord(), [](SyncRecord& r) { r.fields[u"createdAt"_s] = u"2026-12-14"_s; }); },
         errorOf<AttentionPromptRecord>, missing},
        {"prompt named in lower case reads",
         [] { return edited(unresolvedPrompt().toSyncRecord(), [](SyncRecord& r) { r.recordName = r.recordName.toLower(); }); },
         errorOf<AttentionPromptRecord>, std::nullopt},
        {"answer whose text is a plain field",
         [] {
             // take removes the text from the sealed values and returns it, so the same value now
             // sits in the plain map. The reader must not fall back to it there.
             return edited(answer().toSyncRecord(), [](SyncRecord& r) {
                 r.fields[u"text"_s] = r.encryptedValues.take(u"text"_s);
             });
         },
         errorOf<AnswerRecord>, missing},
        {"answer referring to a prompt that is no UUID",
         [] { return edited(answer().toSyncRecord(), [](SyncRecord& r) { r.fields[u"promptRef"_s] = u"default"_s; }); },
         errorOf<AnswerRecord>, missing},
        {"session without snapshot lines",
         [] { return edited(session().toSyncRecord(), [](SyncRecord& r) { r.fields.remove(u"snapshotLines"_s); }); },
         errorOf<TerminalSessionRecord>, missing},
        {"session named default",
         [] { return edited(session().toSyncRecord(), [](SyncRecord& r) { r.recordName = u"default"_s; }); },
         errorOf<TerminalSessionRecord>, RecordDecodingError::invalidId(u"default"_s)},
        {"presence whose reason is only idle",
         [] {
             // The default record gets a readable updatedAt so that the reason is the one thing
             // wrong with it. The last row shows that a default record with this date does read.
             return edited(PresenceRecord{}.toSyncRecord(), [](SyncRecord& r) {
                 r.fields[u"reason"_s] = u"idle"_s;
                 r.fields[u"updatedAt"_s] = u"2026-12-14T10:00:00.000Z"_s;
             });
         },
         errorOf<PresenceRecord>, missing},
        {"presence without present",
         [] {
             // A missing "present" is an error, unlike a number other than 0 or 1, which the
             // lenient test below expects to read as false.
             return edited(PresenceRecord{}.toSyncRecord(), [](SyncRecord& r) {
                 r.fields.remove(u"present"_s);
                 r.fields[u"updatedAt"_s] = u"2026-12-14T10:00:00.000Z"_s;
             });
         },
         errorOf<PresenceRecord>, missing},
        {"presence of another name reads",
         [] {
             // The presence reader does not insist on the name "default", whereas the prompt and
             // session readers refuse a name that is no UUID.
             return edited(PresenceRecord{}.toSyncRecord(), [](SyncRecord& r) {
                 r.recordName = u"other"_s;
                 r.fields[u"updatedAt"_s] = u"2026-12-14T10:00:00.000Z"_s;
             });
         },
         errorOf<PresenceRecord>, std::nullopt},
    };
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.read(c.record()), c.expected);
    }
}

// Spoils several fields at once and expects the record to read all the same, with each bad value
// replaced by its default. Compare the refusals above, where one bad required field fails the
// whole record.
TEST(SyncRecords, OptionalFieldsReadLeniently)
{
    SyncRecord record = unresolvedPrompt().toSyncRecord();
    // 2 does not count as true: 1 stands for true when written, and this value must read as false.
    record.fields[u"requiresPassword"_s] = qint64(2);
    // A text that matches no known resolver reads as nullopt, and the prompt itself is kept.
    record.fields[u"resolvedBy"_s] = u"Alice's phone"_s;
    // A single string is not taken as a list of one: the choices come out empty.
    record.fields[u"choices"_s] = u"Yes"_s;
    // A whole number stored as a double is still a valid version, so 1.0 reads as 1. The session
    // at the end has 1.5, which is not rounded but fails the record.
    record.fields[u"schemaVersion"_s] = 1.0;
    const auto prompt = AttentionPromptRecord::fromSyncRecord(record);
    ASSERT_TRUE(prompt);
    EXPECT_FALSE(prompt->requiresPassword);
    EXPECT_EQ(prompt->resolvedBy, std::nullopt);
    EXPECT_TRUE(prompt->choices.isEmpty());
    EXPECT_EQ(prompt->schemaVersion, 1);

    SyncRecord presence = PresenceRecord{u"m"_s, true, PresenceRecord::Reason::manual, at("2026-12-14T10:00:00.000Z"), 1}
                              .toSyncRecord();
    // Both fields hold a number the reader cannot use. "present" falls back to false and macId to
    // nullopt, so neither stops the record from reading.
    presence.fields[u"present"_s] = qint64(2);
    presence.fields[u"macId"_s] = qint64(7);
    const auto read = PresenceRecord::fromSyncRecord(presence);
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->present);
    EXPECT_EQ(read->macId, std::nullopt);

    SyncRecord fractional = session().toSyncRecord();
    fractional.fields[u"schemaVersion"_s] = 1.5;
    EXPECT_FALSE(TerminalSessionRecord::fromSyncRecord(fractional));
}

// The context can override what the label suggests: "Password" alone is a password prompt, but
// with "sudo" it becomes a sudo prompt. Labels are matched with their case, so "Yes/No" is
// recognised while "yes/no" ends up as custom.
TEST(SyncRecords, PromptKindComesFromLabelThenContext)
{
    struct Case {
        const char* label;
        std::optional<const char*> context;
        Kind expected;
    };
    const Case cases[] = {
        {"Password", "sudo", Kind::sudo},
        {"Yes/No", "Claude Code", Kind::claudeCodePermission},
        {"Select", std::nullopt, Kind::menuSelect},
        {"Confirm", "npm", Kind::yesNo},
        {"Input", "ssh-keygen", Kind::sshConfirm},
        {"yes/no", std::nullopt, Kind::custom},
        {"Input", "visudo", Kind::sudo},
        {"Password", std::nullopt, Kind::password},
        {"Error", std::nullopt, Kind::custom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString label = QString::fromLatin1(c.label);
        // The text is kept in a named QString because kindFor takes a QStringView, which owns
        // nothing. A view of a temporary made in an earlier statement would dangle by the time of
        // the call.
        const std::optional<QString> context = c.context ? std::optional(QString::fromLatin1(*c.context)) : std::nullopt;
        EXPECT_EQ(AttentionPromptRecord::kindFor(label, context ? std::optional<QStringView>(*context) : std::nullopt),
                  c.expected);
    }
}

// Version 0 is accepted as well as 1, so the check must not be narrowed to equality with the
// current version.
TEST(SyncRecords, SchemaVersionsAboveOneAreNotSupported)
{
    EXPECT_TRUE(VelkSchemaVersion::isSupported(1));
    EXPECT_TRUE(VelkSchemaVersion::isSupported(0));
    EXPECT_FALSE(VelkSchemaVersion::isSupported(2));
}

} // namespace
} // namespace velk::sync
