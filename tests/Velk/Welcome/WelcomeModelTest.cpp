// The show-once decision, the pager's resting arithmetic and the order of the welcome pages.
#include "../Windows/WindowFixture.h"

#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Welcome/LightFlickPaging.h>
#include <Velk/Welcome/ShouldShowWelcome.h>
#include <Velk/Windows/WelcomeTabModel.h>

#include <support/TempHome.h>

#include <gtest/gtest.h>

#include <QSettings>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

// Only an empty store together with an unset mode answers yes. Each other row changes one of the
// two, so each reason to stay quiet is tested alone.
TEST(ShouldShowWelcome, AnswersOnceAndOnlyForAFreshInstallation)
{
    const struct {
        const char* name;
        QVariantMap stored;
        LLMPreferenceMode mode;
        bool expected;
    } cases[] = {
        {"fresh", {}, LLMPreferenceMode::unset, true},
        {"already shown", {{u"welcome.shown"_s, true}}, LLMPreferenceMode::unset, false},
        {"terminal started", {{u"onboarding.terminalStarted"_s, true}}, LLMPreferenceMode::unset, false},
        {"dismissed", {{u"onboarding.dismissed"_s, true}}, LLMPreferenceMode::unset, false},
        {"mode auto", {}, LLMPreferenceMode::automatic, false},
        {"mode ollama", {}, LLMPreferenceMode::ollama, false},
        {"mode pemmican", {}, LLMPreferenceMode::pemmican, false},
        {"mode apple", {}, LLMPreferenceMode::apple, false},
    };
    for (const auto& c : cases) {
        // Each case gets its own home, so stored values do not leak from row to row. It is
        // declared before the settings and so outlives them.
        test::TempHome home;
        QSettings defaults;
        for (auto it = c.stored.begin(); it != c.stored.end(); ++it)
            defaults.setValue(it.key(), it.value());
        EXPECT_EQ(shouldShowWelcome(defaults, c.mode), c.expected) << c.name;
        // Whatever the first answer, the installation has now had its chance.
        EXPECT_TRUE(defaults.value(u"welcome.shown"_s).toBool()) << c.name;
        // The mode is unset here even for the rows that began with another one, so the refusal can
        // only come from what is stored: the first call recorded the chance although it answered
        // no.
        EXPECT_FALSE(shouldShowWelcome(defaults, LLMPreferenceMode::unset)) << c.name;
    }
}

// The resting offset depends on the page the gesture began on, not on the page nearest to where it
// would stop. At the end, a content of 6.5 widths counts as seven pages: 5500 lies 500 past page 5
// and rests at 6000, whereas counting whole pages only would hold it at 5000.
TEST(LightFlickPaging, MovesAtMostOnePageAndOnlyPastSixPercent)
{
    constexpr double w = 1000;
    // Seven pages, so the last one has index 6 and rests at 6000.
    constexpr double c = 7 * w;
    // proposed is where the gesture would stop by itself. Six percent of the width is 60: from
    // page 2, 2050 returns to 2000 and 2070 goes on to 3000, while exactly 60 is not enough.
    // However far a fling reaches, it moves one page, as from 0 to 1000 for a proposed 6000.
    const struct {
        const char* name;
        int current;
        double proposed;
        double expected;
    } cases[] = {
        {"5 % onward snaps back", 2, 2 * w + 50, 2 * w},
        {"5 % back snaps back", 2, 2 * w - 50, 2 * w},
        {"7 % onward moves one page", 2, 2 * w + 70, 3 * w},
        {"7 % back moves one page", 2, 2 * w - 70, 1 * w},
        {"a fling from the first page lands on the second", 0, 6 * w, 1 * w},
        {"a fling back lands one page back", 5, 0, 4 * w},
        {"back from the first page stays", 0, -300, 0},
        {"onward from the last page stays", 6, 6 * w + 400, 6 * w},
        {"exactly 6 % stays", 3, 3 * w + 60, 3 * w},
    };
    for (const auto& t : cases)
        EXPECT_DOUBLE_EQ(LightFlickPaging{t.current}.restingOffset(w, c, t.proposed), t.expected) << t.name;

    // Without a width the gesture rests where it would.
    EXPECT_DOUBLE_EQ(LightFlickPaging{1}.restingOffset(0, c, 1234), 1234);
    // A content a little short of whole pages still counts its last page.
    EXPECT_DOUBLE_EQ(LightFlickPaging{5}.restingOffset(w, 6.5 * w, 5 * w + 500), 6 * w);
}

