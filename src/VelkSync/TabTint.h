#pragma once

#include <VelkSync/DecodeError.h>

#include <QJsonValue>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace velk::sync {

// One of the eight named tab colours. The colour itself belongs to the palette; the raw value is
// what the session files store. The tint pickers list the cases in this order.
enum class TabTint { slate, aqua, mint, citrus, amber, coral, rose, lilac };

inline constexpr std::array allTabTints{TabTint::slate, TabTint::aqua,  TabTint::mint, TabTint::citrus,
                                        TabTint::amber, TabTint::coral, TabTint::rose, TabTint::lilac};

// The raw value, e.g. "slate".
QString toString(TabTint tint);
// The name the pickers show, e.g. "Slate".
QString displayName(TabTint tint);
// Exact, case-sensitive match of the raw value: "Slate" gives nothing.
std::optional<TabTint> tabTintFromString(QStringView text);

QJsonValue toJson(TabTint tint);
Expected<TabTint, DecodeError> tabTintFromJson(const QJsonValue& value);

} // namespace velk::sync
