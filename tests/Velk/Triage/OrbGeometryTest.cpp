/*
 * Checks the arithmetic behind the orbs without opening a window: where an orb sits and how large
 * it is, how its pulse and mesh behave, which traits an id gives, and how the label around it
 * fades and bends. The functions under test are called with plain numbers, and the expected values
 * can be worked out by hand from the area, the orb's side and the quiet time.
 */
#include <Velk/Triage/ActivityLabel.h>
#include <Velk/Triage/OrbPlacement.h>
#include <Velk/Triage/OrbShape.h>
#include <Velk/Triage/OrbTraits.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

constexpr double near = 1e-9;

OrbPlacement placed(double idle, int index, int count, QSizeF area = {300, 200})
{
    // After the area come the full side of 140, the smallest scale of 0.45 and the 30 seconds of
    // quiet that take an orb to the rim.
    return OrbPlacement::place({idle, index, count, area, 140, 0.45, 30});
}

TEST(OrbPlacement, QuietOrbsReachTheRimAlongSpokesClockwiseFromTheTop)
{
    // Half the shorter side of the area less half an orb: 100 - 70 = 30, so an orb at the rim
    // still fits inside.
    EXPECT_DOUBLE_EQ(OrbPlacement::rimRadius({300, 200}, 140), 30);
    const struct {
        int index;
        QPointF centre;
    } spokes[] = {{0, {150, 70}}, {1, {180, 100}}, {2, {150, 130}}, {3, {120, 100}}};
    for (const auto& spoke : spokes) {
        // 45 seconds is past the 30 that lead to the rim, so the four orbs sit at the full radius
        // of 30 around (150, 100), a quarter turn apart.
        const OrbPlacement orb = placed(45, spoke.index, 4);
        EXPECT_NEAR(orb.centre.x(), spoke.centre.x(), near) << spoke.index;
        EXPECT_NEAR(orb.centre.y(), spoke.centre.y(), near) << spoke.index;
        EXPECT_DOUBLE_EQ(orb.side, 140 * 0.45);
    }
}

TEST(OrbPlacement, DistanceAndSizeFollowQuietTime)
{
    // At 15 of 30 seconds the orb is halfway: it has moved 15 of 30 along x and lost half of the
    // 55 percent it can lose, which leaves a side of 101.5.
    const struct {
        double idle;
        QPointF centre;
        double side;
    } cases[] = {
        {0, {150, 100}, 140}, // just changed: centre, full size
        {-5, {150, 100}, 140}, // a change time after now counts as just changed
        {15, {165, 100}, 140 * (1 - 0.55 * 0.5)}, // a lone orb drifts to the right
        {1e9, {180, 100}, 140 * 0.45},
    };
    for (const auto& c : cases) {
        const OrbPlacement orb = placed(c.idle, 0, 1);
        EXPECT_NEAR(orb.centre.x(), c.centre.x(), near) << c.idle;
        EXPECT_NEAR(orb.centre.y(), c.centre.y(), near) << c.idle;
        EXPECT_NEAR(orb.side, c.side, near) << c.idle;
    }
    // Too small an area keeps every orb at the centre; only its size shows its quiet.
    const OrbPlacement cramped = placed(60, 1, 3, {120, 400});
    // Half of 120 less 70 would be -10, so the radius is held at zero here.
    EXPECT_EQ(cramped.centre, QPointF(60, 200));
    EXPECT_DOUBLE_EQ(cramped.side, 140 * 0.45);
}

TEST(OrbShape, PulseRisesAfterAChangeAndFades)
{
    EXPECT_EQ(OrbShape::pulse(0), 0);
    EXPECT_EQ(OrbShape::pulse(-1), 0);
    double peak = 0;
    double peakAt = 0;
    // The peak is found by sampling every 0.01, so its time is known no finer than that step; the
    // tolerance of 0.02 covers it.
    for (double t = 0; t < 5; t += 0.01) {
        if (OrbShape::pulse(t) > peak) {
            peak = OrbShape::pulse(t);
            peakAt = t;
        }
    }
    EXPECT_NEAR(peak, 0.53, 0.01);
    EXPECT_NEAR(peakAt, 0.72, 0.02);
    EXPECT_LT(OrbShape::pulse(10), 0.01);
    EXPECT_DOUBLE_EQ(OrbShape::blurRadius(0), 18);
    // The border of the mesh never moves; its inner points move by at most amp.
    const OrbShape::Mesh mesh = OrbShape::meshPoints(123.4, 1);
    EXPECT_EQ(mesh[0], QPointF(0, 0));
    EXPECT_EQ(mesh[15], QPointF(1, 1));
    // Index 5 is the second point of the second row in a four by four mesh, the first one off the
    // border, and rests at 0.33.
    EXPECT_LE(std::abs(mesh[5].x() - 0.33), 0.31 + near);
    EXPECT_EQ(OrbShape::meshColors()[15], QColor(0x0A84FF));
}

