/*
 * Checks waitingOrder(), which takes one candidate per tab and returns the indices of those to
 * list, in card order. The first test covers the filter, one candidate at a time; the second
 * covers sorting and filtering together.
 */
#include <Velk/Triage/WaitingSessions.h>

#include <QDateTime>

#include <gtest/gtest.h>

namespace velk {
namespace {

using Source = AttentionSignal::Source;
using sync::MonitoringMode;
using sync::MonitoringPolicy;

const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
// Of these policies, agentManaged and off hold detected signals back and notifyOnly lets them
// through. off does so even with both of its flags true.
constexpr MonitoringPolicy agentManaged{MonitoringMode::handleQuestions, false, true};
constexpr MonitoringPolicy off{MonitoringMode::off, true, true};
constexpr MonitoringPolicy notifyOnly{MonitoringMode::notifyOnly, true, false};

// Builds a candidate that is waiting, raised the given seconds after t0. Without a number the
// raise time stays unset, which sorts differently from 0.
TriageCandidate waiting(std::optional<Source> source, std::optional<int> raisedAfter,
                        MonitoringPolicy policy = MonitoringPolicy::defaultPolicy)
{
    std::optional<QDateTime> raisedAt;
    if (raisedAfter)
        raisedAt = t0.addSecs(*raisedAfter);
    return {true, source, raisedAt, policy};
}

TEST(WaitingSessions, ListsOnlyWhatTheTerminalsPolicyLetsThrough)
{
    struct Case {
        const char* name;
        TriageCandidate candidate;
        bool listed;
    };
    // The first row is written out because waiting() cannot make a candidate that is not waiting.
    // Explicit requests and waiting without a signal pass even when the mode is off.
    const Case cases[] = {
        {"not waiting", {false, Source::pattern, t0, MonitoringPolicy::defaultPolicy}, false},
        {"waiting without a signal", waiting(std::nullopt, 0, off), true},
        {"agent tool, mode off", waiting(Source::explicitRequest, 0, off), true},
        {"agent tool, model off", waiting(Source::explicitRequest, 0, agentManaged), true},
        {"detected, default policy", waiting(Source::pattern, 0), true},
        {"detected, notify only", waiting(Source::heuristic, 0, notifyOnly), true},
        {"detected, agent-managed", waiting(Source::llm, 0, agentManaged), false},
        {"detected, mode off", waiting(Source::pattern, 0, off), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(waitingOrder({c.candidate}), c.listed ? QList<int>{0} : QList<int>{}) << c.name;
}

TEST(WaitingSessions, OldestFirstWithUntimedFirstAndTiesInTabOrder)
{
    const QList<TriageCandidate> tabs{
        waiting(Source::pattern, 30), // 0
        waiting(Source::pattern, 10), // 1
        waiting(std::nullopt, std::nullopt), // 2
        waiting(Source::explicitRequest, 10), // 3: same instant as 1
        waiting(Source::pattern, 5, off), // 4: not listed
        waiting(Source::pattern, std::nullopt), // 5
        waiting(Source::pattern, 20), // 6
    };
    // Untimed 2 and 5 lead in tab order, then 1 and 3 at 10 s, 6 at 20 s and 0 at 30 s. Tab 4 has
    // the earliest time but its policy drops it. The numbers stay those of the full tab list, with
    // no renumbering for the gap.
    EXPECT_EQ(waitingOrder(tabs), (QList<int>{2, 5, 1, 3, 6, 0}));
}

} // namespace
} // namespace velk
