#pragma once

#include <Velk/Shell/PopoverPlacement.h>

#include <QRect>

namespace velk {

// Which side of its button the downloads popover opens on, all in screen coordinates: below when it
// fits there within the window and the screen, else above when it fits there, else the side with
// more room within the window. The button sits at the bottom of a pane, where a popover opened
// below would hang out of the window.
PopoverPlacement::Side downloadsPopoverSide(const QRect& button, int popoverHeight, int gap, const QRect& window,
                                            const QRect& screen);
// Where the popover is kept: within the window, where it fits there, else within the screen.
QRect downloadsPopoverArea(const QSize& popover, const QRect& window, const QRect& screen);

} // namespace velk
