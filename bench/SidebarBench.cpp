// How long the sidebar takes to regroup a window of two hundred terminal tabs (real shells in a
// session store, a few of them pinned, waiting or in the background), rows included: the figure to
// hold against one frame at 60 Hz (16.7 ms). Everything lives in a temporary home.
// Usage: velk-bench-sidebar [tabs], 200 by default.

#include "BenchHome.h"

#include <Velk/AgentChannel/MonitoringPolicyStore.h>
#include <Velk/AgentChannel/RunFolder.h>
#include <Velk/Sessions/SessionStore.h>
#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Sidebar/SidebarView.h>
#include <Velk/Windows/WindowSessionModel.h>
#include <Velk/Windows/WindowStore.h>

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    const velk::bench::BenchHome home;
    QApplication app(argc, argv);
    const int tabs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200;
    if (tabs <= 0) {
        std::fprintf(stderr, "usage: velk-bench-sidebar [tabs]\n");
        return 2;
    }

    const velk::bench::BenchServices services;
    {
        velk::SessionStore store;
        velk::MonitoringPolicyStore policyStore(velk::runDirectoryPath());
        store.setMonitoringPolicyStore(&policyStore);
        velk::WindowStore windows;
        velk::WindowSessionModel window(velk::WindowID::make(), store, windows);
        windows.registerModel(window);
        for (int index = 0; index < tabs; ++index) {
            velk::TerminalSession& session = window.newTerminal(std::nullopt, home.path());
            if (index % 7 == 0)
                session.setPin(velk::SessionPin::background);
            else if (index % 11 == 0)
                session.setPin(velk::SessionPin::idle);
            else if (index % 13 == 0)
                session.raiseNotifyOnly(u"ping"_s);
        }
        velk::SidebarView sidebar(window, {});
        sidebar.resize(220, 900);
        sidebar.show();
        QCoreApplication::processEvents();

        // Each round moves one terminal to another section, so rows really change places.
        std::vector<double> milliseconds;
        const QList<velk::TerminalSession*> sessions = window.terminalSessions();
        for (int round = 0; round < 100; ++round) {
            velk::TerminalSession& moved = *sessions.at(1 + (round % (sessions.size() - 1)));
            moved.setPin(moved.pin() == velk::SessionPin::idle ? velk::SessionPin::auto_ : velk::SessionPin::idle);
            QElapsedTimer timer;
            timer.start();
            sidebar.regroup();
            // The layout and paint the regroup asks for.
            QCoreApplication::processEvents();
            milliseconds.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        std::sort(milliseconds.begin(), milliseconds.end());
        std::printf("%d tabs: regroup and relayout median %.2f ms, 95th percentile %.2f ms, worst %.2f ms over %zu rounds\n", tabs,
                    milliseconds[milliseconds.size() / 2], milliseconds[milliseconds.size() * 95 / 100],
                    milliseconds.back(), milliseconds.size());
    }
    return 0;
}
