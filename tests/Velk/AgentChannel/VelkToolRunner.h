#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

namespace velk::test {

// Runs the installed `velk` script under bash as an agent would, without blocking the event loop,
// so a watcher in the same process can answer it.
class VelkToolRunner {
public:
    struct Result {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };

    // `toolPath` is the installed script; the environment starts from the test's own.
    explicit VelkToolRunner(QString toolPath);

    QProcessEnvironment& environment() { return m_environment; }
    // Terminal variables as a Velk shell has them.
    void setSession(const QString& sessionId, const QString& runDir);
    void clearSession();
    // A program and its arguments that start the tool, such as a clock changer.
    void setLauncher(QStringList launcher) { m_launcher = std::move(launcher); }

    std::unique_ptr<QProcess> start(const QStringList& arguments, const QString& workingDirectory = {},
                                    const QByteArray& input = {}) const;
    // Waits for the process to end while the event loop runs.
    static Result finish(QProcess& process);
    Result run(const QStringList& arguments, const QString& workingDirectory = {}, const QByteArray& input = {}) const;

private:
    QString m_toolPath;
    QProcessEnvironment m_environment;
    QStringList m_launcher;
};

} // namespace velk::test
