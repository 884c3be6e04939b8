// Against a pouchdb-server in memory on 127.0.0.1: saves 1,000 terminal-session records in batches, then
// reads a change feed of 10,000 changes round by round, and reports the times and the process's memory
// while the feed streams (resident size after each round, and the peak). The feed hands each round over
// and keeps nothing, so the resident size should stay level however long the feed is.

#include <VelkSync/ChangeFeed.h>
#include <VelkSync/SyncDatabase.h>
#include <VelkSync/TerminalSessionRecord.h>

#include <support/PouchServer.h>
#include <support/TempHome.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int sessionRecords = 1000;
constexpr int sessionBatch = 100;
// The total for the whole feed, counting the sessionRecords saved in the timed part; main tops the
// database up with the other 9,000.
constexpr int feedChanges = 10000;
constexpr int feedBatch = 1000;

// A field of /proc/self/status in kB ("VmRSS", "VmHWM").
long statusKiB(const char* field)
{
    // Gives -1 when the file can't be opened or has no such field.
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The colon makes the whole field name match, not just the start of a longer one. From "VmRSS:
    // 5120 kB" the code below cuts the prefix, trims the blanks and takes the part before the
    // space, 5120.
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// `from` only numbers the tab titles; each record gets a fresh UUID, so no two calls build the
// same record.
QList<velk::sync::SyncRecord> sessions(int count, int from)
{
    QList<velk::sync::SyncRecord> records;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = from; i < from + count; ++i) {
        velk::sync::TerminalSessionRecord value{QUuid::createUuid(), u"bench-mac"_s, u"tab "_s + QString::number(i),
                                                u"running"_s, now, now,
                                                u"$ make test\n[ 40%] Building CXX object src/file.cpp.o\n"_s.repeated(4),
                                                now, 1};
        records.append(value.toSyncRecord());
    }
    return records;
}

// Blocks on each batch before building the next, so one batch at most is in flight. The last batch
// shrinks to what is left: a total of 250 in batches of 100 saves 100, 100 and 50. Stops at the
// first failure without removing the batches already saved.
bool saveInBatches(const velk::sync::SyncDatabase& database, int total, int batch, int from)
{
    for (int done = 0; done < total; done += batch) {
        const auto saved = QCoro::waitFor(database.saveRecords(sessions(std::min(batch, total - done), from + done)));
        if (!saved) {
            std::fprintf(stderr, "save failed: %s\n", qPrintable(saved.error().message));
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    velk::test::TempHome home;
    velk::test::PouchServer server;
    if (!server.isReady()) {
        std::fputs("pouchdb-server did not start (run scripts/bootstrap)\n", stderr);
        return 1;
    }
    const velk::sync::SyncDatabase database(velk::sync::SyncAccount{
        server.url(), u"bench"_s, server.login(), server.password(), velk::sync::SyncKey::generate()});
    if (!QCoro::waitFor(database.ensureZone()))
        return 1;

    // Started once the zone exists, so server start-up and zone creation stay out of the figure;
    // building the records is in it.
    QElapsedTimer timer;
    timer.start();
    if (!saveInBatches(database, sessionRecords, sessionBatch, 0))
        return 1;
    const qint64 saveMs = timer.elapsed();
    std::printf("saved %d session records in batches of %d: %lld ms (%.1f records/s)\n", sessionRecords, sessionBatch,
                saveMs, sessionRecords * 1000.0 / std::max<qint64>(1, saveMs));

    // Untimed: nine batches of 1,000, with titles running on from tab 1000 to tab 9999.
    if (!saveInBatches(database, feedChanges - sessionRecords, feedBatch, sessionRecords))
        return 1;

    velk::sync::ChangeTokenStore tokens(u"VelkZone.changeToken.mac"_s);
    velk::sync::ChangeFeed feed(database, tokens);
    // Taken after all the saves, so whatever memory they left resident is already in the baseline.
    const long before = statusKiB("VmRSS");
    // Both bounds start from the baseline, so the printed range includes it even if no round
    // arrives.
    long lowest = before;
    long highest = before;
    int changes = 0;
    int rounds = 0;
    timer.restart();
    const auto fetched = QCoro::waitFor(feed.fetchChanges([&](const velk::sync::ChangeFeedEvent& event) {
        changes += int(event.changedRecords.size() + event.deletedRecordIDs.size());
        ++rounds;
        // Read while the event is still alive, so the sample includes the round's own records. The
        // read itself counts towards feedMs.
        const long resident = statusKiB("VmRSS");
        lowest = std::min(lowest, resident);
        highest = std::max(highest, resident);
    }));
    const qint64 feedMs = timer.elapsed();
    if (!fetched) {
        std::fprintf(stderr, "feed failed: %s\n", qPrintable(fetched.error().message));
        return 1;
    }
    std::printf("read a feed of %d changes in %d rounds of up to %d: %lld ms (%.1f changes/s)\n", changes, rounds,
                velk::sync::ChangeFeed::defaultRoundSize, feedMs, changes * 1000.0 / std::max<qint64>(1, feedMs));
    // VmHWM covers the whole life of the process, saves included, so it can lie above the highest
    // sample.
    std::printf("resident memory while streaming: %ld kB before, %ld-%ld kB across rounds, peak %ld kB\n", before,
                lowest, highest, statusKiB("VmHWM"));
    // A feed that ends without error but with a different count still prints its figures, then
    // exits with 1.
    return changes == feedChanges ? 0 : 1;
}
