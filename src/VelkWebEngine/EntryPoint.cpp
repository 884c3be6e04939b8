#include "QtWebEngineBackend.h"

#include <QQuickWindow>

// What the application resolves once it has loaded this library. Pages are drawn by the processor
// into an image that their view paints like any widget: a view drawn from a texture makes Qt compose
// its whole window through OpenGL from then on, so every caret blink and every frame of terminal
// output beside the page would present each pixel of the window again. Set before the first view.
extern "C" Q_DECL_EXPORT velk::WebEngine* velkMakeWebEngine(velk::WebEngine::DownloadHandler onDownload)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return new velk::QtWebEngineBackend(std::move(onDownload));
}
