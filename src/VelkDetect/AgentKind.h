#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace velk::detect {

// The agent command-line tools Velk recognises. The raw value (toString) is the base name of the
// tool's executable.
enum class AgentKind { claudeCode, codex, openCode, cursor };

inline constexpr std::array allAgentKinds{
    AgentKind::claudeCode, AgentKind::codex, AgentKind::openCode, AgentKind::cursor};

QString toString(AgentKind kind);

// Exact and case-sensitive: only the classifiers fold case.
std::optional<AgentKind> agentKindFromString(QStringView rawValue);

QString displayName(AgentKind kind);
QString badgeAssetName(AgentKind kind);

} // namespace velk::detect
