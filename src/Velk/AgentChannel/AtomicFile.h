#pragma once

#include <VelkSupport/Expected.h>

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <optional>

namespace velk {

// Writes `content` to `path` through a temporary file in the same folder that then replaces the
// target, so a reader sees the old file or the new one, never half of either. A symbolic link is
// followed and its target replaced; an existing file keeps its mode unless `permissions` is given,
// a new one gets `permissions` (or 0666 less the umask). The error is a sentence for logs.
Expected<void, QString> writeFileAtomically(const QString& path, const QByteArray& content,
                                            std::optional<QFileDevice::Permissions> permissions = {});

} // namespace velk
