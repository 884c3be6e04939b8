#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace velk {

// The folders searched for a command: the non-empty pieces of PATH in order, then the usual
// places tools install themselves that a desktop session's PATH often lacks. Duplicates stay.
QStringList executableSearchFolders();

// The full path of the first executable regular file named `name` in executableSearchFolders().
// Reads the process environment and the file system on every call; any thread.
std::optional<QString> resolveExecutable(const QString& name);

} // namespace velk
