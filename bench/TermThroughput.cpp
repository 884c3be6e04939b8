// Pushes a corpus file through the terminal engine and prints MB/s:
//   velk-bench-term CORPUS [parse|pty-raw|pty|widget|memory|frame|keys|repeats|interrupt]...
// parse: the emulator alone, fed from memory (with its full scroll-back); pty-raw: `cat CORPUS` on a
// pseudo-terminal, bytes read and dropped, the pty's limit; pty: the same into the emulator; widget:
// the same into a shown TerminalWidget (offscreen platform unless QT_QPA_PLATFORM says otherwise),
// with the paint count. Every mode that runs a process also prints how late a 16 ms heartbeat timer
// fired at worst: how far the GUI fell behind. memory: the heap an emulator holding a full
// scroll-back of the corpus takes beyond an empty one. With parse and pty-raw both run, their
// ratio closes the report. frame: the time to paint a full screen of coloured code-like text, and
// one or two changed rows, into an image. keys: two shown terminals, `cat` on a cooked pty in one;
// keys typed into it are timed until their echo is parsed and until it is painted, first with the
// other terminal idle, then while the other cats the corpus over and over (a tab flooding).
// repeats: 16 KiB of `x` and a repeat of 65535 fed in one call to a 480x120 screen, as one read
// of a program's output: its CPU time, and the longest a painter taking the screen every
// millisecond meanwhile waited for it (the corpus is not used). interrupt: Ctrl+C typed into a
// shell flooding its terminal with plain text, with a wide emoji repeated by REP sequences, with
// queries, and into `sleep` during a long paste: how long until the prompt is back on screen and a
// command typed after it has run (the corpus is not used).
#include <VelkTerm/TerminalWidget.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QPaintEvent>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <thread>

using namespace velk::term;

namespace {

constexpr int benchRows = 50;
constexpr int benchColumns = 200;

QMap<QString, double> rates; // MB/s by mode, for the closing comparison

void report(const char* mode, qint64 bytes, qint64 nanoseconds, const QString& extra = {})
{
    const double seconds = static_cast<double>(nanoseconds) / 1e9;
    const double rate = static_cast<double>(bytes) / 1e6 / seconds;
    rates[QString::fromLatin1(mode)] = rate;
    std::printf("%-8s %8.1f MB in %6.2f s = %6.1f MB/s %s\n", mode, static_cast<double>(bytes) / 1e6, seconds, rate,
                qPrintable(extra));
    std::fflush(stdout);
}

void feedAll(Emulator& emulator, const QByteArray& corpus)
{
    constexpr qsizetype chunk = 64 * 1024;
    for (qsizetype offset = 0; offset < corpus.size(); offset += chunk)
        emulator.feed(QByteArrayView(corpus).sliced(offset, std::min(chunk, corpus.size() - offset)));
}

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Reads every page of the corpus once. A page's first touch after the file was read costs more
// than parsing it (virtual machines map it then), and output a terminal parses sits in a read
// buffer already in use: timing the first touch measures the machine, not the parser.
void touchPages(const QByteArray& corpus)
{
    volatile char sink = 0;
    for (qsizetype offset = 0; offset < corpus.size(); offset += 4096)
        sink = sink + corpus[offset];
}

void runParse(const QByteArray& corpus)
{
    touchPages(corpus);
    Emulator emulator(benchRows, benchColumns);
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = threadCpuSeconds();
    feedAll(emulator, corpus);
    const double cpu = threadCpuSeconds() - cpuStart;
    // On a shared machine the wall clock counts other programs' turns too; the CPU time does not.
    report("parse", corpus.size(), timer.nsecsElapsed(),
           QStringLiteral("(%1 MB/s of CPU time, %2 lines of scroll-back)")
               .arg(static_cast<double>(corpus.size()) / 1e6 / cpu, 0, 'f', 1)
               .arg(emulator.scrollbackCount()));
}

void runRepeats()
{
    QByteArray flood;
    while (flood.size() + 10 <= 16 * 1024)
        flood += "x\x1b[65535b";
    Emulator emulator(480, 120);
    std::atomic<bool> done = false;
    double cpu = 0;
    QElapsedTimer timer;
    timer.start();
    std::thread feeder([&] {
        const double start = threadCpuSeconds();
        emulator.feed(flood);
        cpu = threadCpuSeconds() - start;
        done = true;
    });
    qint64 longestWait = 0;
    int looks = 0;
    while (!done) {
        QElapsedTimer wait;
        wait.start();
        {
            const auto hold = emulator.hold();
        }
        longestWait = std::max(longestWait, wait.nsecsElapsed());
        ++looks;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    feeder.join();
    std::printf("repeats  %lld bytes on 480x120: %.3f s of CPU, %.3f s in all; the screen waited %.1f ms at most (%d looks)\n",
                static_cast<long long>(flood.size()), cpu, static_cast<double>(timer.nsecsElapsed()) / 1e9,
                static_cast<double>(longestWait) / 1e6, looks);
    std::fflush(stdout);
}

// A field of /proc/self/status in kB ("VmRSS", "VmHWM").
long statusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLong();
    }
    return 0;
}

