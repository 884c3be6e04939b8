/*
 * Pins down the triage card's rules as plain values, with no window or event loop: static
 * functions and spring constants are called directly. Most tests walk a table of inputs and stream
 * the input into the expectation, so a failure names its row and the remaining rows still run. No
 * state passes between tests, so their order does not matter.
 */
#include <Velk/Triage/SpringCurve.h>
#include <Velk/Triage/TriageCardPresenter.h>
#include <Velk/Triage/TriagePresenter.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

using Card = TriageCardPresenter;

// The sign of the width picks the outcome, right to open and left to skip. The limit itself does
// not commit: 110 springs back, 110.5 opens.
TEST(TriageCardPresenter, OnlyAReleaseBeyondTheThresholdCommits)
{
    const struct {
        double width;
        Card::Release expected;
    } cases[] = {
        {0, Card::Release::springBack},       {110, Card::Release::springBack}, {-110, Card::Release::springBack},
        {110.5, Card::Release::open},         {400, Card::Release::open},       {-110.5, Card::Release::skip},
        {-600, Card::Release::skip},          {60, Card::Release::springBack},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Card::release(c.width), c.expected) << c.width;
}

TEST(TriageCardPresenter, ADragStartsAfterTenPointsInAnyDirection)
{
    EXPECT_FALSE(Card::recognises({9.9, 0}));
    // Straight-line distance counts, not the sum of the axes: 6 and 7 add up to 13 but lie about
    // 9.2 from the start.
    EXPECT_FALSE(Card::recognises({6, -7}));
    EXPECT_TRUE(Card::recognises({10, 0}));
    EXPECT_TRUE(Card::recognises({0, -10}));
    // Neither axis reaches 10 here, but the distance is about 11.3.
    EXPECT_TRUE(Card::recognises({-8, 8}));
}

TEST(TriageCardPresenter, TheCardTurnsWithItsOffsetAndFadesToHalfAtTwoHundredPoints)
{
    // The rows fit dragX / 40 degrees without a limit, and 1 - |dragX| / 400 for opacity with a
    // floor of 0.5: -100 gives -2.5 and 0.75, while 600 still turns to 15 but stays at 0.5.
    const struct {
        double dragX;
        double degrees;
        double opacity;
    } cases[] = {
        {0, 0, 1}, {40, 1, 0.9}, {-100, -2.5, 0.75}, {200, 5, 0.5}, {-200, -5, 0.5}, {600, 15, 0.5}, {-600, -15, 0.5},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(Card::rotation(c.dragX), c.degrees) << c.dragX;
        EXPECT_DOUBLE_EQ(Card::opacity(c.dragX), c.opacity) << c.dragX;
    }
}

// The match must end at a path separator, or "/home/alice" would pass for a folder inside
// "/home/al".
TEST(TriageCardPresenter, OnlyAWholeLeadingHomeFolderBecomesATilde)
{
    const QString home = u"/home/al"_s;
    const struct {
        QString folder;
        QString shown;
    } cases[] = {
        {u"/home/al"_s, u"~"_s},
        {u"/home/al/src/app"_s, u"~/src/app"_s},
        {u"/home/alice/x"_s, u"/home/alice/x"_s},
        {u"/mnt/b/home/al/x"_s, u"/mnt/b/home/al/x"_s},
        {u"/srv/www"_s, u"/srv/www"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Card::abbreviatedHome(c.folder, home), c.shown) << c.folder.toStdString();
    // A trailing slash on the home folder must not swallow the separator after the tilde.
    EXPECT_EQ(Card::abbreviatedHome(u"/home/al/x"_s, u"/home/al/"_s), u"~/x"_s);
    // With the root as home, every absolute path would match, so nothing is shortened.
    EXPECT_EQ(Card::abbreviatedHome(u"/x"_s, u"/"_s), u"/x"_s);
}

TEST(TriageCardPresenter, TheBadgeNeedsExactlyQuestionsThroughTheAgentToolAlone)
{
    using sync::MonitoringMode;
    // Each later row changes one field of the first, showing that field to be necessary. The
    // braces fill the policy by position, so swapping its two flags would still compile.
    const struct {
        sync::MonitoringPolicy policy;
        bool managed;
    } cases[] = {
        {{MonitoringMode::handleQuestions, false, true}, true},
        {{MonitoringMode::handleQuestions, true, true}, false},
        {{MonitoringMode::handleQuestions, false, false}, false},
        {{MonitoringMode::notifyOnly, false, true}, false},
        {{MonitoringMode::off, false, true}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Card::isAgentManaged(c.policy), c.managed) << toString(c.policy.mode).toStdString();
}

TEST(TriageCardPresenter, AQuestionGoesOnTheQuestionCardAndAPingOnTheLightRow)
{
    AttentionSignal ping;
    ping.description = u"build finished"_s;
    // The copy keeps the description, so this also shows that a question outranks it.
    AttentionSignal question = ping;
    question.question = u"Deploy?"_s;
    EXPECT_EQ(Card::contentFor(std::nullopt), Card::Content::headerOnly);
    EXPECT_EQ(Card::contentFor(ping), Card::Content::lightRow);
    EXPECT_EQ(Card::contentFor(question), Card::Content::questionCard);
}

TEST(TriageCardPresenter, SpringsSettleOnTheirTargetAfterALittleOvershoot)
{
    for (const SpringCurve spring : {Card::followSpring, Card::springBack}) {
        EXPECT_EQ(spring.value(0), 0);
        EXPECT_NEAR(spring.value(spring.settleSeconds()), 1, 2e-3);
        EXPECT_LT(spring.settleSeconds(), 0.6);
        double highest = 0;
        // Sampling every 5 ms catches the peak closely enough to prove an overshoot, bounded at 5
        // percent.
        for (double t = 0; t < spring.settleSeconds(); t += 0.005)
            highest = std::max(highest, spring.value(t));
        EXPECT_GT(highest, 1.0);
        EXPECT_LT(highest, 1.05);
    }
}

// The position is printed as given, so it must already count from one.
TEST(TriagePresenter, PositionReadsCurrentOverTotal)
{
    EXPECT_EQ(TriagePresenter::positionText(3, 7), u"3 / 7"_s);
    EXPECT_EQ(TriagePresenter::positionText(1, 1), u"1 / 1"_s);
    EXPECT_EQ(TriagePresenter::positionText(12, 100), u"12 / 100"_s);
}

} // namespace
} // namespace velk
