#pragma once

#include <QColor>
#include <QPointF>

#include <array>

namespace velk {

// The moving parts of one orb's drawing at one instant: a 4x4 mesh of colour points in unit
// coordinates that wobbles, a blur that sharpens and a scale that breathes and swells when the
// terminal's screen changes.
struct OrbShape {
    static constexpr int meshSide = 4;
    using Mesh = std::array<QPointF, meshSide * meshSide>;

    // 0 at a screen change, peaking near 0.53 about 0.72 s later and fading over a few seconds; 0 before it.
    static double pulse(double secondsSinceChange);
    // Row by row from the top; only the four inner points move, by at most amp.
    static Mesh meshPoints(double phase, double pulse);
    static double blurRadius(double pulse);
    static double scale(double phase, double pulse, double breathRate);
    // The colour of each mesh point, the same for every orb.
    static const std::array<QColor, meshSide * meshSide>& meshColors();
};

} // namespace velk
