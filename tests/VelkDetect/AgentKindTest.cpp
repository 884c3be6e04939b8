/*
 * Pins the fixed strings of each agent kind and checks that only the exact raw value converts back
 * to a kind.
 */
#include <VelkDetect/AgentKind.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velk::detect;

TEST(AgentKind, NamesEachKindInTableOrder)
{
    struct Row {
        AgentKind kind;
        QString rawValue;
        QString displayName;
        QString badge;
    };
    const Row rows[] = {
        {AgentKind::claudeCode, u"claude"_s, u"Claude"_s, u"agent-claude"_s},
        {AgentKind::codex, u"codex"_s, u"Codex"_s, u"agent-codex"_s},
        {AgentKind::openCode, u"opencode"_s, u"Open Code"_s, u"agent-opencode"_s},
        {AgentKind::cursor, u"cursor-agent"_s, u"Cursor"_s, u"agent-cursor"_s},
    };
    // Stops the test on a size mismatch, because the loop indexes allAgentKinds by row and would
    // otherwise read past its end; a new kind needs a row here, at the same position.
    ASSERT_EQ(std::size(rows), allAgentKinds.size());
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.rawValue.toStdString());
        EXPECT_EQ(allAgentKinds[i], row.kind);
        EXPECT_EQ(toString(row.kind), row.rawValue);
        EXPECT_EQ(displayName(row.kind), row.displayName);
        EXPECT_EQ(badgeAssetName(row.kind), row.badge);
        EXPECT_EQ(agentKindFromString(row.rawValue), row.kind);
    }
}

TEST(AgentKind, ConstructionFromRawValueIsExactAndCaseSensitive)
{
    // Display names, other casing, the shortened "cursor" and a trailing space must all fail, so
    // callers have to normalize text first.
    for (const QString& text : {u"Claude"_s, u"CODEX"_s, u"cursor"_s, u"claude "_s, u""_s, u"Open Code"_s}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(agentKindFromString(text), std::nullopt);
    }
}
