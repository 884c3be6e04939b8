#pragma once

#include <VelkSync/TabTint.h>

#include <QJsonObject>

namespace velk::sync {

// The name, colour and icon a user gave to a tab; stored per working folder and per browser tab.
struct TabCustomization {
    std::optional<QString> customTitle;
    std::optional<TabTint> tintColorID;
    std::optional<QString> iconSymbolName;

    // An empty title counts as no title; an icon counts even when its name is empty.
    bool isEmpty() const;

    friend bool operator==(const TabCustomization&, const TabCustomization&) = default;
};

// Writes only the keys whose values are present: an empty customization is {}.
QJsonObject toJson(const TabCustomization& customization);
// Every key is optional and null counts as absent; a present key of the wrong type, or a tint
// outside the eight raw values, fails the whole customization. Other keys are ignored.
Expected<TabCustomization, DecodeError> tabCustomizationFromJson(const QJsonValue& value);

} // namespace velk::sync
