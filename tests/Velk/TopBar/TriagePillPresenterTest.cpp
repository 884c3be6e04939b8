#include <Velk/TopBar/TriagePillPresenter.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velk;

TEST(TriagePillPresenter, ShowsTheWaitingCountAndWhetherTriageIsShown)
{
    const struct {
        int waiting;
        bool triage;
        QString symbol;
        QString badge;
        bool tinted;
        QString name;
    } cases[] = {
        {0, false, u"tray"_s, u""_s, false, u"Assistant"_s},
        {1, false, u"tray"_s, u"1"_s, false, u"Assistant, 1 waiting"_s},
        {100, false, u"tray"_s, u"100"_s, false, u"Assistant, 100 waiting"_s},
        // Tinted with the filled tray while triage shows, even with nothing waiting.
        {0, true, u"tray.fill"_s, u""_s, true, u"Assistant"_s},
        {3, true, u"tray.fill"_s, u"3"_s, true, u"Assistant, 3 waiting"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.waiting) + (c.triage ? " in triage" : ""));
        const TriagePillPresenter pill{c.waiting, c.triage};
        EXPECT_EQ(pill.symbolName(), c.symbol);
        EXPECT_EQ(pill.badgeText(), c.badge);
        EXPECT_EQ(pill.tinted(), c.tinted);
        EXPECT_EQ(pill.accessibleName(), c.name);
    }
    EXPECT_EQ(TriagePillPresenter::toolTip, u"Assistant (Ctrl+Shift+R)"_s);
}
