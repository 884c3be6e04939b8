#pragma once

#include <VelkDetect/AgentKind.h>

#include <QFuture>
#include <QList>
#include <QString>

#include <optional>

namespace velk {

// One agent tool found on this machine.
struct DetectedAgent {
    QString id; // the catalog entry's binary
    QString displayName;
    QString launchCommand; // typed into a terminal, whose own PATH finds it
    std::optional<detect::AgentKind> kind;
    QString path; // where it was found

    friend bool operator==(const DetectedAgent&, const DetectedAgent&) = default;
};

// The command-line coding agents Velk offers to launch, and the search for the installed ones.
class AgentCatalog {
public:
    struct Entry {
        QString binary;
        QString displayName;
        std::optional<detect::AgentKind> kind; // absent for agents without special handling
        QString installURL;

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    AgentCatalog() = delete;

    static const QList<Entry>& entries();

    // The entries whose binary resolveExecutable() finds, in the order given. Runs on Qt's global
    // thread pool, never on the GUI thread, since each lookup may touch a dozen folders.
    static QFuture<QList<DetectedAgent>> detectInstalled(const QList<Entry>& entries);
    // The same search on the calling thread.
    static QList<DetectedAgent> detectInstalledNow(const QList<Entry>& entries);
};

} // namespace velk
