/*
 * Turns records into CouchDB requests and the server's JSON replies back into records, sequences
 * or errors. Both save paths go through unsealable before anything is sent and then through
 * SyncDocument::fromRecord; reads come back through SyncDocument::toRecord. Callers carry the
 * position in the change feed, not this class: the newToken of one fetchChangesRound is the token
 * of the next, and currentSequence gives the first `since` for waitForChanges, whose lastSequence
 * gives the following one. The operations share only the account and the time limits, which none
 * of them changes.
 */
#include "SyncDatabase.h"

#include "Log.h"
#include "SyncDocument.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace velk::sync {

namespace {

using namespace std::chrono_literals;

// How often the server sends a blank line while a long poll waits.
constexpr auto heartbeat = 10'000ms;

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The count at the front of a sequence: a number (PouchDB, CouchDB 1) or "N-opaque" text (CouchDB 2 and later).
std::optional<qint64> sequenceCount(const QJsonValue& sequence)
{
    if (sequence.isDouble()) {
        const double number = sequence.toDouble();
        // Negative and fractional numbers are refused: 12 gives 12, while 12.5 gives none because
        // the cast cuts it to 12.
        if (number < 0 || number != qint64(number))
            return std::nullopt;
        return qint64(number);
    }
    // Eighteen digits always fit a qint64, so the conversion below cannot overflow. "42-g1AAAA"
    // gives 42; "42-" gives none, because a dash needs at least one character after it.
    static const QRegularExpression counted(u"^(\\d{1,18})(-[A-Za-z0-9_-]+)?$"_s);
    const auto match = counted.match(sequence.toString());
    if (!sequence.isString() || !match.hasMatch())
        return std::nullopt;
    return match.captured(1).toLongLong();
}

QString sequenceText(const QJsonValue& sequence)
{
    // Going through qint64 keeps all the digits: QString::number would write the double 1234567 as
    // "1.23457e+06", which is no sequence.
    if (sequence.isDouble())
        return QString::number(qint64(sequence.toDouble()));
    return sequence.toString();
}

// A private field is never written in the clear, nor dropped from the record without a word.
std::optional<SyncError> unsealable(const SyncRecord& record, const std::optional<SyncKey>& key)
{
    // SyncDocument::fromRecord leaves encrypted values out without a key and reports nothing, so
    // this has to be asked before it is called.
    if (key || record.encryptedValues.isEmpty())
        return std::nullopt;
    return SyncError::make(SyncError::notAuthenticated,
                           record.documentId() + u": there is no sync key to seal its private fields"_s);
}

SyncError unreadable(const SyncDocument::ReadError& error)
{
    return SyncError::make(SyncError::serverRejectedRequest, error.documentId + u": "_s + error.reason);
}

} // namespace

SyncDatabase::SyncDatabase(SyncAccount account, SyncTransport::TimeLimits limits)
    : m_account(std::move(account))
    , m_limits(limits)
{
}

QString SyncDatabase::databasePath() const
{
    return u'/' + SyncTransport::segment(m_account.database);
}

QString SyncDatabase::documentPath(const QString& documentId) const
{
    return databasePath() + u'/' + SyncTransport::segment(documentId);
}

QCoro::Task<Expected<void, SyncError>> SyncDatabase::probe() const
{
    auto request = SyncTransport::send(m_account, m_limits, "GET", u"/"_s);
    auto response = co_await request;
    if (!response)
        co_return unexpected(response.error());
    co_return {};
}

QCoro::Task<Expected<void, SyncError>> SyncDatabase::ensureZone() const
{
    auto request = SyncTransport::send(m_account, m_limits, "PUT", databasePath());
    auto response = co_await request;
    // serverRecordChanged stands for a database that is already there, which is the wanted state;
    // other failures are passed on.
    if (!response && response.error().code != SyncError::serverRecordChanged)
        co_return unexpected(response.error());
    co_return {};
}

