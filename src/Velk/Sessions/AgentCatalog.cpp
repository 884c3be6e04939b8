/*
 * Holds the fixed list of launchable agents and looks up each binary, either on the calling thread
 * or through a pool thread that runs the same loop.
 */
#include "AgentCatalog.h"

#include "ResolveExecutable.h"

#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;

namespace velk {

using detect::AgentKind;

const QList<AgentCatalog::Entry>& AgentCatalog::entries()
{
    // Built once, on the first call; later calls return the same list.
    static const QList<Entry> catalog{
        {u"claude"_s, u"Claude Code"_s, AgentKind::claudeCode, u"https://docs.anthropic.com/en/docs/claude-code/setup"_s},
        {u"codex"_s, u"Codex"_s, AgentKind::codex, u"https://developers.openai.com/codex/cli"_s},
        {u"cursor-agent"_s, u"Cursor CLI"_s, AgentKind::cursor, u"https://cursor.com/cli"_s},
        {u"opencode"_s, u"opencode"_s, AgentKind::openCode, u"https://opencode.ai"_s},
        {u"aider"_s, u"Aider"_s, std::nullopt, u"https://aider.chat"_s},
        {u"gemini"_s, u"Gemini CLI"_s, std::nullopt, u"https://github.com/google-gemini/gemini-cli"_s},
    };
    return catalog;
}

QFuture<QList<DetectedAgent>> AgentCatalog::detectInstalled(const QList<Entry>& entries)
{
    // The list is captured by value, since the caller's may be gone before the pool thread runs.
    return QtConcurrent::run([entries] { return detectInstalledNow(entries); });
}

QList<DetectedAgent> AgentCatalog::detectInstalledNow(const QList<Entry>& entries)
{
    QList<DetectedAgent> found;
    for (const Entry& entry : entries) {
        // An entry that is not found is left out. The binary serves as both id and launch command;
        // the resolved path is only recorded.
        if (const auto path = resolveExecutable(entry.binary))
            found.append({entry.binary, entry.displayName, entry.binary, entry.kind, *path});
    }
    return found;
}

} // namespace velk
