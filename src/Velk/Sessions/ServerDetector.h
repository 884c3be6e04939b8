#pragma once

#include <Velk/Sessions/ProcInspector.h>
#include <VelkDetect/AgentKind.h>
#include <VelkDetect/DetectedServerRole.h>

#include <QFuture>
#include <QThreadPool>

#include <chrono>
#include <optional>

namespace velk {

// Finds the development server, watcher or log tail and the agent running below a terminal's
// shell. One detector serves every terminal: its scans run one at a time on its own thread, off
// the GUI thread, and each hands back a plain value through a QFuture. Destroying the detector
// waits for the scans already handed to it.
class ServerDetector {
public:
    struct ScanResult {
        std::optional<detect::DetectedServerRole> role;
        // Whole seconds the youngest listener that matched no rule has run, while under the age at
        // which it would count as a server; only without a role.
        std::optional<int> youngestUnclassifiedListenerAge;
        std::optional<detect::AgentKind> agent;
        // What each process below the shell was at the scan (its id, executable and listening
        // port), so two scans tell whether the tree has settled. Left empty by evaluate().
        QStringList tree;

        friend bool operator==(const ScanResult&, const ScanResult&) = default;
    };

    ServerDetector();
    ~ServerDetector();
    ServerDetector(const ServerDetector&) = delete;
    ServerDetector& operator=(const ServerDetector&) = delete;

    // shellPid is the terminal's child (the shell, or the command that replaced it); an identifier
    // below 1 gives an empty result without reading anything.
    QFuture<ScanResult> scan(qint32 shellPid);

    // The scan itself, on the calling thread.
    static ScanResult scanNow(qint32 shellPid);
    // Classifies a tree already read; ages are measured against `now`.
    static ScanResult evaluate(const QList<ProcInspector::ProcessRecord>& descendants, const QString& shellExecutable,
                               const QStringList& shellArgs, std::chrono::system_clock::time_point now);

private:
    QThreadPool m_pool;
};

} // namespace velk
