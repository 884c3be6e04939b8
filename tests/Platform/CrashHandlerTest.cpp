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

using namespace Qt::StringLiterals;

namespace {

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

struct Outcome {
    QProcess::ExitStatus status;
    int exitCode;
};

Outcome runProbe(const QString& folder, const QString& how)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral(CRASH_PROBE), {folder, how});
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "the probe hung";
    }
    return {process.exitStatus(), process.exitCode()};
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
    const QRegularExpression name(u"^diagnostic-\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\dZ-[0-9A-F]{8}\\.json$"_s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how.toStdString());
        QTemporaryDir dir;
        const QString folder = dir.filePath(u"Velk/MetricKit"_s);
        const Outcome outcome = runProbe(folder, c.how);
        // The process still dies of its signal.
        EXPECT_EQ(outcome.status, QProcess::CrashExit);

        const QStringList reports = entries(folder);
        ASSERT_EQ(reports.size(), 1) << reports.join(u' ').toStdString();
        EXPECT_TRUE(name.match(reports.first()).hasMatch()) << reports.first().toStdString();
        QFile file(QDir(folder).filePath(reports.first()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QJsonParseError error{};
        const QJsonObject report = QJsonDocument::fromJson(file.readAll(), &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        EXPECT_EQ(report[u"kind"_s].toString(), u"crash"_s);
        EXPECT_EQ(report[u"signal"_s].toInt(), c.signal);
        EXPECT_EQ(report[u"signalName"_s].toString(), c.signalName);
        EXPECT_TRUE(report[u"timestamp"_s].toString().endsWith(u'Z'));
        // The name's time is the report's, with "-" for ":".
        EXPECT_TRUE(reports.first().contains(report[u"timestamp"_s].toString().replace(u':', u'-')));
        const QJsonArray backtrace = report[u"backtrace"_s].toArray();
        ASSERT_FALSE(backtrace.isEmpty());
        bool throughProbe = false;
        for (const QJsonValue& frame : backtrace)
            throughProbe = throughProbe || frame.toString().contains(u"crash-probe"_s);
        EXPECT_TRUE(throughProbe);
    }
}

TEST(CrashHandler, ANormalExitLeavesNothing)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"MetricKit"_s);
    const Outcome outcome = runProbe(folder, u"exit"_s);
    EXPECT_EQ(outcome.status, QProcess::NormalExit);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_EQ(entries(folder), QStringList());
}
