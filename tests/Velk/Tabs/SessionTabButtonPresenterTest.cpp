/*
 * Checks what a session's tab button shows: opacities and close button, the context menu, the
 * icon's colour and the status text. The look and the menu come from static functions of a few
 * flags, so those tests are tables of inputs and results. The colour and status tests take a real
 * session from the fixture and walk it from launching through running to waiting for attention,
 * reading the presenter after each step. The order of those steps matters, since each expectation
 * builds on the state left by the one before.
 */
#include "../Sessions/SessionFixture.h"

#include <Velk/Shell/Palette.h>
#include <Velk/Tabs/SessionStatusStyle.h>
#include <Velk/Tabs/SessionTabButtonPresenter.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

// Turns a menu into a list of words that can be compared in one go. Dividers become a dash and the
// pull request item "PR", so the tests don't depend on the wording of that item.
QStringList titles(const QList<TabMenuEntry>& entries)
{
    QStringList list;
    for (const TabMenuEntry& entry : entries)
        list.append(entry.action == TabMenuEntry::Action::separator       ? u"—"_s
                    : entry.action == TabMenuEntry::Action::openPullRequest ? u"PR"_s
                                                                            : entry.title);
    return list;
}

TEST(SessionTabButtonPresenter, PointerAndSelectionDecideTheCapsulesLook)
{
    // Selection outweighs the pointer: both selected rows are the same. The base fill appears just
    // for a hovered, unselected tab. The doubles are compared exactly, so the presenter must
    // return these very values.
    const struct {
        bool selected;
        bool hovered;
        double title;
        bool close;
        double base;
        double wash;
    } cases[] = {
        {false, false, 0.82, false, 0.0, 0.10},
        {false, true, 0.95, true, 0.5, 0.14},
        {true, false, 1.0, true, 0.0, 0.22},
        {true, true, 1.0, true, 0.0, 0.22},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.selected ? "selected" : "unselected") + (c.hovered ? ", hovered" : ""));
        EXPECT_EQ(SessionTabButtonPresenter::titleOpacity(c.selected, c.hovered), c.title);
        EXPECT_EQ(SessionTabButtonPresenter::showsCloseButton(c.selected, c.hovered), c.close);
        EXPECT_EQ(SessionTabButtonPresenter::baseFillOpacity(c.selected, c.hovered), c.base);
        EXPECT_EQ(SessionTabButtonPresenter::tintWashOpacity(c.selected, c.hovered), c.wash);
    }
}

TEST(SessionTabButtonPresenter, ThePullRequestItemAndItsDividerComeAndGoTogether)
{
    // Each optional item carries its own trailing divider in these lists, so leaving one out can't
    // leave two dividers side by side.
    const QStringList head{u"Move to New Window"_s, u"Open Browser in Tab"_s, u"—"_s};
    const QStringList here{u"New Terminal Here"_s, u"New Claude Here"_s, u"New Codex Here"_s};
    const QStringList triage{u"Triage"_s, u"—"_s};
    const QStringList pullRequest{u"PR"_s, u"—"_s};
    const QStringList customize{u"Customize…"_s, u"—"_s};
    // The reminder submenu closes the menu, after its own divider, as on the sidebar row.
    const QStringList remind{u"—"_s, u"Remind Me About This Later"_s};
    // The first flag brings in the pull request item and the second Triage, each independent of
    // the other.
    EXPECT_EQ(titles(SessionTabButtonPresenter::contextMenu(false, true)), head + triage + customize + here + remind);
    EXPECT_EQ(titles(SessionTabButtonPresenter::contextMenu(true, true)),
              head + triage + customize + pullRequest + here + remind);
    EXPECT_EQ(titles(SessionTabButtonPresenter::contextMenu(true, false)), head + customize + pullRequest + here + remind);
}

TEST(SessionTabButtonPresenter, TheIconTakesTheTintElseTheStatusColour)
{
    test::SessionFixture fixture;
    auto session = fixture.makeSession(fixture.home.path());
    // A custom symbol changes the icon's shape but not its colour; without a tint the status still
    // decides.
    session->setIconSymbolName(u"bolt"_s);
    // Launching: grey, with a badge.
    EXPECT_EQ(&SessionTabButtonPresenter::iconColor(*session), &Palette::textSecondary());
    EXPECT_TRUE(SessionStatusStyle::showsStatusBadge(*session));
    session->start();
    // Addresses are compared, so the presenter must return the palette's own colour object and not
    // an equal copy.
    EXPECT_EQ(&SessionTabButtonPresenter::iconColor(*session), &Palette::positive());
    EXPECT_FALSE(SessionStatusStyle::showsStatusBadge(*session));
    // The session is still running, yet the notification takes over the status colour and brings
    // the badge back.
    session->raiseNotifyOnly(u"ping"_s);
    EXPECT_EQ(&SessionStatusStyle::statusColor(*session), &Palette::attention());
    EXPECT_TRUE(SessionStatusStyle::showsStatusBadge(*session));
    // The notification is still raised here, so this shows the tint winning over even the
    // attention colour.
    session->setTintColorID(sync::TabTint::coral);
    EXPECT_EQ(&SessionTabButtonPresenter::iconColor(*session), &Palette::tintCoral());
}

TEST(SessionTabButtonPresenter, ScreenReadersHearTheStateTheColourShows)
{
    test::SessionFixture fixture;
    auto session = fixture.makeSession(fixture.home.path());
    EXPECT_EQ(SessionStatusStyle::statusText(*session), u"Starting"_s);
    session->start();
    EXPECT_EQ(SessionStatusStyle::statusText(*session), u"Running"_s);
    // Raised on a running session, so both states hold and the text has to choose one.
    session->raiseNotifyOnly(u"ping"_s);
    EXPECT_EQ(SessionStatusStyle::statusText(*session), u"Waiting for input"_s) << "attention comes first";
}

} // namespace
} // namespace velk
