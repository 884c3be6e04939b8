// The shared value types read from files and the shell's environment: monitoring policy and state,
// tab customization and tint. Whatever decodes must encode to a value that decodes equal.
#include "FuzzCheck.h"

#include <VelkSync/MonitoringPolicy.h>
#include <VelkSync/MonitoringStateEnvelope.h>
#include <VelkSync/TabCustomization.h>
#include <VelkSync/TabTint.h>

#include <QJsonArray>

using namespace velk::sync;

namespace {

template <class Decode>
void roundTrip(const QJsonValue& value, Decode decode)
{
    const auto decoded = decode(value);
    if (!decoded) {
        describe(decoded.error());
        return;
    }
    const auto again = decode(QJsonValue(toJson(*decoded)));
    VELK_FUZZ_CHECK(again.has_value());
    VELK_FUZZ_CHECK(*again == *decoded);
}

void decodeAll(const QJsonValue& value)
{
    roundTrip(value, monitoringPolicyFromJson);
    roundTrip(value, monitoringStateEnvelopeFromJson);
    roundTrip(value, tabCustomizationFromJson);
    roundTrip(value, tabTintFromJson);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto value = jsonValueFromText(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!value)
        return 0;
    decodeAll(*value);
    // Tints and other bare values only occur inside objects and arrays.
    if (value->isArray()) {
        for (const QJsonValue& element : value->toArray())
            decodeAll(element);
    }
    return 0;
}