void runMemory(const QByteArray& corpus)
{
    const auto heap = [] { return static_cast<qint64>(mallinfo2().uordblks); };
    malloc_trim(0);
    const qint64 before = heap();
    const auto empty = std::make_unique<Emulator>(benchRows, benchColumns);
    const qint64 emptyTab = heap() - before;
    auto full = std::make_unique<Emulator>(benchRows, benchColumns);
    // Only as much of the corpus as fills the scroll-back, so the figure is for exactly that many lines.
    constexpr qsizetype chunk = 16 * 1024;
    for (qsizetype offset = 0; offset < corpus.size() && full->scrollbackCount() < Emulator::defaultScrollbackLines;
         offset += chunk)
        full->feed(QByteArrayView(corpus).sliced(offset, std::min(chunk, corpus.size() - offset)));
    const qint64 fullTab = heap() - before - emptyTab;
    std::printf("memory   empty tab %.2f MB, tab with %d lines of scroll-back %.2f MB: %.2f MB more\n",
                static_cast<double>(emptyTab) / 1e6, full->scrollbackCount(), static_cast<double>(fullTab) / 1e6,
                static_cast<double>(fullTab - emptyTab) / 1e6);
    // A new width re-wraps every line: how far resident memory rises on the way (the kernel's
    // high-water mark, reset just before).
    const long residentBefore = statusKiB("VmRSS");
    QFile peak(QStringLiteral("/proc/self/clear_refs"));
    if (peak.open(QIODevice::WriteOnly) && peak.write("5") == 1) {
        peak.close();
        QElapsedTimer timer;
        timer.start();
        full->resize(benchRows, benchColumns - 1);
        const double milliseconds = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        std::printf("memory   re-wrapping it for another width: %.1f ms, resident memory %.1f MB higher on the way\n",
                    milliseconds, static_cast<double>(statusKiB("VmHWM") - residentBefore) / 1e3);
    }
    std::fflush(stdout);
}

// A screen as an agent's session leaves it: words and blanks, some coloured, bold or underlined,
// and a few symbols, CJK and emoji.
QByteArray sampleScreen()
{
    static const char* const words[] = {"const", "auto", "return", "std::vector<int>", "if", "(x)", "{", "}",
                                         "value", "=", "42;", "// why", "QString", "for", "->", "i++"};
    QByteArray screen;
    quint32 seed = 7;
    const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int row = 0; row < benchRows; ++row) {
        int column = 0;
        if (row > 0)
            screen += "\r\n";
        while (true) {
            const QByteArray word = words[next() % std::size(words)];
            if (column + word.size() + 1 >= benchColumns)
                break;
            const quint32 look = next() % 10;
            if (look == 0)
                screen += "\x1b[1;34m";
            else if (look == 1)
                screen += "\x1b[38;2;200;120;40m";
            else if (look == 2)
                screen += "\x1b[4;32m";
            screen += word;
            if (look <= 2)
                screen += "\x1b[0m";
            screen += ' ';
            column += static_cast<int>(word.size()) + 1;
        }
        if (row % 10 == 5)
            screen += "\xe2\x8f\xba \xe2\x8e\xbf \xe4\xb8\xad\xe6\x96\x87 \xf0\x9f\x98\x80";
    }
    return screen;
}

