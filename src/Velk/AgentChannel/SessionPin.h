#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace velk {

// Where a tab sits in the sidebar regardless of what runs in it: `auto` lets detection decide,
// `background` sends it to the background tray, `foreground` keeps it out of the tray, `idle`
// puts it among the idle tabs.
enum class SessionPin { auto_, background, foreground, idle };

inline constexpr std::array allSessionPins{
    SessionPin::auto_, SessionPin::background, SessionPin::foreground, SessionPin::idle};

// The raw value: "auto", "background", "foreground", "idle".
QString toString(SessionPin pin);
// Exact, case-sensitive match of the raw value.
std::optional<SessionPin> sessionPinFromString(QStringView text);

} // namespace velk
