#pragma once

#include <QString>
#include <QStringView>
#include <QUuid>

#include <optional>

namespace velk::yarrow {

// Reads the canonical 36-character form (8-4-4-4-12 hexadecimal digits) in either letter case.
// QUuid::fromString alone would also take braces and report a failure as the nil UUID.
std::optional<QUuid> parseUuidText(QStringView text);

// The canonical form with upper-case letters, as the service expects in paths and bodies.
QString uuidText(const QUuid& uuid);

} // namespace velk::yarrow
