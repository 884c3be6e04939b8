#pragma once

#include <QPointF>
#include <QList>
#include <QString>

#include <optional>

namespace velk {

// The few words an orb shows about what its terminal does: faded in over half a second, held until
// 6 s and gone at 6.5 s, cut to 22 characters in capitals and set on an arc over the orb's top.
struct ActivityLabel {
    static constexpr double radius = 56;
    static constexpr double fontSize = 10;
    static constexpr double preferredAnglePerChar = 7;
    static constexpr double maxArcSpan = 130;
    static constexpr int maxCharacters = 22;

    // None while nothing is shown (before the label was set, at 0 and from 6.5 s on).
    static std::optional<double> opacity(double secondsSinceShown);
    static QString shownText(const QString& description);

    struct Glyph {
        QString cluster; // one user-perceived character
        double angle = 0; // degrees, -90 straight up, clockwise
        QPointF offset; // from the circle's centre
    };
    // Each character on the circle, the text centred on its top; spread at the preferred angle per
    // character and compressed to fit the span when longer.
    static QList<Glyph> layOut(const QString& text, double radius, double preferredAnglePerChar, double maxArcSpan);
};

} // namespace velk
