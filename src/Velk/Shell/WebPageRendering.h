#pragma once

#include <QLoggingCategory>
#include <QQuickWindow>
#include <QtGlobal>

namespace velk {

// Web pages are drawn by the processor into an image that their view paints like any widget. A view
// drawn from a texture instead makes Qt compose its whole window through OpenGL from then on: every
// caret blink and every frame of terminal output beside the page presents each pixel of the window
// again, on all cores where the OpenGL is software. Drawn as an image, a page repaints only what
// changed in it, and a terminal beside it only its damaged rows. Nothing else draws through OpenGL,
// so the context the web engine would make as the application starts is refused as well, which keeps
// the OpenGL driver and its shader compiler out of memory.
// Call before the application object is made.
inline void drawWebPagesInSoftware()
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    // The engine reports its graphics set-up with the first page, at length; with OpenGL off on
    // purpose it tells nothing wrong. QT_LOGGING_RULES still brings it back.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
}

} // namespace velk
