/*
 * Ties crash and hang reporting to one collector, which supplies the crash folder and receives the
 * hang reports. The application object must exist first, since it becomes the watchdog's parent.
 */
#include "DiagnosticsStartup.h"

#include "MetricKitCollector.h"

#include <Platform/CrashHandler.h>
#include <Platform/HangWatchdog.h>

#include <QCoreApplication>

namespace velk {

void installDiagnostics(std::chrono::milliseconds hangLimit)
{
    MetricKitCollector& collector = MetricKitCollector::shared();
    platform::installCrashHandler(collector.folder());
    new platform::HangWatchdog(
        hangLimit, [&collector](const QByteArray& report) { collector.handle({report}); },
        QCoreApplication::instance());
    collector.pruneOldPayloads();
}

} // namespace velk
