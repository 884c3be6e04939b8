/*
 * Chooses the side of the button the downloads popover opens on, preferring below, and the
 * rectangle it may occupy, from geometry alone.
 */
#include "DownloadsPopoverSide.h"

#include <algorithm>

namespace velk {

PopoverPlacement::Side downloadsPopoverSide(const QRect& button, int popoverHeight, int gap, const QRect& window,
                                            const QRect& screen)
{
    // With the lower bottom edge at 499, the button's at 99 and a gap of 4, 396 remain.
    const int roomBelow = std::min(window.bottom(), screen.bottom()) - button.bottom() - gap;
    const int roomAbove = button.top() - gap - std::max(window.top(), screen.top());
    if (popoverHeight <= roomBelow)
        return PopoverPlacement::Side::below;
    if (popoverHeight <= roomAbove)
        return PopoverPlacement::Side::above;
    // It fits on neither side: the roomier one wins, a tie goes below.
    return roomAbove > roomBelow ? PopoverPlacement::Side::above : PopoverPlacement::Side::below;
}

QRect downloadsPopoverArea(const QSize& popover, const QRect& window, const QRect& screen)
{
    const QRect shared = window.intersected(screen);
    return popover.width() <= shared.width() && popover.height() <= shared.height() ? shared : screen;
}

} // namespace velk
