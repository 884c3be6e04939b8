#include "../Windows/WindowFixture.h"

#include <Velk/Triage/InboxZeroView.h>

#include <support/WaitUntil.h>

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

TEST(InboxZeroView, DrawsAnOrbPerTerminalAndStopsWhenHiddenOrMinimised)
{
    test::WindowFixture fixture;
    WindowSessionModel& window = fixture.makeWindow();
    for (int i = 0; i < 3; ++i)
        window.newTerminal();
    QWidget top;
    top.resize(640, 440);
    auto* view = new InboxZeroView(window, &top);
    view->resize(top.size());
    EXPECT_FALSE(view->isAnimating());
    top.show();
    ASSERT_TRUE(test::waitUntil([&] { return top.isVisible() && view->isAnimating(); }));

    const QImage shot = view->grab().toImage();
    // The orbs are the only strongly coloured thing on the plain background. Quiet orbs are at their
    // smallest, about a hundred samples each, and breathe: any phase leaves well over half of that.
    int coloured = 0;
    for (int y = 0; y < shot.height(); y += 4)
        for (int x = 0; x < shot.width(); x += 4)
            coloured += shot.pixelColor(x, y).hsvSaturation() > 120 ? 1 : 0;
    EXPECT_GT(coloured, 3 * 60);
    if (const QByteArray folder = qgetenv("VELK_SCREENSHOT_DIR"); !folder.isEmpty())
        shot.save(QString::fromLocal8Bit(folder) + u"/inbox-zero.png"_s);

    view->hide();
    EXPECT_FALSE(view->isAnimating());
    view->show();
    EXPECT_TRUE(view->isAnimating());
    top.showMinimized();
    ASSERT_TRUE(test::waitUntil([&] { return !view->isAnimating(); }));
}

} // namespace
} // namespace velk