QCoro::Task<Expected<SyncRecord, SyncError>> SyncDatabase::save(SyncRecord record) const
{
    if (auto refused = unsealable(record, m_account.key))
        co_return unexpected(std::move(*refused));
    const QJsonObject document = SyncDocument::fromRecord(record, m_account.key);
    // The change tag travels as `_rev` inside the document, so the server itself makes the
    // conflict check and no read is needed first.
    auto request = SyncTransport::send(m_account, m_limits, "PUT", documentPath(record.documentId()), {},
                                       compact(document));
    auto response = co_await request;
    if (!response)
        co_return unexpected(response.error());
    // Missing members come out as an undefined value, so a reply of another shape also ends at
    // this check. The write has been accepted by now, but without the new revision the caller
    // could not save the record again.
    const QJsonValue rev = response->json().object().value(u"rev"_s);
    if (!rev.isString())
        co_return unexpected(SyncError::make(SyncError::serverRejectedRequest, u"The server named no revision."_s));
    record.changeTag = rev.toString();
    co_return record;
}

QCoro::Task<Expected<void, SyncError>> SyncDatabase::saveRecords(QList<SyncRecord> records) const
{
    if (records.isEmpty())
        co_return {};
    // The whole list is checked before the first request, so one record that cannot be sealed
    // stops the batch with nothing written.
    for (const SyncRecord& record : std::as_const(records)) {
        if (auto refused = unsealable(record, m_account.key))
            co_return unexpected(std::move(*refused));
    }
    // The stored revisions first, so that each save replaces what is there instead of conflicting with it.
    QJsonArray keys;
    for (const SyncRecord& record : std::as_const(records))
        keys.append(record.documentId());
    QUrlQuery query;
    query.addQueryItem(u"include_docs"_s, u"true"_s);
    auto lookup = SyncTransport::send(m_account, m_limits, "POST", databasePath() + u"/_all_docs"_s, query,
                                      compact(QJsonObject{{u"keys"_s, keys}}));
    auto stored = co_await lookup;
    if (!stored)
        co_return unexpected(stored.error());
    // The row of an unknown id has no `doc` and that of a deleted document has a null one. Both
    // give an empty object and stay out of the hash, so their records are written below as new
    // documents.
    QHash<QString, QJsonObject> storedById;
    for (const QJsonValue& row : stored->json().object().value(u"rows"_s).toArray()) {
        const QJsonObject doc = row.toObject().value(u"doc"_s).toObject();
        if (!doc.isEmpty())
            storedById.insert(doc.value(u"_id"_s).toString(), doc);
    }

    QJsonArray docs;
    for (SyncRecord& record : records) {
        // Without the tag fromRecord writes no `_rev`. A record with no stored document must go
        // out that way, since an old revision would make the server refuse it as a conflict; a
        // merged one takes the stored revision.
        record.changeTag.reset();
        const QJsonObject document = SyncDocument::fromRecord(record, m_account.key);
        const auto existing = storedById.constFind(record.documentId());
        // With {_rev: "3-a", title, note} stored and only a title in the record, the new title
        // goes out with the old note and "3-a". If another writer changes the document after the
        // lookup, "3-a" is no longer current and the record ends up in `failed`.
        docs.append(existing == storedById.cend() ? document : SyncDocument::mergedOnto(*existing, document));
    }
    auto write = SyncTransport::send(m_account, m_limits, "POST", databasePath() + u"/_bulk_docs"_s, {},
                                     compact(QJsonObject{{u"docs"_s, docs}}));
    auto written = co_await write;
    if (!written)
        co_return unexpected(written.error());
    QStringList failed;
    // _bulk_docs can succeed as a request while single documents are refused, so each result has
    // to be looked at. A conflict on Task:7 reads "Task:7 (conflict)" in the message.
    for (const QJsonValue& result : written->json().array()) {
        const QJsonObject item = result.toObject();
        if (item.contains(u"error"_s))
            failed.append(item.value(u"id"_s).toString() + u" ("_s + item.value(u"error"_s).toString() + u')');
    }
    if (!failed.isEmpty()) {
        co_return unexpected(SyncError::make(SyncError::partialFailure,
                                             u"Not saved: "_s + failed.join(u", "_s)));
    }
    co_return {};
}