void runFrame()
{
    TerminalWidget view;
    const auto& painter = view.painter();
    view.resize(static_cast<int>(std::ceil(benchColumns * painter.cellWidth())), benchRows * painter.cellHeight());
    view.emulator().resize(benchRows, benchColumns);
    view.emulator().feed(sampleScreen());
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    const auto row = [&](int index) { return QRegion(0, index * painter.cellHeight(), view.width(), painter.cellHeight()); };
    for (const auto& [name, region] : {std::pair{"full", QRegion(view.rect())}, std::pair{"one row", row(20)},
                                       std::pair{"rows 5 and 45", row(5) + row(45)}}) {
        constexpr int warmUp = 5;
        constexpr int frames = 200;
        for (int i = 0; i < warmUp; ++i)
            view.render(&image, {}, region);
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < frames; ++i)
            view.render(&image, {}, region);
        std::printf("frame    %dx%d %-14s %7.3f ms per frame\n", benchColumns, benchRows, name,
                    static_cast<double>(timer.nsecsElapsed()) / 1e6 / frames);
    }
    std::fflush(stdout);
}

class CountingWidget : public TerminalWidget {
public:
    int paints = 0;
    std::function<void()> painted; // after each paint, when set

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ++paints;
        TerminalWidget::paintEvent(event);
        if (painted)
            painted();
    }
};

struct Heartbeat {
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 worstGap = 0;

    Heartbeat()
    {
        timer.setInterval(16);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.elapsed();
            worstGap = std::max(worstGap, now - last);
            last = now;
        });
        clock.start();
        timer.start();
    }
};

// False when `cat` failed, whose few bytes would otherwise pass for a very fast run.
bool runProcess(const char* mode, const QString& path, qint64 size)
{
    const QStringList arguments{path};
    const bool raw = std::strcmp(mode, "pty-raw") == 0;
    const bool widget = std::strcmp(mode, "widget") == 0;

    std::unique_ptr<CountingWidget> view;
    std::unique_ptr<Terminal> headless;
    Terminal* terminal = nullptr;
    if (widget) {
        view = std::make_unique<CountingWidget>();
        const auto& painter = view->painter();
        view->resize(static_cast<int>(std::ceil(benchColumns * painter.cellWidth())), benchRows * painter.cellHeight());
        view->show();
        QApplication::processEvents();
        terminal = &view->terminal();
    } else {
        headless = std::make_unique<Terminal>(benchRows, benchColumns);
        terminal = headless.get();
    }
    qint64 received = 0;
    if (raw) {
        // Count bytes only: the emulator is cut off from the pty.
        terminal->pty().setOutputHandler({});
        QObject::disconnect(&terminal->pty(), &Pty::outputReceived, nullptr, nullptr);
        QObject::connect(&terminal->pty(), &Pty::outputReceived, [&](const QByteArray& chunk) { received += chunk.size(); });
    }

    QEventLoop loop;
    ProcessExit ended;
    QObject::connect(terminal, &Terminal::finished, &loop, &QEventLoop::quit);
    QObject::connect(&terminal->pty(), &Pty::finished, &loop, [&](ProcessExit end) {
        ended = end;
        loop.quit();
    });
    Heartbeat heartbeat;
    QElapsedTimer timer;
    timer.start();
    if (!terminal->start(QStringLiteral("/bin/cat"), arguments, {QStringLiteral("TERM=xterm-256color")}, QStringLiteral("/"))) {
        std::fprintf(stderr, "%s: cannot start cat\n", mode);
        return false;
    }
    loop.exec();
    const qint64 elapsed = timer.nsecsElapsed();
    if (ended.exitCode() != 0) {
        std::fprintf(stderr, "%s: cat %s ended with status %d\n", mode, qPrintable(path), ended.exitCode());
        return false;
    }
    QString extra = QStringLiteral("heartbeat at worst %1 ms late").arg(std::max<qint64>(heartbeat.worstGap - heartbeat.timer.interval(), 0));
    if (widget)
        extra += QStringLiteral(", %1 paints (%2 per second)").arg(view->paints).arg(view->paints / (static_cast<double>(elapsed) / 1e9), 0, 'f', 1);
    report(mode, size, elapsed, extra);
    return true;
}

