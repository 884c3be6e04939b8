#include <Velk/Sessions/FrontSession.h>
#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Sessions/VelkTerminalView.h>
#include <Velk/Shell/DiagnosticsStartup.h>
#include <Velk/Shell/ThemeStartup.h>
#include <Velk/Shell/VelkApp.h>
#include <VelkSupport/LogMessageHandler.h>

#include <QApplication>
#include <QMainWindow>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The settings file is then $XDG_CONFIG_HOME/Velk/Velk.conf.
    QApplication::setOrganizationName(u"Velk"_s);
    QApplication::setApplicationName(u"Velk"_s);
    QApplication::setDesktopFileName(u"velk"_s);
    velk::installLogMessageHandler();
    velk::installDiagnostics();
    velk::startAppearanceTheme();

    velk::VelkApp velkApp;
    velk::TerminalSession& session = velkApp.firstSession();
    velk::VelkTerminalView& view = session.terminalView();

    QMainWindow window;
    window.setCentralWidget(&view);
    window.resize(view.sizeHint());
    const auto showTitle = [&window, &session] { window.setWindowTitle(session.displayTitle()); };
    showTitle();
    QObject::connect(&session, &velk::TerminalSession::titleChanged, &window, showTitle);
    QObject::connect(&session, &velk::TerminalSession::customizationChanged, &window, showTitle);
    // The window lives as long as the one terminal it shows.
    QObject::connect(&view.terminal(), &velk::term::Terminal::finished, &app, &QApplication::quit);

    view.setSessionActive(true);
    velk::FrontSession::setActiveSession(&session);
    window.show();
    view.setFocus();
    const int status = QApplication::exec();
    // The session owns its view; the window must not delete it.
    window.takeCentralWidget();
    return status;
}
