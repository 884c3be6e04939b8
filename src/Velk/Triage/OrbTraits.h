#pragma once

#include <QUuid>

namespace velk {

// What sets one terminal's orb apart from the others: derived from its id alone, so an orb looks the
// same for as long as Velk runs.
struct OrbTraits {
    double hueShift = 0; // degrees, -70 up to just under +70
    double speed = 1; // factor on the animation clock
    double breathRate = 0.3; // factor on the breathing phase
    double saturation = 1; // saturation factor
};

OrbTraits orbTraits(const QUuid& sessionId);

} // namespace velk
