/*
 * Checks generated JSON against a schema by testing each listed field for its expected type;
 * members the schema does not list are ignored.
 */
#include "GenerationSchema.h"

#include <QJsonArray>

#include <algorithm>

namespace velk {

namespace {

bool hasType(const QJsonValue& value, GenerationSchema::FieldType type)
{
    switch (type) {
    case GenerationSchema::FieldType::text:
        return value.isString();
    case GenerationSchema::FieldType::boolean:
        return value.isBool();
    case GenerationSchema::FieldType::textList: {
        if (!value.isArray())
            return false;
        const QJsonArray entries = value.toArray();
        // An empty array passes as a text list, while one entry of another type fails the whole
        // field.
        return std::all_of(entries.begin(), entries.end(), [](const QJsonValue& entry) { return entry.isString(); });
    }
    }
    return false;
}

} // namespace

bool GenerationSchema::matches(const QJsonObject& generated) const
{
    // An absent field reads as an undefined value, which fails each type test, so no separate
    // presence check is needed.
    return std::all_of(fields.begin(), fields.end(),
                       [&generated](const Field& field) { return hasType(generated.value(field.name), field.type); });
}

} // namespace velk
