/*
 * Maps each agent kind to its raw value, its display name and the name of its badge asset. Parsing
 * has no table of its own: it compares the input with what toString gives for each listed kind, so
 * both directions stay in step.
 */
#include "AgentKind.h"

using namespace Qt::StringLiterals;

namespace velk::detect {

QString toString(AgentKind kind)
{
    switch (kind) {
    case AgentKind::claudeCode:
        return u"claude"_s;
    case AgentKind::codex:
        return u"codex"_s;
    case AgentKind::openCode:
        return u"opencode"_s;
    case AgentKind::cursor:
        return u"cursor-agent"_s;
    }
    // With no default case, a compiler can warn when a new kind is not handled above.
    Q_UNREACHABLE();
    return {};
}

std::optional<AgentKind> agentKindFromString(QStringView rawValue)
{
    // A kind missing from allAgentKinds would never be parsed, even if toString knows it.
    for (AgentKind kind : allAgentKinds) {
        if (rawValue == toString(kind))
            return kind;
    }
    return std::nullopt;
}

QString displayName(AgentKind kind)
{
    switch (kind) {
    case AgentKind::claudeCode:
        return u"Claude"_s;
    case AgentKind::codex:
        return u"Codex"_s;
    case AgentKind::openCode:
        return u"Open Code"_s;
    case AgentKind::cursor:
        return u"Cursor"_s;
    }
    Q_UNREACHABLE();
    return {};
}

QString badgeAssetName(AgentKind kind)
{
    switch (kind) {
    case AgentKind::claudeCode:
        return u"agent-claude"_s;
    case AgentKind::codex:
        return u"agent-codex"_s;
    case AgentKind::openCode:
        return u"agent-opencode"_s;
    case AgentKind::cursor:
        return u"agent-cursor"_s;
    }
    Q_UNREACHABLE();
    return {};
}

} // namespace velk::detect
