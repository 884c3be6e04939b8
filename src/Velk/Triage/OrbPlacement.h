#pragma once

#include <QDateTime>
#include <QPointF>
#include <QSizeF>

namespace velk {

// Where one inbox-zero orb sits and how large it is. A terminal whose screen just changed sits at
// the centre at full size; as it stays quiet it moves out along its spoke and shrinks, reaching the
// rim at minScale after fullIdle seconds. Spokes start straight up and follow clockwise in tab order.
struct OrbPlacement {
    QPointF centre; // in the area's coordinates, y down
    double side = 0; // of the orb's square frame

    struct Inputs {
        double idleSeconds = 0;
        int index = 0;
        int count = 1;
        QSizeF area;
        double baseDiameter = 140;
        double minScale = 0.45;
        double fullIdle = 30;
    };
    static OrbPlacement place(const Inputs& inputs);
    // How far out the orbs may drift: half the shorter side less half an orb, never negative.
    static double rimRadius(QSizeF area, double baseDiameter);
    // Seconds since the terminal's screen last changed; a screen that never changed has been quiet forever.
    static double quietSeconds(const QDateTime& lastContentChangeAt, const QDateTime& now);
};

} // namespace velk
