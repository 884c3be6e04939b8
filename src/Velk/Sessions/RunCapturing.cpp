#include "RunCapturing.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace velk {

std::optional<QString> runCapturing(const QString& executable, const QStringList& args, const QString& cwd,
                                    std::chrono::milliseconds timeout)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"NO_COLOR"_s, u"1"_s);
    environment.insert(u"GH_NO_UPDATE_NOTIFIER"_s, u"1"_s);

    QProcess process;
    process.setProgram(executable);
    process.setArguments(args);
    process.setWorkingDirectory(cwd);
    process.setProcessEnvironment(environment);
    // Nothing may wait for an answer on our standard input, and error text is not read.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());

    const QDeadlineTimer deadline(timeout);
    process.start();
    if (!process.waitForStarted(int(deadline.remainingTime())))
        return std::nullopt;
    // waitForFinished drains standard output while it waits, so a chatty tool cannot block on a
    // full pipe.
    if (!process.waitForFinished(int(qMax<qint64>(deadline.remainingTime(), 0)))) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;

    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(process.readAllStandardOutput());
    if (decoder.hasError())
        return std::nullopt;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace velk
