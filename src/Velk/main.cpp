#include <Velk/Sessions/ShellEnvironment.h>
#include <VelkSupport/LogMessageHandler.h>
#include <VelkTerm/TerminalWidget.h>

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QProcessEnvironment>

int main(int argc, char** argv)
{
    velk::installLogMessageHandler();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velk"));
    QApplication::setDesktopFileName(QStringLiteral("velk"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Velk"));
    auto* terminal = new velk::term::TerminalWidget(&window);
    window.setCentralWidget(terminal);
    window.resize(terminal->sizeHint());

    const QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
    const QString shell = velk::ShellEnvironment::userShell(base);
    const QStringList environment = velk::ShellEnvironment::terminalEnvironment(base).toStringList();
    if (auto started = terminal->terminal().start(shell, {QStringLiteral("-l")}, environment, QDir::homePath());
        !started) {
        qCritical().noquote() << started.error();
        return 1;
    }
    QObject::connect(&terminal->emulator(), &velk::term::Emulator::titleChanged, &window,
                     [&window](const QString& title) { window.setWindowTitle(title.isEmpty() ? QStringLiteral("Velk") : title); });
    QObject::connect(&terminal->terminal(), &velk::term::Terminal::finished, &app, &QApplication::quit);

    window.show();
    terminal->setFocus();
    return QApplication::exec();
}
