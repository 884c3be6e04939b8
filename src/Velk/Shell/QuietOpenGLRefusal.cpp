/*
 * Puts a filter in front of Qt's message handler for as long as the object lives, forwarding what
 * it doesn't drop to the handler it displaced, which the destructor puts back.
 */
#include "QuietOpenGLRefusal.h"

#include <QString>

namespace velk {

namespace {

// Shared by the static handler, so one instance at a time.
QtMessageHandler previousHandler = nullptr;

} // namespace

QuietOpenGLRefusal::QuietOpenGLRefusal()
{
    previousHandler = qInstallMessageHandler(&QuietOpenGLRefusal::handle);
}

QuietOpenGLRefusal::~QuietOpenGLRefusal()
{
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
}

void QuietOpenGLRefusal::handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1StringView("QXcbIntegration: Cannot create platform OpenGL context")))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
    else
        qt_message_output(type, context, message);
}

} // namespace velk
