/*
 * Checks the crash handler from outside, by running a separate probe program that installs it over
 * a folder and then dies, waits or exits as told. Each test picks a folder inside a temporary
 * directory, runs the probe to its end, and then compares the exit status and the files left
 * behind with what was asked for. The crash has to happen in another process, because the signals
 * under test kill the one that receives them.
 */
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Hidden and system entries are listed too, so a leftover temporary file counts as an extra entry.
// A folder that does not exist also gives an empty list.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// How the probe ended, with the pid it had, so that a report can be matched to the process that
// wrote it.
struct Outcome {
    QProcess::ExitStatus status;
    int exitCode;
    qint64 pid;
};

// Runs the probe; `whileRunning`, when given, runs once the probe said it is ready.
Outcome runProbe(const QString& folder, const QString& how, const std::function<void(qint64 pid)>& whileRunning = {})
{
    QProcess process;
    // With a callback the probe's standard output must stay readable here for the "ready" line, so
    // only its errors are forwarded.
    process.setProcessChannelMode(whileRunning ? QProcess::ForwardedErrorChannel : QProcess::ForwardedChannels);
    process.start(QStringLiteral(CRASH_PROBE), {folder, how});
    // Taken while the probe runs: QProcess no longer gives the pid once the process has finished.
    const qint64 pid = process.processId();
    if (whileRunning) {
        // Ends on a full line, or when a wait fails because the probe exited or stayed silent for
        // a minute; the check below then reports the missing "ready".
        while (!process.canReadLine() && process.waitForReadyRead(60000)) {
        }
        EXPECT_EQ(process.readLine().trimmed(), "ready");
        whileRunning(pid);
    }
    // A hung probe is killed and reaped before the failure is recorded, so it does not outlive the
    // test.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "the probe hung";
    }
    return {process.exitStatus(), process.exitCode(), pid};
}

// The one report the folder holds, parsed.
QJsonObject onlyReport(const QString& folder)
{
    const QStringList reports = entries(folder);
    // The empty object returned here makes later lookups give default values, so the caller's
    // checks fail without a crash.
    if (reports.size() != 1) {
        ADD_FAILURE() << "reports: " << reports.join(u' ').toStdString();
        return {};
    }
    QFile file(QDir(folder).filePath(reports.first()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QJsonParseError error{};
    // A report cut short, or followed by stray bytes, is a parse error, which is how a
    // half-written file would show.
    const QJsonObject report = QJsonDocument::fromJson(file.readAll(), &error).object();
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return report;
}

} // namespace

TEST(CrashHandler, AFatalSignalLeavesOneWholeReport)
{
    struct Case {
        QString how;
        int signal;
        QString signalName;
    };
    const Case cases[] = {
        {u"segv"_s, SIGSEGV, u"SIGSEGV"_s}, {u"abort"_s, SIGABRT, u"SIGABRT"_s}, {u"bus"_s, SIGBUS, u"SIGBUS"_s},
        {u"fpe"_s, SIGFPE, u"SIGFPE"_s},    {u"ill"_s, SIGILL, u"SIGILL"_s},
    };
    // The time is written with "-" throughout and ends in Z; eight upper-case hexadecimal digits
    // follow it.
    const QRegularExpression name(u"^diagnostic-\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\dZ-[0-9A-F]{8}\\.json$"_s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how.toStdString());
        QTemporaryDir dir;
        // Neither of the two folder levels exists yet, so installing the handler has to create
        // both.
        const QString folder = dir.filePath(u"Velk/MetricKit"_s);
        const Outcome outcome = runProbe(folder, c.how);
        // The process still dies of its signal.
        EXPECT_EQ(outcome.status, QProcess::CrashExit);

        const QStringList reports = entries(folder);
        // Stops the whole test, later signals included, because first() below needs an entry.
        ASSERT_EQ(reports.size(), 1) << reports.join(u' ').toStdString();
        EXPECT_TRUE(name.match(reports.first()).hasMatch()) << reports.first().toStdString();
        const QJsonObject report = onlyReport(folder);
        EXPECT_EQ(report[u"kind"_s].toString(), u"crash"_s);
        EXPECT_EQ(report[u"signal"_s].toInt(), c.signal);
        EXPECT_EQ(report[u"signalName"_s].toString(), c.signalName);
        EXPECT_TRUE(report[u"timestamp"_s].toString().endsWith(u'Z'));
        // The name's time is the report's, with "-" for ":".
        EXPECT_TRUE(reports.first().contains(report[u"timestamp"_s].toString().replace(u':', u'-')));
        const QJsonArray backtrace = report[u"backtrace"_s].toArray();
        ASSERT_FALSE(backtrace.isEmpty());
        // At least one frame must lie in the probe's own program; a trace of library frames alone
        // would not show where it died.
        bool throughProbe = false;
        for (const QJsonValue& frame : backtrace)
            throughProbe = throughProbe || frame.toString().contains(u"crash-probe"_s);
        EXPECT_TRUE(throughProbe);
        // Only a real fault has an address; a signal the probe raised itself names the probe as its sender.
        if (c.signal == SIGSEGV) {
            EXPECT_TRUE(report[u"faultAddress"_s].toString().startsWith(u"0x"_s));
            EXPECT_FALSE(report.contains(u"sender"_s));
        } else {
            EXPECT_FALSE(report.contains(u"faultAddress"_s));
            EXPECT_EQ(report[u"sender"_s][u"pid"_s].toInteger(), outcome.pid);
        }
    }
}

TEST(CrashHandler, ASignalSentWithKillNamesItsSender)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"MetricKit"_s);
    // The probe prints "ready" after installing the handler, so the signal cannot arrive too early
    // and kill it without a report.
    const Outcome outcome = runProbe(folder, u"wait"_s, [](qint64 pid) { ::kill(static_cast<pid_t>(pid), SIGSEGV); });
    EXPECT_EQ(outcome.status, QProcess::CrashExit);
    const QJsonObject report = onlyReport(folder);
    EXPECT_EQ(report[u"signal"_s].toInt(), SIGSEGV);
    EXPECT_EQ(report[u"pid"_s].toInteger(), outcome.pid);
    // The sender is this test process, since the callback calls kill from here.
    EXPECT_EQ(report[u"sender"_s][u"pid"_s].toInteger(), ::getpid());
    EXPECT_EQ(report[u"sender"_s][u"uid"_s].toInteger(), ::getuid());
    // The same signal number as a real fault, but no memory access caused it, so there is no
    // address to report.
    EXPECT_FALSE(report.contains(u"faultAddress"_s));
}

TEST(CrashHandler, ANormalExitLeavesNothing)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"MetricKit"_s);
    const Outcome outcome = runProbe(folder, u"exit"_s);
    EXPECT_EQ(outcome.status, QProcess::NormalExit);
    EXPECT_EQ(outcome.exitCode, 0);
    // Shows that the handler was installed: a missing folder would pass the empty-list check as
    // well.
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_EQ(entries(folder), QStringList());
}
