// Time from starting a terminal program to its shell's first prompt on screen, and from asking its
// window to close (as a window manager's close button does) to the process's end, for velk-app (also
// with a browser tab restored behind its terminal) and whichever other terminals are installed, each
// started ten times in a fresh home. The prompt is a block of a colour nothing else draws; the screen
// is grabbed until that colour shows. Run under an X server, e.g.
// tests/run-under-xvfb build/bench/velk-bench-launch build/src/Velk/velk-app; names after the path
// (velk-app, velk-app+web, st, xterm, ...) measure only those.
#include "WindowClose.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int runs = 10;
constexpr qint64 giveUpMs = 20000;
const QRgb markerColour = qRgb(255, 0, 255);

// The shell every terminal starts: prints a prompt of eight blank cells on colour 201 of the
// 256-colour cube, which every terminal draws as #ff00ff (not every one draws 24-bit colours), and
// waits. A real shell would add its start-up files' time (and the machine's) to every terminal.
const QByteArray markerShell = "#!/bin/sh\nprintf '\\033[48;5;201m        \\033[0m '\nexec sleep 60\n";

// velk-app opens its welcome tab in front of the terminal on a first start: the home is that of a
// user who has seen it. Other terminals never read the file.
const QByteArray welcomeSeen = "[General]\nwelcome.shown=true\n";

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

bool markerShown(const QImage& screen)
{
    // Cells are several pixels wide and high: every third pixel of every third row finds a block.
    for (int y = 0; y < screen.height(); y += 3) {
        const auto* row = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        for (int x = 0; x < screen.width(); x += 3)
            if ((row[x] & 0xffffff) == (markerColour & 0xffffff))
                return true;
    }
    return false;
}

