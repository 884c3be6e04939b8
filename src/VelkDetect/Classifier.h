#pragma once

#include <VelkDetect/AgentKind.h>
#include <VelkDetect/DetectedServerRole.h>

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Tells which agent a process is or a launch command starts, and which development-server role a
// terminal's descendants give it. Pure functions of their inputs, callable from any thread; the
// process data comes from /proc through the server detector.
namespace velk::detect::Classifier {

// One descendant process of a terminal, as the classifiers see it.
struct Descendant {
    QString executable; // full path; empty when unavailable
    QStringList args; // argv, the program name first
    std::optional<int> listeningPort;
    qint64 ageSeconds = 0; // whole seconds, truncated

    friend bool operator==(const Descendant&, const Descendant&) = default;
};

// A listener that matches no catalog rule counts as an HTTP server only from this age on, so a
// short-lived helper that opens a port does not file the tab as a server.
inline constexpr qint64 minimumListenerAgeSeconds = 5;

// The interpreters whose script argument may name an agent: "node", "bun", "deno".
const QSet<QString>& scriptInterpreters();

std::optional<AgentKind> classify(const QString& executable, const QStringList& args);

// The launch command of a new tab: its first space-separated word alone decides.
std::optional<AgentKind> classifyCommandLine(const QString& commandLine);

// Descendants in breadth-first order; the first that yields a role decides.
std::optional<DetectedServerRole> detectServer(const QList<Descendant>& descendants);

} // namespace velk::detect::Classifier
