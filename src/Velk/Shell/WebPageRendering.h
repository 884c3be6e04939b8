#pragma once

#include <QLoggingCategory>
#include <QtGlobal>

namespace velk {

// Web pages are drawn by the processor into an image that their view paints like any widget (the web
// engine's library sets that up as it loads). Nothing draws through OpenGL, so any context the web
// engine would make is refused as well, which keeps the OpenGL driver and its shader compiler out of
// memory. Call before the application object is made.
inline void drawWebPagesInSoftware()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    // The engine reports its graphics set-up with the first page, at length; with OpenGL off on
    // purpose it tells nothing wrong. QT_LOGGING_RULES still brings it back.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
}

} // namespace velk