void waitEvents(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void runKeys(const QString& path)
{
    const auto show = [](CountingWidget& view) {
        const auto& painter = view.painter();
        view.resize(static_cast<int>(std::ceil(benchColumns * painter.cellWidth())), benchRows * painter.cellHeight());
        view.show();
    };
    const QStringList environment{QStringLiteral("TERM=xterm-256color")};
    for (const bool flooding : {false, true}) {
        CountingWidget typed;
        CountingWidget flood;
        show(typed);
        show(flood);
        QApplication::processEvents();
        typed.terminal().start(QStringLiteral("/bin/cat"), {}, environment, QStringLiteral("/"));
        if (flooding)
            flood.terminal().start(QStringLiteral("/bin/sh"),
                                   {QStringLiteral("-c"), QStringLiteral("while :; do cat \"$0\"; done"), path},
                                   environment, QStringLiteral("/"));
        waitEvents(500);
        const LineNumber line = typed.emulator().firstScreenLine();
        std::vector<double> parsed;
        std::vector<double> painted;
        constexpr int keys = 60;
        for (int i = 0; i < keys; ++i) {
            waitEvents(20);
            const int paintsBefore = typed.paints;
            QElapsedTimer timer;
            timer.start();
            typed.emulator().sendText(QString(QChar(u'a' + i % 26)));
            while (typed.emulator().lineText(line).size() <= i && timer.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents);
            parsed.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
            while (typed.paints == paintsBefore && timer.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents);
            painted.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        }
        std::printf("keys     %-24s echo parsed median %6.2f ms (worst %6.2f), painted median %6.2f ms (worst %6.2f)\n",
                    flooding ? "another terminal floods" : "other terminal idle", median(parsed),
                    *std::max_element(parsed.begin(), parsed.end()), median(painted),
                    *std::max_element(painted.begin(), painted.end()));
        std::fflush(stdout);
    }
}

// Ctrl+C typed into a shown terminal while a program floods it, as a user stops a runaway command,
// and a command typed right after it: the time until the shell's prompt is parsed and painted
// again, and until the typed command has run. Floods of plain text, of a wide emoji repeated 9,999
// times by one REP sequence (each sequence a few bytes, each asking for a screenful of cells), and
// of cursor-position and colour queries the program never reads the answers to, each left running
// for two seconds first; and 8 MB pasted into `sleep`, which reads none of it.
void runInterrupt()
{
    const QStringList environment{QStringLiteral("TERM=xterm-256color"), QStringLiteral("LANG=C.UTF-8"),
                                  QStringLiteral("PS1=PROMPT> ")};
    const struct {
        const char* name;
        const char* program;
        bool paste;
    } floods[] = {
        {"plain text", "yes 'the quick brown fox jumps over the lazy dog'", false},
        {"emoji REP", "yes $'\\U0001F600\\e[9999b'", false},
        {"queries", "perl -e '$|=1; $q = \"\\e[6n\\e]10;?\\a\\e]11;?\\a\" x 256; print $q while 1'", false},
        {"paste", "sleep 25", true},
    };
    for (const auto& flood : floods) {
        CountingWidget view;
        const auto& painter = view.painter();
        view.resize(static_cast<int>(std::ceil(benchColumns * painter.cellWidth())), benchRows * painter.cellHeight());
        view.show();
        view.terminal().start(QStringLiteral("/bin/bash"),
                              {QStringLiteral("--norc"), QStringLiteral("--noprofile"), QStringLiteral("-i")},
                              environment, QStringLiteral("/"));
        const auto promptShown = [&] {
            return view.emulator().lineText(view.emulator().firstScreenLine() + view.emulator().cursorRow())
                .startsWith(u"PROMPT>");
        };
        const auto typedRan = [&] { return view.emulator().visibleRows().contains(QStringLiteral("typed-42")); };
        QElapsedTimer wait;
        wait.start();
        while (!promptShown() && wait.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        view.terminal().send(QByteArray(QByteArray(flood.program) + "\r"));
        waitEvents(2000);
        if (flood.paste) {
            const QString line = QStringLiteral("a line of a long paste\n");
            view.emulator().paste(line.repeated(8 * 1024 * 1024 / line.size()));
        }
        const int paintsBefore = view.paints;
        QElapsedTimer timer;
        timer.start();
        qint64 parsed = 0;
        qint64 painted = 0;
        qint64 ran = 0;
        view.painted = [&] {
            if (painted == 0 && promptShown())
                painted = timer.nsecsElapsed();
        };
        view.terminal().send("\x03");
        view.terminal().send("echo typed-$((6*7))\r");
        while ((painted == 0 || ran == 0) && timer.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (parsed == 0 && promptShown())
                parsed = timer.nsecsElapsed();
            if (ran == 0 && typedRan())
                ran = timer.nsecsElapsed();
        }
        view.painted = nullptr;
        std::printf("interrupt %-10s Ctrl+C to prompt parsed %8.1f ms, painted %8.1f ms (%d paints meanwhile), "
                    "typed command ran %8.1f ms%s%s\n",
                    flood.name, static_cast<double>(parsed) / 1e6, static_cast<double>(painted) / 1e6,
                    view.paints - paintsBefore, static_cast<double>(ran) / 1e6,
                    painted != 0 ? "" : " - prompt not on screen within 60 s", ran != 0 ? "" : " - typed command did not run within 60 s");
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS [parse|pty-raw|pty|widget]...\n", argv[0]);
        return 2;
    }
    // The processes run in /, where a relative path names another file or none.
    const QString path = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QByteArray corpus = file.readAll();
    std::printf("corpus %s, %.1f MB, screen %dx%d\n", argv[1], corpus.size() / 1e6, benchColumns, benchRows);

    QStringList modes;
    for (int i = 2; i < argc; ++i)
        modes << QString::fromLatin1(argv[i]);
    if (modes.isEmpty())
        modes = {QStringLiteral("parse"), QStringLiteral("pty-raw"), QStringLiteral("pty"), QStringLiteral("widget"),
                 QStringLiteral("memory")};
    for (const QString& mode : modes) {
        if (mode == u"parse")
            runParse(corpus);
        else if (mode == u"frame")
            runFrame();
        else if (mode == u"memory")
            runMemory(corpus);
        else if (mode == u"keys")
            runKeys(path);
        else if (mode == u"repeats")
            runRepeats();
        else if (mode == u"interrupt")
            runInterrupt();
        else if (!runProcess(qPrintable(mode), path, corpus.size()))
            return 1;
    }
    if (rates.contains(QStringLiteral("parse")) && rates.contains(QStringLiteral("pty-raw")))
        std::printf("parse runs at %.2f times the pty limit\n", rates[QStringLiteral("parse")] / rates[QStringLiteral("pty-raw")]);
    return 0;
}
