/*
 * Checks the stored switch for agent reads through the default QSettings store. Each case sets up
 * its TempHome before it touches the settings, and the stored value is read back through a newly
 * built BrowserPreference, so the answer has to come from the store and not from an object that is
 * still alive.
 */
#include <Velk/Browser/BrowserPreference.h>

#include <support/TempHome.h>

#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using velk::BrowserPreference;

namespace {

const auto key = QString::fromLatin1(BrowserPreference::allowAgentReadsKey);

} // namespace

TEST(BrowserPreference, AgentsMayReadUnlessAStoredBooleanSaysNo)
{
    struct Case {
        const char* name;
        std::optional<QVariant> stored;
        bool allows;
    };
    // Only a stored boolean false turns reads off. The number 0 and the text "maybe" are not
    // booleans, so they leave the default, true.
    const std::vector<Case> cases{
        {"nothing stored", std::nullopt, true},
        {"true", QVariant(true), true},
        {"false", QVariant(false), false},
        {"a text", QVariant(u"maybe"_s), true},
        {"a number", QVariant(0), true},
    };
    for (const Case& c : cases) {
        velk::test::TempHome home;
        if (c.stored)
            QSettings().setValue(key, *c.stored);
        EXPECT_EQ(BrowserPreference().allowAgentReads(), c.allows) << c.name;
        if (!c.stored) {
            EXPECT_FALSE(QSettings().contains(key)) << "reading writes nothing";
        }
    }
}

TEST(BrowserPreference, TheSettingSurvivesARestart)
{
    velk::test::TempHome home;
    {
        BrowserPreference preference;
        QSignalSpy changes(&preference, &BrowserPreference::allowAgentReadsChanged);
        preference.setAllowAgentReads(false);
        preference.setAllowAgentReads(false);
        // The second call passes the value already held, so two assignments give one signal.
        EXPECT_EQ(changes.count(), 1) << "observers hear of real changes only";
    }
    EXPECT_FALSE(BrowserPreference().allowAgentReads());

    {
        BrowserPreference preference;
        preference.setAllowAgentReads(true);
    }
    EXPECT_TRUE(BrowserPreference().allowAgentReads());
    // Compared as text, which matches whether QSettings hands back a bool or the word "true".
    EXPECT_EQ(QSettings().value(key).toString(), u"true"_s) << "every assignment is written";
}
