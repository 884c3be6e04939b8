// Every body the Yarrow service may send, decoded as each record it can stand for, rich-text
// narratives included, then hashed the way the views compare them.
#include "FuzzCheck.h"

#include <VelkYarrow/IsoDateTime.h>
#include <VelkYarrow/UuidText.h>
#include <VelkYarrow/YarrowAppRecords.h>
#include <VelkYarrow/YarrowChangesRecords.h>
#include <VelkYarrow/YarrowDecoder.h>
#include <VelkYarrow/YarrowDigestRecords.h>
#include <VelkYarrow/YarrowEventRecords.h>
#include <VelkYarrow/YarrowFeatureRecords.h>
#include <VelkYarrow/YarrowNotificationRecords.h>
#include <VelkYarrow/YarrowPinRecords.h>
#include <VelkYarrow/YarrowRichText.h>
#include <VelkYarrow/YarrowSpecRecords.h>

using namespace velk::yarrow;

namespace {

// The record itself is dropped: a refused value is a normal outcome, and what counts is that
// decoding ends cleanly for any input.
template <class T>
void decodeAs(const QJsonValue& value)
{
    const auto record = readJson<T>(value);
    // The text goes unused; the call is there to run the error's formatting on whatever the input
    // produced.
    if (!record)
        record.error().description();
}

// A refusal is passed over here without asking for its text; only a decoded record goes on to
// qHash.
template <class T>
void decodeAndHash(const QJsonValue& value)
{
    const auto record = readJson<T>(value);
    if (record)
        qHash(*record);
}

// The fold runs one decodeAs per type, left to right, on the same value, so a new record type is
// covered by adding it to the list at the call.
template <class... Records>
void decodeAsEach(const QJsonValue& value)
{
    (decodeAs<Records>(value), ...);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto value = YarrowDecoder::shared().parse(body);
    if (!value) {
        value.error().description();
        // Texts the service sends as dates and ids.
        const QString text = QString::fromUtf8(body);
        parseIsoDateTime(text);
        parseUuidText(text);
        return 0;
    }
    decodeAsEach<YarrowErrorEnvelope, YarrowAppList, YarrowChangesListEnvelope, YarrowChangesRetagResult,
                 YarrowChangesSyncResult, YarrowChangesViewSettings, YarrowDigestEnvelope, YarrowEventList,
                 YarrowFeatureList, YarrowFeatureShow, YarrowFeatureStatusEnvelope, YarrowNotificationList,
                 YarrowNotificationPreferences, YarrowNotificationAck, YarrowPinEnvelope, YarrowPinDeleted,
                 YarrowPinList, YarrowSpec, YarrowSpecList>(*value);
    decodeAndHash<YarrowNarrative>(*value);
    // The bare list is tried on its own too, so its decoder and hash can run even when the value
    // is no narrative.
    decodeAndHash<QList<RichTextPart>>(*value);
    return 0;
}
