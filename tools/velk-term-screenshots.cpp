// Replays recorded terminal output into the terminal view and saves a picture of each screen, to
// look at next to another terminal's: velk-term-screenshots OUTPUT SCREENS OUT-DIR, where SCREENS
// holds lines "screen <number> <name> <end offset in OUTPUT>" (as fixtures/vttest/screens.txt).
// Where the output switches to 132 columns or back (CSI ? 3 h / l), the view is resized, cleared and
// its cursor homed, as xterm does when it follows the switch.
#include <VelkTerm/TerminalWidget.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>

#include <cmath>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: velk-term-screenshots OUTPUT SCREENS OUT-DIR\n");
        return 2;
    }
    QFile output(QString::fromLocal8Bit(argv[1]));
    QFile screens(QString::fromLocal8Bit(argv[2]));
    if (!output.open(QIODevice::ReadOnly) || !screens.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "velk-term-screenshots: cannot read the output or the screens\n");
        return 1;
    }
    const QByteArray bytes = output.readAll();
    const QDir outDir(QString::fromLocal8Bit(argv[3]));

    velk::term::TerminalWidget widget;
    widget.setTerminalFont(QFont(QStringLiteral("DejaVu Sans Mono"), 11));
    widget.emulator().resize(24, 80);
    widget.resize(widget.sizeHint());
    widget.show();
    const QSize eightyColumns = widget.sizeHint();
    qsizetype fed = 0;
    const auto feedUpTo = [&](qsizetype end) {
        for (qsizetype at = bytes.indexOf("\x1b[?3", fed); at >= 0 && at + 5 <= end; at = bytes.indexOf("\x1b[?3", at + 1)) {
            if (bytes[at + 4] != 'h' && bytes[at + 4] != 'l')
                continue;
            widget.emulator().feed(QByteArrayView(bytes).sliced(fed, at + 5 - fed));
            fed = at + 5;
            const int columns = bytes[at + 4] == 'h' ? 132 : 80;
            widget.resize(static_cast<int>(std::ceil(eightyColumns.width() * columns / 80.0)), eightyColumns.height());
            widget.emulator().resize(24, columns);
            widget.emulator().feed("\x1b[r\x1b[2J\x1b[H");
        }
        widget.emulator().feed(QByteArrayView(bytes).sliced(fed, end - fed));
        fed = end;
    };
    while (!screens.atEnd()) {
        const QList<QByteArray> header = screens.readLine().trimmed().split(' ');
        if (header.size() != 4 || header[0] != "screen")
            continue;
        feedUpTo(std::min<qsizetype>(header[3].toLongLong(), bytes.size()));
        widget.update();
        QApplication::processEvents();
        const QString name = QStringLiteral("%1-%2.png").arg(header[1].toInt(), 2, 10, QLatin1Char('0')).arg(QString::fromUtf8(header[2]));
        widget.grab().save(outDir.filePath(name));
    }
    return 0;
}
