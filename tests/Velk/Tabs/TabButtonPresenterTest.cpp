// The decisions of a tab's capsule in the tab strip, terminal or browser, without widgets.
#include "../Sessions/SessionFixture.h"

#include <Velk/Shell/Palette.h>
#include <Velk/Tabs/SessionStatusStyle.h>
#include <Velk/Tabs/TabButtonPresenter.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

// Reduces a menu to comparable text. The pull request item is recognised by its action and not its
// title, so its wording can change without touching these tests.
QStringList titles(const QList<TabMenuEntry>& entries)
{
    QStringList list;
    for (const TabMenuEntry& entry : entries)
        list.append(entry.action == TabMenuEntry::Action::separator       ? u"—"_s
                    : entry.action == TabMenuEntry::Action::openPullRequest ? u"PR"_s
                                                                            : entry.title);
    return list;
}

TEST(TabButtonPresenter, PointerAndSelectionDecideTheCapsulesLook)
{
    // Going from idle to hovered raises the title from 0.82 to 0.95 and the tint from 0.10 to
    // 0.14. Once selected, the pointer makes no difference, and the hover fill is gone.
    const struct {
        bool selected;
        bool hovered;
        double title;
        bool close;
        double fill;
        double tint;
    } cases[] = {
        {false, false, 0.82, false, 0.0, 0.10},
        {false, true, 0.95, true, 0.5, 0.14},
        {true, false, 1.0, true, 0.0, 0.22},
        {true, true, 1.0, true, 0.0, 0.22},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.selected ? "selected" : "unselected") + (c.hovered ? ", hovered" : ""));
        // EXPECT_EQ on doubles allows no rounding, so a value the presenter computes instead of
        // stating may fail by its last digit.
        EXPECT_EQ(TabButtonPresenter::titleOpacity(c.selected, c.hovered), c.title);
        EXPECT_EQ(TabButtonPresenter::showsCloseButton(c.selected, c.hovered), c.close);
        EXPECT_EQ(TabButtonPresenter::fillOpacity(c.selected, c.hovered), c.fill);
        EXPECT_EQ(TabButtonPresenter::tintOpacity(c.selected, c.hovered), c.tint);
    }
}

TEST(TabButtonPresenter, ABrowserTabLeadsWithTheSpinnerThenTheSymbolThenTheFaviconThenTheGlobe)
{
    using Icon = TabButtonPresenter::BrowserIcon;
    // The flags say what the tab has, in order of precedence: the first one set decides the icon,
    // and the globe is left when none is.
    struct Case {
        bool loading, symbol, favicon;
        Icon icon;
    };
    // The first case sets all three flags and still expects the spinner; with loading off the same
    // tab shows its symbol. A favicon is used when there is neither loading nor a chosen symbol.
    for (const Case& c : {Case{true, true, true, Icon::spinner}, Case{true, false, false, Icon::spinner},
                          Case{false, true, true, Icon::symbol}, Case{false, false, true, Icon::favicon},
                          Case{false, false, false, Icon::globe}})
        EXPECT_EQ(TabButtonPresenter::browserIcon(c.loading, c.symbol, c.favicon), c.icon)
            << c.loading << c.symbol << c.favicon;
    // Compared by address: the colour must be the same object tabTintColor() hands out, and
    // without a tint the palette's secondary text colour.
    EXPECT_EQ(&TabButtonPresenter::browserSymbolColor(sync::TabTint::coral), &tabTintColor(sync::TabTint::coral));
    EXPECT_EQ(&TabButtonPresenter::browserSymbolColor(std::nullopt), &Palette::textSecondary());
}

TEST(TabButtonPresenter, ThePullRequestItemAndItsDividerComeAndGoTogether)
{
    // The menu is put together from blocks. Triage, Customize and the pull request item end with
    // their own divider, while the reminder starts with one, because the "here" block before it
    // has none.
    const QStringList head{u"Move to New Window"_s, u"Open Browser in Tab"_s, u"—"_s};
    const QStringList here{u"New Terminal Here"_s, u"New Claude Here"_s, u"New Codex Here"_s};
    const QStringList triage{u"Triage"_s, u"—"_s};
    const QStringList pullRequest{u"PR"_s, u"—"_s};
    const QStringList customize{u"Customize…"_s, u"—"_s};
    // The reminder submenu closes the menu, after its own divider, as on the sidebar row.
    const QStringList remind{u"—"_s, u"Remind Me About This Later"_s};
    // The flags are pull request first, Triage second. Between them the three calls show that
    // either block can be absent while the rest keeps its order.
    EXPECT_EQ(titles(TabButtonPresenter::terminalMenu(false, true)), head + triage + customize + here + remind);
    EXPECT_EQ(titles(TabButtonPresenter::terminalMenu(true, true)),
              head + triage + customize + pullRequest + here + remind);
    EXPECT_EQ(titles(TabButtonPresenter::terminalMenu(true, false)), head + customize + pullRequest + here + remind);
}

TEST(TabButtonPresenter, TheIconTakesTheTintElseTheStatusColour)
{
    // The session belongs to the fixture's temporary home and has not been started yet, which is
    // the launching state the first checks need.
    test::SessionFixture fixture;
    auto session = fixture.makeSession(fixture.home.path());
    session->setIconSymbolName(u"bolt"_s);
    // Launching: grey, with a badge.
    EXPECT_EQ(&TabButtonPresenter::terminalIconColor(*session), &Palette::textSecondary());
    EXPECT_TRUE(SessionStatusStyle::showsStatusBadge(*session));
    // Starting moves the session to running, the one state in this test that shows no badge.
    session->start();
    EXPECT_EQ(&TabButtonPresenter::terminalIconColor(*session), &Palette::positive());
    EXPECT_FALSE(SessionStatusStyle::showsStatusBadge(*session));
    session->raiseNotifyOnly(u"ping"_s);
    // Reads the status colour directly, not through the presenter, to pin down what an untinted
    // icon would fall back to.
    EXPECT_EQ(&SessionStatusStyle::statusColor(*session), &Palette::attention());
    EXPECT_TRUE(SessionStatusStyle::showsStatusBadge(*session));
    // Set while the session still wants attention. The icon takes the tint all the same, so from
    // here on the status colour no longer shows in it.
    session->setTintColorID(sync::TabTint::coral);
    EXPECT_EQ(&TabButtonPresenter::terminalIconColor(*session), &Palette::tintCoral());
}

TEST(TabButtonPresenter, ScreenReadersHearTheStateTheColourShows)
{
    // Follows the same steps as the colour test, so that text and colour can't drift apart
    // unnoticed.
    test::SessionFixture fixture;
    auto session = fixture.makeSession(fixture.home.path());
    EXPECT_EQ(SessionStatusStyle::statusText(*session), u"Starting"_s);
    session->start();
    EXPECT_EQ(SessionStatusStyle::statusText(*session), u"Running"_s);
    // start() has already made the session running; the notification is added to that state and
    // must be the one spoken.
    session->raiseNotifyOnly(u"ping"_s);
    EXPECT_EQ(SessionStatusStyle::statusText(*session), u"Waiting for input"_s) << "attention comes first";
}

} // namespace
} // namespace velk
