// The files that reopen tabs at launch: each entry decoded as the tab record it claims to be and as
// a folder's customization; whatever decodes must be written back to a value that decodes equal.
#include "FuzzCheck.h"

#include <Velk/Sessions/SessionRecords.h>
#include <VelkSync/TabCustomization.h>

#include <QJsonArray>
#include <QJsonObject>

using namespace velk;

namespace {

template <class Decode>
void roundTrip(const QJsonValue& value, Decode decode)
{
    const auto decoded = decode(value);
    if (!decoded) {
        sync::describe(decoded.error());
        return;
    }
    const auto again = decode(QJsonValue(toJson(*decoded)));
    VELK_FUZZ_CHECK(again.has_value());
    VELK_FUZZ_CHECK(*again == *decoded);
}

void decodeEntry(const QJsonValue& value)
{
    roundTrip(value, openTabRecordFromJson);
    roundTrip(value, browserRecordFromJson);
    roundTrip(value, sync::tabCustomizationFromJson);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto value = sync::jsonValueFromText(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!value)
        return 0;
    // The files hold {"version": 1, "tabs": [...]} or {"version": 1, "byCwd": {folder: {...}}}.
    const QJsonObject file = value->toObject();
    for (const QJsonValue& tab : file.value(QLatin1String("tabs")).toArray())
        decodeEntry(tab);
    const QJsonObject byCwd = file.value(QLatin1String("byCwd")).toObject();
    for (auto entry = byCwd.begin(); entry != byCwd.end(); ++entry)
        decodeEntry(entry.value());
    decodeEntry(*value);
    return 0;
}
