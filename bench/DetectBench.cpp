// Times AttentionDetector::detect over a 50-line screen that no rule matches, the worst case:
// six lines searched by all fifteen rules on every call.

#include <Velk/Detection/AttentionDetector.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int callsPerRound = 20'000;
constexpr int rounds = 15;

// Build output and a shell prompt, as a terminal shows while a compiler runs.
QStringList quietScreen()
{
    QStringList lines;
    for (int i = 0; lines.size() < 48; ++i) {
        lines.append(u"[%1/212] Building CXX object src/VelkTerm/CMakeFiles/VelkTerm.dir/Emulator.cpp.o"_s.arg(i + 1));
        lines.append(u"      warning-free: 0 issues in module %1, elapsed 0.%2 s"_s.arg(i).arg(i * 7 % 10));
    }
    lines.append(u"alice@box:~/src/velk (main) $ ninja -C build-detect velk-bench-detect"_s);
    lines.append(u"ninja: no work to do."_s);
    return lines;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    velk::AttentionDetector detector;
    const QStringList screen = quietScreen();
    if (detector.detect(screen)) {
        std::fprintf(stderr, "the benchmark screen matched a rule; it must match none\n");
        return 1;
    }

    for (int i = 0; i < 1000; ++i)
        (void)detector.detect(screen);

    std::vector<double> microsecondsPerCall;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < callsPerRound; ++i)
            (void)detector.detect(screen);
        microsecondsPerCall.push_back(double(timer.nsecsElapsed()) / 1000.0 / callsPerRound);
    }
    std::sort(microsecondsPerCall.begin(), microsecondsPerCall.end());
    std::printf("detect(lines:) on %lld lines, no match: median %.2f us per call (min %.2f, max %.2f) over %d rounds "
                "of %d calls\n",
        static_cast<long long>(screen.size()), microsecondsPerCall[rounds / 2], microsecondsPerCall.front(),
        microsecondsPerCall.back(), rounds, callsPerRound);
    return 0;
}
