/*
 * Evaluates the closed-form step response of a damped spring, so a value at a given time needs no
 * earlier steps.
 */
#include "SpringCurve.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velk {

namespace {

constexpr double unnoticed = 1e-3;

double angularFrequency(double response)
{
    return 2 * std::numbers::pi / response;
}

} // namespace

double SpringCurve::value(double seconds) const
{
    if (seconds <= 0)
        return 0;
    const double omega = angularFrequency(response);
    const double zeta = std::clamp(dampingFraction, 0.0, 1.0);
    const double decay = std::exp(-zeta * omega * seconds);
    // At critical damping the damped frequency is 0 and the formula below would divide by it.
    if (zeta >= 1)
        return 1 - decay * (1 + omega * seconds);
    const double damped = omega * std::sqrt(1 - zeta * zeta);
    return 1 - decay * (std::cos(damped * seconds) + zeta * omega / damped * std::sin(damped * seconds));
}

double SpringCurve::settleSeconds() const
{
    // The floor keeps the divisor above zero. The default spring settles after 6.908 / (0.75 *
    // 20.94), about 0.44 s.
    const double zeta = std::clamp(dampingFraction, 0.05, 1.0);
    return -std::log(unnoticed) / (zeta * angularFrequency(response));
}

} // namespace velk
