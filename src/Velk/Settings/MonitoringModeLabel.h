#pragma once

#include <VelkSync/MonitoringPolicy.h>

#include <QString>

namespace velk {

// "Off", "Notify only", "Handle questions": how the monitoring menu and settings pane name a mode.
QString monitoringModeLabel(sync::MonitoringMode mode);

} // namespace velk
