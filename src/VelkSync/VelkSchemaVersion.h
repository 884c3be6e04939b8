#pragma once

#include <QtGlobal>

namespace velk::sync::VelkSchemaVersion {

// The version writers put into new records.
inline constexpr qint64 current = 1;
// The highest version this build reads.
inline constexpr qint64 maxSupported = 1;

constexpr bool isSupported(qint64 version)
{
    return version <= maxSupported;
}

} // namespace velk::sync::VelkSchemaVersion
