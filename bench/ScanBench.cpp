// Times one server-detector scan of a terminal-like tree of 200 processes: a root shell, nine
// subshells with 21 sleepers each and one process listening on a TCP port, so the scan reads the
// whole process table, the details of 199 descendants and the descriptors of each.

#include <Velk/Sessions/ProcInspector.h>
#include <Velk/Sessions/ServerDetector.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <vector>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int expectedDescendants = 199;
constexpr int scans = 60;

const char* const treeScript = R"(
for i in 1 2 3 4 5 6 7 8 9; do
  ( for j in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21; do sleep 600 & done; wait ) &
done
python3 -c 'import socket, time; s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(); time.sleep(600)' &
wait
)";

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);

    QProcess root;
    // Its own process group, so the whole tree goes with one signal at the end.
    root.setChildProcessModifier([] { ::setpgid(0, 0); });
    root.start(u"/bin/sh"_s, {u"-c"_s, QString::fromUtf8(treeScript)});
    if (!root.waitForStarted()) {
        std::fprintf(stderr, "could not start the process tree\n");
        return 1;
    }
    const qint32 rootPid = qint32(root.processId());

    QElapsedTimer waited;
    waited.start();
    while (velk::ProcInspector::descendants(rootPid).size() < expectedDescendants && waited.elapsed() < 30'000)
        QThread::msleep(50);
    const qsizetype descendants = velk::ProcInspector::descendants(rootPid).size();
    if (descendants < expectedDescendants) {
        std::fprintf(stderr, "the tree reached only %lld descendants\n", static_cast<long long>(descendants));
        ::kill(-rootPid, SIGKILL);
        return 1;
    }

    velk::ServerDetector::ScanResult result;
    for (int i = 0; i < 5; ++i)
        result = velk::ServerDetector::scanNow(rootPid);

    std::vector<double> milliseconds;
    for (int i = 0; i < scans; ++i) {
        QElapsedTimer timer;
        timer.start();
        result = velk::ServerDetector::scanNow(rootPid);
        milliseconds.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(milliseconds.begin(), milliseconds.end());

    // The part every scan pays whatever the tree: reading the whole process table.
    std::vector<double> tableMilliseconds;
    for (int i = 0; i < scans; ++i) {
        QElapsedTimer timer;
        timer.start();
        (void)velk::ProcInspector::basicRecords();
        tableMilliseconds.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(tableMilliseconds.begin(), tableMilliseconds.end());

    const qsizetype machineProcesses = velk::ProcInspector::allPids().size();
    std::printf("scan(shellPid:) of a %lld-process tree (%lld processes on the machine): median %.2f ms "
                "(min %.2f, max %.2f) over %d scans; found %s\n",
        static_cast<long long>(descendants + 1), static_cast<long long>(machineProcesses),
        milliseconds[milliseconds.size() / 2], milliseconds.front(), milliseconds.back(), scans,
        result.youngestUnclassifiedListenerAge || result.role ? "the listener" : "no listener");
    std::printf("of which reading the process table: median %.2f ms\n", tableMilliseconds[tableMilliseconds.size() / 2]);

    ::kill(-rootPid, SIGKILL);
    root.waitForFinished();
    return 0;
}
