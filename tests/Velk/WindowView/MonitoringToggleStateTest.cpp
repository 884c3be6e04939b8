/*
 * Checks the bell symbol, help text and press action that forPolicy derives from each monitoring
 * mode, one row per mode.
 */
#include <Velk/WindowView/MonitoringToggleState.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

using sync::MonitoringMode;

TEST(MonitoringToggleState, TheBellIsOnForEveryModeButOff)
{
    struct Case {
        MonitoringMode mode;
        QString symbol;
        QString help;
        bool pressTurnsOn;
    };
    // The two modes that are not off give identical results, so the bell cannot tell them apart.
    for (const Case& c : {
             Case{MonitoringMode::handleQuestions, u"bell.fill"_s, u"Mute triage assistant for this terminal"_s, false},
             Case{MonitoringMode::notifyOnly, u"bell.fill"_s, u"Mute triage assistant for this terminal"_s, false},
             Case{MonitoringMode::off, u"bell.slash"_s, u"Resume triage assistant for this terminal"_s, true},
         }) {
        // The model detection switch stays false in every row, so a filled bell does not depend on
        // it.
        const MonitoringToggleState state = MonitoringToggleState::forPolicy({c.mode, false, true});
        EXPECT_EQ(state.symbolName(), c.symbol);
        EXPECT_EQ(state.helpText(), c.help);
        EXPECT_EQ(state.pressTurnsOn(), c.pressTurnsOn);
    }
}

} // namespace
} // namespace velk
