#include "WindowID.h"

namespace velk {

namespace {
constexpr QLatin1StringView valueKey{"value"};
}

QJsonObject WindowID::toJson() const
{
    return QJsonObject{{valueKey, value.toString(QUuid::WithoutBraces)}};
}

std::optional<WindowID> WindowID::fromJson(const QJsonObject& object)
{
    const QJsonValue text = object.value(valueKey);
    if (!text.isString())
        return std::nullopt;
    // The standard form only: braces or a bare 32-digit string are not what was written.
    const QString string = text.toString();
    if (string.size() != 36)
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(string);
    if (uuid.isNull() && string != QUuid().toString(QUuid::WithoutBraces))
        return std::nullopt;
    return WindowID{uuid};
}

} // namespace velk
