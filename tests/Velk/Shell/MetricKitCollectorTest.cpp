/*
 * Checks that diagnostic payloads are archived one file each, that old entries are pruned by
 * modification time, and that a blocked main thread produces a report. The collector tests use a
 * temporary folder and compare its entries and the captured log. The watchdog tests block or idle
 * the test's own thread while the watchdog observes it; in one of them its callback feeds the
 * collector, which covers the path from a hang to a file.
 */
#include <Platform/HangWatchdog.h>
#include <Velk/Shell/MetricKitCollector.h>

#include <support/LogCapture.h>

#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sys/time.h>
#include <thread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using velk::MetricKitCollector;

namespace {

// A date and time with hyphens in place of colons, then eight uppercase hex digits that keep
// payloads of the same second apart.
const QRegularExpression archiveName(u"^diagnostic-\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\dZ-[0-9A-F]{8}\\.json$"_s);

// Hidden and system entries are listed too, so a stray temporary file or an unpruned dot file
// would show up in the comparisons.
QStringList archived(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void setModified(const QString& path, const QDateTime& modified)
{
    // Access and modification time are both set, in whole seconds with the microseconds at zero.
    const timeval times[2] = {{time_t(modified.toSecsSinceEpoch()), 0}, {time_t(modified.toSecsSinceEpoch()), 0}};
    ASSERT_EQ(::utimes(QFile::encodeName(path).constData(), times), 0) << path.toStdString();
}

void writeFile(const QString& path, const QByteArray& data, const QDateTime& modified)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    file.close();
    // The time is set after the file is closed, because writing would move it back to the present.
    setModified(path, modified);
}

} // namespace

TEST(MetricKitCollector, ArchivesEachPayloadUnderItsOwnName)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"Velk/MetricKit"_s);
    const MetricKitCollector collector(folder);
    ASSERT_TRUE(QDir(folder).exists());
    // Capturing begins after the collector is built, so the log comparison covers only what
    // handle() prints.
    velk::test::LogCapture log("com.velk.app.metrickit");

    collector.handle({R"({"kind":"hang","n":1})", R"({"kind":"hang","n":2})"});
    const QStringList names = archived(folder);
    ASSERT_EQ(names.size(), 2);
    QList<QByteArray> payloads;
    for (const QString& name : names) {
        EXPECT_TRUE(archiveName.match(name).hasMatch()) << name.toStdString();
        payloads.append(contents(QDir(folder).filePath(name)));
    }
    // Both payloads can fall into the same second, and then the hex digits decide the order of the
    // names. Sorting by content makes the comparison independent of that.
    std::sort(payloads.begin(), payloads.end());
    EXPECT_EQ(payloads, (QList<QByteArray>{R"({"kind":"hang","n":1})", R"({"kind":"hang","n":2})"}));

    collector.handle({});
    EXPECT_EQ(archived(folder).size(), 2);
    EXPECT_EQ(log.lines(), (QStringList{u"archived 2 diagnostic payload(s)"_s, u"archived 0 diagnostic payload(s)"_s}));
}

TEST(MetricKitCollector, AFailedWriteLogsEachPayloadAndStillReportsTheCount)
{
    QTemporaryDir dir;
    // A file where the folder should be: no write can succeed, whoever runs the test.
    const QString folder = dir.filePath(u"MetricKit"_s);
    writeFile(folder, "not a folder", QDateTime::currentDateTimeUtc());
    const MetricKitCollector collector(folder);
    velk::test::LogCapture log("com.velk.app.metrickit");

    collector.handle({"{}", "{}"});
    // One line for each of the two failures, then the summary. The summary counts payloads
    // received, so it says 2 although nothing was written.
    ASSERT_EQ(log.lines().size(), 3);
    EXPECT_TRUE(log.lines()[0].startsWith(u"failed to archive diagnostic payload: "_s)) << log.lines()[0].toStdString();
    EXPECT_TRUE(log.lines()[1].startsWith(u"failed to archive diagnostic payload: "_s));
    EXPECT_EQ(log.lines()[2], u"archived 2 diagnostic payload(s)"_s);
}