// Raw values 0 to 6 are the steps. Anything outside gives no step, and so does going past either
// end, so callers must handle an empty result instead of relying on the first or last page being
// repeated.
TEST(WelcomeStep, PagesStepInTheirFixedOrderWithoutClamping)
{
    EXPECT_EQ(welcomeStepFromRaw(0), WelcomeStep::intro);
    EXPECT_EQ(welcomeStepFromRaw(6), WelcomeStep::agents);
    EXPECT_EQ(welcomeStepFromRaw(7), std::nullopt);
    EXPECT_EQ(welcomeStepFromRaw(-1), std::nullopt);
    EXPECT_EQ(next(WelcomeStep::notifications), WelcomeStep::buckets);
    EXPECT_EQ(next(WelcomeStep::agents), std::nullopt);
    EXPECT_EQ(previous(WelcomeStep::intro), std::nullopt);
    EXPECT_EQ(previous(WelcomeStep::signup), WelcomeStep::theme);
}

TEST(ShouldShowWelcome, TheFirstWindowGetsTheTabAfterTerminalOneAndLaterWindowsDoNot)
{
    // A local fixture, because GoogleTest does not allow TEST and TEST_F in the same suite and
    // this one already uses TEST.
    test::WindowFixture fixture;
    // The settings are opened on each call, so the decision for the second window sees the mark
    // that the first call stored.
    fixture.windows.setWelcomeDecision([] {
        QSettings defaults;
        return shouldShowWelcome(defaults, LLMPreferenceMode::unset);
    });
    WindowSessionModel& first = fixture.makeWindow(false);
    // Appearing is what fills the window: a terminal first, then the welcome tab behind it, which
    // is nevertheless the one in view.
    fixture.windows.handleAppear(first);
    ASSERT_EQ(first.tabs().size(), 2);
    EXPECT_EQ(first.tabs()[0].kind, TabEntry::Kind::terminal);
    EXPECT_EQ(first.terminalSessions().first()->title(), u"Terminal 1"_s);
    // Stops the test here, since the following lines dereference the model. Its id also names the
    // tab and the view mode.
    ASSERT_NE(first.welcomeModel(), nullptr);
    EXPECT_EQ(first.tabs()[1], TabEntry::welcome(first.welcomeModel()->id()));
    EXPECT_EQ(first.viewMode(), ViewMode::welcome(first.welcomeModel()->id()));
    EXPECT_EQ(first.welcomeModel()->step(), WelcomeStep::intro);

    WindowSessionModel& second = fixture.makeWindow(false);
    fixture.windows.handleAppear(second);
    // The decision now answers no, and a window without a welcome tab has a null model.
    EXPECT_EQ(second.welcomeModel(), nullptr);

    // Closing the tab and opening it again by hand starts over at the first page.
    first.welcomeModel()->setStep(WelcomeStep::theme);
    first.closeWelcomeTab();
    EXPECT_EQ(first.viewMode(), ViewMode::terminal(first.tabs().first().id));
    // Opening by hand works although the welcome has already been shown: the stored mark governs
    // only the automatic tab.
    first.openWelcomeTab();
    EXPECT_EQ(first.welcomeModel()->step(), WelcomeStep::intro);
}

} // namespace
} // namespace velk
