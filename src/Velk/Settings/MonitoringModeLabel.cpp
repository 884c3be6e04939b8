/*
 * Maps a monitoring mode to its fixed English label; a value outside the three cases gives an
 * empty string.
 */
#include "MonitoringModeLabel.h"

using namespace Qt::StringLiterals;

namespace velk {

QString monitoringModeLabel(sync::MonitoringMode mode)
{
    switch (mode) {
    case sync::MonitoringMode::off:
        return u"Off"_s;
    case sync::MonitoringMode::notifyOnly:
        return u"Notify only"_s;
    case sync::MonitoringMode::handleQuestions:
        return u"Handle questions"_s;
    }
    return {};
}

} // namespace velk