QCoro::Task<Expected<QJsonValue, SyncError>> SyncDatabase::currentSequence() const
{
    auto request = SyncTransport::send(m_account, m_limits, "GET", databasePath());
    auto response = co_await request;
    if (!response)
        co_return unexpected(response.error());
    const QJsonValue sequence = response->json().object().value(u"update_seq"_s);
    // The count only proves the form. The value is returned as the server sent it, because the
    // opaque tail of a text sequence belongs to what the server expects back.
    if (!sequenceCount(sequence))
        co_return unexpected(SyncError::make(SyncError::serverRejectedRequest, u"The server named no sequence."_s));
    co_return sequence;
}

QCoro::Task<Expected<SyncDatabase::ChangeNotices, SyncError>> SyncDatabase::waitForChanges(QJsonValue since, QPointer<QObject> scope) const
{
    QUrlQuery query;
    query.addQueryItem(u"feed"_s, u"longpoll"_s);
    query.addQueryItem(u"heartbeat"_s, QString::number(heartbeat.count()));
    // QUrlQuery leaves a plus sign as it is, and servers commonly read that as a space, so the
    // text is encoded before it is added.
    query.addQueryItem(u"since"_s, QString::fromLatin1(QUrl::toPercentEncoding(sequenceText(since))));
    // Only the idle limit guards a long poll: the server's heartbeats keep it alive for as long as it waits.
    const SyncTransport::TimeLimits limits{std::max(m_limits.idle, 3 * heartbeat), std::chrono::hours(24)};
    // The idle limit is at least 30 seconds, three heartbeats, so one late blank line does not end
    // the poll; a longer configured limit is kept.
    auto request =
        SyncTransport::send(m_account, limits, "GET", databasePath() + u"/_changes"_s, query, std::nullopt, scope);
    auto response = co_await request;
    if (!response)
        co_return unexpected(response.error());
    const QJsonObject body = response->json().object();
    ChangeNotices notices{{}, body.value(u"last_seq"_s)};
    // An empty result list is fine, but without a usable last_seq the caller would have no
    // position for its next poll.
    if (!sequenceCount(notices.lastSequence))
        co_return unexpected(SyncError::make(SyncError::serverRejectedRequest, u"The server named no sequence."_s));
    // The first listed revision is the one reported. A missing or empty `changes` array gives an
    // empty revision, and a missing `deleted` counts as false.
    for (const QJsonValue& value : body.value(u"results"_s).toArray()) {
        const QJsonObject change = value.toObject();
        notices.notices.append({change.value(u"id"_s).toString(),
                                change.value(u"changes"_s).toArray().first().toObject().value(u"rev"_s).toString(),
                                change.value(u"deleted"_s).toBool()});
    }
    co_return notices;
}

QCoro::Task<Expected<SyncRecord, SyncError>> SyncDatabase::fetch(QString recordType, QString recordName) const
{
    const QString id = recordType + u':' + recordName;
    auto request = SyncTransport::send(m_account, m_limits, "GET", documentPath(id));
    auto response = co_await request;
    if (!response) {
        // A missing document arrives with the same code as a missing database, and only the end of
        // the message tells them apart. This therefore depends on SyncTransport closing its
        // message with the server's reason and a bracket; with other wording a missing record
        // would be reported as a missing zone.
        SyncError error = response.error();
        // A missing document, as opposed to a missing database.
        if (error.code == SyncError::zoneNotFound
            && (error.message.endsWith(u": missing)"_s) || error.message.endsWith(u": deleted)"_s))) {
            error.code = SyncError::unknownItem;
        }
        co_return unexpected(std::move(error));
    }
    auto record = SyncDocument::toRecord(response->json().object(), m_account.key);
    if (!record)
        co_return unexpected(unreadable(record.error()));
    co_return std::move(*record);
}

