/*
 * Converts a tab's title, tint and icon to and from JSON, where each of the three may be missing.
 * Reading goes key by key and stops at the first bad value, so a caller gets either a complete
 * customization or one DecodeError naming the key. The key constants are shared by both
 * directions, which keeps written files readable.
 */
#include "TabCustomization.h"

using namespace Qt::StringLiterals;

namespace velk::sync {

namespace {

constexpr QStringView customTitleKey = u"customTitle";
constexpr QStringView tintColorIDKey = u"tintColorID";
constexpr QStringView iconSymbolNameKey = u"iconSymbolName";

// Has three outcomes: a missing or null key is a success holding no value, a string is a success
// holding it, and anything else is an error. Callers must therefore test the outer result before
// using the inner optional.
Expected<std::optional<QString>, DecodeError> optionalString(const QJsonObject& object, QStringView key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::optional<QString>{};
    if (!value.isString())
        return unexpected(DecodeError{DecodeError::Kind::typeMismatch, key.toString(), u"a string"_s});
    return std::optional<QString>{value.toString()};
}

} // namespace

bool TabCustomization::isEmpty() const
{
    const bool hasTitle = customTitle.has_value() && !customTitle->isEmpty();
    return !hasTitle && !tintColorID.has_value() && !iconSymbolName.has_value();
}

QJsonObject toJson(const TabCustomization& customization)
{
    QJsonObject object;
    if (customization.customTitle)
        object.insert(customTitleKey, *customization.customTitle);
    if (customization.tintColorID)
        object.insert(tintColorIDKey, toJson(*customization.tintColorID));
    if (customization.iconSymbolName)
        object.insert(iconSymbolNameKey, *customization.iconSymbolName);
    return object;
}

Expected<TabCustomization, DecodeError> tabCustomizationFromJson(const QJsonValue& value)
{
    const auto object = requireObject(value);
    if (!object)
        return unexpected(object.error());

    TabCustomization customization;
    const auto title = optionalString(*object, customTitleKey);
    if (!title)
        return unexpected(title.error());
    // An empty title is kept as a present value, so it survives a round trip even though isEmpty
    // ignores it.
    customization.customTitle = *title;

    const QJsonValue tint = object->value(tintColorIDKey);
    if (!tint.isUndefined() && !tint.isNull()) {
        const auto decoded = tabTintFromJson(tint);
        if (!decoded) {
            DecodeError error = decoded.error();
            // tabTintFromJson sees only the value and leaves the key empty, so it is filled in
            // here.
            error.key = tintColorIDKey.toString();
            return unexpected(error);
        }
        customization.tintColorID = *decoded;
    }

    const auto icon = optionalString(*object, iconSymbolNameKey);
    if (!icon)
        return unexpected(icon.error());
    customization.iconSymbolName = *icon;
    return customization;
}

} // namespace velk::sync
