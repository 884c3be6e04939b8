/*
 * Swaps in a filtering Qt message handler on construction and puts the former one back on
 * destruction.
 */
#include "QuietWebEngineStart.h"

#include <QString>

namespace velk {

namespace {

// One slot for the whole process, so two objects must not overlap: the second would save `handle`
// itself here, and forwarding would call itself without end.
QtMessageHandler previousHandler = nullptr;

} // namespace

QuietWebEngineStart::QuietWebEngineStart()
{
    previousHandler = qInstallMessageHandler(&QuietWebEngineStart::handle);
}

QuietWebEngineStart::~QuietWebEngineStart()
{
    // The former handler goes back before the slot is cleared, so `handle` is no longer installed
    // once the slot is null.
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
}

void QuietWebEngineStart::handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg
        && (message.startsWith(QLatin1StringView("Qt WebEngine seems to be initialized from a plugin"))
            || message.startsWith(QLatin1StringView("QXcbIntegration: Cannot create platform OpenGL context"))))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
    else
        qt_message_output(type, context, message);
}

} // namespace velk
