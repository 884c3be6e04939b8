#include <Velk/AgentChannel/RunFolder.h>
#include <Velk/App/AccessibilityBusCheck.h>
#include <Velk/App/QuitSteps.h>
#include <Velk/App/SingleInstance.h>
#include <Velk/App/VelkApp.h>
#include <Velk/Shell/ApplicationAccessible.h>
#include <Velk/Shell/DiagnosticsStartup.h>
#include <Velk/Shell/FontConfigurationWarmUp.h>
#include <Velk/Shell/ThemeStartup.h>
#include <Velk/Shell/WebPageRendering.h>
#include <Platform/QuitDeadline.h>
#include <VelkTerm/TerminalShells.h>
#include <VelkSupport/LogMessageHandler.h>

#include <QApplication>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

int run(int argc, char** argv)
{
    velk::warmUpFontConfiguration();
    velk::drawWebPagesInSoftware();
    velk::ApplicationAccessible::install();
    QApplication app(argc, argv);
    // The settings file is then $XDG_CONFIG_HOME/Velk/Velk.conf.
    QApplication::setOrganizationName(u"Velk"_s);
    QApplication::setApplicationName(u"Velk"_s);
    QApplication::setDesktopFileName(u"velk"_s);
    velk::installLogMessageHandler();

    velk::SingleInstance instance(velk::velkDataPath());
    switch (instance.claim()) {
    case velk::SingleInstance::Claim::first:
        break;
    case velk::SingleInstance::Claim::handedOver:
        return 0;
    case velk::SingleInstance::Claim::holderNotAnswering:
        std::fputs("velk-app: another Velk is running but does not answer\n", stderr);
        return 1;
    }

    // A quit that has begun ends in time, whatever holds the GUI thread then, and takes the terminals'
    // shells with it.
    velk::platform::QuitDeadline::install(&velk::term::TerminalShells::killAll);
    // Only the process that goes on to show windows reports its crashes and themes its windows.
    velk::installDiagnostics();
    velk::startAppearanceTheme();
    // Before the first widget, whose help text is the first thing made accessible.
    velk::AccessibilityBusCheck::run();
    velk::VelkApp velkApp;
    instance.setNewWindowHandler([&velkApp] { velkApp.openWindow(); });
    velkApp.launch();
    // The quit's own work is done as the event loop ends; nothing after it waits on the teardown.
    velk::endProcess(QApplication::exec());
}

} // namespace

int main(int argc, char** argv)
{
    return run(argc, argv);
}
