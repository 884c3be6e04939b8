/*
 * Opens a page without the awaited element, checks that the wait fails after no less than thirty
 * seconds, and then reads the title from the same page.
 */
#include "BrowserFixture.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace velk;
using velk::test::BrowserFixture;

TEST(BrowserControllerSlow, ASelectorThatNeverMatchesGivesUpAtTheDeadlineAndTheReadStillWorks)
{
    BrowserFixture fixture;
    fixture.page(u"/plain"_s, "<title>Still here</title><body>nothing to find</body>");
    BrowserController& controller = fixture.terminal().browserController();
    controller.open(fixture.url(u"/plain"_s), false);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(BrowserFixture::loaded(controller, u"#never"_s));
    // Only a lower bound, since a busy machine may take longer.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(QCoro::waitFor(controller.pageTitle()), u"Still here"_s);
}