TEST(OrbTraits, StayInTheirRangesAndFollowTheIdOnly)
{
    for (int i = 0; i < 200; ++i) {
        const QUuid id = QUuid::createUuid();
        const OrbTraits traits = orbTraits(id);
        EXPECT_GE(traits.hueShift, -70);
        EXPECT_LT(traits.hueShift, 70);
        EXPECT_GE(traits.speed, 0.8);
        EXPECT_LT(traits.speed, 1.35);
        EXPECT_GE(traits.breathRate, 0.22);
        EXPECT_LT(traits.breathRate, 0.4);
        EXPECT_GE(traits.saturation, 0.92);
        EXPECT_LT(traits.saturation, 1.12);
        EXPECT_EQ(orbTraits(id).hueShift, traits.hueShift);
    }
}

TEST(ActivityLabel, FadesInHoldsAndFadesOut)
{
    // Both fades last half a second: 0.25 is halfway in, and 6.25 is halfway between 6 and 6.5. At
    // either end there is no opacity at all rather than zero.
    const struct {
        double e;
        std::optional<double> opacity;
    } cases[] = {{-1, std::nullopt}, {0, std::nullopt}, {0.25, 0.5}, {0.5, 1.0}, {5.99, 1.0}, {6.25, 0.5},
        {6.5, std::nullopt}, {30, std::nullopt}};
    for (const auto& c : cases) {
        const std::optional<double> opacity = ActivityLabel::opacity(c.e);
        ASSERT_EQ(opacity.has_value(), c.opacity.has_value()) << c.e;
        if (opacity) {
            EXPECT_NEAR(*opacity, *c.opacity, near) << c.e;
        }
    }
}

TEST(ActivityLabel, LongTextIsCutToTwentyTwoCapitalsOverAtMostOneHundredThirtyDegrees)
{
    const QString text = ActivityLabel::shownText(u"running the integration tests!"_s);
    EXPECT_EQ(text, u"RUNNING THE INTEGRATIO"_s);
    const auto glyphs = ActivityLabel::layOut(text, 56, 7, 130);
    ASSERT_EQ(glyphs.size(), 22);
    // 22 letters have 21 gaps, and 21 * 7 = 147 degrees is over the limit, so the arc is squeezed
    // to 130: 65 to each side of the top at -90.
    EXPECT_DOUBLE_EQ(glyphs.first().angle, -155);
    EXPECT_DOUBLE_EQ(glyphs.last().angle, -25);

    const auto short_ = ActivityLabel::layOut(u"EDITING"_s, 56, 7, 130);
    // Seven letters need 6 * 7 = 42 degrees, which fits, so they reach 21 to each side of -90.
    EXPECT_DOUBLE_EQ(short_.first().angle, -111);
    EXPECT_DOUBLE_EQ(short_.last().angle, -69);

    const auto one = ActivityLabel::layOut(u"é"_s, 56, 7, 130);
    ASSERT_EQ(one.size(), 1);
    EXPECT_DOUBLE_EQ(one.first().angle, -90);
    EXPECT_NEAR(one.first().offset.x(), 0, near);
    // y grows downwards, so -56 is one radius straight above the centre.
    EXPECT_NEAR(one.first().offset.y(), -56, near);
    EXPECT_TRUE(ActivityLabel::layOut(QString(), 56, 7, 130).isEmpty());

    // A character made of several code points stays one character on the arc.
    EXPECT_EQ(ActivityLabel::layOut(u"e\u0301a"_s, 56, 7, 130).size(), 2);
}

} // namespace
} // namespace velk
