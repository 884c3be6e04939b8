// The least a Qt Widgets terminal can do: open a window, start PROGRAM on a pseudo-terminal once the
// first frame is drawn, write typed text to it, draw the last line it printed with the monospace font
// and end when it does. Linked to the Qt modules velk-app needs before its first frame, it gives the
// floor that velk-app's own work adds to at launch and per keystroke, measured with the shared
// harness beside velk-app and the other terminals, e.g.
//   ../shared/bench/peer-throughput.sh -m startup 'build/bench/velk-bench-qt-floor {}'
//   ../shared/bench/peer-throughput.sh -m keys 'build/bench/velk-bench-qt-floor {}'
#include <QApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

#include <pty.h>
#include <unistd.h>

namespace {

class FloorWindow : public QWidget {
public:
    explicit FloorWindow(const char* program)
        : m_program(program)
    {
        resize(740, 420);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        painter.setPen(Qt::white);
        painter.setFont(QFont(QStringLiteral("monospace"), 11));
        painter.drawText(10, 20, QStringLiteral("$ ") + QString::fromUtf8(m_lastLine));
        if (!m_started) {
            m_started = true;
            // As a terminal does: the program starts once the window has its first frame.
            QTimer::singleShot(0, this, [this] { startProgram(); });
        }
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        const QByteArray text = event->text().toUtf8();
        if (m_terminal >= 0 && !text.isEmpty() && write(m_terminal, text.constData(), text.size()) < 0)
            std::perror("write");
    }

private:
    void startProgram()
    {
        int terminal = -1;
        const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
        if (pid < 0) {
            std::perror("forkpty");
            QApplication::exit(1);
            return;
        }
        if (pid == 0) {
            execl(m_program, m_program, static_cast<char*>(nullptr));
            _exit(127);
        }
        m_terminal = terminal;
        auto* output = new QSocketNotifier(terminal, QSocketNotifier::Read, this);
        connect(output, &QSocketNotifier::activated, this, [this] {
            char buffer[4096];
            const ssize_t got = read(m_terminal, buffer, sizeof buffer);
            if (got <= 0) {
                QApplication::quit();
                return;
            }
            m_lastLine.append(buffer, got);
            m_lastLine = m_lastLine.right(80);
            if (const qsizetype newline = m_lastLine.lastIndexOf('\n'); newline >= 0)
                m_lastLine = m_lastLine.mid(newline + 1);
            update(0, 0, width(), 30);
        });
    }

    const char* m_program;
    bool m_started = false;
    int m_terminal = -1;
    QByteArray m_lastLine;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: velk-bench-qt-floor PROGRAM\n", stderr);
        return 2;
    }
    QApplication app(argc, argv);
    FloorWindow window(argv[1]);
    window.show();
    return QApplication::exec();
}
