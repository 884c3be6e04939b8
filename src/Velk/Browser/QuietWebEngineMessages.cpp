/*
 * Installs a process-wide Qt message handler that swallows a few known OpenGL warnings and
 * forwards the rest. The handler stays in place once installed.
 */
#include "QuietWebEngineMessages.h"

#include <QString>

namespace velk {

namespace {

QtMessageHandler previousHandler = nullptr;

// Matches by prefix, so whatever follows these openings may vary.
bool isAboutOpenGL(const QString& message)
{
    return message.startsWith(QLatin1StringView("Qt WebEngine seems to be initialized from a plugin"))
        || message.startsWith(QLatin1StringView("QXcbIntegration: Cannot create platform OpenGL context"))
        || message.startsWith(QLatin1StringView("No suitable graphics backend found"));
}

void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Both tests must hold: the same text at another severity is still passed on.
    if (type == QtWarningMsg && isAboutOpenGL(message))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
    else
        qt_message_output(type, context, message);
}

} // namespace

void quietWebEngineOpenGLMessages()
{
    // The static initialiser runs once however often this is called. A second installation would
    // store `handle` as its own predecessor, and forwarding would then never end.
    static const bool installed = [] {
        previousHandler = qInstallMessageHandler(&handle);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace velk
