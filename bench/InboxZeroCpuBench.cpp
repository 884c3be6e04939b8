// What a window showing the inbox-zero orbs of three idle terminals costs: the process's CPU time
// and the timer wake-ups of the orbs (their frame clock, their once-a-second placing and their
// description loops) over a stretch of seconds with the window on screen, then as long again with
// it minimised, where the orbs must not wake the process at all. Real shells in a temporary home;
// offscreen unless QT_QPA_PLATFORM says otherwise.
// Usage: velk-bench-orbs [seconds], 20 by default.

#include "BenchHome.h"

#include <Velk/AgentChannel/MonitoringPolicyStore.h>
#include <Velk/AgentChannel/RunFolder.h>
#include <Velk/Sessions/SessionStore.h>
#include <Velk/Triage/InboxZeroView.h>
#include <Velk/Windows/WindowSessionModel.h>
#include <Velk/Windows/WindowStore.h>

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Counts the timer events the whole process receives, and those of them that belong to the orbs:
// whatever the view owns, down its tree of objects.
class WakeCounter : public QObject {
public:
    explicit WakeCounter(QObject& orbs)
        : m_orbs(orbs)
    {
        qApp->installEventFilter(this);
    }

    int all = 0;
    int orbs = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Timer) {
            ++all;
            for (QObject* owner = watched; owner; owner = owner->parent()) {
                if (owner == &m_orbs) {
                    ++orbs;
                    break;
                }
            }
        }
        return false;
    }

private:
    QObject& m_orbs;
};

struct Stretch {
    double cpu = 0;
    int allWakeUps = 0;
    int orbWakeUps = 0;
};

Stretch measure(WakeCounter& counter, int seconds)
{
    counter.all = 0;
    counter.orbs = 0;
    const double before = cpuSeconds();
    QEventLoop loop;
    QTimer::singleShot(std::chrono::seconds(seconds), &loop, &QEventLoop::quit);
    loop.exec();
    return {cpuSeconds() - before, counter.all, counter.orbs};
}

void report(const char* name, const Stretch& stretch, int seconds)
{
    std::printf("%-10s CPU %.2f s over %d s (%.1f %% of one core); orb wake-ups %d; all timer wake-ups %d\n", name,
                stretch.cpu, seconds, 100.0 * stretch.cpu / seconds, stretch.orbWakeUps, stretch.allWakeUps);
}

} // namespace

int main(int argc, char** argv)
{
    const velk::bench::BenchHome home;
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20;
    if (seconds <= 0) {
        std::fprintf(stderr, "usage: velk-bench-orbs [seconds]\n");
        return 2;
    }

    const velk::bench::BenchServices services;
    velk::SessionStore store;
    velk::MonitoringPolicyStore policyStore(velk::runDirectoryPath());
    store.setMonitoringPolicyStore(&policyStore);
    velk::WindowStore windows;
    velk::WindowSessionModel window(velk::WindowID::make(), store, windows);
    windows.registerModel(window);
    for (int index = 0; index < 3; ++index)
        window.newTerminal(std::nullopt, home.path());

    QWidget top;
    top.resize(800, 600);
    auto* view = new velk::InboxZeroView(window, &top);
    view->resize(top.size());
    WakeCounter counter(*view);
    top.show();
    // The shells start and print their first prompts before the count begins.
    measure(counter, 3);

    const Stretch shown = measure(counter, seconds);
    top.showMinimized();
    QCoreApplication::processEvents();
    const Stretch minimised = measure(counter, seconds);
    report("shown", shown, seconds);
    report("minimised", minimised, seconds);
    std::printf("frame clock running while minimised: %s\n", view->isAnimating() ? "yes" : "no");
    return minimised.orbWakeUps == 0 ? 0 : 1;
}
