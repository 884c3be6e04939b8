#pragma once

namespace velk {

// Where a horizontal pager whose pages are each as wide as the pager comes to rest after a gesture:
// more than 6 % of a page past the current one moves exactly one page that way, however fast the
// flick; less snaps back; the first and last pages are never overshot.
struct LightFlickPaging {
    int currentIndex = 0;

    // `width` of the pager, `contentWidth` of all pages, `proposedOffset` where the gesture would
    // leave the leading edge; returns the resting offset.
    double restingOffset(double width, double contentWidth, double proposedOffset) const;
};

} // namespace velk
