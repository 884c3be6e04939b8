/*
 * Works out where a popover goes from three rectangles and moves it there. place() does the Qt
 * side: it sizes the popover, finds the anchor and its screen in global coordinates, and passes
 * them to position(), which is pure arithmetic. There a side is chosen first, and both coordinates
 * are then clamped into the available area.
 */
#include "PopoverPlacement.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace velk {

namespace {

// `start` moved so that `length` fits between `low` and `high` (inclusive), the low end first.
int keptWithin(int start, int length, int low, int high)
{
    // With start 900, length 200 and the range 0 to 999, the result is min(900, 800) = 800. When
    // the length exceeds the range, max() lets the low end win.
    return std::max(low, std::min(start, high - length + 1));
}

} // namespace

QPoint PopoverPlacement::position(const QRect& anchor, const QSize& popover, const QRect& available) const
{
    const auto along = [&](int anchorStart, int anchorLength, int popoverLength) {
        // The offset is negative when the popover is the longer one: an anchor at 50, 100 long,
        // centres a popover of 140 at 30.
        return alignment == Alignment::centre ? anchorStart + (anchorLength - popoverLength) / 2 : anchorStart;
    };
    if (side == Side::right) {
        // QRect::right() is the last pixel inside the rectangle, hence the + 1; bottom() below is
        // the same.
        int x = anchor.right() + 1 + gap;
        if (x + popover.width() - 1 > available.right() && anchor.left() - gap - popover.width() >= available.left())
            x = anchor.left() - gap - popover.width();
        const int y = along(anchor.top(), anchor.height(), popover.height());
        return {keptWithin(x, popover.width(), available.left(), available.right()),
                keptWithin(y, popover.height(), available.top(), available.bottom())};
    }
    const int belowY = anchor.bottom() + 1 + gap;
    const int aboveY = anchor.top() - gap - popover.height();
    const bool fitsBelow = belowY + popover.height() - 1 <= available.bottom();
    const bool fitsAbove = aboveY >= available.top();
    // The asked side is given up only when it doesn't fit and the other does; if neither fits, it
    // stays and the clamp shifts the popover, possibly over the anchor.
    const int y = side == Side::below ? (fitsBelow || !fitsAbove ? belowY : aboveY)
                                : (fitsAbove || !fitsBelow ? aboveY : belowY);
    const int x = along(anchor.left(), anchor.width(), popover.width());
    return {keptWithin(x, popover.width(), available.left(), available.right()),
            keptWithin(y, popover.height(), available.top(), available.bottom())};
}

void PopoverPlacement::place(QWidget& popover, const QWidget& anchor) const
{
    // Must come first, since the position depends on the final size.
    popover.adjustSize();
    const QRect anchorRect(anchor.mapToGlobal(QPoint(0, 0)), anchor.size());
    const QScreen* screen = anchor.screen();
    // Without a screen the area is exactly the popover's size, so the clamp puts it on the
    // anchor's top left corner.
    const QRect available = screen ? screen->availableGeometry() : QRect(anchorRect.topLeft(), popover.size());
    popover.move(position(anchorRect, popover.size(), available));
}

} // namespace velk