QImage grab(QScreen& screen)
{
    return screen.grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

struct Times {
    std::optional<qint64> launch;
    std::optional<qint64> quit;
    bool hangReported = false;
};

// Writes what the program finds at launch into the fresh home.
using Seed = std::function<bool(const QDir& home)>;

// A terminal tab and, behind it, a browser tab, as a last run of Velk left them.
bool seedRestoredBrowserTab(const QDir& home)
{
    const QDir data(home.filePath(u".local/share/Velk"_s));
    return data.mkpath(u"."_s)
           && writeFile(data.filePath(u"open-tabs.json"_s), "{\"version\": 1, \"tabs\": [{\"cwd\": \"" + home.path().toUtf8() + "\"}]}")
           && writeFile(data.filePath(u"browser-tabs.json"_s),
                        "{\"version\": 1, \"tabs\": [{\"id\": \"5D0C1F4B-2B57-4F27-9A3E-6B1E4E7A9C10\", \"title\": \"Local\", "
                        "\"url\": \"http://127.0.0.1:9/\"}]}");
}

// Velk's hang watchdog leaves its reports in its diagnostics folder.
bool hangReported(const QDir& home)
{
    return !QDir(home.filePath(u".local/share/Velk/MetricKit"_s)).entryList(QDir::Files).isEmpty();
}

Times oneLaunch(QScreen& screen, const QString& program, const QStringList& arguments, const Seed& seed)
{
    QTemporaryDir home;
    const QString shell = home.filePath(u"marker-shell"_s);
    if (!writeFile(shell, markerShell) || !QDir(home.path()).mkpath(u".config/Velk"_s)
        || !writeFile(home.filePath(u".config/Velk/Velk.conf"_s), welcomeSeen) || (seed && !seed(QDir(home.path()))))
        return {};
    // xterm takes $SHELL only if everyone may run it, and otherwise starts the user's login shell.
    QFile::setPermissions(shell, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                     | QFileDevice::ReadOther | QFileDevice::ExeOther);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, home.path());
    environment.insert(u"SHELL"_s, shell);
    for (const auto& [name, folder] : {std::pair{u"XDG_CONFIG_HOME"_s, u".config"_s}, {u"XDG_DATA_HOME"_s, u".local/share"_s},
                                       {u"XDG_CACHE_HOME"_s, u".cache"_s}, {u"XDG_RUNTIME_DIR"_s, u"run"_s}}) {
        QDir(home.path()).mkpath(folder);
        environment.insert(name, home.filePath(folder));
    }
    // A runtime folder others may read makes every Qt program say so on the console.
    QFile::setPermissions(home.filePath(u"run"_s), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    Times times;
    while (clock.elapsed() < giveUpMs && process.state() != QProcess::NotRunning) {
        if (markerShown(grab(screen))) {
            times.launch = clock.elapsed();
            break;
        }
    }
    if (times.launch) {
        clock.restart();
        if (closeWindowsOf(process.processId()) == 0)
            std::fprintf(stderr, "%s: no shown window of process %lld to close\n", qPrintable(program),
                         static_cast<long long>(process.processId()));
        else if (process.waitForFinished(int(giveUpMs)))
            times.quit = clock.elapsed();
        else
            std::fprintf(stderr, "%s: still running %lld ms after its window was closed\n", qPrintable(program),
                         static_cast<long long>(giveUpMs));
    }
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    times.hangReported = hangReported(QDir(home.path()));
    // The next run starts on a screen without the last one's window.
    QElapsedTimer gone;
    gone.start();
    while (markerShown(grab(screen)) && gone.elapsed() < 5000)
        QThread::msleep(20);
    return times;
}

void report(const QString& name, const char* what, std::vector<qint64> times)
{
    if (times.empty()) {
        std::printf("%-16s %-7s none measured\n", qPrintable(name), what);
        return;
    }
    std::sort(times.begin(), times.end());
    std::printf("%-16s %-7s median %4lld ms  min %4lld  max %4lld  (%zu of %d runs)\n", qPrintable(name), what,
                static_cast<long long>(times[times.size() / 2]), static_cast<long long>(times.front()),
                static_cast<long long>(times.back()), times.size(), runs);
}

void measure(QScreen& screen, const QString& name, const QString& program, const QStringList& arguments,
             const Seed& seed = {})
{
    std::vector<qint64> launches;
    std::vector<qint64> quits;
    int hangs = 0;
    for (int run = 0; run < runs; ++run) {
        const Times times = oneLaunch(screen, program, arguments, seed);
        if (times.launch)
            launches.push_back(*times.launch);
        if (times.quit)
            quits.push_back(*times.quit);
        hangs += times.hangReported ? 1 : 0;
    }
    report(name, "launch", std::move(launches));
    report(name, "quit", std::move(quits));
    if (hangs > 0)
        std::printf("%-16s hang reports in %d of %d runs\n", qPrintable(name), hangs, runs);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s VELK_APP [TERMINAL...]\n", argv[0]);
        return 2;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || markerShown(grab(*screen))) {
        std::fprintf(stderr, "needs an X screen that does not show the marker colour already\n");
        return 1;
    }
    QStringList chosen;
    for (int i = 2; i < argc; ++i)
        chosen << QString::fromLocal8Bit(argv[i]);
    const auto wanted = [&chosen](const QString& name) { return chosen.isEmpty() || chosen.contains(name); };
    if (wanted(u"velk-app"_s))
        measure(*screen, u"velk-app"_s, QString::fromLocal8Bit(argv[1]), {});
    if (wanted(u"velk-app+web"_s))
        measure(*screen, u"velk-app+web"_s, QString::fromLocal8Bit(argv[1]), {}, seedRestoredBrowserTab);
    // foot draws only on Wayland, so under an X server it never shows a prompt. Debian names st "stterm".
    const struct {
        QString name;
        QStringList executables;
        QStringList arguments;
    } others[] = {
        {u"foot"_s, {u"foot"_s}, {}},
        {u"st"_s, {u"st"_s, u"stterm"_s}, {}},
        // Without the X bitmap fonts xterm starts only with a scalable one.
        {u"xterm"_s, {u"xterm"_s}, {u"-fa"_s, u"Monospace"_s, u"-fs"_s, u"10"_s}},
        {u"xfce4-terminal"_s, {u"xfce4-terminal"_s}, {u"--disable-server"_s}},
    };
    for (const auto& other : others) {
        if (!wanted(other.name))
            continue;
        QString path;
        for (const QString& executable : other.executables)
            if (path.isEmpty())
                path = QStandardPaths::findExecutable(executable);
        if (path.isEmpty())
            std::printf("%-16s not installed\n", qPrintable(other.name));
        else
            measure(*screen, other.name, path, other.arguments);
    }
    return 0;
}
