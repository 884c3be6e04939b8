/*
 * Builds a pill for each row of a table of waiting counts and triage flags, and checks the symbol,
 * badge and tint that result.
 */
#include <Velk/TopBar/TriagePillPresenter.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velk;

TEST(TriagePillPresenter, ShowsTheWaitingCountAndWhetherTriageIsShown)
{
    // Zero gives an empty badge instead of "0", while 100 is written out in full with no cap.
    const struct {
        int waiting;
        bool triage;
        QString symbol;
        QString badge;
        bool tinted;
    } cases[] = {
        {0, false, u"tray"_s, u""_s, false},
        {1, false, u"tray"_s, u"1"_s, false},
        {100, false, u"tray"_s, u"100"_s, false},
        // Tinted with the filled tray while triage shows, even with nothing waiting.
        {0, true, u"tray.fill"_s, u""_s, true},
        {3, true, u"tray.fill"_s, u"3"_s, true},
    };
    for (const auto& c : cases) {
        // The trace names the failing row, such as "3 in triage".
        SCOPED_TRACE(std::to_string(c.waiting) + (c.triage ? " in triage" : ""));
        const TriagePillPresenter pill{c.waiting, c.triage};
        EXPECT_EQ(pill.symbolName(), c.symbol);
        EXPECT_EQ(pill.badgeText(), c.badge);
        EXPECT_EQ(pill.tinted(), c.tinted);
    }
    EXPECT_EQ(TriagePillPresenter::toolTip, u"Assistant (Ctrl+Shift+R)"_s);
}
