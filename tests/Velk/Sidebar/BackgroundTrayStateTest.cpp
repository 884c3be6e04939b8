/*
 * Checks the stored state of the background tray: collapsed at first, opened once by the first
 * terminals, and from then on changed only by toggle.
 */
#include <Velk/Sidebar/BackgroundTrayState.h>

#include <support/TempHome.h>

#include <gtest/gtest.h>

using namespace velk;

TEST(BackgroundTrayState, OpensByItselfOnlyTheFirstTimeItHasTerminals)
{
    test::TempHome home;
    EXPECT_TRUE(BackgroundTrayState::collapsed());
    EXPECT_FALSE(BackgroundTrayState::everSeen());

    // A count of zero does not use up the one opening: everSeen stays false, so the next call with
    // 1 still opens the tray.
    EXPECT_FALSE(BackgroundTrayState::reveal(0));
    EXPECT_TRUE(BackgroundTrayState::collapsed());
    EXPECT_FALSE(BackgroundTrayState::everSeen());

    EXPECT_TRUE(BackgroundTrayState::reveal(1));
    EXPECT_FALSE(BackgroundTrayState::collapsed());
    EXPECT_TRUE(BackgroundTrayState::everSeen());

    // The user collapses it; later terminals, and later launches, keep it collapsed.
    BackgroundTrayState::toggle();
    EXPECT_FALSE(BackgroundTrayState::reveal(2));
    EXPECT_TRUE(BackgroundTrayState::collapsed());
    BackgroundTrayState::toggle();
    EXPECT_FALSE(BackgroundTrayState::collapsed());
}
