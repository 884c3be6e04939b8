// Popovers beside their controls, kept inside a 1280 x 720 screen whatever the control's place.
#include <Velk/Shell/PopoverPlacement.h>

#include <gtest/gtest.h>

namespace velk {
namespace {

using Side = PopoverPlacement::Side;
using Alignment = PopoverPlacement::Alignment;

TEST(PopoverPlacement, APopoverStaysOnTheScreenBesideItsControl)
{
    const QRect screen(0, 0, 1280, 720);
    struct Case {
        const char* name;
        // Side, alignment and the gap in pixels between control and popover. In the first case the
        // top is 40 + 30 + 4 = 74 and the left edge is the control's own, 100.
        PopoverPlacement placement;
        QRect anchor;
        QSize popover;
        // The popover's top left corner. Centred below the control at 600, it is 600 + 13 - 171 =
        // 442 across.
        QPoint expected;
    };
    // The side is settled before the position is pulled on screen. With the control at 680, below
    // would run from 712 to 1012, past 720, so the popover goes above at 680 - 6 - 300 = 374, and
    // its left edge is held to 1280 - 342 = 938. With room on neither side, the 334 that below
    // gives is pulled up to 720 - 600 = 120.
    const Case cases[] = {
        {"below, room everywhere", {Side::below, Alignment::start, 4}, QRect(100, 40, 120, 30), QSize(320, 400),
         QPoint(100, 74)},
        {"below, centred", {Side::below, Alignment::centre, 6}, QRect(600, 40, 26, 26), QSize(342, 200),
         QPoint(442, 72)},
        // The downloads button at the bottom right corner of a maximised window.
        {"centred at the right edge, no room below", {Side::below, Alignment::centre, 6}, QRect(1244, 680, 26, 26),
         QSize(342, 300), QPoint(938, 374)},
        {"start at the right edge", {Side::below, Alignment::start, 4}, QRect(1200, 40, 70, 30), QSize(320, 400),
         QPoint(960, 74)},
        {"centred at the left edge", {Side::below, Alignment::centre, 6}, QRect(0, 40, 26, 26), QSize(342, 200),
         QPoint(0, 72)},
        {"above by choice", {Side::above, Alignment::start, 4}, QRect(100, 600, 120, 30), QSize(200, 100),
         QPoint(100, 496)},
        {"above with no room, below instead", {Side::above, Alignment::start, 4}, QRect(100, 20, 120, 30),
         QSize(200, 100), QPoint(100, 54)},
        {"room on neither side: kept on screen", {Side::below, Alignment::start, 4}, QRect(100, 300, 120, 30),
         QSize(320, 600), QPoint(100, 120)},
        {"right, room", {Side::right, Alignment::start, 4}, QRect(0, 200, 240, 36), QSize(320, 440), QPoint(244, 200)},
        // A sidebar row near the bottom: the popover rises to stay on screen.
        {"right, near the bottom", {Side::right, Alignment::start, 4}, QRect(0, 660, 240, 36), QSize(320, 440),
         QPoint(244, 280)},
        {"right with no room, to the left", {Side::right, Alignment::start, 4}, QRect(1100, 100, 150, 36),
         QSize(320, 300), QPoint(776, 100)},
        {"larger than the screen", {Side::below, Alignment::start, 4}, QRect(600, 300, 50, 30), QSize(1400, 900),
         QPoint(0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint at = c.placement.position(c.anchor, c.popover, screen);
        EXPECT_EQ(at, c.expected);
        // The 1400 x 900 popover cannot fit and is held to the top left corner instead.
        if (c.popover.width() <= screen.width() && c.popover.height() <= screen.height()) {
            EXPECT_TRUE(screen.contains(QRect(at, c.popover)));
        }
    }
}

TEST(PopoverPlacement, AScreenThatDoesNotStartAtTheOriginIsHonoured)
{
    // The right-hand of two screens, with a panel along its top.
    const QRect screen(1280, 32, 1920, 1048);
    const PopoverPlacement placement{Side::below, Alignment::centre, 6};
    // Centring gives 1285 + 13 - 171 = 1127, which lies on the other screen, so the left edge
    // stops at 1280.
    EXPECT_EQ(placement.position(QRect(1285, 40, 26, 26), QSize(342, 200), screen), QPoint(1280, 72));
    // Below would end at 1272, past this screen's end at 1080, so the top is 1040 - 6 - 200 = 834;
    // the left edge stops at 3200 - 342 = 2858.
    EXPECT_EQ(placement.position(QRect(3180, 1040, 26, 26), QSize(342, 200), screen), QPoint(2858, 834));
}

} // namespace
} // namespace velk
