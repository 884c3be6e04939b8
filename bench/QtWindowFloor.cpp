// The least a Qt Widgets terminal can do at launch: open a window, draw a prompt's worth of text with
// the monospace font, then start PROGRAM on a pseudo-terminal and end when it does. Linked to the Qt
// modules velk-app needs before its first frame, it gives the start-up floor that velk-app's own work
// adds to, measured with the shared harness beside velk-app and the other terminals, e.g.
//   ../shared/bench/peer-throughput.sh -m startup 'build/bench/velk-bench-qt-floor {}'
#include <QApplication>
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
        painter.drawText(10, 20, QStringLiteral("$ "));
        if (!m_started) {
            m_started = true;
            // As a terminal does: the program starts once the window has its first frame.
            QTimer::singleShot(0, this, [this] { startProgram(); });
        }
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
        auto* output = new QSocketNotifier(terminal, QSocketNotifier::Read, this);
        connect(output, &QSocketNotifier::activated, this, [terminal] {
            char buffer[4096];
            if (read(terminal, buffer, sizeof buffer) <= 0)
                QApplication::quit();
        });
    }

    const char* m_program;
    bool m_started = false;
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
