// The cost of idle terminals: twenty real shells in a session store, each with its background
// scans, left alone while the process's own CPU time (user and system, from getrusage) is taken
// over a fixed period and shown as a percentage of one core. Everything lives in a temporary home.
// Usage: velk-bench-sessions [seconds], 60 by default.

#include "BenchHome.h"

#include <Velk/AgentChannel/MonitoringPolicyStore.h>
#include <Velk/AgentChannel/RunFolder.h>
#include <Velk/Sessions/SessionStore.h>
#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Sessions/VelkTerminalView.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>

#include <sys/resource.h>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

constexpr int terminals = 20;
// Long enough for every shell to show its prompt and for every first scan to have run.
constexpr auto settle = 5s;
constexpr int defaultSeconds = 60;

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void runEventLoopFor(std::chrono::milliseconds duration)
{
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv)
{
    const velk::bench::BenchHome home;
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : defaultSeconds;
    if (seconds <= 0) {
        std::fprintf(stderr, "usage: velk-bench-sessions [seconds]\n");
        return 2;
    }

    const velk::bench::BenchServices services;
    {
        velk::SessionStore store;
        velk::MonitoringPolicyStore policyStore(velk::runDirectoryPath());
        store.setMonitoringPolicyStore(&policyStore);
        for (int i = 0; i < terminals; ++i)
            store.newTab(std::nullopt, home.path()).terminalView().resize(800, 400);
        runEventLoopFor(settle);
        int running = 0;
        for (velk::TerminalSession* session : store.sessions())
            running += session->status() == velk::SessionStatus::running() ? 1 : 0;

        const double before = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        runEventLoopFor(std::chrono::seconds(seconds));
        const double used = cpuSeconds() - before;
        const double elapsed = double(wall.nsecsElapsed()) / 1e9;
        std::printf("%d idle terminals (%d running), %.1f s: %.3f s of CPU, %.3f%% of one core\n", terminals, running,
                    elapsed, used, 100.0 * used / elapsed);
    }
    return 0;
}
