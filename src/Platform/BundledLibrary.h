#pragma once

#include <VelkSupport/Expected.h>

#include <QString>
#include <QtGlobal>

namespace velk::platform {

// Loads the library that came with this executable, `buildPath` in the build tree, and resolves its
// entry point: the installed copy for an installed executable, else the build tree's, so that a build
// never loads an older installation's library or the reverse. The library stays loaded until the
// process ends. The loader's message when it cannot be loaded or lacks the entry point.
Expected<QFunctionPointer, QString> resolveBundled(const QString& buildPath, const char* entryPoint);

} // namespace velk::platform
