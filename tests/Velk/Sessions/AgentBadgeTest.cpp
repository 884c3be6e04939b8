/*
 * Checks the small badge that marks a running agent, first through its texts and size, then
 * through its pixels. The pixel test renders a badge for every agent kind in both appearances,
 * takes a corner pixel as the background and measures how far the image in the middle stands out
 * from it. The dark renderings are kept and compared with each other at the end, so two kinds
 * cannot share a picture.
 */
#include "BadgeRendering.h"

#include <Velk/Sessions/AgentBadge.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using velk::AgentBadge;
using velk::Appearance;
using velk::detect::AgentKind;

TEST(AgentBadge, NamesTheAgentInTooltipAndAccessibleName)
{
    struct Case {
        AgentKind kind;
        QString toolTip;
        QString accessibleName;
    };
    const Case cases[] = {
        {AgentKind::claudeCode, u"Claude running"_s, u"Claude agent running"_s},
        {AgentKind::codex, u"Codex running"_s, u"Codex agent running"_s},
        {AgentKind::openCode, u"Open Code running"_s, u"Open Code agent running"_s},
        {AgentKind::cursor, u"Cursor running"_s, u"Cursor agent running"_s},
    };
    for (const Case& c : cases) {
        AgentBadge badge(c.kind);
        EXPECT_EQ(badge.toolTip(), c.toolTip);
        EXPECT_EQ(badge.accessibleName(), c.accessibleName);
        EXPECT_EQ(badge.size(), QSize(16, 16));
    }
}

TEST(AgentBadge, DrawsEachAgentsOwnImageInTheTextColourOfTheAppearance)
{
    QList<QImage> darkImages;
    // Walks the full list of kinds, so a new kind is covered here by itself, while the table in
    // the test above has to be extended by hand.
    for (AgentKind kind : velk::detect::allAgentKinds) {
        SCOPED_TRACE(velk::detect::toString(kind).toStdString());
        AgentBadge badge(kind);
        for (Appearance appearance : {Appearance::dark, Appearance::light}) {
            const QImage image = velk::test::renderBadge(badge, appearance, u"agent-"_s + velk::detect::toString(kind));
            const QColor background = image.pixelColor(0, 0);
            // The image is text-coloured: light on dark, dark on light, and clearly apart from the disc.
            int extreme = appearance == Appearance::dark ? 0 : 255;
            // Only the middle half is searched: a badge of 16 at scale 8 gives 128 pixels, so 32
            // to 95 each way.
            for (int y = image.height() / 4; y < image.height() * 3 / 4; ++y) {
                for (int x = image.width() / 4; x < image.width() * 3 / 4; ++x) {
                    const int lightness = image.pixelColor(x, y).lightness();
                    extreme = appearance == Appearance::dark ? std::max(extreme, lightness) : std::min(extreme, lightness);
                }
            }
            if (appearance == Appearance::dark) {
                // The dark background has lightness 29, so some pixel must exceed 129; the light
                // one has 243, so some pixel must fall below 143.
                EXPECT_GT(extreme, background.lightness() + 100);
                darkImages.append(image);
            } else {
                EXPECT_LT(extreme, background.lightness() - 100);
            }
            // The corners stay outside the disc.
            EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() - 1), background);
        }
    }
    for (qsizetype i = 0; i < darkImages.size(); ++i) {
        for (qsizetype j = i + 1; j < darkImages.size(); ++j)
            EXPECT_NE(darkImages[i], darkImages[j]);
    }
}