TEST(MetricKitCollector, PruningDeletesWhatIsOlderThanThirtyDays)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"MetricKit"_s);
    const MetricKitCollector collector(folder);
    // One reading of the clock serves both the file times and the pruning call, so the ages are
    // exact: 29 days lies just inside the limit and 31 just outside.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDir archive(folder);
    writeFile(archive.filePath(u"diagnostic-29-days.json"_s), "{}", now.addDays(-29));
    writeFile(archive.filePath(u"diagnostic-31-days.json"_s), "{}", now.addDays(-31));
    writeFile(archive.filePath(u".hidden-31-days"_s), "", now.addDays(-31));
    writeFile(archive.filePath(u"fresh.json"_s), "{}", now);
    ASSERT_TRUE(archive.mkpath(u"old-folder/inner"_s));
    writeFile(archive.filePath(u"old-folder/inner/report.json"_s), "{}", now.addDays(-40));
    // Creating entries inside a folder renews its modification time, so the folder is aged last.
    // Being 40 days old, it is removed together with its contents.
    setModified(archive.filePath(u"old-folder"_s), now.addDays(-40));

    collector.pruneOldPayloads(now);
    EXPECT_EQ(archived(folder), (QStringList{u"diagnostic-29-days.json"_s, u"fresh.json"_s}));

    // A folder the user deleted is no error and stays deleted.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    collector.pruneOldPayloads(now);
    EXPECT_FALSE(QDir(folder).exists());
}

TEST(MetricKitCollector, AMainThreadBlockedPastTheLimitLeavesAHangReport)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"MetricKit"_s);
    const MetricKitCollector collector(folder);
    constexpr auto limit = 100ms;
    // Declared after the collector, so the watchdog is destroyed first and its callback cannot use
    // a collector that is gone. This thread stays blocked below, so the callback has to run on
    // another one.
    const velk::platform::HangWatchdog watchdog(limit, [&collector](const QByteArray& report) {
        collector.handle({report});
    });

    // Block this thread, without handling events, until the report is there.
    const auto giveUp = std::chrono::steady_clock::now() + 60s;
    QStringList reports;
    while (std::chrono::steady_clock::now() < giveUp) {
        reports = QDir(folder).entryList({u"diagnostic-*.json"_s}, QDir::Files);
        if (!reports.isEmpty())
            break;
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(archiveName.match(reports.first()).hasMatch());
    const QJsonObject report = QJsonDocument::fromJson(contents(QDir(folder).filePath(reports.first()))).object();
    EXPECT_EQ(report[u"kind"_s].toString(), u"hang"_s);
    // The measured time may run past the limit before it is noticed, so it is only bounded from
    // below, while the limit itself is reported exactly.
    EXPECT_GE(report[u"unresponsiveMilliseconds"_s].toInteger(), 100);
    EXPECT_EQ(report[u"limitMilliseconds"_s].toInteger(), 100);
}

TEST(MetricKitCollector, TimeSpentWaitingForEventsIsNoHangButABusySpanAfterItIs)
{
    constexpr auto limit = 100ms;
    // Atomic because the callback increments it from another thread while this one polls it.
    std::atomic<int> reports = 0;
    const velk::platform::HangWatchdog watchdog(limit, [&reports](const QByteArray&) { ++reports; });

    // Several limits spent asleep in the event loop report nothing.
    QEventLoop idle;
    // Five limits make 500 ms without a handler running. Time asleep in the event loop must not
    // count as blocked.
    QTimer::singleShot(5 * limit, &idle, &QEventLoop::quit);
    idle.exec();
    EXPECT_EQ(reports.load(), 0);

    // A handler that keeps the thread past the limit is reported once it has gone on long enough.
    QEventLoop busy;
    // The zero timer fires once busy.exec() runs, so the blocking happens inside an event handler.
    // The handler holds the thread until the first report arrives, then lets the loop end.
    QTimer::singleShot(0, &busy, [&] {
        const auto giveUp = std::chrono::steady_clock::now() + 60s;
        while (reports.load() == 0 && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(5ms);
        busy.quit();
    });
    busy.exec();
    // Exactly one: the same busy span must not be reported repeatedly.
    EXPECT_EQ(reports.load(), 1);
}
