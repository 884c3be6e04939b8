#pragma once

#include <QVariant>

#include <optional>

namespace velk {

// A Boolean read back from the settings file arrives as the text "true" or "false"; any other
// value, of any type, is no Boolean and leaves the caller's default in place.
std::optional<bool> settingBoolean(const QVariant& stored);

} // namespace velk
