#pragma once

#include <QProcess>
#include <QString>

#include <memory>
#include <vector>

namespace velk::test {

// Evolution Data Server's source registry and calendar factory from the system's packages, started
// on a given bus with the test's HOME and XDG folders, so they read and write only inside it.
class EvolutionDataServer {
public:
    explicit EvolutionDataServer(QString busAddress);
    ~EvolutionDataServer();

    // Starts both and waits until the default task list opens. The caller's process must already
    // use the same bus as its session bus (GLib keeps the first one it opens).
    bool start();

private:
    QString m_busAddress;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

} // namespace velk::test
