// What moves in the sidebar moves only while it is on screen.
#include <Velk/Sidebar/EasedValue.h>
#include <Velk/Sidebar/LoadingSpinner.h>
#include <Velk/Sidebar/OpacityFade.h>

#include <support/WaitUntil.h>

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

using namespace velk;
using namespace std::chrono_literals;

TEST(SidebarAnimation, AFadeRunsOnlyOnScreenAndAHiddenWidgetTakesItsEndAtOnce)
{
    QWidget widget;
    widget.show();
    EasedValue fade(widget, 10s);
    fade.setTarget(1);
    EXPECT_TRUE(fade.isRunning());
    EXPECT_LT(fade.value(), 1);

    widget.hide();
    EXPECT_FALSE(fade.isRunning());
    EXPECT_EQ(fade.value(), 1);

    // Asked while hidden: no timer starts at all.
    fade.setTarget(0);
    EXPECT_FALSE(fade.isRunning());
    EXPECT_EQ(fade.value(), 0);

    widget.show();
    fade.setTarget(1);
    fade.jumpTo(0.5);
    EXPECT_FALSE(fade.isRunning());
    EXPECT_EQ(fade.value(), 0.5);
}

// A fade out that starts before the end of the fade in has been tidied up (its effect taken away a
// turn of the event loop later) still fades and still deletes its widget.
TEST(SidebarAnimation, AFadeOutStartedRightAfterAFadeInEndsDeletesItsWidget)
{
    QWidget onScreen;
    onScreen.show();
    QPointer<QWidget> badge = new QWidget(&onScreen);
    fadeOpacity(*badge, onScreen, 10s, true);
    // Hidden, the fade in takes its end at once, and its tidying up waits for the event loop.
    onScreen.hide();
    onScreen.show();
    fadeOpacity(*badge, onScreen, 50ms, false);
    ASSERT_NE(badge->graphicsEffect(), nullptr);
    EXPECT_TRUE(test::waitUntil([&] { return badge.isNull(); }));
}

TEST(SidebarAnimation, TheSpinnerTurnsWhileLoadingAndShownOnly)
{
    QWidget widget;
    LoadingSpinner spinner(widget);
    spinner.setSpinning(true);
    EXPECT_FALSE(spinner.isTurning());
    widget.show();
    EXPECT_TRUE(spinner.isTurning());
    widget.hide();
    EXPECT_FALSE(spinner.isTurning());
    widget.show();
    EXPECT_TRUE(spinner.isTurning());
    spinner.setSpinning(false);
    EXPECT_FALSE(spinner.isTurning());
}
