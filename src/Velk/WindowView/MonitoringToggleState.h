#pragma once

#include <VelkSync/MonitoringPolicy.h>

#include <QString>

namespace velk {

// What the bell in a terminal's corner shows for the terminal's effective policy, and what a
// press asks for: monitoring is on for every mode but off.
struct MonitoringToggleState {
    bool monitoringOn = true;

    static MonitoringToggleState forPolicy(const sync::MonitoringPolicy& policy);

    QString symbolName() const;
    QString helpText() const;
    // The argument of the press's setMonitoring call.
    bool pressTurnsOn() const { return !monitoringOn; }
};

} // namespace velk
