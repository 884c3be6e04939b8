/*
 * Maps each tint to its stored raw value and its display name, and raw values back to tints.
 * toString is the single source of the raw values: both the JSON writer and the text lookup go
 * through it, so the two directions cannot drift apart.
 */
#include "TabTint.h"

using namespace Qt::StringLiterals;

namespace velk::sync {

QString toString(TabTint tint)
{
    switch (tint) {
    case TabTint::slate:
        return u"slate"_s;
    case TabTint::aqua:
        return u"aqua"_s;
    case TabTint::mint:
        return u"mint"_s;
    case TabTint::citrus:
        return u"citrus"_s;
    case TabTint::amber:
        return u"amber"_s;
    case TabTint::coral:
        return u"coral"_s;
    case TabTint::rose:
        return u"rose"_s;
    case TabTint::lilac:
        return u"lilac"_s;
    }
    // Reached only by a value outside the enumerators, such as a bad cast.
    return {};
}

QString displayName(TabTint tint)
{
    switch (tint) {
    case TabTint::slate:
        return u"Slate"_s;
    case TabTint::aqua:
        return u"Aqua"_s;
    case TabTint::mint:
        return u"Mint"_s;
    case TabTint::citrus:
        return u"Citrus"_s;
    case TabTint::amber:
        return u"Amber"_s;
    case TabTint::coral:
        return u"Coral"_s;
    case TabTint::rose:
        return u"Rose"_s;
    case TabTint::lilac:
        return u"Lilac"_s;
    }
    return {};
}

std::optional<TabTint> tabTintFromString(QStringView text)
{
    // A new tint has to be added to allTabTints as well, or it would be written but not recognised
    // when read back.
    for (TabTint tint : allTabTints) {
        if (text == toString(tint))
            return tint;
    }
    return std::nullopt;
}

QJsonValue toJson(TabTint tint)
{
    return toString(tint);
}

Expected<TabTint, DecodeError> tabTintFromJson(const QJsonValue& value)
{
    // The key stays empty in both errors because only the caller knows where the value stood.
    if (!value.isString())
        return unexpected(DecodeError{DecodeError::Kind::typeMismatch, {}, u"a string"_s});
    const auto tint = tabTintFromString(value.toString());
    if (!tint)
        return unexpected(DecodeError{DecodeError::Kind::dataCorrupted, {}, u"unknown tab tint"_s});
    return *tint;
}

} // namespace velk::sync
