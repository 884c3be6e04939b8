// Times AttentionDetector::detect over a 50-line screen that no rule matches, the worst case:
// six lines searched by all fifteen rules on every call; then over long lines of blanks and of one
// word repeated, which a rule that backtracks without bound would pay for with the square of their length.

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

    const struct {
        const char* name;
        QStringList screen;
    } longScreens[] = {
        {"one 1,000-column line of blanks", {QString(1000, u' ') + u'x'}},
        {"one 1,000-column line of tabs", {QString(1000, u'\t') + u'x'}},
        {"one 1,000-column line: \"password\" and blanks", {u"password"_s + QString(990, u' ') + u'x'}},
        {"one 1,000-column line of \"allow \"", {u"allow "_s.repeated(166)}},
        {"one 1,000-column line of \"sudo \"", {u"sudo "_s.repeated(200)}},
        {"one 4,800-column line of blanks", {QString(4800, u' ') + u'x'}},
        {"six 800-column lines of blanks", QStringList(6, QString(800, u' ') + u'x')},
    };
    for (const auto& [name, lines] : longScreens) {
        std::vector<double> microseconds;
        for (int i = 0; i < 201; ++i) {
            QElapsedTimer timer;
            timer.start();
            (void)detector.detect(lines);
            microseconds.push_back(double(timer.nsecsElapsed()) / 1000.0);
        }
        std::sort(microseconds.begin(), microseconds.end());
        std::printf("detect(lines:) on %s: median %.1f us per call, slowest %.1f us, over %zu calls\n", name,
                    microseconds[microseconds.size() / 2], microseconds.back(), microseconds.size());
    }
    return 0;
}
