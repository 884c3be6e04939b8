#pragma once

#include <QtGlobal>

namespace velk {

// The outline of a glass surface: a rounded rectangle with a corner radius, a capsule (the default
// glass shape) or a circle.
struct GlassShape {
    enum class Kind { rect, capsule, circle };

    static constexpr GlassShape rect(qreal cornerRadius) { return {Kind::rect, cornerRadius}; }
    static constexpr GlassShape capsule() { return {Kind::capsule, 0}; }
    static constexpr GlassShape circle() { return {Kind::circle, 0}; }

    Kind kind = Kind::capsule;
    qreal cornerRadius = 0;
};

} // namespace velk
