/*
 * Computes an orb's mesh, blur and scale from a running phase and a pulse that flares after a
 * screen change. It keeps no state apart from the colour table, so the same inputs give the same
 * picture.
 */
#include "OrbShape.h"

#include <cmath>

namespace velk {

double OrbShape::pulse(double t)
{
    if (t < 0)
        return 0;
    return (1 - std::exp(-t / 0.45)) * std::exp(-t / 1.8);
}

OrbShape::Mesh OrbShape::meshPoints(double T, double pulse)
{
    // Even a pulse of 1 gives 0.31, which keeps inner points based at 0.33 and 0.66 inside the
    // unit square.
    const double amp = 0.13 + 0.18 * pulse;
    return {QPointF(0, 0), QPointF(0.33, 0), QPointF(0.66, 0), QPointF(1, 0),
        QPointF(0, 0.33), QPointF(0.33 + amp * std::sin(0.35 * T), 0.33 + amp * std::cos(0.25 * T)),
        QPointF(0.66 + amp * std::sin(0.3 * T + 1.2), 0.33 + amp * std::cos(0.4 * T + 0.5)), QPointF(1, 0.33),
        QPointF(0, 0.66), QPointF(0.33 + amp * std::sin(0.25 * T + 2.1), 0.66 + amp * std::cos(0.3 * T + 1.7)),
        QPointF(0.66 + amp * std::sin(0.4 * T + 3.0), 0.66 + amp * std::cos(0.2 * T + 2.4)), QPointF(1, 0.66),
        QPointF(0, 1), QPointF(0.33, 1), QPointF(0.66, 1), QPointF(1, 1)};
}

double OrbShape::blurRadius(double pulse)
{
    return 18 - 9 * pulse;
}

double OrbShape::scale(double T, double pulse, double breathRate)
{
    // At rest this swings between 0.85 and 0.99.
    return 0.92 + 0.07 * pulse + (0.07 + 0.12 * pulse) * std::sin(T * breathRate);
}

const std::array<QColor, OrbShape::meshSide * OrbShape::meshSide>& OrbShape::meshColors()
{
    // Built at the first call and handed out by reference afterwards.
    static const auto colors = [] {
        const std::array<QColor, 6> base{QColor(0xFF2D92), QColor(0xBF5AF2), QColor(0x5E5CE6),
            QColor(0x0A84FF), QColor(0xFF375F), QColor(0x64D2FF)};
        std::array<QColor, meshSide * meshSide> list;
        // Six colours fill sixteen points in turn, so point 6 takes the first again.
        for (std::size_t i = 0; i < list.size(); ++i)
            list[i] = base[i % base.size()];
        return list;
    }();
    return colors;
}

} // namespace velk