QCoro::Task<Expected<SyncDatabase::ChangesRound, SyncError>>
SyncDatabase::fetchChangesRound(std::optional<QJsonValue> token, int limit) const
{
    const SyncError expired = SyncError::make(SyncError::changeTokenExpired, u"The change token is not known."_s);
    if (token) {
        const auto count = sequenceCount(*token);
        if (!count)
            co_return unexpected(expired);
        // PouchDB answers any sequence, even one from before the database was made anew; a token
        // ahead of the database's own sequence cannot be one of its own.
        auto info = SyncTransport::send(m_account, m_limits, "GET", databasePath());
        auto database = co_await info;
        if (!database)
            co_return unexpected(database.error());
        const auto current = sequenceCount(database->json().object().value(u"update_seq"_s));
        // A token counted 900 against a database now at 12 is expired; a token at 12 passes, since
        // it is merely up to date. An answer without a readable sequence also ends as expired,
        // because the token cannot be checked against it.
        if (!current || *count > *current)
            co_return unexpected(expired);
    }

    QUrlQuery query;
    query.addQueryItem(u"include_docs"_s, u"true"_s);
    query.addQueryItem(u"limit"_s, QString::number(limit));
    query.addQueryItem(u"since"_s, token ? QString::fromLatin1(QUrl::toPercentEncoding(sequenceText(*token)))
                                         : u"0"_s);
    auto request = SyncTransport::send(m_account, m_limits, "GET", databasePath() + u"/_changes"_s, query);
    auto response = co_await request;
    // Only a request that carried a token turns the refusal into changeTokenExpired; when reading
    // from the beginning there is no token to blame, so the server's error goes through.
    if (!response) {
        // CouchDB refuses a malformed sequence outright.
        if (token && response.error().code == SyncError::serverRejectedRequest)
            co_return unexpected(expired);
        co_return unexpected(response.error());
    }

    const QJsonObject body = response->json().object();
    const QJsonArray results = body.value(u"results"_s).toArray();
    ChangesRound round;
    for (const QJsonValue& value : results) {
        const QJsonObject change = value.toObject();
        const QString id = change.value(u"id"_s).toString();
        const auto typeAndName = SyncDocument::splitId(id);
        if (!typeAndName)
            continue; // design documents and anything else that is not a record
        // Tested before the document is read: the document of a deletion is normally just a stub
        // with its id and revision, and toRecord would make an empty record of it.
        if (change.value(u"deleted"_s).toBool()) {
            // splitId gives type and name, the list wants name and type: "Task:7" is stored as
            // {"7", "Task"}.
            round.deleted.append({typeAndName->second, typeAndName->first});
            continue;
        }
        auto record = SyncDocument::toRecord(change.value(u"doc"_s).toObject(), m_account.key);
        // One unreadable record does not hold up the others. The new token still moves past it, so
        // it comes up again only when it changes or the feed is read from an earlier point.
        if (!record) {
            qCWarning(lcSync).noquote() << u"skipped the change of "_s + id + u": "_s + record.error().reason;
            continue;
        }
        round.changed.append(std::move(*record));
    }
    round.newToken = body.value(u"last_seq"_s);
    const QJsonValue pending = body.value(u"pending"_s);
    // Without a `pending` count a full round is taken to mean more: 100 results at a limit of 100
    // ask for another round, which may turn out empty. The raw results are counted, because
    // entries skipped above used up the limit too.
    round.moreComing = pending.isDouble() ? pending.toDouble() > 0 : results.size() >= limit;
    co_return round;
}

} // namespace velk::sync
