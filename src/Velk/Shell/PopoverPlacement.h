#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace velk {

// Where a popover goes beside the control that opened it, kept inside the screen's available area:
// on the asked side when it fits there, else on the opposite side when that fits, and moved along
// the side as far as it must. A popover larger than the screen keeps its top left corner on it.
struct PopoverPlacement {
    enum class Side { below, above, right };
    enum class Alignment { start, centre };

    Side side = Side::below;
    Alignment alignment = Alignment::start;
    // Between the control and the popover.
    int gap = 4;

    // The popover's top left corner, all in screen coordinates.
    QPoint position(const QRect& anchor, const QSize& popover, const QRect& available) const;
    // Sizes `popover` to its content and moves it beside `anchor` on the anchor's screen.
    void place(QWidget& popover, const QWidget& anchor) const;
};

} // namespace velk
