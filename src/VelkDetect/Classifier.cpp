#include "Classifier.h"

#include "PathBaseName.h"
#include "ServerCatalog.h"

using namespace Qt::StringLiterals;

namespace velk::detect::Classifier {

namespace {

QString lowerBaseName(QStringView path)
{
    return pathBaseName(path).toString().toLower();
}

std::optional<AgentKind> agentNamed(QStringView path)
{
    return agentKindFromString(lowerBaseName(path));
}

} // namespace

const QSet<QString>& scriptInterpreters()
{
    static const QSet<QString> interpreters{u"node"_s, u"bun"_s, u"deno"_s};
    return interpreters;
}

std::optional<AgentKind> classify(const QString& executable, const QStringList& args)
{
    const QString executableName = lowerBaseName(executable);
    if (const auto kind = agentKindFromString(executableName))
        return kind;
    // The program name counts whatever the executable is: a wrapper may exec an interpreter
    // under the agent's name.
    if (!args.isEmpty()) {
        if (const auto kind = agentNamed(args.first()))
            return kind;
    }
    // A script agent runs as "node /path/bin/claude ...", perhaps with one interpreter option
    // before the script; later arguments are the agent's own and never looked at.
    if (scriptInterpreters().contains(executableName)) {
        for (qsizetype i = 1; i < qMin(args.size(), qsizetype(3)); ++i) {
            if (const auto kind = agentNamed(args.at(i)))
                return kind;
        }
    }
    return std::nullopt;
}

std::optional<AgentKind> classifyCommandLine(const QString& commandLine)
{
    // Only the space character separates words here; a tab is part of a word.
    const qsizetype start = [&] {
        qsizetype i = 0;
        while (i < commandLine.size() && commandLine[i] == u' ')
            ++i;
        return i;
    }();
    if (start == commandLine.size())
        return std::nullopt;
    qsizetype end = commandLine.indexOf(u' ', start);
    if (end < 0)
        end = commandLine.size();
    return agentNamed(QStringView(commandLine).sliced(start, end - start));
}

std::optional<DetectedServerRole> detectServer(const QList<Descendant>& descendants)
{
    for (const Descendant& descendant : descendants) {
        if (const auto entry = ServerCatalog::match(descendant.executable, descendant.args)) {
            switch (entry->role) {
            case ServerCatalog::Role::watcher:
                return DetectedServerRole{DetectedServerRole::Watcher{entry->label}};
            case ServerCatalog::Role::logTail:
                return DetectedServerRole{DetectedServerRole::LogTail{entry->label}};
            case ServerCatalog::Role::httpServer:
                // A dev server's launcher often forks the process that listens; the one without
                // a port is passed over so its listening child can decide.
                if (descendant.listeningPort)
                    return DetectedServerRole{
                        DetectedServerRole::HttpServer{entry->label, descendant.listeningPort}};
                continue;
            }
        }
        if (descendant.listeningPort && descendant.ageSeconds >= minimumListenerAgeSeconds) {
            return DetectedServerRole{DetectedServerRole::HttpServer{
                pathBaseName(descendant.executable).toString(), descendant.listeningPort}};
        }
    }
    return std::nullopt;
}

} // namespace velk::detect::Classifier
