/*
 * Resolves the bundled library's entry point and calls it for the table of service functions. One
 * cached result, table or failure message, answers every later call.
 */
#include "DesktopServices.h"

#include "BundledLibrary.h"
#include "Log.h"

using namespace Qt::StringLiterals;

namespace velk::platform {

namespace {

// The library's one entry point; see src/VelkDesktopServices/EntryPoint.cpp.
using GetServices = const DesktopServices* (*)();
constexpr auto entryPoint = "velkDesktopServices";

Expected<const DesktopServices*, QString> load()
{
    const auto resolved = resolveBundled(QStringLiteral(VELK_DESKTOP_SERVICES_BUILD_PATH), entryPoint);
    if (!resolved) {
        const QString failure = u"The desktop services could not be loaded: "_s + resolved.error();
        qCWarning(lcPlatform).noquote() << failure;
        return unexpected(failure);
    }
    return reinterpret_cast<GetServices>(*resolved)();
}

} // namespace

Expected<const DesktopServices*, QString> desktopServices()
{
    // Initialisation runs once even when threads race here, the others waiting for it. A failure
    // is kept too, so it is logged once and not retried.
    static const Expected<const DesktopServices*, QString> loaded = load();
    return loaded;
}

} // namespace velk::platform
