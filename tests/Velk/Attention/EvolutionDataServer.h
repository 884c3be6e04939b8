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

    // Starts both and waits until both own their bus names.
    bool start();

private:
    QString m_busAddress;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

} // namespace velk::test
