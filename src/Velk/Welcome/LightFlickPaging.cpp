/*
 * Snaps the offset a gesture proposes to a whole page, one step from the current page at most
 * before clamping to the existing pages.
 */
#include "LightFlickPaging.h"

#include <algorithm>
#include <cmath>

namespace velk {

double LightFlickPaging::restingOffset(double width, double contentWidth, double proposedOffset) const
{
    if (width <= 0)
        return proposedOffset;
    // Rounding absorbs a content width that is slightly off: 1199.5 / 400 still counts 3 pages, so
    // last is 2.
    const int last = std::max(0, int(std::round(contentWidth / width)) - 1);
    const double proposedPage = proposedOffset / width;
    constexpr double threshold = 0.06;
    int target = currentIndex;
    if (proposedPage > currentIndex + threshold)
        target = currentIndex + 1;
    else if (proposedPage < currentIndex - threshold)
        target = currentIndex - 1;
    target = target <= 0 ? 0 : std::min(target, last);
    return width * target;
}

} // namespace velk
