/*
 * Turns how long a terminal has been quiet into a point and a size for its orb: one progress
 * value, clamped to 0..1, drives both the drift and the shrinking, so the two stay in step.
 */
#include "OrbPlacement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace velk {

double OrbPlacement::rimRadius(QSizeF area, double baseDiameter)
{
    return std::max(0.0, std::min(area.width(), area.height()) * 0.5 - baseDiameter * 0.5);
}

double OrbPlacement::quietSeconds(const QDateTime& lastContentChangeAt, const QDateTime& now)
{
    if (!lastContentChangeAt.isValid())
        return std::numeric_limits<double>::infinity();
    return lastContentChangeAt.msecsTo(now) / 1000.0;
}

OrbPlacement OrbPlacement::place(const Inputs& in)
{
    // An infinite idle time clamps to 1, the rim, and a negative one to 0.
    const double progress = std::clamp(in.idleSeconds / in.fullIdle, 0.0, 1.0);
    const double distance = rimRadius(in.area, in.baseDiameter) * progress;
    // With the defaults, 15 idle seconds give 1 - 0.55 * 0.5 = 0.725.
    const double scale = 1 - (1 - in.minScale) * progress;
    // A lone orb drifts to the right.
    const double angle = in.count >= 2 ? 2 * std::numbers::pi * in.index / in.count - std::numbers::pi / 2 : 0.0;
    return {QPointF(in.area.width() * 0.5 + std::cos(angle) * distance,
                in.area.height() * 0.5 + std::sin(angle) * distance),
        in.baseDiameter * scale};
}

} // namespace velk
