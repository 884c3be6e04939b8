/*
 * Converts a SyncRecord to its stored JSON document and back, sealing the private values on the
 * way out and opening them on the way in. fromRecord and toRecord mirror each other, so a change
 * to the layout in one has to be made in the other. mergedOnto works on two finished documents and
 * needs no key, since it moves sealed values without opening them.
 */
#include "SyncDocument.h"

using namespace Qt::StringLiterals;

namespace velk::sync::SyncDocument {

namespace {

// Field "title" of "Task:7" gives "Task:7/title". Sealing and opening must build the same bytes,
// so another form would leave every value already stored unopenable.
QByteArray associatedData(const QString& documentId, const QString& field)
{
    return (documentId + u'/' + field).toUtf8();
}

} // namespace

std::optional<std::pair<QString, QString>> splitId(const QString& documentId)
{
    const qsizetype colon = documentId.indexOf(u':');
    // A colon at position 0 would mean an empty type, and a leading underscore marks CouchDB's own
    // ids such as "_design/x". The first colon splits, so "Task:a:b" gives "Task" and "a:b".
    if (colon <= 0 || documentId.startsWith(u'_'))
        return std::nullopt;
    return std::pair(documentId.left(colon), documentId.mid(colon + 1));
}

QJsonObject fromRecord(const SyncRecord& record, const std::optional<SyncKey>& key)
{
    QJsonObject document = record.fields;
    const QString id = record.documentId();
    // Set after the plain fields are copied, so a field of the same name cannot replace the
    // document's id.
    document.insert(u"_id"_s, id);
    if (record.changeTag)
        document.insert(u"_rev"_s, *record.changeTag);
    if (key && !record.encryptedValues.isEmpty()) {
        QJsonObject sealed;
        for (auto it = record.encryptedValues.begin(); it != record.encryptedValues.end(); ++it) {
            const QByteArray value = key->seal(it.value().toString().toUtf8(), associatedData(id, it.key()));
            sealed.insert(it.key(), QString::fromLatin1(value.toBase64()));
        }
        document.insert(QLatin1StringView(sealedKey), sealed);
    }
    return document;
}

Expected<SyncRecord, ReadError> toRecord(const QJsonObject& document, const std::optional<SyncKey>& key)
{
    const QString id = document.value(u"_id"_s).toString();
    const auto typeAndName = splitId(id);
    if (!typeAndName)
        return unexpected(ReadError{id, u"the document id names no record type"_s});

    SyncRecord record{typeAndName->first, typeAndName->second, std::nullopt, {}, {}};
    if (const QJsonValue rev = document.value(u"_rev"_s); rev.isString())
        record.changeTag = rev.toString();
    for (auto it = document.begin(); it != document.end(); ++it) {
        // Member names with a leading underscore belong to CouchDB, so they do not become fields.
        if (!it.key().startsWith(u'_') && it.key() != QLatin1StringView(sealedKey))
            record.fields.insert(it.key(), it.value());
    }

    const QJsonObject sealed = document.value(QLatin1StringView(sealedKey)).toObject();
    for (auto it = sealed.begin(); it != sealed.end(); ++it) {
        // Strict decoding makes damaged text fail here; the default would skip the bad characters
        // and decode the rest.
        const auto decoded = QByteArray::fromBase64Encoding(it.value().toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        // No key, bad base64 and a failed opening all end alike: one such field fails the whole
        // record, so no caller gets a record with fields silently missing.
        const auto opened = key && decoded ? key->open(*decoded, associatedData(id, it.key())) : std::nullopt;
        if (!opened)
            return unexpected(ReadError{id, u"the sealed field \""_s + it.key() + u"\" does not open with the sync key"_s});
        record.encryptedValues.insert(it.key(), QString::fromUtf8(*opened));
    }
    return record;
}

QJsonObject mergedOnto(const QJsonObject& stored, const QJsonObject& update)
{
    QJsonObject merged = stored;
    const QLatin1StringView sealed(sealedKey);
    for (auto it = update.begin(); it != update.end(); ++it) {
        // The stored revision has to survive, because it is what the server compares when the
        // merged document is written.
        if (it.key() == u"_rev"_s)
            continue;
        if (it.key() == sealed) {
            // Merged one level deeper: {a, b} stored and {b} in the update keep the old a beside
            // the new b, where a plain insert would lose a.
            QJsonObject fields = stored.value(sealed).toObject();
            const QJsonObject updated = it.value().toObject();
            for (auto field = updated.begin(); field != updated.end(); ++field)
                fields.insert(field.key(), field.value());
            merged.insert(sealed, fields);
        } else {
            merged.insert(it.key(), it.value());
        }
    }
    return merged;
}

} // namespace velk::sync::SyncDocument
