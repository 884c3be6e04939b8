#include "BundledLibrary.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

using namespace Qt::StringLiterals;

namespace velk::platform {

Expected<QFunctionPointer, QString> resolveBundled(const QString& buildPath, const char* entryPoint)
{
    const bool installed = QCoreApplication::applicationDirPath() == QStringLiteral(VELK_INSTALLED_BINARY_DIR);
    QLibrary library(installed ? QStringLiteral(VELK_INSTALLED_LIBRARY_DIR "/") + QFileInfo(buildPath).fileName()
                               : buildPath);
    // The objects and threads it makes may live as long as the process.
    library.setLoadHints(QLibrary::PreventUnloadHint);
    if (!library.load())
        return unexpected(library.errorString());
    // Qt leaves the error text of a missing symbol at "Unknown error".
    const QFunctionPointer resolved = library.resolve(entryPoint);
    if (!resolved)
        return unexpected(u"Cannot resolve symbol \"%1\" in %2"_s.arg(QLatin1StringView(entryPoint), library.fileName()));
    return resolved;
}

} // namespace velk::platform
