#include <Velk/AgentChannel/RunFolder.h>
#include <Velk/App/AccessibilityBusCheck.h>
#include <Velk/App/Log.h>
#include <Velk/App/SingleInstance.h>
#include <Velk/App/VelkApp.h>
#include <Velk/Shell/ApplicationAccessible.h>
#include <Velk/Shell/DiagnosticsStartup.h>
#include <Velk/Shell/FontConfigurationWarmUp.h>
#include <Velk/Shell/ThemeStartup.h>
#include <Velk/Shell/WebPageRendering.h>
#include <Platform/QuitDeadline.h>
#include <VelkSupport/LogMessageHandler.h>

#include <QApplication>

#include <chrono>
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

    // A quit that has begun ends in time, whatever holds the GUI thread then.
    velk::platform::QuitDeadline::install();
    // Only the process that goes on to show windows reports its crashes and themes its windows.
    velk::installDiagnostics();
    velk::startAppearanceTheme();
    // Before the first widget, whose help text is the first thing made accessible.
    velk::AccessibilityBusCheck::run();
    velk::VelkApp velkApp;
    instance.setNewWindowHandler([&velkApp] { velkApp.openWindow(); });
    velkApp.launch();
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    const int status = run(argc, argv);
    // Once the windows, the terminals and the application have gone: what the quit took of its time.
    if (const auto asked = velk::platform::QuitDeadline::askedAt())
        qCInfo(velk::lcApp).nospace() << "quit over "
                                      << std::chrono::duration_cast<std::chrono::milliseconds>(
                                             std::chrono::steady_clock::now() - *asked)
                                             .count()
                                      << " ms after it was asked";
    return status;
}
