#pragma once

namespace velk {

// The path of a value pulled by a damped spring from where it was (0) to its target (1), named as
// designers name springs: the period of the undamped swing and how much of the critical damping it
// has. Below 1 the value overshoots a little before it settles.
struct SpringCurve {
    double response = 0.3; // seconds
    double dampingFraction = 0.75;

    // The fraction of the way covered after `seconds`; 0 before the start.
    double value(double seconds) const;
    // When what is left of the swing no longer shows (under a thousandth of the way).
    double settleSeconds() const;
};

} // namespace velk
