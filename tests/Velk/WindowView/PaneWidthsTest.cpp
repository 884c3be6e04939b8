#include <Velk/WindowView/PaneWidths.h>

#include <gtest/gtest.h>

namespace velk {
namespace {

TEST(PaneWidths, FirstWidthIsFortyPercentOfTheContainerAtLeast240)
{
    EXPECT_EQ(PaneWidths::firstPaneWidth(1000), 400);
    EXPECT_EQ(PaneWidths::firstPaneWidth(500), 240);
}

TEST(PaneWidths, ShownWidthKeepsRoomForTheContentWithoutTouchingTheStoredWidth)
{
    struct Case {
        double stored;
        double total;
        double shown;
    };
    for (const Case& c : {
             Case{900, 1000, 674}, // the terminal keeps 320 and the divider 6
             Case{700, 900, 574},  // the Markdown pane in a 900-wide main region
             Case{700, 500, 240},  // narrow: the minimum wins over the room kept
             Case{100, 500, 240},  // a stored width below the minimum
             Case{400, 1000, 400},
             Case{900, 565, 240},  // narrower than 566: always 240
         }) {
        SCOPED_TRACE(testing::Message() << c.stored << " in " << c.total);
        EXPECT_EQ(PaneWidths::shownPaneWidth(c.stored, c.total), c.shown);
    }
}

TEST(PaneDividerDrag, EachChangeIsMeasuredFromTheWidthAtTheStartOfTheDrag)
{
    PaneDividerDrag drag;
    // Left widens: 50 to the left of 400.
    EXPECT_EQ(drag.change(400, -10, 1000), 410);
    EXPECT_EQ(drag.change(410, -50, 1000), 450);
    drag.end();
    EXPECT_FALSE(drag.isDragging());
    // The next drag starts from where the last one ended.
    EXPECT_EQ(drag.change(450, 30, 1000), 420);
    EXPECT_EQ(drag.change(420, -1000, 1000), 674);
    EXPECT_EQ(drag.change(674, 1000, 1000), 240);
    drag.end();
    // In a narrow container nothing moves the pane off 240.
    EXPECT_EQ(drag.change(240, -300, 560), 240);
}

TEST(SidebarResizeDrag, ClampsTo160Through420WhileDragging)
{
    struct Case {
        double start;
        double translation;
        double width;
    };
    for (const Case& c : {Case{208, -100, 160}, Case{208, 400, 420}, Case{300, 50, 350}, Case{300, 20, 320},
                          Case{160, 0, 160}, Case{500, 0, 420}}) {
        SCOPED_TRACE(testing::Message() << c.start << " + " << c.translation);
        SidebarResizeDrag drag;
        EXPECT_EQ(drag.change(c.start, c.translation), c.width);
    }
    // 50 right then 20 back: each step from the start of the drag, 300.
    SidebarResizeDrag drag;
    EXPECT_EQ(drag.change(300, 50), 350);
    EXPECT_EQ(drag.change(350, 30), 330);
}

} // namespace
} // namespace velk
